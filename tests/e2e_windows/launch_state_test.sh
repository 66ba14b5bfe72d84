#!/bin/sh
# Starts the program as `start /max` does, and checks that the board comes
# up as designed all the same: not maximised, its client area 441 x 226, its
# outer corner at (218, 157), as Windows itself reports them.
#
# A guard only: wine 8 under openbox ignores the show state that `start
# /max` asks for (the first ShowWindow of a program gets it on Windows), so
# the board comes up normal here with or without the backend's undo. Only a
# real Windows shows the launcher's part; tests/win32/win32_backend_test.cpp
# sends the maximise and the minimise to the window instead.
#
# usage: launch_state_test.sh MORVANE.exe WINDOW_PROBE.exe
# Runs on a display of its own with a wine server of its own
# (tests/e2e/with_display.sh, tests/e2e_windows/with_wine_server.sh).
set -eu

morvane_script=launch_state_test
. "$(dirname "$0")/../../tools/wine/script_prologue.sh"
morvane_check_usage "launch_state_test.sh MORVANE.exe WINDOW_PROBE.exe" [ "$#" -eq 2 ]
program=$1
probe=$2
morvane_need_files "$program" "$probe"
morvane_need_wine_server
morvane_need wine winepath xdotool timeout

board_pid=""
morvane_cleanup() {
    [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null || true
}
morvane_begin_scratch
scratch=$morvane_scratch

# The shell starts the program on its own and returns. (With `start /unix`
# and this machine's path, wine 8's start did not return.)
program_win=$(timeout 30 winepath -w "$program" </dev/null 2>/dev/null) || program_win=""
[ -n "$program_win" ] || fail "cannot map $program to a Windows path"
timeout 60 wine start /max "$program_win" </dev/null >"$scratch/start.log" 2>&1 || fail "start /max failed ($?):
$(cat "$scratch/start.log")"
window=""
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Morvane 3\.0$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no window of the program within 30 s of start /max"
board_pid=$(xdotool getwindowpid "$window" 2>/dev/null) || fail "the window names no process"

# The undo of a maximise comes a moment after the window shows: ask until
# the board is as designed, for at most 5 s.
for _ in $(seq 50); do
    timeout 30 wine "$probe" "Morvane 3.0" </dev/null >"$scratch/probe.txt" 2>"$scratch/probe.log" \
        || fail "the window probe failed: $(cat "$scratch/probe.log")"
    placement=$(tr -d '\r' <"$scratch/probe.txt" | tr '\n' ' ')
    case "$placement" in
    "outer 218 157 "*" client "*" "*" 441 226 state normal ") break ;;
    esac
    sleep 0.1
done
case "$placement" in
"outer 218 157 "*" client "*" "*" 441 226 state normal ") ;;
*) fail "after start /max the board is not as designed: $placement" ;;
esac
say "after start /max the board is as designed: $placement"

timeout 10 xdotool windowactivate --sync "$window" || fail "cannot focus the window"
timeout 10 xdotool key --clearmodifiers alt+F4 || fail "cannot press Alt+F4"
for _ in $(seq 150); do
    kill -0 "$board_pid" 2>/dev/null || break
    sleep 0.1
done
! kill -0 "$board_pid" 2>/dev/null || fail "the board did not end within 15 s of Alt+F4"
board_pid=""
