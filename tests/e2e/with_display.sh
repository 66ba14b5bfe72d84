#!/bin/sh
# Runs a command on a desktop of its own: a fresh Xvfb on a free display
# number with a window manager, openbox, or the one MORVANE_WINDOW_MANAGER
# names (openbox or xfwm4). Everything started here is ended when the command
# ends, fails or is interrupted; the command's status is this script's status.
set -eu
. "$(dirname "$0")/../../tools/x11/private_display.sh"

if [ "$#" -eq 0 ]; then
    echo "usage: [MORVANE_WINDOW_MANAGER=openbox|xfwm4] $0 command [arguments...]" >&2
    exit 2
fi
window_manager=${MORVANE_WINDOW_MANAGER:-openbox}
case "$window_manager" in
openbox | xfwm4) ;;
*)
    echo "with_display: no window manager named '$window_manager' here (openbox, xfwm4)" >&2
    exit 2
    ;;
esac

workdir=$(mktemp -d "${TMPDIR:-/tmp}/morvane-e2e.XXXXXX")
xvfb_pid=""
wm_pid=""
wm_bus_pid=""
command_pid=""

cleanup() {
    status=$?
    trap - EXIT INT TERM HUP
    morvane_stop "$command_pid"
    morvane_stop "$wm_pid"
    morvane_stop "$wm_bus_pid"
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

# wm_waits_for TEST...: runs TEST every 50 ms, at most 10 s and only while
# the window manager runs; fails, with its log, when it never passed.
wm_waits_for() {
    for _ in $(seq 200); do
        "$@" && return 0
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.05
    done
    cat "$workdir/wm.log" >&2
    return 1
}
wm_checks_in() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

case "$window_manager" in
openbox)
    # openbox with its stock configuration only, whatever the user's own
    # says. It runs the --startup command once it has finished starting: a
    # window mapped earlier, while it sets itself up, can go unmanaged (seen:
    # about one start in ten, the window left unmapped with no WM_STATE), so
    # the command waits for that, not for _NET_SUPPORTING_WM_CHECK alone,
    # which comes sooner.
    HOME="$workdir" XDG_CONFIG_HOME="$workdir/config" openbox --debug --sm-disable \
        --startup "touch '$workdir/wm-ready'" >"$workdir/wm.log" 2>&1 </dev/null &
    wm_pid=$!
    wm_ready() { [ -e "$workdir/wm-ready" ] && wm_checks_in; }
    ;;
xfwm4)
    # xfwm4 reads its settings from xfconfd over D-Bus, and ends without
    # them: a session bus for it alone, and its stock settings (a home of its
    # own), without compositing, which Xvfb cannot do.
    morvane_start_session_bus "$workdir/wm-bus" with_display || { wm_bus_pid=$morvane_bus_pid; exit 1; }
    wm_bus_pid=$morvane_bus_pid
    HOME="$workdir" XDG_CONFIG_HOME="$workdir/config" DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$workdir/wm-bus") \
        xfwm4 --compositor=off --sm-client-disable >"$workdir/wm.log" 2>&1 </dev/null &
    wm_pid=$!
    wm_ready() { wm_checks_in; }
    ;;
esac
wm_waits_for wm_ready || { echo "with_display: $window_manager did not start (log above)" >&2; exit 1; }

# The first key that reaches a fresh Xvfb through XTest switches the core
# keyboard map to the XTest device's, and the window manager then reloads
# its key bindings. A key sent while openbox reloads can be lost (seen:
# Alt+F4 under load), so one harmless key goes first, and the command starts
# only once openbox says it has reloaded (--debug prints it).
timeout 10 xdotool key Shift_L || { echo "with_display: xdotool could not press Shift" >&2; exit 1; }
if [ "$window_manager" = openbox ]; then
    wm_waits_for grep -q "Keyboard map changed" "$workdir/wm.log" || {
        echo "with_display: openbox did not take the keyboard map within 10 s (log above)" >&2
        exit 1
    }
fi

echo "with_display: Xvfb on $DISPLAY with $window_manager"
# A test may hold the window manager still (SIGSTOP, SIGCONT) to see a
# state that it would end at once.
export MORVANE_WINDOW_MANAGER_PID="$wm_pid"
# In the background, so that a signal to this script is acted on at once.
status=0
"$@" &
command_pid=$!
wait "$command_pid" || status=$?
command_pid=""
exit "$status"
