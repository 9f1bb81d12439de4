#!/bin/sh
# Installs the Debian packages that building, testing and packaging need (and any named on
# the command line), only those missing: as root directly, otherwise through sudo.
set -eu
missing=
for package in cmake g++ ninja-build libgtest-dev libgmock-dev tmux socat telnet groff-base man-db \
  mandoc dpkg-dev file "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
    missing="$missing $package"
done
[ -n "$missing" ] || exit 0
if [ "$(id -u)" -eq 0 ]; then
  as_root=
elif command -v sudo >/dev/null; then
  as_root=sudo
else
  echo "$0: missing packages:$missing; run this as root, or install sudo" >&2
  exit 1
fi
$as_root apt-get update
# shellcheck disable=SC2086  # one word per package
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
