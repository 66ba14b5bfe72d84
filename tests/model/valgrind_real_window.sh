#!/bin/sh
# The real program under valgrind memcheck on a display of its own (a fresh
# Xvfb with openbox, from tests/e2e/with_display.sh): clicks on tiles (also
# during an animation), then Alt+F4. Passes when memcheck finds no error and no
# leak of ours (valgrind.supp would name the start-up stacks of memory that a
# library keeps for the life of the process; none at present), and it ends by
# itself with status 0.
#   usage: tests/model/valgrind_real_window.sh PROGRAM [SUPPRESSIONS] [LOG]
set -u
here=$(cd "$(dirname "$0")" && pwd)
[ "$#" -ge 1 ] || { echo "usage: $0 PROGRAM [SUPPRESSIONS] [LOG]" >&2; exit 2; }
program=$1
suppressions=${2:-$here/valgrind.supp}
log=${3:-valgrind-real-window.log}

# A missing tool fails the run under CI=true; elsewhere it is a skip (exit
# 77, which CTest reports as skipped) that says why.
for tool in valgrind Xvfb openbox xprop xdotool timeout; do
    command -v "$tool" >/dev/null 2>&1 && continue
    case "${CI:-}" in
    true | TRUE | True | 1)
        echo "valgrind_real_window: $tool is not installed, and CI=true requires this check" >&2
        exit 1
        ;;
    esac
    echo "valgrind_real_window: skipped because $tool is not installed (./tools/install-deps.sh installs it)"
    exit 77
done
[ -x "$program" ] || { echo "valgrind_real_window: $program is not an executable" >&2; exit 1; }

# Never a display we did not start: run again inside with_display.sh, which
# lets Xvfb pick a free number (-displayfd) and waits for openbox.
if [ -z "${MORVANE_VALGRIND_OWN_DISPLAY:-}" ]; then
    MORVANE_VALGRIND_OWN_DISPLAY=1 exec "$here/../e2e/with_display.sh" sh "$here/valgrind_real_window.sh" "$@"
fi

pid=""
sleeper=""
# Sleeps in the background, so that a signal is acted on at once, not after the sleep.
nap() {
    sleep "$1" &
    sleeper=$!
    wait "$sleeper"
    sleeper=""
}
# Ends the program under valgrind, if it still runs, within about a second:
# with_display.sh gives this script a few seconds before it forces it.
cleanup() {
    status=$?
    trap - EXIT INT TERM HUP
    [ -z "$sleeper" ] || kill "$sleeper" 2>/dev/null
    if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
        for _ in $(seq 20); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        kill -9 "$pid" 2>/dev/null
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

fail() {
    echo "valgrind_real_window: $*" >&2
    exit 1
}

valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect,possible \
    --errors-for-leak-kinds=definite,indirect,possible --error-exitcode=99 --track-origins=yes \
    --suppressions="$suppressions" --gen-suppressions=all --log-file="$log" "$program" </dev/null &
pid=$!

# Every wait is bounded: memcheck is slow, but not this slow.
window=""
for _ in $(seq 600); do
    window=$(xdotool search --limit 1 --name '^Morvane 3\.0$' 2>/dev/null) && [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared (see $log)"
    sleep 0.1
done
[ -n "$window" ] || fail "the window never appeared within 60 s"
nap 3 # the first paint and some status ticks, slowed down by memcheck
click() { timeout 10 xdotool mousemove --window "$window" "$1" "$2" click 1 || fail "xdotool could not click"; }
click 216 132  # 17: the first spin, a miss, starts the new-advice animation
nap 0.3
click 56 100   # 3, crossed out while the animation runs: nothing
click 216 132  # 17 again while busy: ignored
nap 8          # the animation ends, the advice lights
click 23 132   # 0: a zero, the new-advice animation again
nap 0.5
timeout 10 xdotool mousemove --window "$window" 380 63 || fail "xdotool could not move the pointer" # over Re-Calculate, disabled
# Close in the middle of the animation.
timeout 10 xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 || fail "xdotool could not send Alt+F4"

status=""
for _ in $(seq 300); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        status=$?
        pid=""
        break
    fi
    sleep 0.1
done
[ -n "$status" ] || fail "the program did not end within 30 s of Alt+F4"
grep -E 'ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|still reachable|suppressed:' "$log"
[ "$status" -eq 0 ] || fail "exit status $status (99: memcheck found errors; see $log)"
echo "valgrind_real_window: no error, no leak of ours, exit status 0"
