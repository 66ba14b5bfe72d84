#!/bin/sh
# The board on AT-SPI (atspi_test.py, or another script of this folder): on
# a display of its own (each test needs one: the accessibility bus's
# launcher writes its address on the root window), a session bus of its
# own, and a home and runtime folder of its own.
# usage: atspi_test.sh BOARD_PROGRAM [SCRIPT]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
board=$1
script=${2:-atspi_test.py}
workdir=$(mktemp -d "${TMPDIR:-/tmp}/morvane-atspi.XXXXXX")
trap 'rm -rf "$workdir"' EXIT
mkdir -m 700 "$workdir/home" "$workdir/runtime"
[ -d "$workdir/home" ] && [ -d "$workdir/runtime" ] || { echo "atspi_test: no folders of its own" >&2; exit 1; }
unset NO_AT_BRIDGE AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS
export HOME="$workdir/home" XDG_RUNTIME_DIR="$workdir/runtime" GSETTINGS_BACKEND=memory
# Debian's Python, which has pyatspi, whatever python3 comes first on PATH.
timeout 120 "$here/with_display.sh" dbus-run-session -- /usr/bin/python3 "$here/$script" "$board"
