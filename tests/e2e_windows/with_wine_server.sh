#!/bin/sh
# Runs a command with a wine server of its own, on the current display: a
# private wine prefix, copied from a prepared one (the wine run's, or the
# build's), its server kept warm and started on this display, and both gone
# when the command ends, fails or is interrupted. The command's status is this
# script's status.
#
# usage: with_wine_server.sh DEFAULT_PREFIX COMMAND [ARGUMENT...]
# The prepared prefix is MORVANE_WINEPREFIX when set (tools/wine/ctest_under_wine.sh),
# otherwise DEFAULT_PREFIX, made on first use. The command finds the private
# prefix in MORVANE_WINEPREFIX and WINEPREFIX, with the server warm.
#
# Why a server of its own: a wine server shows its desktop on the display of
# the program that first needs it. A server shared across displays, each of
# which ends with its test group, starts its desktop anew for the next group,
# which took 4 to 15 s for the first program (wine 8): longer than a test
# waits for a window. A server of the group's own is started on its display
# before the tests, and ends with them, whatever it started.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
morvane_script=with_wine_server
. "$here/../../tools/wine/script_prologue.sh"
. "$here/../../tools/wine/wine_environment.sh"
morvane_check_usage "with_wine_server.sh DEFAULT_PREFIX COMMAND [ARGUMENT...]" [ "$#" -ge 2 ]
default_prefix=$1
shift
command -v "$1" >/dev/null 2>&1 || fail "cannot run $1 (is it built?)"
[ -n "${DISPLAY:-}" ] || fail "no display: run this through tests/e2e/with_display.sh"
morvane_need wine wineserver timeout flock

prepared=${MORVANE_WINEPREFIX:-$default_prefix}
if [ -z "${MORVANE_WINE_WARM:-}" ]; then
    morvane_wine_environment "$prepared"
    morvane_wine_prefix_ready "$prepared"
    # Its server writes the registry out whole when it ends, a few seconds
    # after its last program.
    timeout 60 wineserver -w || fail "the wineserver of $prepared did not end"
fi
[ -f "$prepared/.morvane-ready" ] && [ -d "$prepared/drive_c/windows" ] || fail "$prepared is not a prepared wine prefix"

server_started=no
command_pid=""
morvane_cleanup() {
    if [ -n "$command_pid" ]; then
        kill "$command_pid" 2>/dev/null || true
        timeout 10 sh -c 'while kill -0 "$1" 2>/dev/null; do sleep 0.05; done' sh "$command_pid" || kill -9 "$command_pid" 2>/dev/null || true
    fi
    if [ "$server_started" = yes ]; then
        morvane_wine_end_server "$prefix"
    fi
}
morvane_begin_scratch
prefix="$morvane_scratch/prefix"

# The Windows folder, which nothing here writes to, is linked rather than
# copied (about 700 MB); the registry, the profiles and the drive links are
# copied. The server saves the registry by writing a new file and renaming
# it, so the prepared prefix's files are never changed through a link.
mkdir "$prefix" "$prefix/drive_c"
cp -p "$prepared"/*.reg "$prefix/"
cp -a "$prepared/dosdevices" "$prefix/dosdevices"
for entry in "$prepared"/drive_c/* "$prepared"/drive_c/.[!.]*; do
    [ -e "$entry" ] || continue
    case "$(basename "$entry")" in
    windows) cp -al "$entry" "$prefix/drive_c/windows" ;;
    *) cp -a "$entry" "$prefix/drive_c/" ;;
    esac
done
touch "$prefix/.morvane-ready"

morvane_wine_environment "$prefix"
# Persistent: the server stays up between the tests until -k ends it. Its
# output goes nowhere, so it holds none of the caller's pipes.
wineserver -p </dev/null >/dev/null 2>&1
server_started=yes
# Starts wine's services, the COM service among them, with their output
# going nowhere (see tools/wine/wine_environment.sh). The desktop, which the
# first window starts, then opens in a fraction of a second; with a server
# whose services had started without a display it waited 10 s for the COM
# service (wine 8).
started=$(date +%s)
timeout 120 wine cmd /c exit </dev/null >/dev/null 2>&1 || fail "wine did not start in $prefix"
say "a server of its own for $prefix, warm after $(($(date +%s) - started)) s"

export MORVANE_WINEPREFIX="$prefix"
export MORVANE_WINE_WARM=1
# In the background, so that a signal to this script is acted on at once.
status=0
"$@" &
command_pid=$!
wait "$command_pid" || status=$?
command_pid=""
exit "$status"
