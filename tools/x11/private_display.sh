# A display of a script's own, for scripts to source: an Xvfb on a display
# number it picks itself, never a fixed one that another server may hold; and
# the way to end what the script started there.

# morvane_stop PID: ends one process the script started, by its id, forcing
# it after a bounded wait. An empty PID, or one already gone, is fine.
morvane_stop() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.05
    done
    kill -9 "$1" 2>/dev/null || true
}

# morvane_start_xvfb WORKDIR WHO [XVFB OPTION...]: starts Xvfb (1024x768,
# 24 bits, or the screen in MORVANE_XVFB_SCREEN; no TCP) with its log in
# WORKDIR, sets morvane_xvfb_pid at once so that the caller's trap can end
# it, waits at most 10 s for it to take a display and exports DISPLAY.
# Fails, with the log on standard error under the name WHO, when it did not
# start.
morvane_start_xvfb() {
    _workdir=$1
    _who=$2
    shift 2
    # Xvfb writes the number it took to fd 3 once it accepts clients.
    Xvfb -displayfd 3 -screen 0 "${MORVANE_XVFB_SCREEN:-1024x768x24}" -nolisten tcp "$@" 3>"$_workdir/display" \
        >"$_workdir/xvfb.log" 2>&1 </dev/null &
    morvane_xvfb_pid=$!
    for _ in $(seq 200); do
        [ -s "$_workdir/display" ] && break
        kill -0 "$morvane_xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ ! -s "$_workdir/display" ]; then
        echo "$_who: Xvfb did not start:" >&2
        cat "$_workdir/xvfb.log" >&2
        return 1
    fi
    DISPLAY=":$(head -n 1 "$_workdir/display")"
    export DISPLAY
}

# morvane_start_session_bus FILE WHO [DBUS-DAEMON OPTION...]: starts a
# session bus of the script's own (dbus-daemon, its log beside FILE), sets
# morvane_bus_pid at once so that the caller's trap can end it, and waits at
# most 10 s for it to write its address into FILE. Fails, with the log on
# standard error under the name WHO, when it did not start.
morvane_start_session_bus() {
    _address_file=$1
    _who=$2
    shift 2
    dbus-daemon --session --nofork --nopidfile --print-address=3 "$@" 3>"$_address_file" \
        >"$_address_file.log" 2>&1 </dev/null &
    morvane_bus_pid=$!
    for _ in $(seq 200); do
        [ -s "$_address_file" ] && return 0
        kill -0 "$morvane_bus_pid" 2>/dev/null || break
        sleep 0.05
    done
    echo "$_who: the session bus did not start:" >&2
    cat "$_address_file.log" >&2
    return 1
}
