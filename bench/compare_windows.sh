#!/bin/sh
# Measures the Windows program and the bare Win32 window side by side under
# wine, on one private Xvfb display (no window manager) and one warm
# wineserver in a fresh prefix of this run's own: first frame on screen,
# resident memory after 2 s and idle CPU over the following 10 s, as medians
# of RUNS alternating runs, then the ratios against the goals and the exe's
# size. Also measures what raising the timer resolution would change: the
# bare window again with timeBeginPeriod(1), and the cadence of a 100-tick,
# 50 ms timer run through the real framework (bench/windows/timer_cadence).
# Exits non-zero when a run failed or a goal is missed.
#   usage: bench/compare_windows.sh [WINDOWS_BUILD_DIR [NATIVE_BUILD_DIR]]
#          (default build/windows and build/release, whose first_frame_probe it uses)
#   RUNS=5 bench/compare_windows.sh
#   POINTER=over bench/compare_windows.sh   the pointer rests over the windows'
#       client area instead of beside them (see docs/PERFORMANCE.md: wine
#       polls the pointer while a window tracks its leaving)
#   DPI=192 bench/compare_windows.sh   the display at 192 dpi (LogPixels in
#       the run's own prefix): the board at scale 2, painted from its 2x
#       pictures, which it unpacks first; the bare window stays 441 x 226
#       (POINTER=over is then over the bare window, not over the board)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/windows}
native=${2:-build/release}
runs=${RUNS:-3}
case ${POINTER:-away} in
away) pointer="10 740" ;;
over) pointer="400 300" ;;
*) echo "compare_windows: POINTER is away or over, not ${POINTER}" >&2; exit 2 ;;
esac
dpi=${DPI:-96}
case $dpi in
"" | *[!0-9]*) echo "compare_windows: DPI is a whole number of dots per inch, not ${DPI}" >&2; exit 2 ;;
esac
command -v xdotool >/dev/null || { echo "compare_windows: xdotool is not installed" >&2; exit 1; }
program=$build/morvane.exe
bare=$build/bench/windows/bare_window.exe
cadence=$build/bench/windows/timer_cadence.exe
probe=$native/bench/first_frame_probe
for f in "$program" "$bare" "$cadence" "$probe"; do
    [ -f "$f" ] || { echo "compare_windows: $f is missing; build first (make windows, make build)" >&2; exit 1; }
done
wine=$(command -v wine) || { echo "compare_windows: wine is not installed" >&2; exit 1; }

workdir=$(mktemp -d "${TMPDIR:-/tmp}/morvane-bench-windows.XXXXXX") || { echo "compare_windows: no scratch directory" >&2; exit 1; }
[ -d "$workdir" ] || { echo "compare_windows: no scratch directory" >&2; exit 1; }
prefix=$workdir/prefix
xvfb=""
server_started=no
cleanup() {
    status=$?
    trap - EXIT INT TERM HUP
    if [ "$server_started" = yes ]; then
        morvane_wine_end_server "$prefix"
    fi
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$workdir"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# A display of our own. -noreset: the pointer placed below stays where it
# is when xdotool leaves.
. tools/x11/private_display.sh
morvane_start_xvfb "$workdir" compare_windows -br -noreset || { xvfb=$morvane_xvfb_pid; exit 1; }
xvfb=$morvane_xvfb_pid
# Where the pointer rests during every run: by default in a corner, away
# from both windows, as when the player's pointer is on the table; left of
# the board's place, so away from it at every DPI.
timeout 10 xdotool mousemove $pointer || { echo "compare_windows: cannot place the pointer" >&2; exit 1; }

# One wineserver for the whole run, kept up (-p) until cleanup ends it; the
# prefix is made before the first measurement, and wine's background services
# start there, with their output going nowhere.
. tools/wine/wine_environment.sh
morvane_wine_environment "$prefix"
mkdir -p "$prefix"
wineserver -p
server_started=yes
echo "compare_windows: making the wine prefix $prefix"
morvane_wine_prefix_ready "$prefix"
if [ "$dpi" != 96 ]; then
    timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 \
        || { echo "compare_windows: cannot set the display to $dpi dpi" >&2; exit 1; }
    echo "compare_windows: the display at $dpi dpi"
fi

# wake_ups PID SECONDS: context switches per second of every thread of PID
# over SECONDS (nearly all of them a wait that ended), or -1 when the process
# went away.
wake_ups() {
    before=$(cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { n += $2 } END { print n + 0 }')
    sleep "$2"
    after=$(cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { n += $2 } END { print n + 0 }')
    if [ "$before" -gt 0 ] && [ "$after" -gt 0 ]; then echo $(((after - before) / $2)); else echo -1; fi
}

# measure NAME EXE [ARGS...]: the probe on one program under wine, plus its
# wake-ups within the probe's idle window (from 2 s to 11 s after the start;
# the probe ends the program at 12 s). The
# probe ends the program with SIGTERM, which wine does not turn into a close
# request: the process ends at once with status 143. Closing is checked by
# the end-to-end tests, not here.
measure() {
    name=$1
    shift
    timeout 60 "$probe" "$wine" "$@" >"$workdir/line" 2>"$workdir/probe.err" </dev/null &
    probe_pid=$!
    sleep 2
    # $! is timeout's; the probe is its child, and the wine process the probe's.
    child=$probe_pid
    for _ in 1 2; do
        child=$(ps -o pid= --ppid "$child" 2>/dev/null | awk 'NR == 1 { print $1 }')
        [ -n "$child" ] || break
    done
    wakes=-1
    [ -z "$child" ] || wakes=$(wake_ups "$child" 9)
    if ! wait "$probe_pid"; then
        echo "compare_windows: the probe failed on $*:" >&2
        cat "$workdir/probe.err" >&2
        exit 1
    fi
    echo "$name $(cat "$workdir/line") wakeups=$wakes" | tee -a "$workdir/results"
}

# The first window of a fresh server also starts wine's desktop process:
# one run of each, not counted, so that every counted run finds it up.
echo "compare_windows: warming up (not counted)"
measure warmup "$bare" >/dev/null
measure warmup "$program" >/dev/null
: >"$workdir/results"

i=1
while [ "$i" -le "$runs" ]; do
    measure bare "$bare"
    measure board "$program"
    measure bare_period1 "$bare" --period 1
    for mode in default period1 coarse; do
        case $mode in
        default) set -- ;;
        period1) set -- --period 1 ;;
        coarse) set -- --coarse ;;
        esac
        line=$(timeout 60 "$wine" "$cadence" "$@" </dev/null 2>"$workdir/cadence.err") || {
            echo "compare_windows: timer_cadence $* failed:" >&2
            cat "$workdir/cadence.err" >&2
            exit 1
        }
        echo "cadence_$mode $line" | tee -a "$workdir/cadence"
    done
    i=$((i + 1))
done

program_bytes=$(stat -c %s "$program")
bare_bytes=$(stat -c %s "$bare")
echo

# Medians per program, then the ratios board / bare against the goals.
awk -v program_bytes="$program_bytes" -v bare_bytes="$bare_bytes" -v pointer="${POINTER:-away}" '
function median(list, n,   i, j, t, a) {
    split(list, a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
FILENAME ~ /results$/ {
    who = $1
    for (f = 2; f <= NF; f++) {
        split($f, kv, "=")
        v[who, kv[1]] = v[who, kv[1]] " " kv[2]
        # SIGTERM ends a wine process at once (143); anything else is a failure.
        if (kv[1] == "exit" && kv[2] != 143 && kv[2] != 0) bad = bad " " who "(exit " kv[2] ")"
        if (kv[1] == "wakeups" && kv[2] < 0) bad = bad " " who "(gone before the idle window ended)"
    }
    n[who]++
    if ($2 == "first_frame_ms=-1.0") bad = bad " " who "(no frame within 10 s)"
    next
}
{
    who = $1
    for (f = 2; f <= NF; f++) { split($f, kv, "="); c[who, kv[1]] = c[who, kv[1]] " " kv[2] }
    nc[who]++
}
END {
    split("first_frame_ms rss_kb cpu_stat_ms cpu_ms wakeups", keys, " ")
    printf "pointer %s the windows\n", pointer == "over" ? "resting over" : "away from"
    printf "%-15s %12s %12s %14s\n", "median of " n["bare"], "bare Win32", "board", "bare, period 1"
    for (k = 1; k <= 5; k++) {
        for (w = 1; w <= 3; w++) {
            who = w == 1 ? "bare" : w == 2 ? "board" : "bare_period1"
            m[who, keys[k]] = median(v[who, keys[k]], n[who])
        }
        printf "%-15s %12.1f %12.1f %14.1f\n", keys[k], m["bare", keys[k]], m["board", keys[k]], m["bare_period1", keys[k]]
    }
    printf "(cpu_stat_ms: utime+stime of the whole process; cpu_ms: its main thread, from schedstat;\n"
    printf " wakeups: context switches per second of all its threads, 2 s to 11 s after the start)\n"
    printf "\nidle CPU: bare %.2f %%, board %.2f %%, bare with timeBeginPeriod(1) %.2f %% of one core\n",
        m["bare", "cpu_stat_ms"] / 100, m["board", "cpu_stat_ms"] / 100, m["bare_period1", "cpu_stat_ms"] / 100
    split("first_frame_ms 1.10 rss_kb 1.15 cpu_stat_ms 1.10", goals, " ")
    missed = 0
    for (g = 1; g < 6; g += 2) {
        key = goals[g]; goal = goals[g + 1]
        ratio = m["bare", key] > 0 ? m["board", key] / m["bare", key] : 0
        verdict = ratio <= goal ? "met" : "MISSED"
        if (ratio > goal) missed = 1
        printf "%-15s board/bare = %.3f (goal <= %.2f): %s\n", key, ratio, goal, verdict
    }
    verdict = program_bytes <= 1.5 * 1024 * 1024 ? "met" : "MISSED"
    if (verdict == "MISSED") missed = 1
    printf "%-15s %d bytes (%.0f KiB; bare window %d bytes; goal <= 1.5 MiB): %s\n", "morvane.exe", program_bytes,
        program_bytes / 1024, bare_bytes, verdict

    # The 100-tick, 50 ms run: about 5 s whatever the timer resolution.
    printf "\n%-16s %9s %13s %15s %12s %6s %11s\n", "timer cadence", "run_ms", "late_mean_ms", "late_median_ms",
        "late_max_ms", "slips", "loop_waits"
    split("cadence_default cadence_period1 cadence_coarse", modes, " ")
    for (k = 1; k <= 3; k++) {
        who = modes[k]
        if (!nc[who]) { bad = bad " " who "(no run)"; continue }
        run = median(c[who, "run_ms"], nc[who])
        printf "%-16s %9.1f %13.2f %15.2f %12.2f %6s %11s\n", substr(who, 9), run, median(c[who, "late_mean_ms"], nc[who]),
            median(c[who, "late_median_ms"], nc[who]), median(c[who, "late_max_ms"], nc[who]),
            median(c[who, "slips"], nc[who]), median(c[who, "loop_waits"], nc[who])
        if (run < 4900 || run > 5100) { missed = 1; printf "  %s: the run took %.1f ms, not about 5000: MISSED\n", who, run }
    }
    printf "(coarse: every timed wait ends on the next 15.625 ms boundary, as at Windows'"'"' default resolution)\n"

    # A failed run or a missed goal fails the comparison, and so the script.
    if (bad != "") printf "failed runs:%s\n", bad
    if (bad != "" || missed) exit 1
}' "$workdir/results" "$workdir/cadence" || { echo "compare_windows: FAILED (see above)" >&2; exit 1; }
