#!/bin/sh
# Measures the board program and the bare Xlib window side by side on one
# private Xvfb display (no window manager): first frame on screen, resident
# memory after 2 s, and idle CPU and wake-ups (context switches) over the
# following 10 s, as medians of RUNS alternating runs; then prints the ratios
# against the goals. Exits non-zero when a run failed (no frame, or a non-zero
# exit on SIGTERM) or a goal is missed.
# Each of SCALES (default "1 2") is one comparison: at scale 2 the display's
# resources ask for twice 96 ppi (Xft.dpi 192, loaded by xrdb as a desktop
# does), the board opens at 882 x 452 and the bare window is given the same
# place and size.
#   usage: bench/compare_startup.sh [BUILD_DIR]   (default build/release)
#   RUNS=5 bench/compare_startup.sh
#   SCALES=2 bench/compare_startup.sh
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${RUNS:-3}
scales=${SCALES:-1 2}
for scale in $scales; do
    case "$scale" in
    1 | 2) ;;
    *) echo "compare_startup: SCALES takes 1 and 2, not '$scale'" >&2; exit 2 ;;
    esac
done
program=$build/morvane
bare=$build/bench/bare_window
probe=$build/bench/first_frame_probe
for f in "$program" "$bare" "$probe"; do
    [ -x "$f" ] || { echo "compare_startup: $f is missing; build first" >&2; exit 1; }
done

# A display of our own: Xvfb picks a free number and writes it to fd 3.
workdir=$(mktemp -d "${TMPDIR:-/tmp}/morvane-bench.XXXXXX")
[ -d "$workdir" ] || { echo "compare_startup: no scratch directory" >&2; exit 1; }
xvfb=""
cleanup() {
    status=$?
    trap - EXIT INT TERM HUP
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$workdir"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
. tools/x11/private_display.sh
# Room for the board at twice the size, at (436, 314). Without -noreset the
# server would reset whenever its last client left, and with it the root
# window's resources that set the scale.
MORVANE_XVFB_SCREEN=${MORVANE_XVFB_SCREEN:-1600x1200x24}
morvane_start_xvfb "$workdir" compare_startup -br -noreset || { xvfb=$morvane_xvfb_pid; exit 1; }
xvfb=$morvane_xvfb_pid

failed=0
for scale in $scales; do
    if [ "$scale" = 1 ]; then
        xrdb -remove || { echo "compare_startup: xrdb failed" >&2; exit 1; }
        dpi=""
    else
        printf 'Xft.dpi:\t%s\n' $((96 * scale)) | xrdb -merge -nocpp || { echo "compare_startup: xrdb failed" >&2; exit 1; }
        dpi=$((96 * scale))
    fi
    [ "$(xrdb -query | sed -n 's/^Xft\.dpi:[[:space:]]*//p')" = "$dpi" ] || {
        echo "compare_startup: the display's Xft.dpi is not '$dpi'" >&2
        exit 1
    }
    results=$workdir/results-$scale
    echo "scale $scale: the board at $((441 * scale)) x $((226 * scale)), the bare window the same"
    i=1
    while [ "$i" -le "$runs" ]; do
        for which in bare board; do
            if [ "$which" = bare ]; then
                set -- "$bare" --scale "$scale"
            else
                set -- "$program"
            fi
            line=$("$probe" --scale "$scale" "$@") || { echo "compare_startup: the probe failed on $1" >&2; exit 1; }
            echo "$which $line" | tee -a "$results"
        done
        i=$((i + 1))
    done

    # Medians per program, then the ratios board / bare against the goals:
    # at scale 1 the first frame and memory, at scale 2 the first frame.
    awk -v scale="$scale" '
function median(list, n,   i, j, t, a) {
    split(list, a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
{
    who = $1
    for (f = 2; f <= NF; f++) { split($f, kv, "="); v[who, kv[1]] = v[who, kv[1]] " " kv[2] }
    n[who]++
    if (kv[1] == "exit" && kv[2] != 0) bad = bad " " who "(exit " kv[2] ")"
    if ($2 == "first_frame_ms=-1.0") bad = bad " " who "(no frame within 10 s)"
}
END {
    split("first_frame_ms rss_kb cpu_ms cpu_stat_ms ctx_switches close_ms", keys, " ")
    printf "%-15s %12s %12s\n", "median of " n["bare"], "bare Xlib", "board"
    for (k = 1; k <= 6; k++) {
        m_bare[keys[k]] = median(v["bare", keys[k]], n["bare"])
        m_board[keys[k]] = median(v["board", keys[k]], n["board"])
        printf "%-15s %12.1f %12.1f\n", keys[k], m_bare[keys[k]], m_board[keys[k]]
    }
    printf "\nidle CPU: bare %.3f %%, board %.3f %% of one core over 10 s\n", m_bare["cpu_ms"] / 100, m_board["cpu_ms"] / 100
    if (scale == 1)
        goal_count = split("first_frame_ms 1.25 rss_kb 1.50", goals, " ")
    else
        goal_count = split("first_frame_ms 1.50", goals, " ")
    missed = 0
    for (g = 1; g < goal_count; g += 2) {
        key = goals[g]; goal = goals[g + 1]
        ratio = m_bare[key] > 0 ? m_board[key] / m_bare[key] : 0
        verdict = ratio <= goal ? "met" : "MISSED"
        if (ratio > goal) missed = 1
        printf "%-15s board/bare = %.3f (goal <= %.2f, scale %s): %s\n", key, ratio, goal, scale, verdict
    }
    # Asleep while idle: fewer than one wake-up a second over the 10 s.
    verdict = m_board["ctx_switches"] < 10 ? "met" : "MISSED"
    if (m_board["ctx_switches"] >= 10) missed = 1
    printf "%-15s board %.1f, bare %.1f in 10 s (goal < 10, under 1 a second): %s\n", "wake-ups", m_board["ctx_switches"], m_bare["ctx_switches"], verdict
    # A failed run or a missed goal fails the comparison, and so the script.
    if (bad != "") printf "failed runs:%s\n", bad
    if (bad != "" || missed) exit 1
}' "$results" || { echo "compare_startup: scale $scale FAILED (see above)" >&2; failed=1; }
    echo
done
exit "$failed"
