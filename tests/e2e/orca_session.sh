#!/bin/sh
# orca_test.sh's part on its display and session bus: starts Orca, then the
# board, works the board by keys and waits, bounded, for each thing Orca
# says. usage: orca_session.sh BOARD_PROGRAM WORKDIR
set -eu
. "$(dirname "$0")/../../tools/x11/private_display.sh"
board=$1
workdir=$2
log=$workdir/orca.log
orca_pid=""
board_pid=""
speech_pid=""
cleanup() {
    status=$?
    trap - EXIT INT TERM HUP
    morvane_stop "$board_pid"
    # Its terminal ends Orca and waits for it: a next Orca of this user
    # refuses to start while this one lives.
    morvane_stop "$orca_pid"
    morvane_stop "$speech_pid"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# A speech server that answers and says nothing: Orca logs every utterance.
mkfifo "$workdir/speech-input"
/usr/bin/python3 "$(dirname "$0")/quiet_speech.py" "$workdir/speech.sock" <"$workdir/speech-input" &
speech_pid=$!
exec 7>"$workdir/speech-input"
for _ in $(seq 100); do [ -S "$workdir/speech.sock" ] && break; sleep 0.05; done
[ -S "$workdir/speech.sock" ] || { echo "orca_test: the speech server did not start" >&2; exit 1; }
export SPEECHD_ADDRESS="unix_socket:$workdir/speech.sock"

# Orca writes its debug file line by line only to a terminal:
# orca_terminal.py gives it one and copies what it writes to the log.
/usr/bin/python3 "$(dirname "$0")/orca_terminal.py" "$log" -d braille -d braille-monitor --debug-file=/dev/stdout \
    2>"$workdir/orca.out" </dev/null &
orca_pid=$!

# said PATTERN SECONDS: waits at most SECONDS for an utterance, since the
# last mark, that matches the extended regular expression PATTERN whole,
# but for the full stop Orca may end it with; fails with what Orca said.
mark=0
said() {
    for _ in $(seq $(($2 * 20))); do
        tail -n +$((mark + 1)) "$log" 2>/dev/null | tr -d '\r' | grep -Eq "SPEECH OUTPUT: '($1)\.?'" && return 0
        kill -0 "$orca_pid" 2>/dev/null || break
        sleep 0.05
    done
    echo "orca_test: Orca did not say \"$1\". It said:" >&2
    grep "SPEECH OUTPUT" "$log" >&2 || cat "$workdir/orca.out" >&2
    return 1
}
# Only what is said from here on counts.
set_mark() { mark=$(wc -l <"$log"); }
# one_name_each FROM TO MOST NAMES: the tiles' names said between two marks
# end with NAMES (joined by |) and are at most MOST.
one_name_each() {
    names=$(sed -n "$(($1 + 1)),${2}p" "$log" | tr -d '\r' \
        | sed -nE "s/.*SPEECH OUTPUT: '([0-9]+, (red|black|green))\.?'.*/\1/p")
    count=$(printf '%s\n' "$names" | grep -c .) || true
    last=$(printf '%s\n' "$names" | tail -n "$(echo "$4" | tr '|' '\n' | wc -l)" | paste -sd '|')
    [ "$last" = "$4" ] && [ "$count" -le "$3" ] && return 0
    echo "orca_test: expected the tiles' names to end with \"$4\", at most $3; Orca said:" >&2
    printf '%s\n' "$names" | sed 's/^/orca_test:   /' >&2
    return 1
}

said "Screen reader on" 30 || { tail -20 "$log" >&2; exit 1; }
set_mark
# The pinned second at which the first advice is BLACK.
LD_PRELOAD=$MORVANE_FAKETIME_LIBRARY FAKETIME="2001-09-09 01:46:40" FAKETIME_DONT_FAKE_MONOTONIC=1 TZ=UTC \
    "$board" </dev/null &
board_pid=$!
said "Morvane 3\.0 frame" 15
set_mark
shown=$mark
# The keys reach the board; 1 then 7 within a second make 17. Each key
# that moves the focus has Orca say that tile's name and no other (not its
# row, as Orca reads a GUI table's); the window's activation, at most one.
xdotool key --delay 100 Tab 1 7
said "17, black" 10
set_mark
one_name_each $shown $mark 3 "1, red|17, black"
xdotool key Right
said "20, black" 10
set_mark
xdotool key Left
said "17, black" 10
set_mark
one_name_each $shown $mark 5 "1, red|17, black|20, black|17, black"
xdotool key Return
said "17" 10
set_mark
said "Next: BLACK" 20
grep "SPEECH OUTPUT" "$log" | tr -d '\r' | sed 's/^/orca_test: /'
