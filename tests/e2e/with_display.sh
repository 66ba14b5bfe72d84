#!/bin/sh
# Runs a command on a desktop of its own: a fresh Xvfb on a free display
# number with openbox as its window manager. Both are ended when the command
# ends, fails or is interrupted; the command's status is this script's status.
set -eu
. "$(dirname "$0")/../../tools/x11/private_display.sh"

if [ "$#" -eq 0 ]; then
    echo "usage: $0 command [arguments...]" >&2
    exit 2
fi

workdir=$(mktemp -d "${TMPDIR:-/tmp}/morvane-e2e.XXXXXX")
xvfb_pid=""
openbox_pid=""
command_pid=""

cleanup() {
    status=$?
    trap - EXIT INT TERM HUP
    morvane_stop "$command_pid"
    morvane_stop "$openbox_pid"
    morvane_stop "$xvfb_pid"
    rm -rf "$workdir"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

morvane_start_xvfb "$workdir" with_display -noreset || { xvfb_pid=$morvane_xvfb_pid; exit 1; }
xvfb_pid=$morvane_xvfb_pid

# openbox with its stock configuration only, whatever the user's own says.
# It runs the --startup command once it has finished starting: a window
# mapped earlier, while it sets itself up, can go unmanaged (seen: about one
# start in ten, the window left unmapped with no WM_STATE), so the command
# waits for that, not for _NET_SUPPORTING_WM_CHECK, which comes sooner.
HOME="$workdir" XDG_CONFIG_HOME="$workdir/config" openbox --debug --sm-disable \
    --startup "touch '$workdir/openbox-ready'" >"$workdir/openbox.log" 2>&1 </dev/null &
openbox_pid=$!
# openbox_waits_for TEST...: runs TEST every 50 ms, at most 10 s and only
# while openbox runs; fails, with openbox's log, when it never passed.
openbox_waits_for() {
    for _ in $(seq 200); do
        "$@" && return 0
        kill -0 "$openbox_pid" 2>/dev/null || break
        sleep 0.05
    done
    cat "$workdir/openbox.log" >&2
    return 1
}
wm_ready() {
    [ -e "$workdir/openbox-ready" ] && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}
openbox_waits_for wm_ready || { echo "with_display: openbox did not start (log above)" >&2; exit 1; }

# The first key that reaches a fresh Xvfb through XTest switches the core
# keyboard map to the XTest device's, and openbox then reloads its key
# bindings. A key sent while it reloads can be lost (seen: Alt+F4 under
# load), so one harmless key goes first, and the command starts only once
# openbox says it has reloaded (--debug prints it).
timeout 10 xdotool key Shift_L || { echo "with_display: xdotool could not press Shift" >&2; exit 1; }
openbox_waits_for grep -q "Keyboard map changed" "$workdir/openbox.log" || {
    echo "with_display: openbox did not take the keyboard map within 10 s (log above)" >&2
    exit 1
}

echo "with_display: Xvfb on $DISPLAY with openbox"
# In the background, so that a signal to this script is acted on at once.
status=0
"$@" &
command_pid=$!
wait "$command_pid" || status=$?
command_pid=""
exit "$status"
