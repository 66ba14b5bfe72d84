"""The phone section of the web benchmark: the site and the bare page in
Chromium as a slow phone shows them, a 412 x 823 CSS pixel viewport with
touch at device pixel ratios 1, 1.75, 2.625 and 3 (the ratio set by
Chromium's switch, as a real screen's), the CPU throttled 4x
(Emulation.setCPUThrottlingRate). Each run (phone_run.js, with
puppeteer-core) traces the page's main thread from navigation on: until
the board is drawn with its final pictures (the 2x art where the scale is
above 1) and a second more, then through one spin, a tap on 17 and its
advice run of 5 s, which must end in new advice. From the trace come the
page's tasks; from the page, the Event Timing entries of the tap (0 where
none reached 16 ms, the least the API reports), and of a tap in the frame's
margin as soon as the first pixels are on screen, while the board's start
still runs, and when the first pixels were on screen."""
import json
import os
import statistics
import subprocess

import board_look
import morvane_web as mw

HERE = os.path.dirname(os.path.abspath(__file__))
RATIOS = (1, 1.75, 2.625, 3)
# Runs of each page at each ratio: at most this many, as each takes some 12 s.
MOST_RUNS = 3
VIEWPORT = (412, 823)
CPU_SLOWDOWN = 4
LONGEST_TASK_GOAL_MS = 50
TAP_EVENT_GOAL_MS = 50
AFTER_TAP_MS = 7000
# Board pixels in the frame's margin, left of the tiles.
EARLY_TAP = (10, 10)
RUN_TIMEOUT_MS = 60000

# Runs before the page's own scripts: keeps every input event entry the
# browser reports from navigation on.
EVENT_PROBE = """(() => {
  const seen = window.__tasks = { events: [] };
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries())
        seen.events.push([e.name, e.startTime, e.duration, e.processingEnd - e.processingStart]);
    }).observe({ type: "event", buffered: true, durationThreshold: 16 });
  } catch (error) {
    seen.error = String(error);
  }
})();"""

# The trace events that are a task of the main thread, where no other
# encloses them: one the scheduler runs, or V8's microtasks run apart.
TASK_EVENTS = ("RunTask", "ThreadControllerImpl::RunTask", "BlinkScheduler_PerformMicrotaskCheckpoint")


# What a task is said to have been, by the longest of these inside it.
TASK_KINDS = ("EvaluateScript", "TimerFire", "EventDispatch", "FireAnimationFrame", "ParseHTML", "Layout",
              "UpdateLayoutTree", "Paint", "MajorGC", "MinorGC", "v8.wasm.compileConsume", "RunMicrotasks")


def page_tasks(trace_path, url):
    """The tasks of the main thread of the renderer that committed `url`,
    from that commit on: ([(start ms, duration ms, kind)], the commit's own
    task's duration in ms). The commit's task is the browser's navigation
    itself, which every page has (the bare page's is 40-160 ms at 4x)."""
    with open(trace_path) as f:
        trace = json.load(f)
    events = trace["traceEvents"] if isinstance(trace, dict) else trace
    commits = [e for e in events if e.get("name") == "CommitLoad"
               and e.get("args", {}).get("data", {}).get("url") == url
               and e["args"]["data"].get("isMainFrame")]
    if not commits:
        raise RuntimeError("the trace has no commit of " + url)
    commit = commits[-1]
    thread = sorted((e["ts"], e["dur"], e["name"]) for e in events
                    if (e.get("pid"), e.get("tid")) == (commit["pid"], commit["tid"])
                    and e.get("ph") == "X" and "dur" in e)
    tasks = []
    commit_ms = 0
    end = -1
    for start, duration, name in thread:
        if name in TASK_EVENTS and start >= end:
            end = start + duration
            if start <= commit["ts"] <= end:
                commit_ms = duration / 1000
            elif start > commit["ts"]:
                tasks.append([(start - commit["ts"]) / 1000, duration / 1000, "", 0])
        elif tasks and name in TASK_KINDS and start < end and duration > tasks[-1][3]:
            tasks[-1][2:] = [name, duration]
    return [(start, duration, kind or "other") for start, duration, kind, _ in tasks], commit_ms


def drive(config, private, what):
    """One run of phone_run.js with `config`, in the home `private`: its
    answer, or a RuntimeError that says `what` failed and why."""
    done = subprocess.run(
        [mw.node(), os.path.join(HERE, "phone_run.js"), mw.DRIVER_MODULES], input=json.dumps(config),
        capture_output=True, text=True, timeout=config["timeoutMs"] * 3 / 1000, env=private.environment())
    lines = done.stdout.strip().splitlines()
    answer = json.loads(lines[-1]) if lines else {"error": "no answer; " + done.stderr.strip()[-500:]}
    if done.returncode != 0 or "error" in answer:
        raise RuntimeError("%s: %s" % (what, answer.get("error")))
    return answer


def one_run(server, ratio, is_site):
    private = mw.PrivateHome("morvane-phone-")
    try:
        trace = private.path("trace.json")
        config = {
            "chromium": mw.CHROMIUM, "profile": private.path("profile"), "env": private.environment(),
            "url": server.url(), "ratio": ratio, "viewport": VIEWPORT, "cpuSlowdown": CPU_SLOWDOWN,
            "scripts": [EVENT_PROBE, mw.PRESENT_PROBE, mw.pinned_date_script(mw.PINNED_SECOND)],
            "trace": trace, "waitArt": is_site and ratio > 1,
            # The run lasts 5 s; its end is not read from the pixels, which
            # are not the board's own at these scales.
            "tap": board_look.tile_middle(17) if is_site else None, "afterTapMs": AFTER_TAP_MS,
            # As soon as the first pixels are on screen, where the board
            # has no control, so that the run's own tap finds it at rest.
            "earlyTap": EARLY_TAP if is_site else None,
            "timeoutMs": RUN_TIMEOUT_MS,
        }
        answer = drive(config, private, "phone run at ratio %g" % ratio)
        if answer["firstPixelsMs"] is None:
            raise RuntimeError("no board pixels seen")
        if is_site and not (answer.get("said") or "").startswith("Next:"):
            raise RuntimeError("the tap on 17 was not taken: the board says %r" % answer.get("said"))
        tasks, commit_ms = page_tasks(trace, server.url())
    finally:
        private.remove()
    durations = [d for _, d, _ in tasks]
    long_tasks = [d for d in durations if d >= 50]
    longest = max(tasks, key=lambda t: t[1], default=(0, 0, "none"))
    taps = [(start, d) for name, start, d, _ in answer["events"] or []
            if name in ("pointerdown", "pointerup", "touchstart", "touchend", "click")]
    settled_at = answer.get("tapAt")
    settled_at = float("inf") if settled_at is None else settled_at
    return {
        "first_pixels_ms": answer["firstPixelsMs"],
        "long_tasks": len(long_tasks),
        "longest_task_ms": longest[1],
        "longest_task": "%s at %.0f ms" % (longest[2], longest[0]),
        "blocking_ms": sum(d - 50 for d in long_tasks),
        "commit_task_ms": commit_ms,
        "tap_event_ms": max((d for start, d in taps if start >= settled_at), default=0),
        "early_tap_event_ms": max((d for start, d in taps if start < settled_at), default=0),
    }


def run(site, bare_folder, runs, verdict):
    """Alternating runs of the bare page (in `bare_folder`) and the site at
    each ratio, `runs` of each (at most MOST_RUNS); prints the medians and
    the goals, and notes them through `verdict(ok, what)`."""
    runs = min(runs, MOST_RUNS)
    print()
    print("phone: Chromium, %d x %d CSS px with touch, CPU throttled %dx, %d runs a ratio, "
          "load average %.2f %.2f %.2f" % (VIEWPORT[0], VIEWPORT[1], CPU_SLOWDOWN, runs, *os.getloadavg()),
          flush=True)
    servers = {"bare": mw.StaticServer(bare_folder), "site": mw.StaticServer(site)}
    try:
        for ratio in RATIOS:
            results = {"bare": [], "site": []}
            for i in range(runs):
                for page in ("bare", "site"):
                    r = one_run(servers[page], ratio, page == "site")
                    print("phone run %d ratio %g %s: %s" % (i + 1, ratio, page, ", ".join(
                        ("%s %.1f" if isinstance(v, (int, float)) else "%s %s") % (k, v)
                        for k, v in sorted(r.items()))), flush=True)
                    results[page].append(r)

            def median(page, key):
                return statistics.median(r[key] for r in results[page])
            longest = [r["longest_task_ms"] for r in results["site"]]
            print("ratio %g: longest task after the navigation's commit: site %s ms, median %.0f "
                  "(bare %.0f; goal <= %d): %s" % (
                      ratio, " ".join("%.0f" % v for v in longest), statistics.median(longest),
                      median("bare", "longest_task_ms"), LONGEST_TASK_GOAL_MS,
                      verdict(max(longest) <= LONGEST_TASK_GOAL_MS, "phone longest task at %g" % ratio)))
            print("  the commit's own task: site median %.0f ms, bare %.0f ms; long tasks: site median %d, "
                  "blocking %.0f ms" % (median("site", "commit_task_ms"), median("bare", "commit_task_ms"),
                                        median("site", "long_tasks"), median("site", "blocking_ms")))
            print("  tap's event: median %.0f ms, most %.0f (goal <= %d): %s; first board pixels: site %.0f ms, "
                  "bare %.0f ms" % (
                      median("site", "tap_event_ms"), max(r["tap_event_ms"] for r in results["site"]),
                      TAP_EVENT_GOAL_MS,
                      verdict(max(r["tap_event_ms"] for r in results["site"]) <= TAP_EVENT_GOAL_MS,
                              "phone tap event at %g" % ratio),
                      median("site", "first_pixels_ms"), median("bare", "first_pixels_ms")), flush=True)
            early = [r["early_tap_event_ms"] for r in results["site"]]
            print("  a tap's event at the first pixels, during the board's start: median %.0f ms, most %.0f "
                  "(goal <= %d): %s" % (statistics.median(early), max(early), TAP_EVENT_GOAL_MS,
                                        verdict(max(early) <= TAP_EVENT_GOAL_MS, "phone early tap at %g" % ratio)),
                  flush=True)
    finally:
        for server in servers.values():
            server.stop()
    print("load average after the phone runs: %.2f %.2f %.2f" % os.getloadavg())
