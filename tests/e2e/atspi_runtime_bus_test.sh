#!/bin/sh
# The board on AT-SPI in a session that exports no DBUS_SESSION_BUS_ADDRESS,
# its bus only at $XDG_RUNTIME_DIR/bus (a systemd user bus, a compositor
# started from a console): a dbus-daemon of the test's own listening there,
# on a display, home and runtime folder of the test's own.
# usage: atspi_runtime_bus_test.sh BOARD_PROGRAM
set -eu
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = --on-display ]; then
    # On the display: the bus, started here so that what it starts for the
    # board (the accessibility bus's launcher) has the display too.
    board=$2
    workdir=$3
    . "$here/../../tools/x11/private_display.sh"
    daemon_pid=""
    trap 'morvane_stop "$daemon_pid"' EXIT
    morvane_start_session_bus "$workdir/address" atspi_runtime_bus --address="unix:path=$XDG_RUNTIME_DIR/bus" || {
        daemon_pid=$morvane_bus_pid
        exit 1
    }
    daemon_pid=$morvane_bus_pid
    [ -S "$XDG_RUNTIME_DIR/bus" ] || { echo "atspi_runtime_bus: no socket at $XDG_RUNTIME_DIR/bus" >&2; exit 1; }
    status=0
    /usr/bin/python3 "$here/atspi_test.py" --runtime-bus "$board" || status=$?
    exit "$status"
fi

board=$1
workdir=$(mktemp -d "${TMPDIR:-/tmp}/morvane-atspi-runtime.XXXXXX")
trap 'rm -rf "$workdir"' EXIT
mkdir -m 700 "$workdir/home" "$workdir/runtime"
[ -d "$workdir/home" ] && [ -d "$workdir/runtime" ] || { echo "atspi_runtime_bus: no folders of its own" >&2; exit 1; }
unset NO_AT_BRIDGE AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS DBUS_STARTER_ADDRESS DBUS_STARTER_BUS_TYPE
export HOME="$workdir/home" XDG_RUNTIME_DIR="$workdir/runtime" GSETTINGS_BACKEND=memory
timeout 120 "$here/with_display.sh" sh "$here/atspi_runtime_bus_test.sh" --on-display "$board" "$workdir"
