#!/bin/sh
# Runs a Windows program under wine in a prefix of this build's own, never
# the user's ~/.wine: the emulator through which CTest runs the cross build's
# tests.
#
# usage: run_under_wine.sh DEFAULT_PREFIX PROGRAM.exe [ARGUMENT...]
# MORVANE_WINEPREFIX, when set, names the prefix instead (tools/wine/ctest_under_wine.sh
# sets a fresh one for each run, with its server already warm). Otherwise the
# prefix is made on first use and its server started before the program.
set -eu

if [ $# -lt 2 ]; then
    echo "usage: run_under_wine.sh DEFAULT_PREFIX PROGRAM.exe [ARGUMENT...]" >&2
    exit 2
fi
prefix=${MORVANE_WINEPREFIX:-$1}
shift

here=$(dirname "$0")
. "$here/wine_environment.sh"
morvane_wine_environment "$prefix"
if [ -z "${MORVANE_WINE_WARM:-}" ]; then
    morvane_wine_prefix_ready "$prefix"
fi

exec wine "$@"
