#!/bin/sh
# The real program under valgrind memcheck on a private Xvfb display with
# openbox: clicks on tiles (also during an animation), then Alt+F4. Passes when
# memcheck finds no error and no leak of ours (SDL, X11 and Mesa keep some
# memory for the life of the process: valgrind.supp names only those), and
# the program ends by itself with status 0.
#   usage: tests/model/valgrind_real_window.sh PROGRAM [SUPPRESSIONS] [LOG]
set -u
program=$1
suppressions=${2:-$(dirname "$0")/valgrind.supp}
log=${3:-valgrind-real-window.log}

display=:$((70 + $$ % 19))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
    kill "$xvfb" 2>/dev/null
}
trap cleanup EXIT INT TERM
export DISPLAY="$display"
for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
openbox >/dev/null 2>&1 &
wm=$!
sleep 1

valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect,possible \
    --errors-for-leak-kinds=definite,indirect,possible --error-exitcode=99 --track-origins=yes \
    --suppressions="$suppressions" --gen-suppressions=all --log-file="$log" "$program" &
pid=$!

window=$(xdotool search --sync --limit 1 --name '^Morvane 3\.0$' 2>/dev/null)
if [ -z "$window" ]; then
    echo "valgrind_real_window: the window never appeared" >&2
    kill "$pid"
    exit 1
fi
sleep 3 # the first paint and some status ticks, slowed down by memcheck
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
click 216 132  # 17: the first spin, a miss, starts the new-advice animation
sleep 0.3
click 56 100   # 3, crossed out while the animation runs: nothing
click 216 132  # 17 again while busy: ignored
sleep 8        # the animation ends, the advice lights
click 23 132   # 0: a zero, the new-advice animation again
sleep 0.5
xdotool mousemove --window "$window" 380 63 # over Re-Calculate, disabled
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 # close in the middle of the animation

status=""
for _ in $(seq 300); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        status=$?
        break
    fi
    sleep 0.1
done
if [ -z "$status" ]; then
    echo "valgrind_real_window: the program did not end within 30 s of Alt+F4" >&2
    kill "$pid"
    exit 1
fi
grep -E 'ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|still reachable|suppressed:' "$log"
if [ "$status" -ne 0 ]; then
    echo "valgrind_real_window: exit status $status (99: memcheck found errors; see $log)" >&2
    exit 1
fi
echo "valgrind_real_window: no error, no leak of ours, exit status 0"
