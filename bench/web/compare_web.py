#!/usr/bin/python3
"""Measures the site against the bare page (bench/web/: one picture of the
board, the one the site shows first, as an <img>) in the same browser,
Debian's Chromium and Firefox each, with real windows on the display it is
given ($DISPLAY; `make bench-web` gives it a private Xvfb with openbox), in
alternating runs, each with a fresh profile and its own server on a free
port:

- the gzip bytes of the site, file by file, as a compressing static host
  sends them (with the PNG icons gzipped or as they are): what a screen at
  ratio 1 downloads, and what a denser one does (the 2x art as well, gzip
  already and counted as it is); and the bytes the server sent on a first
  visit (page and precache, at ratio 1);
- navigation start to the first board pixels on screen: the second
  animation frame after the first draw into the board's canvas, or after
  the load of the picture shown before it (#board-start);
- the CPU time of the browser's page processes (Chromium's renderers,
  Firefox's web content processes) and of the whole browser over 10 s of
  idling after 3 s of rest, and for the site again after a spin; in Chromium
  beside it the page's main-thread task time over the same seconds;
- the WebAssembly memory (the site's module memory, as the page holds it);
- with the calendar pinned, the wall time of a new-advice run of 100 ticks,
  from the pointer's press to the present that empties the long bar;
- a phone section, in Chromium alone (phone_web.py): a 412 px phone with a
  4x slower CPU at ratios 1, 1.75, 2.625 and 3, its longest main-thread
  task from navigation through one spin, and a tap's event duration;
- the first pixels from the screen's own frames, in Chromium alone
  (frames_web.py): a desktop's window at ratios 1 and 2, and a phone at
  2.625 with a 4x slower CPU, also on a slow network; the goal of 1.2
  times the bare page is judged here.

Prints the medians, the ratios and the goals, browser by browser; exits
non-zero when a run failed or a goal is missed in either browser.

usage: compare_web.py SITE_FOLDER [RUNS [BROWSER...]]
  RUNS alternating runs of each page in each browser (default 7); BROWSER
  chromium or firefox (default both)."""
import gzip
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
import bare_page  # noqa: E402
import board_look  # noqa: E402
import frames_web  # noqa: E402
import morvane_web as mw  # noqa: E402
import phone_web  # noqa: E402

IDLE_S = 10
REST_S = 3
SITE_GOAL_BYTES = 250 * 1000  # at ratio 1
DENSE_SITE_GOAL_BYTES = 400 * 1000  # above ratio 1
# Fetched only by a screen above ratio 1, and packed with gzip already.
DENSE_FILES = ("art-2x.bin",)
# Fetched by the browser alone, to install the site as an app: not the
# page's, nor its worker's.
INSTALL_FILES = ("icon-maskable-192.png", "icon-maskable-512.png", "screenshot-narrow.png", "screenshot-wide.png")
FIRST_PIXELS_GOAL = 1.2
IDLE_CPU_GOAL = 1.10
ADVICE_MS = mw.NEW_ADVICE_TICKS * mw.NEW_ADVICE_INTERVAL_MS

def site_files(folder):
    """(name, bytes, gzip -9 bytes) of every file of the site."""
    files = []
    for directory, _, names in os.walk(folder):
        for name in sorted(names):
            with open(os.path.join(directory, name), "rb") as f:
                data = f.read()
            files.append((os.path.relpath(os.path.join(directory, name), folder), len(data),
                          len(gzip.compress(data, 9, mtime=0))))
    return files


def cpu_ns(pids):
    """On-CPU time of every thread of `pids` so far, in nanoseconds, by
    (process, thread)."""
    times = {}
    for pid in pids:
        try:
            tasks = os.listdir("/proc/%d/task" % pid)
        except OSError:
            continue
        for task in tasks:
            try:
                with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                    times[(pid, task)] = int(f.read().split()[0])
            except OSError:
                pass
    return times


def cpu_ms_between(before, after):
    """The CPU time between two cpu_ns() readings, in milliseconds: of the
    threads there at the end, a thread that started in between counted
    whole. One that ended in between is gone with its time: Firefox ends
    the spare web content processes it keeps ready now and then."""
    return sum(ns - before.get(key, 0) for key, ns in after.items()) / 1e6


def task_s(driver):
    """The page's main-thread task time so far, in seconds, as Chromium's
    renderer counts it (DevTools' Performance metrics)."""
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration")


class IdleMeter:
    """CPU time over a stretch of idling: the page's processes, the whole
    browser (without its driver), and in Chromium the page's main-thread
    tasks."""

    def __init__(self, browser):
        self.browser = browser
        self.chromium = browser.name == "chromium"
        if self.chromium:
            browser.driver.execute_cdp_cmd("Performance.enable", {})

    def read(self):
        return (cpu_ns(self.browser.renderer_pids()), cpu_ns(self.browser.pids()[1:]),
                task_s(self.browser.driver) if self.chromium else 0)

    def start(self):
        self.before = self.read()

    def stop(self, result, prefix):
        after = self.read()
        result[prefix + "cpu_ms"] = cpu_ms_between(self.before[0], after[0])
        result[prefix + "browser_cpu_ms"] = cpu_ms_between(self.before[1], after[1])
        if self.chromium:
            result[prefix + "tasks_ms"] = (after[2] - self.before[2]) * 1e3


def one_run(folder, is_site, browser_name):
    log = tempfile.NamedTemporaryFile(prefix="morvane-bench-server-", delete=False)
    log.close()
    server = mw.StaticServer(folder, log=log.name)
    browser = None
    try:
        # An 800 x 600 window; the pinned calendar makes the advice run known.
        browser = mw.Browser(headless=False, window_size=(800, 600), name=browser_name,
                             scripts=[mw.PRESENT_PROBE, mw.pinned_date_script(mw.PINNED_SECOND)])
        driver = browser.driver
        driver.get(server.url())
        mw.wait_running(driver)
        on_screen = mw.wait_until(lambda: driver.execute_script("return window.__probe.onScreen;"), 10)
        if on_screen is None:
            raise RuntimeError("no board pixels seen")
        result = {"first_pixels_ms": on_screen}

        if is_site:
            ready = driver.execute_async_script("""
const done = arguments[arguments.length - 1];
setTimeout(() => done(false), 20000);
navigator.serviceWorker.ready.then(() => done(true));""")
            if not ready:
                raise RuntimeError("the service worker did not become active")
        time.sleep(REST_S)
        with open(log.name) as f:
            result["first_visit_bytes"] = sum(int(line.split()[-1]) for line in f if line.strip())

        meter = IdleMeter(browser)
        meter.start()
        time.sleep(IDLE_S)
        meter.stop(result, "idle_")

        result["wasm_bytes"] = driver.execute_script(
            "return window.__probe.memories.reduce((sum, m) => sum + m.buffer.byteLength, 0);")

        if is_site:
            driver.execute_script(mw.WATCH_PRESSES)
            mw.bar_watch(driver)
            mw.pointer(driver, *board_look.tile_middle(17), press=True)
            pressed = mw.last_press_ms(driver)
            end = mw.wait_bar_emptied(driver, 15)
            if not end or pressed is None:
                raise RuntimeError("the new-advice run did not end within 15 s")
            result["advice_ms"] = end - pressed
            # Idle again, now with a number in the circle: before the first
            # spin the status refresh repaints the blank circle at every tick.
            time.sleep(1)
            meter.start()
            time.sleep(IDLE_S)
            meter.stop(result, "idle_after_spin_")
            # How much of it the program has touched: up to its last non-zero byte.
            result["wasm_touched_bytes"] = driver.execute_script("""
let most = 0;
for (const m of window.__probe.memories) {
  const words = new Uint32Array(m.buffer);
  let i = words.length - 1;
  while (i >= 0 && words[i] === 0) --i;
  most = Math.max(most, (i + 1) * 4);
}
return most;""")
        return result
    finally:
        if browser:
            browser.close()
        server.stop()
        os.unlink(log.name)


def browser_version(name):
    program = mw.FIREFOX if name == "firefox" else mw.CHROMIUM
    home = mw.PrivateHome("morvane-version-")
    try:
        return subprocess.run([program, "--version"], capture_output=True, text=True, timeout=30,
                              env=home.environment()).stdout.strip()
    except (OSError, subprocess.TimeoutExpired):
        return name
    finally:
        home.remove()


def report(name, results, verdict):
    """Prints one browser's figures; `verdict(ok, what)` notes a goal."""
    def median(page, key):
        return statistics.median(r[key] for r in results[page])

    print()
    print("%s (%s):" % (name, browser_version(name)))
    first = (median("bare", "first_pixels_ms"), median("site", "first_pixels_ms"))
    # In Chromium the goal is judged on the screen's own frames (frames_web.py):
    # a loaded picture or a draw is not yet a composited frame.
    judged = "judged on the screen's frames below" if name == "chromium" else verdict(
        first[1] <= FIRST_PIXELS_GOAL * first[0], name + " first pixels")
    print("first board pixels on screen: bare %.1f ms, site %.1f ms, site/bare %.3f (goal <= %.2f): %s" % (
        first[0], first[1], first[1] / first[0], FIRST_PIXELS_GOAL, judged))
    # The spread says how much one median can be trusted on this machine.
    singles = {page: sorted(r["first_pixels_ms"] for r in results[page]) for page in results}
    print("  single runs: bare %.0f-%.0f ms, site %.0f-%.0f ms; site/bare of each alternating pair: %s" % (
        singles["bare"][0], singles["bare"][-1], singles["site"][0], singles["site"][-1],
        " ".join("%.2f" % (s["first_pixels_ms"] / b["first_pixels_ms"])
                 for b, s in zip(results["bare"], results["site"]))))
    processes = "renderer" if name == "chromium" else "web content processes'"
    cpu = (median("bare", "idle_cpu_ms"), median("site", "idle_cpu_ms"))
    print("%s CPU over %d s idle: bare %.1f ms, site %.1f ms, site/bare %.3f (goal <= %.2f): %s" % (
        processes, IDLE_S, cpu[0], cpu[1], cpu[1] / cpu[0], IDLE_CPU_GOAL,
        verdict(cpu[1] <= IDLE_CPU_GOAL * cpu[0], name + " idle CPU")))
    after_spin = median("site", "idle_after_spin_cpu_ms")
    print("%s CPU over %d s idle after a spin: site %.1f ms, site/bare %.3f" % (
        processes, IDLE_S, after_spin, after_spin / cpu[0]))
    whole = (median("bare", "idle_browser_cpu_ms"), median("site", "idle_browser_cpu_ms"))
    print("the whole browser's CPU over %d s idle: bare %.1f ms, site %.1f ms (%.1f after a spin), "
          "site/bare %.3f" % (IDLE_S, whole[0], whole[1], median("site", "idle_after_spin_browser_cpu_ms"),
                              whole[1] / whole[0]))
    if name == "chromium":
        tasks = (median("bare", "idle_tasks_ms"), median("site", "idle_tasks_ms"))
        print("the page's main-thread tasks over %d s idle: bare %.1f ms, site %.1f ms (%.1f after a spin), "
              "site/bare %.3f" % (IDLE_S, tasks[0], tasks[1], median("site", "idle_after_spin_tasks_ms"),
                                  tasks[1] / tasks[0]))
    print("first visit, bytes sent by the server (page, then the precache): median %d" % median(
        "site", "first_visit_bytes"))
    print("WebAssembly memory: site %d bytes (%.0f KiB in %d pages of 64 KiB), touched up to %d bytes "
          "(%.0f KiB) after a spin; bare %d" % (
              median("site", "wasm_bytes"), median("site", "wasm_bytes") / 1024,
              median("site", "wasm_bytes") // 65536, median("site", "wasm_touched_bytes"),
              median("site", "wasm_touched_bytes") / 1024, median("bare", "wasm_bytes")))
    advice = [r["advice_ms"] for r in results["site"]]
    print("new-advice run of %d ticks, pinned calendar: %s ms, median %.1f ms (goal %d ms +- 5%%): %s" % (
        mw.NEW_ADVICE_TICKS, " ".join("%.1f" % a for a in advice), statistics.median(advice), ADVICE_MS,
        verdict(all(abs(a - ADVICE_MS) <= 0.05 * ADVICE_MS for a in advice), name + " advice run")))


def main():
    arguments = sys.argv[1:]
    browsers = arguments[2:] or list(mw.BROWSERS)
    usable = (arguments and os.path.isfile(os.path.join(arguments[0], "index.html"))
              and (len(arguments) < 2 or (arguments[1].isdigit() and int(arguments[1]) > 0))
              and all(b in mw.BROWSERS for b in browsers))
    if not usable:
        print("usage: compare_web.py SITE_FOLDER [RUNS [BROWSER...]] (a built site: make web; "
              "BROWSER %s)" % " or ".join(mw.BROWSERS), file=sys.stderr)
        return 2
    site = arguments[0]
    # First pixels vary by a third between runs on a 2-core machine: seven
    # pairs by default, so that one slow run does not decide the median.
    runs = int(arguments[1]) if len(arguments) > 1 else 7
    # The phone section drives Chromium with puppeteer-core.
    if "chromium" in browsers and not (os.access(mw.node(), os.X_OK) and os.path.isfile(
            os.path.join(mw.DRIVER_MODULES, "puppeteer-core", "package.json"))):
        print("compare_web: the phone section needs %s and puppeteer-core in %s (tools/install-deps.sh test)" % (
            mw.node(), mw.DRIVER_MODULES), file=sys.stderr)
        return 1
    for name in browsers:
        missing = mw.missing_tools(name)
        if missing:
            print("compare_web: %s: %s" % (name, missing), file=sys.stderr)
            return 1
    if not os.environ.get("DISPLAY"):
        print("compare_web: no DISPLAY (make bench-web runs it on a private Xvfb)", file=sys.stderr)
        return 1

    results = {name: {"bare": [], "site": []} for name in browsers}
    bare = bare_page.BarePage(site)
    try:
        return measure(site, bare, runs, browsers, results)
    finally:
        bare.remove()


def measure(site, bare, runs, browsers, results):
    print("load average before: %.2f %.2f %.2f" % os.getloadavg(), flush=True)
    print("the bare page shows %s" % os.path.relpath(bare.picture))
    # The browsers take turns too, so that a busy spell of the machine does
    # not fall on one of them alone.
    for i in range(runs):
        for name in browsers:
            for page, folder in (("bare", bare.folder), ("site", site)):
                r = one_run(folder, page == "site", name)
                print("run %d %s %s: %s" % (i + 1, name, page, ", ".join("%s %.1f" % kv for kv in sorted(r.items()))),
                      flush=True)
                results[name][page].append(r)

    files = [f for f in site_files(site) if f[0] not in INSTALL_FILES]
    everywhere = [f for f in files if f[0] not in DENSE_FILES]
    dense = [f for f in files if f[0] in DENSE_FILES]
    raw_bytes = sum(f[1] for f in everywhere)
    gzip_bytes = sum(f[2] for f in everywhere)
    # Hosts seldom compress pictures: the PNG icons as they are.
    png_as_is_bytes = sum(f[1] if f[0].endswith(".png") else f[2] for f in everywhere)
    dense_bytes = sum(f[1] for f in dense)
    missed = []

    def verdict(ok, what):
        if not ok:
            missed.append(what)
        return "met" if ok else "MISSED"

    print("load average after: %.2f %.2f %.2f" % os.getloadavg())
    print()
    for name, size, compressed in files:
        print("  %-24s %8d bytes, gzip %8d" % (name, size, compressed))
    print("site at ratio 1: %d files' bytes %d, all gzip %d, with the PNG icons as they are %d (goal <= %d): %s" % (
        len(everywhere), raw_bytes, gzip_bytes, png_as_is_bytes, SITE_GOAL_BYTES,
        verdict(png_as_is_bytes <= SITE_GOAL_BYTES, "size at ratio 1")))
    print("site above ratio 1, with %s (%d bytes): all gzip %d, with the PNG icons as they are %d (goal <= %d): %s" % (
        ", ".join(f[0] for f in dense), dense_bytes, gzip_bytes + dense_bytes, png_as_is_bytes + dense_bytes,
        DENSE_SITE_GOAL_BYTES,
        verdict(len(dense) == len(DENSE_FILES) and png_as_is_bytes + dense_bytes <= DENSE_SITE_GOAL_BYTES,
                "size above ratio 1")))
    for name in browsers:
        report(name, results[name], verdict)
    if "chromium" in browsers:
        phone_web.run(site, bare.folder, runs, verdict)
        frames_web.run(site, bare.folder, min(runs, frames_web.MOST_RUNS), verdict)
    if missed:
        print("compare_web: missed: " + ", ".join(missed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
