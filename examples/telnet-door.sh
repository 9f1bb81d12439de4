#!/bin/sh
# Serves the mail-waiting door to telnet callers: socat accepts each connection and starts
# postscan in the board's directory with the connection on descriptor 3 (KORVALE_PORT0 is
# telnet:3, so the door file's port line must be 1). The door's local screen goes to the
# log; the board writes KORVALE.SYS for each caller as usual.
#
#   examples/telnet-door.sh BOARD-DIRECTORY [TCP-PORT] [POSTSCAN]
set -eu
board=${1:?usage: telnet-door.sh BOARD-DIRECTORY [TCP-PORT] [POSTSCAN]}
port=${2:-2323}
postscan=${3:-postscan}
cd "$board"
export KORVALE_PORT0=telnet:3 POSTSCAN="$postscan"
# shellcheck disable=SC2016  # the door's own shell expands $POSTSCAN
exec socat TCP-LISTEN:"$port",reuseaddr,fork \
  SYSTEM:'exec "$POSTSCAN" 3<&0 </dev/null >>door.log 2>&1',nofork
