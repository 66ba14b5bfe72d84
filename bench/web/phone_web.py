"""The phone section of the web benchmark: the site and the bare page in
Chromium as a slow phone shows them, a 412 x 823 CSS pixel viewport with
touch at device pixel ratios 1, 1.75, 2.625 and 3 (the ratio set by
Chromium's switch, as a real screen's), the CPU throttled 4x
(Emulation.setCPUThrottlingRate). Each run notes, from navigation on,
every main-thread task of 50 ms or more (PerformanceObserver "longtask")
and the Event Timing entries of the input (a tap shows 0 where none
reached 16 ms, the least the API reports): until the board is drawn with
its final pictures (the 2x art where the scale is above 1) and a second
more, then through one spin: a tap on 17 and its advice run of 5 s."""
import os
import statistics
import time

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
ADVICE_WAIT_S = 7

# Runs before the page's own scripts: keeps every long task and every input
# event entry the browser reports, from navigation on, and every stall of
# the main thread of 50 ms or more, as a chain of zero timeouts sees it. The
# longtask entries leave out the task in which the module's instantiation
# comes back and the program starts (not a task of the page's own to
# Chromium 156), the stalls do not.
TASK_PROBE = """(() => {
  const seen = window.__tasks = { long: [], events: [], stalls: [] };
  let last = performance.now();
  const beat = () => {
    const now = performance.now();
    if (now - last >= 50) seen.stalls.push([last, now - last]);
    last = now;
    setTimeout(beat, 0);
  };
  setTimeout(beat, 0);
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) seen.long.push([e.startTime, e.duration]);
    }).observe({ type: "longtask", buffered: true });
    new PerformanceObserver((list) => {
      for (const e of list.getEntries())
        seen.events.push([e.name, e.startTime, e.duration, e.processingEnd - e.processingStart]);
    }).observe({ type: "event", buffered: true, durationThreshold: 16 });
  } catch (error) {
    seen.error = String(error);
  }
})();"""


def one_run(server, ratio, is_site):
    browser = mw.Browser(headless=False, window_size=(800, 900), device_scale=ratio,
                         scripts=[TASK_PROBE, mw.PRESENT_PROBE, mw.pinned_date_script(mw.PINNED_SECOND)])
    try:
        driver = browser.driver
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": VIEWPORT[0], "height": VIEWPORT[1], "deviceScaleFactor": 0, "mobile": True})
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": CPU_SLOWDOWN})
        driver.get(server.url())
        mw.wait_running(driver, 60)
        if is_site and ratio > 1:
            art = mw.wait_until(lambda: driver.execute_script(
                "return document.documentElement.dataset.boardArt || null;"), 20)
            if art != "2x":
                raise RuntimeError("the 2x pictures did not come in at ratio %g" % ratio)
        on_screen = mw.wait_until(lambda: driver.execute_script("return window.__probe.onScreen;"), 20)
        if on_screen is None:
            raise RuntimeError("no board pixels seen")
        time.sleep(1)
        result = {"first_pixels_ms": on_screen}
        if is_site:
            # A tap on 17, with touch, then its whole advice run.
            left, top, width, height = mw.board_rect(driver)
            x, y = board_look.tile_middle(17)
            point = {"x": left + x * width / 441, "y": top + y * height / 226}
            for kind, points in (("touchStart", [point]), ("touchEnd", [])):
                driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
            # The run lasts 5 s; its end is not read from the pixels, which
            # are not the board's own at these scales.
            time.sleep(ADVICE_WAIT_S)
        seen = driver.execute_script("return window.__tasks;")
        if seen.get("error"):
            raise RuntimeError("the page cannot observe its tasks: " + seen["error"])
        tasks = [d for _, d in seen["long"]]
        result["long_tasks"] = len(tasks)
        result["longest_task_ms"] = max(tasks, default=0)
        result["blocking_ms"] = sum(d - 50 for d in tasks)
        result["longest_stall_ms"] = max((d for _, d in seen["stalls"]), default=0)
        taps = [d for name, _, d, _ in seen["events"]
                if name in ("pointerdown", "pointerup", "touchstart", "touchend", "click")]
        result["tap_event_ms"] = max(taps, default=0)
        return result
    finally:
        browser.close()


def run(site, runs, verdict):
    """Alternating runs of the bare page and the site at each ratio, `runs`
    of each (at most MOST_RUNS); prints the medians and the goals, and
    notes them through `verdict(ok, what)`."""
    runs = min(runs, MOST_RUNS)
    print()
    print("phone: Chromium, %d x %d CSS px with touch, CPU throttled %dx, %d runs a ratio, "
          "load average %.2f %.2f %.2f" % (VIEWPORT[0], VIEWPORT[1], CPU_SLOWDOWN, runs, *os.getloadavg()),
          flush=True)
    servers = {"bare": mw.StaticServer(HERE), "site": mw.StaticServer(site)}
    try:
        for ratio in RATIOS:
            results = {"bare": [], "site": []}
            for i in range(runs):
                for page in ("bare", "site"):
                    r = one_run(servers[page], ratio, page == "site")
                    print("phone run %d ratio %g %s: %s" % (i + 1, ratio, page, ", ".join(
                        "%s %.1f" % kv for kv in sorted(r.items()))), flush=True)
                    results[page].append(r)

            def median(page, key):
                return statistics.median(r[key] for r in results[page])
            longest = [max(r["longest_task_ms"], r["longest_stall_ms"]) for r in results["site"]]
            print("ratio %g: longest task or stall: site %s ms, median %.0f (bare %.0f; goal <= %d): %s" % (
                ratio, " ".join("%.0f" % v for v in longest), statistics.median(longest),
                statistics.median(max(r["longest_task_ms"], r["longest_stall_ms"]) for r in results["bare"]),
                LONGEST_TASK_GOAL_MS,
                verdict(max(longest) <= LONGEST_TASK_GOAL_MS, "phone longest task at %g" % ratio)))
            print("  long tasks: site median %d, blocking %.0f ms; tap's event: median %.0f ms, most %.0f "
                  "(goal <= %d): %s; first board pixels: site %.0f ms, bare %.0f ms" % (
                      median("site", "long_tasks"), median("site", "blocking_ms"),
                      median("site", "tap_event_ms"), max(r["tap_event_ms"] for r in results["site"]),
                      TAP_EVENT_GOAL_MS,
                      verdict(max(r["tap_event_ms"] for r in results["site"]) <= TAP_EVENT_GOAL_MS,
                              "phone tap event at %g" % ratio),
                      median("site", "first_pixels_ms"), median("bare", "first_pixels_ms")), flush=True)
    finally:
        for server in servers.values():
            server.stop()
    print("load average after the phone runs: %.2f %.2f %.2f" % os.getloadavg())
