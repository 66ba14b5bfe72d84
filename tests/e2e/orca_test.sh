#!/bin/sh
# What Orca says of the board, read from Orca's own debug log: the window
# and the focused tile after Tab, 1, 7, the number entered by Enter and
# the advice after the run. Orca runs headless: a speech server that says
# nothing (quiet_speech.py), no braille, a home, runtime folder and
# settings of its own, on a display and session bus of its own.
# usage: orca_test.sh BOARD_PROGRAM
set -eu
here=$(cd "$(dirname "$0")" && pwd)
board=$1
command -v orca >/dev/null || { echo "orca_test: orca is not installed" >&2; exit 1; }
# Orca starts only where no other Orca of this user runs.
if pgrep -u "$(id -u)" -x orca >/dev/null; then
    echo "orca_test: skipped: another Orca of this user runs" >&2
    exit 77
fi
workdir=$(mktemp -d "${TMPDIR:-/tmp}/morvane-orca.XXXXXX")
trap 'rm -rf "$workdir"' EXIT
mkdir -m 700 "$workdir/home" "$workdir/runtime"
[ -d "$workdir/home" ] && [ -d "$workdir/runtime" ] || { echo "orca_test: no folders of its own" >&2; exit 1; }
unset NO_AT_BRIDGE AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS
export HOME="$workdir/home" XDG_RUNTIME_DIR="$workdir/runtime" GSETTINGS_BACKEND=memory
# Never speech-dispatcher: orca_session.sh gives Orca a quiet server.
export SPEECHD_CMD=/bin/false
timeout 120 "$here/with_display.sh" dbus-run-session -- sh "$here/orca_session.sh" "$board" "$workdir"
