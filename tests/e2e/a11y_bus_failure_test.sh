#!/bin/sh
# The board beside a broken accessibility bus launcher
# (a11y_bus_failure_test.py): on a display, session bus, home and runtime
# folder of its own. usage: a11y_bus_failure_test.sh BOARD_PROGRAM
set -eu
here=$(cd "$(dirname "$0")" && pwd)
board=$1
workdir=$(mktemp -d "${TMPDIR:-/tmp}/morvane-a11y-bus.XXXXXX")
trap 'rm -rf "$workdir"' EXIT
mkdir -m 700 "$workdir/home" "$workdir/runtime"
[ -d "$workdir/home" ] && [ -d "$workdir/runtime" ] || { echo "a11y_bus_failure_test: no folders of its own" >&2; exit 1; }
unset NO_AT_BRIDGE AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS
export HOME="$workdir/home" XDG_RUNTIME_DIR="$workdir/runtime" GSETTINGS_BACKEND=memory
timeout 120 "$here/with_display.sh" dbus-run-session -- /usr/bin/python3 "$here/a11y_bus_failure_test.py" \
    "$board" "$here/broken_a11y_bus.py"
