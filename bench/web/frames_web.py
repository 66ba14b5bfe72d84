"""The first pixels of the board as the screen shows them: the site against
the bare page in Chromium, from the compositor's own frames (a screencast
over Chromium's protocol, as a page-load audit's filmstrip), each run in a
fresh profile, the two pages alternating. The time is that of the first
frame whose board box shows what the last frame shows there (within a few
levels, so that a start picture the browser scaled counts), from the
navigation's start. On a desktop's window at ratios 1 and 2, and on a
412 x 915 phone at 2.625 with a 4x slower CPU, and the same on a slow
network."""
import os
import statistics

import morvane_web as mw
import phone_web

GOAL = 1.2
# Runs of each page in each condition: at most this many, as each takes some 5 s.
MOST_RUNS = 5
RUN_TIMEOUT_MS = 60000
# name, viewport, ratio, desktop, CPU slowdown, network.
CONDITIONS = (
    ("desktop 1280 x 800, ratio 1", (1280, 800), 1, True, 1, None),
    ("desktop 1280 x 800, ratio 2", (1280, 800), 2, True, 1, None),
    ("phone 412 x 915, ratio 2.625, CPU 4x slower", (412, 915), 2.625, False, 4, None),
    ("the same, 150 ms round trips, 1.6 Mbit/s", (412, 915), 2.625, False, 4,
     {"latencyMs": 150, "bitsPerSecond": 1.6e6}),
)


def one_run(server, condition, is_site):
    _, viewport, ratio, desktop, slowdown, network = condition
    private = mw.PrivateHome("morvane-frames-")
    try:
        config = {
            "chromium": mw.CHROMIUM, "profile": private.path("profile"), "env": private.environment(),
            "url": server.url(), "ratio": ratio, "viewport": viewport, "cpuSlowdown": slowdown,
            "desktop": desktop, "network": network, "frames": True, "scripts": [mw.PRESENT_PROBE],
            "trace": private.path("trace.json"), "waitArt": is_site and ratio > 1, "tap": None,
            "afterTapMs": 0, "timeoutMs": RUN_TIMEOUT_MS,
        }
        answer = phone_web.drive(config, private, "frames run, " + condition[0])
        if answer.get("firstFrameMs") is None:
            raise RuntimeError("no frame showed the board as the last one does (%d frames)" % answer.get("frames", 0))
        return answer["firstFrameMs"], answer["frames"]
    finally:
        private.remove()


def run(site, bare_folder, runs, verdict, conditions=CONDITIONS):
    print()
    print("first pixels from the screen's frames: Chromium, %d runs of each page, load average %.2f %.2f %.2f" % (
        runs, *os.getloadavg()), flush=True)
    servers = {"bare": mw.StaticServer(bare_folder), "site": mw.StaticServer(site)}
    try:
        for condition in conditions:
            times = {"bare": [], "site": []}
            for i in range(runs):
                for page in ("bare", "site"):
                    ms, frames = one_run(servers[page], condition, page == "site")
                    times[page].append(ms)
                    print("frames run %d %s, %s: %.0f ms (%d frames)" % (i + 1, condition[0], page, ms, frames),
                          flush=True)
            site_ms, bare_ms = statistics.median(times["site"]), statistics.median(times["bare"])
            print("first frame of the board, %s: site %.0f ms, bare %.0f ms, ratio %.2f (goal <= %.1f): %s" % (
                condition[0], site_ms, bare_ms, site_ms / bare_ms, GOAL,
                verdict(site_ms <= GOAL * bare_ms, "first frame, " + condition[0])), flush=True)
    finally:
        for server in servers.values():
            server.stop()
