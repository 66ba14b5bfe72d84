#!/bin/sh
# Runs the Windows build's tests under wine: a fresh wine prefix of this run's
# own, one wineserver kept warm for the whole run (starting one costs seconds
# a test), and both gone at the end, whatever happens.
#
# usage: ctest_under_wine.sh [CTEST ARGUMENT...]   (added to ctest --preset windows)
# MORVANE_CTEST_DIR, when set, names another Windows build folder to test
# instead of the preset's (ctest --test-dir DIR --output-on-failure).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
morvane_script=ctest_under_wine
. "$here/script_prologue.sh"
. "$here/wine_environment.sh"

server_started=no
morvane_cleanup() {
    if [ "$server_started" = yes ]; then
        morvane_wine_end_server "$prefix"
    fi
}
morvane_begin_scratch
prefix="$morvane_scratch/prefix"

morvane_wine_environment "$prefix"
say "making the wine prefix $prefix"
server_started=yes
morvane_wine_prefix_ready "$prefix"
# Let the server that made the prefix end, so that the registry is on disk
# whole: a test that needs a desktop copies the prefix and runs a server of
# its own on its own display (a server started without a display cannot
# show windows).
timeout 60 wineserver -w || fail "the wineserver of $prefix did not end"
# Persistent: the server stays up between tests until -k ends it. Its
# services start here, with their output going nowhere.
wineserver -p
timeout 60 wine cmd /c exit </dev/null >/dev/null 2>&1 || fail "wine does not start"

export MORVANE_WINEPREFIX="$prefix"
# The server and its services are up: the tests need not start them.
export MORVANE_WINE_WARM=1
cd "$here/../.."
if [ -n "${MORVANE_CTEST_DIR:-}" ]; then
    ctest --test-dir "$MORVANE_CTEST_DIR" --output-on-failure "$@"
else
    ctest --preset windows "$@"
fi
