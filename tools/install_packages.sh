#!/bin/sh
# Installs the Debian packages that are missing of those the build needs: with --demo only
# what the demo builds with (the programs and the demo board), otherwise also what the tests
# and the Debian package need; and any packages named on the command line. It says which
# are missing before it installs them: as root directly, otherwise through sudo.
#
#   tools/install_packages.sh [--demo] [PACKAGE...]
set -eu
packages="cmake g++ ninja-build"
if [ "${1:-}" = --demo ]; then
  shift
else
  packages="$packages libgtest-dev libgmock-dev tmux socat telnet strace groff-base man-db \
mandoc dpkg-dev file crashmail"
fi
missing=
for package in $packages "$@"; do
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
echo "$0: installing the missing packages:$missing${as_root:+ (through sudo)}"
$as_root apt-get update
# shellcheck disable=SC2086  # one word per package
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
