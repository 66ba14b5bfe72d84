#!/bin/sh
# Starts the program and walks its window from another process with UI
# Automation, as a screen reader does (uia_client.exe): the grid "Numbers"
# with the 37 tiles by name in reading order, Re-Calculate, the number
# circle with its live setting, and the keyboard focus on one element, on
# the first tile at start and on 17 after Tab, 1, 7.
#
# wine 8's uiautomationcore offers the node calls that the client uses, not
# IUIAutomation, BoundingRectangle or the pattern calls (stubs that end the
# client): the places, the patterns and Invoke are tested in process
# (tests/win32/uia_provider_test.cpp).
#
# usage: uia_smoke_test.sh MORVANE.exe UIA_CLIENT.exe
# Runs on a display of its own with a wine server of its own
# (tests/e2e/with_display.sh, tests/e2e_windows/with_wine_server.sh).
set -eu

morvane_script=uia_smoke_test
. "$(dirname "$0")/../../tools/wine/script_prologue.sh"
morvane_check_usage "uia_smoke_test.sh MORVANE.exe UIA_CLIENT.exe" [ "$#" -eq 2 ]
program=$1
client=$2
morvane_need_files "$program" "$client"
morvane_need_wine_server
morvane_need wine winepath xdotool timeout

board_pid=""
morvane_cleanup() {
    [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null || true
}
morvane_begin_scratch
scratch=$morvane_scratch

# wine starts its debugger when a program crashes, which waits for ever: an
# empty debugger in this prefix (the test's own) ends a crashed program.
aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
timeout 60 wine reg add "$aedebug" /v Debugger /t REG_SZ /d "" /f </dev/null >"$scratch/reg.log" 2>&1 \
    || fail "cannot empty the debugger of $WINEPREFIX: $(cat "$scratch/reg.log")"
timeout 60 wine reg query "$aedebug" /v Debugger </dev/null >"$scratch/reg.txt" 2>&1 || true
tr -d '\r' <"$scratch/reg.txt" | grep -Eq 'Debugger[[:space:]]+REG_SZ[[:space:]]*$' \
    || fail "the debugger of $WINEPREFIX is not empty: $(cat "$scratch/reg.txt")"

program_win=$(timeout 30 winepath -w "$program" </dev/null 2>/dev/null) || program_win=""
[ -n "$program_win" ] || fail "cannot map $program to a Windows path"
timeout 60 wine start "$program_win" </dev/null >"$scratch/start.log" 2>&1 || fail "start failed ($?):
$(cat "$scratch/start.log")"
window=""
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Morvane 3\.0$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no window of the program within 30 s of its start"
board_pid=$(xdotool getwindowpid "$window" 2>/dev/null) || fail "the window names no process"
timeout 10 xdotool windowactivate --sync "$window" || fail "cannot focus the window"

timeout 60 wine "$client" "Morvane 3.0" </dev/null >"$scratch/walk.txt" 2>"$scratch/client.log" \
    || fail "the client failed ($?): $(cat "$scratch/client.log")"
tr -d '\r' <"$scratch/walk.txt" >"$scratch/tree.txt"
shown() {
    fail "$1; the client saw:
$(cat "$scratch/tree.txt")"
}

# The tiles in reading order: 3, 6 ... 36 on top, then 0 and 2, 5 ... 35,
# then 1, 4 ... 34.
awk 'BEGIN {
    split("1 3 5 7 9 12 14 16 18 19 21 23 25 27 30 32 34 36", reds, " ")
    for (i in reds) red[reds[i]] = 1
    for (row = 0; row < 3; ++row) {
        if (row == 1) print "0, green"
        for (column = 1; column <= 12; ++column) {
            n = 3 * column - row
            print n ", " (n in red ? "red" : "black")
        }
    }
}' >"$scratch/tiles.expected"
awk '$1 == 2 && $2 == 50029 { sub(/^[^|]*\|/, ""); print }' "$scratch/tree.txt" >"$scratch/tiles.seen"
cmp -s "$scratch/tiles.expected" "$scratch/tiles.seen" || shown "the grid's data items are not the 37 tiles in reading order"
# A live setting that the element does not give is none here (-1); Windows'
# core gives the default, Off (0).
grep -Eqx '1 50028 (-1|0) 0 0 Numbers\|Numbers' "$scratch/tree.txt" || shown "no grid Numbers below the window"
grep -Eqx '1 50000 (-1|0) 0 0 ReCalculate\|Re-Calculate' "$scratch/tree.txt" \
    || shown "no Re-Calculate button, not enabled, below the window"
grep -Eqx '1 50020 1 0 0 Current_Num\|.*' "$scratch/tree.txt" || shown "no number circle with a polite live setting"
# The window has the focus, and the board's focus is on its first Tab stop.
focused=$(awk '$4 == 1' "$scratch/tree.txt")
[ "$focused" = "2 50029 -1 1 1 Num_3|3, red" ] || shown "the keyboard focus is not on the first tile alone"
say "the client walked the board: the grid of 37 tiles, Re-Calculate, the number circle, the focus on 3"

# Tab, 1, 7 by the keyboard: the focus that the client reads follows the
# board's, within a bounded wait (the keys reach the board's loop first).
timeout 10 xdotool key --clearmodifiers Tab 1 7 || fail "cannot press Tab, 1, 7"
focused=""
for _ in $(seq 20); do
    timeout 60 wine "$client" "Morvane 3.0" </dev/null >"$scratch/walk.txt" 2>"$scratch/client.log" \
        || fail "the client failed after the keys ($?): $(cat "$scratch/client.log")"
    tr -d '\r' <"$scratch/walk.txt" >"$scratch/tree.txt"
    focused=$(awk '$4 == 1' "$scratch/tree.txt")
    [ "$focused" = "2 50029 -1 1 1 Num_17|17, black" ] && break
    sleep 0.5
done
[ "$focused" = "2 50029 -1 1 1 Num_17|17, black" ] || shown "after Tab, 1, 7 the keyboard focus is not on 17 alone"
say "after Tab, 1, 7 the client reads the focus on 17"

# Closed as its close box would, with the client's elements let go.
timeout 10 xdotool key --clearmodifiers alt+F4 || fail "cannot press Alt+F4"
for _ in $(seq 150); do
    kill -0 "$board_pid" 2>/dev/null || break
    sleep 0.1
done
! kill -0 "$board_pid" 2>/dev/null || fail "the board did not end within 15 s of Alt+F4"
board_pid=""
