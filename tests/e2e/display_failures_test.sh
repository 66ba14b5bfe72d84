#!/bin/sh
# The program against displays that fail it, each an Xvfb of this script's
# own: a screen whose visual the window cannot use (16-bit), a connection the
# X server cuts (the client killed, as xkill does), and an X server that ends
# under the running program. Each time the program must end within 5 s with
# a non-zero status and one line of its own on standard error.
#   usage: tests/e2e/display_failures_test.sh PROGRAM
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/x11/private_display.sh"
[ "$#" -eq 1 ] || { echo "usage: $0 PROGRAM" >&2; exit 2; }
program=$1
[ -x "$program" ] || { echo "display_failures: $program is not an executable" >&2; exit 1; }

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null 2>&1 && continue
    case "${CI:-}" in
    true | TRUE | True | 1)
        echo "display_failures: $tool is not installed, and CI=true requires this check" >&2
        exit 1
        ;;
    esac
    echo "display_failures: skipped because $tool is not installed (./tools/install-deps.sh installs it)"
    exit 77
done

workdir=$(mktemp -d "${TMPDIR:-/tmp}/morvane-display-failures.XXXXXX")
[ -d "$workdir" ] || { echo "display_failures: no scratch directory" >&2; exit 1; }
xvfb=""
pid=""
cleanup() {
    status=$?
    trap - EXIT INT TERM HUP
    morvane_stop "$pid"
    morvane_stop "$xvfb"
    rm -rf "$workdir"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

failures=0
fail() {
    echo "display_failures: FAILED: $*" >&2
    failures=$((failures + 1))
}


# start_display NAME [XVFB OPTION...]: a fresh Xvfb in its own folder.
start_display() {
    mkdir -p "$workdir/$1"
    _dir=$workdir/$1
    shift
    morvane_start_xvfb "$_dir" display_failures "$@" || { xvfb=$morvane_xvfb_pid; exit 1; }
    xvfb=$morvane_xvfb_pid
}

# wait_exit SECONDS: waits for $pid to end; sets $status, or fails.
wait_exit() {
    status=""
    for _ in $(seq $(($1 * 20))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            status=$?
            pid=""
            return 0
        fi
        sleep 0.05
    done
    return 1
}

# check_ending CASE EXPECTED_START: the program ended non-zero with one line
# on standard error that begins as expected.
check_ending() {
    [ "$status" -ne 0 ] || fail "$1: exit status 0"
    lines=$(wc -l <"$workdir/stderr")
    message=$(cat "$workdir/stderr")
    [ "$lines" -eq 1 ] || fail "$1: $lines lines on standard error: $message"
    case "$message" in
    "$2"*) ;;
    *) fail "$1: the message does not begin with '$2': $message" ;;
    esac
    echo "display_failures: $1: exit $status: $message"
}

# start_board: starts the program on $DISPLAY and waits for its window.
start_board() {
    "$program" >/dev/null 2>"$workdir/stderr" </dev/null &
    pid=$!
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --limit 1 --name '^Morvane 3\.0$' 2>/dev/null) && [ -n "$window" ] && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    fail "$case: the window did not appear: $(cat "$workdir/stderr")"
    return 1
}

case="16-bit screen"
start_display depth16 -screen 0 640x480x16
"$program" >/dev/null 2>"$workdir/stderr" </dev/null &
pid=$!
if wait_exit 5; then
    check_ending "$case" "morvane: Cannot use the display $DISPLAY: "
    grep -q "depth 16" "$workdir/stderr" || fail "$case: the message does not name the depth"
else
    fail "$case: still running 5 s after the start"
fi
morvane_stop "$pid"
pid=""
morvane_stop "$xvfb"
xvfb=""

case="connection cut by the X server"
start_display cut
if start_board; then
    xdotool windowkill "$window" || fail "$case: xdotool could not kill the client"
    if wait_exit 5; then
        check_ending "$case" "morvane: Lost the connection to the display $DISPLAY"
    else
        fail "$case: still running 5 s after its connection was cut"
    fi
fi
morvane_stop "$pid"
pid=""
morvane_stop "$xvfb"
xvfb=""

case="X server ended"
start_display ending
if start_board; then
    morvane_stop "$xvfb"
    xvfb=""
    if wait_exit 5; then
        check_ending "$case" "morvane: Lost the connection to the display"
    else
        fail "$case: still running 5 s after the X server ended"
    fi
fi

[ "$failures" -eq 0 ] || exit 1
echo "display_failures: every failing display ended the program with a message and a non-zero status"
