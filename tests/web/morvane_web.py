"""The harness of the browser tests and the web benchmark: a static server on
a free port of its own, Debian's Chromium driven by chromedriver with a fresh
profile, and the board read back from the page.

Every wait here is bounded. Every process is started here and ended here by
its own id, never by name: the server, chromedriver, and the browser with
all its helper processes (found as chromedriver's descendants in /proc)."""
import base64
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import board_look

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

# The calendar second whose draws the desktop tests rely on too: every
# new-advice tick steps the long bar by 1 and draws BLACK, so a new-advice
# animation takes exactly 100 ticks of 50 ms.
PINNED_SECOND = 1000000000
NEW_ADVICE_TICKS = 100
NEW_ADVICE_INTERVAL_MS = 50


def animation_bounds_ms(ticks, interval_ms):
    """The least and the most time from a press to the end of an animation of
    `ticks` ticks. Its timer starts after the press and keeps absolute
    deadlines, so it never ends early; a tick is lost only when the page is
    late by a whole interval, which a machine under a load of 11 on 2 cores
    did for 15 % of them. The 5 % goal is the benchmark's (make bench-web)."""
    return ticks * interval_ms, ticks * interval_ms * 1.3 + 250


def missing_tools():
    """What of the browser tools is not installed, or None."""
    missing = [p for p in (CHROMIUM, CHROMEDRIVER) if not os.access(p, os.X_OK)]
    try:
        import selenium  # noqa: F401
    except ImportError:
        missing.append("python3-selenium (for %s)" % sys.executable)
    if not missing:
        return None
    return "missing: " + ", ".join(missing) + " (tools/install-deps.sh test installs them)"


def main():
    """Runs the calling script's tests. A missing browser tool fails the run
    under CI=true; elsewhere it is a skip (exit 77, which CTest reports as
    skipped) that says why."""
    missing = missing_tools()
    if missing:
        if os.environ.get("CI") == "true":
            print("%s, and CI=true requires this check" % missing, file=sys.stderr)
            sys.exit(1)
        print("skipped: " + missing)
        sys.exit(77)
    unittest.main(module="__main__", verbosity=2)


def wait_until(condition, timeout_s, interval_s=0.02):
    """Calls `condition` until it returns something true or `timeout_s` has
    passed; returns its last result either way."""
    deadline = time.monotonic() + timeout_s
    while True:
        result = condition()
        if result or time.monotonic() >= deadline:
            return result
        time.sleep(interval_s)


def _children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        # The command name in brackets may hold spaces: the parent id is the
        # second field after its closing bracket.
        if int(stat[stat.rindex(")") + 2:].split()[1]) == pid:
            found.append(int(entry))
    return found


def descendants(pid):
    """Every process below `pid`, children first."""
    result = []
    queue = [pid]
    while queue:
        for child in _children(queue.pop(0)):
            result.append(child)
            queue.append(child)
    return result


def _alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


def end_processes(pids, grace_s=3.0):
    """Asks each of `pids` to end, then forces those still there."""
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    wait_until(lambda: not any(_alive(p) for p in pids), grace_s, 0.05)
    for pid in pids:
        if _alive(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


class StaticServer:
    """tests/web/static_server.py on a free port, serving `folder`; `log`
    names a file for the bytes it sends."""

    def __init__(self, folder, log=None):
        self.folder = folder
        environment = dict(os.environ)
        if log:
            environment["MORVANE_SERVER_LOG"] = log
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "static_server.py"), folder],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, env=environment)
        ready, _, _ = select.select([self.process.stdout], [], [], 10)
        line = self.process.stdout.readline().decode().strip() if ready else ""
        if not line.isdigit():
            self.stop()
            raise RuntimeError("the static server did not start: %r %s" % (
                line, self.process.stderr.read().decode(errors="replace")))
        self.port = int(line)

    def url(self, path=""):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(5)
        for stream in (self.process.stdout, self.process.stderr):
            stream.close()


# Replaces the page's Date before any of its own scripts run: now() and a
# bare new Date() read the pinned instant, half a second into `second`.
# Everything else of Date stays the browser's. (libfaketime cannot do this
# for Chromium: a frozen clock stalls the browser, and a running one starts
# each of its processes at an offset of its own.)
def pinned_date_script(second):
    return """(() => {
  const RealDate = Date;
  const pinned = %d * 1000 + 500;
  class PinnedDate extends RealDate {
    constructor(...args) { if (args.length === 0) super(pinned); else super(...args); }
    static now() { return pinned; }
  }
  globalThis.Date = PinnedDate;
})();""" % second


# Takes Document Picture-in-Picture away before the page's scripts run, as in
# a browser that lacks it.
WITHOUT_PICTURE_IN_PICTURE = """(() => {
  delete window.documentPictureInPicture;
  delete Window.prototype.documentPictureInPicture;
})();"""


class Browser:
    """Chromium with a fresh profile, driven through chromedriver.

    `scripts` run in every new document of the first tab before the page's
    own. `headless` False shows real windows on $DISPLAY. `window_size` must
    be None where the page opens a floating window: Chromium gives the size
    of --window-size to every window it opens, the floating one too."""

    def __init__(self, headless=True, window_size=(800, 600), scripts=()):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        self.profile = tempfile.mkdtemp(prefix="morvane-chromium-")
        self.driver = None
        self.service = None
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in (
                "--user-data-dir=" + self.profile,
                # Nothing of Google's: no background requests, updates, sync or QUIC probes.
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-first-run", "--no-default-browser-check", "--disable-quic",
                "--disable-default-apps", "--disable-extensions", "--metrics-recording-only",
                "--password-store=basic", "--use-mock-keychain",
                "--force-device-scale-factor=1",
                "--disable-dev-shm-usage"):
            options.add_argument(argument)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium refuses to run as root with its sandbox
        if window_size:
            options.add_argument("--window-size=%d,%d" % window_size)
        if headless:
            options.add_argument("--headless=new")
        # Left out of what chromedriver adds: the "controlled by automated
        # test software" bar, which Chromium puts in the floating window too,
        # over the top of its viewport; and the switches that keep hidden
        # pages' timers at full rate, which a user's browser slows.
        options.add_experimental_option("excludeSwitches", [
            "enable-automation", "disable-background-timer-throttling", "disable-backgrounding-occluded-windows"])
        # The page's console, read back by console_messages().
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.log_path = os.path.join(self.profile, "chromedriver.log")
        self.service = Service(CHROMEDRIVER, port=0, log_path=self.log_path)
        try:
            self.driver = webdriver.Chrome(service=self.service, options=options)
        except Exception:
            self.close()
            raise
        self.driver.set_page_load_timeout(30)
        self.driver.set_script_timeout(30)
        for source in scripts:
            self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def console_messages(self):
        """What the page wrote to the console since the last call, and the
        browser's own reports about it (failed loads, CSP violations)."""
        return ["%s %s" % (entry["level"], entry["message"]) for entry in self.driver.get_log("browser")]

    def screenshot(self, rect):
        """The pixels on screen in `rect` (CSS pixels of the current window's
        viewport), at one device pixel per CSS pixel, as a Picture."""
        import png_file
        x, y, width, height = rect
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "optimizeForSpeed": True,  # one PNG filter for all rows: quick to decode
            "clip": {"x": x, "y": y, "width": width, "height": height, "scale": 1}})
        w, h, channels, data = png_file.decode(base64.b64decode(shot["data"]))
        return board_look.Picture(w, h, data, channels)

    def pids(self):
        """chromedriver and everything below it: the browser and its helpers."""
        if not self.service or not self.service.process:
            return []
        return [self.service.process.pid] + descendants(self.service.process.pid)

    def renderer_pids(self):
        """The browser's renderer processes."""
        found = []
        for pid in self.pids():
            try:
                with open("/proc/%d/cmdline" % pid, "rb") as f:
                    if b"--type=renderer" in f.read():
                        found.append(pid)
            except OSError:
                pass
        return found

    def board_screenshot(self):
        """The board on screen in the current window, as a Picture."""
        left, top, _, _ = board_rect(self.driver)
        return self.screenshot((left, top, board_look.WIDTH, board_look.HEIGHT))

    def close(self):
        pids = self.pids()
        try:
            if self.driver:
                self.driver.quit()
        except Exception:
            pass
        try:
            if self.service:
                self.service.stop()
        except Exception:
            pass
        end_processes([p for p in pids if _alive(p)])
        shutil.rmtree(self.profile, ignore_errors=True)


# The board's canvas wherever it is: in the page, or in the floating window's
# document after the page has moved it there.
FIND_BOARD = """
const board = document.getElementById('board')
  || (window.documentPictureInPicture && documentPictureInPicture.window
      && documentPictureInPicture.window.document.getElementById('board'));
"""

# The canvas's own pixels, read from a fresh copy: reading the page's canvas
# itself again and again would make Chromium move it to memory (and warn on
# the console), so the page under test would no longer draw as it does for
# a user. Base64 keeps the transfer small.
READ_CANVAS = FIND_BOARD + """
if (!board) return null;
const copy = document.createElement('canvas');
copy.width = board.width; copy.height = board.height;
const context = copy.getContext('2d');
context.imageSmoothingEnabled = false;
context.drawImage(board, 0, 0);
const bytes = context.getImageData(0, 0, board.width, board.height).data;
let text = '';
for (let i = 0; i < bytes.length; i += 0x8000)
  text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
return [board.width, board.height, btoa(text)];
"""


def canvas_picture(driver):
    """The board's backing store as a Picture, one board pixel per picture
    pixel; None where there is no board."""
    result = driver.execute_script(READ_CANVAS)
    if not result:
        return None
    width, height, data = result
    picture = board_look.Picture(width, height, base64.b64decode(data), 4)
    if (width, height) != (board_look.WIDTH, board_look.HEIGHT):
        # An integer backing scale: one board pixel is a square of scale x scale.
        scale = width // board_look.WIDTH
        if scale < 1 or width != scale * board_look.WIDTH or height != scale * board_look.HEIGHT:
            raise AssertionError("the canvas's backing store is %dx%d" % (width, height))
        rgba = bytearray()
        for y in range(board_look.HEIGHT):
            row = picture.data[(y * scale) * width * 4:(y * scale + 1) * width * 4]
            for x in range(board_look.WIDTH):
                rgba += row[x * scale * 4:x * scale * 4 + 4]
        picture = board_look.Picture(board_look.WIDTH, board_look.HEIGHT, bytes(rgba), 4)
    return picture


def board_rect(driver):
    """The canvas's box in CSS pixels of its window's viewport."""
    return driver.execute_script(FIND_BOARD + """
if (!board) return null;
const r = board.getBoundingClientRect();
return [r.left, r.top, r.width, r.height];""")


def pointer(driver, x, y, press=False):
    """A real pointer move to board pixel (x, y), then a click if `press`,
    through the browser's input pipeline in the current window."""
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    left, top, _, _ = board_rect(driver)
    actions = ActionBuilder(driver)
    actions.pointer_action.move_to_location(int(left + x), int(top + y))
    if press:
        actions.pointer_action.pointer_down().pointer_up()
    actions.perform()


def board_state(driver):
    return driver.execute_script("return document.documentElement.dataset.board || null;")


def wait_running(driver, timeout_s=20):
    state = wait_until(lambda: board_state(driver) in ("running", "floating") and board_state(driver), timeout_s)
    if state not in ("running", "floating"):
        raise AssertionError("the board did not start: data-board is %r; startup failure text %r" % (
            state, driver.execute_script(
                "const p = document.getElementById('startup-failure'); return p && p.textContent;")))
    return state


class BoardReader:
    """Reads what the board shows from pictures of it that `read_picture`
    takes: a screenshot of the page, or of the X screen where it floats.
    Screenshots come from the compositor; reading the canvas back through
    the page instead made the page's timers run 28 % late, as the page's
    main thread serialises every picture for the driver."""

    def __init__(self, read_picture, assets_folder=os.path.join(SOURCE, "assets")):
        self.read_picture = read_picture
        self.assets = board_look.Assets(assets_folder)

    def look(self):
        return board_look.read_board(self.read_picture(), self.assets)

    def wait_look(self, condition, timeout_s, interval_s=0.05):
        """(the first look that meets `condition`, True), or (the last look,
        False) when none did in time."""
        deadline = time.monotonic() + timeout_s
        while True:
            look = self.look()
            if condition(look):
                return look, True
            if time.monotonic() >= deadline:
                return look, False
            time.sleep(interval_s)


# Runs before the page's own scripts: notes the first draw into the board's
# canvas and the second animation frame after it (its first pixels on
# screen), every WebAssembly memory the page makes, and, once bar_watch()
# has asked, each present that turns the long bar's first pixel orange or
# back, with its page time.
PRESENT_PROBE = """(() => {
  const probe = window.__probe = { firstDraw: null, onScreen: null, memories: [], bar: [], watchBar: false };
  const Context = CanvasRenderingContext2D.prototype;
  const read = Context.getImageData;
  const barRow = %d;
  const barPixelIsOrange = (context, args) => {
    // From the picture being put, where that is the whole board: no read back.
    const image = args[0];
    const p = image instanceof ImageData && image.width === context.canvas.width && image.height > barRow
      ? image.data.subarray(barRow * image.width * 4, barRow * image.width * 4 + 3)
      : read.call(context, 0, barRow, 1, 1).data;
    return p[0] === 255 && p[1] === 128 && p[2] === 0;
  };
  for (const name of ['putImageData', 'fillRect', 'drawImage']) {
    const original = Context[name];
    Context[name] = function (...args) {
      const result = original.apply(this, args);
      if (this.canvas && this.canvas.id === 'board') {
        if (probe.firstDraw === null) {
          probe.firstDraw = performance.now();
          requestAnimationFrame(() => requestAnimationFrame(() => { probe.onScreen = performance.now(); }));
        }
        if (probe.watchBar) {
          const orange = barPixelIsOrange(this, args);
          const last = probe.bar.length ? probe.bar[probe.bar.length - 1][1] : false;
          if (orange !== last) probe.bar.push([performance.now(), orange]);
        }
      }
      return result;
    };
  }
  const keep = (result) => {
    const instance = result.instance || result;
    for (const value of Object.values(instance.exports || {}))
      if (value instanceof WebAssembly.Memory) probe.memories.push(value);
    return result;
  };
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const original = WebAssembly[name];
    if (original) WebAssembly[name] = (...args) => original.apply(WebAssembly, args).then(keep);
  }
  WebAssembly.Memory = new Proxy(WebAssembly.Memory, {
    construct(target, args) { const m = new target(...args); probe.memories.push(m); return m; } });
})();""" % board_look.LONG_BAR_ROW


def bar_watch(driver):
    """From now on, PRESENT_PROBE notes the long bar's presents."""
    driver.execute_script("window.__probe.bar = []; window.__probe.watchBar = true;")


def bar_emptied_ms(driver):
    """The page time of the last present that emptied the long bar, or None."""
    return driver.execute_script("""
const bar = window.__probe.bar;
return bar.length >= 2 && bar[bar.length - 1][1] === false ? bar[bar.length - 1][0] : null;""")


def wait_bar_emptied(driver, timeout_s):
    """Waits, reading nothing but the probe, for a present that empties the
    long bar after bar_watch(); its page time, or None."""
    return wait_until(lambda: bar_emptied_ms(driver), timeout_s, 0.1)


# Keeps the page time of the last pointerdown on the board, read by
# last_press_ms(): the moment a click started, as the page saw it.
WATCH_PRESSES = FIND_BOARD + """
const owner = board.ownerDocument.defaultView;
if (!owner.__morvanePresses) {
  owner.__morvanePresses = [];
  board.addEventListener('pointerdown', e => owner.__morvanePresses.push(performance.now()), true);
}
"""


def last_press_ms(driver):
    return driver.execute_script(FIND_BOARD + """
const owner = board.ownerDocument.defaultView;
const p = owner.__morvanePresses || [];
return p.length ? p[p.length - 1] : null;""")
