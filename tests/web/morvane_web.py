"""The harness of the browser tests and the web benchmark: a static server on
a free port of its own, one of Debian's browsers with a fresh profile, and
the board read back from the page.

The same cases run in either browser, chosen by MORVANE_BROWSER:
"chromium" (the default), driven by chromedriver through selenium, or
"firefox" (Debian's firefox-esr), driven over WebDriver BiDi by
puppeteer-core through firefox_bridge.js. Both are handed to the cases as a
driver with the same calls (FirefoxDriver has those of selenium's that the
cases use).

Each browser runs with a home, XDG folders and temporary folder of its own,
removed when it is closed, so that nothing is left in the user's home.
Every wait here is bounded. Every process is started here and ended here by
its own id, never by name: the server, the driver, and the browser with all
its helper processes (found as the driver's descendants in /proc)."""
import base64
import hashlib
import json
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
FIREFOX = "/usr/bin/firefox-esr"
# The driver's npm packages, as tools/install-deps.sh test installs them.
DRIVER_MODULES = os.environ.get("MORVANE_WEB_DRIVER_MODULES") or os.path.join(
    SOURCE, "build", "web-driver", "node_modules")
BROWSERS = ("chromium", "firefox")


def browser_name():
    """The browser the tests run in: MORVANE_BROWSER, chromium by default."""
    name = os.environ.get("MORVANE_BROWSER") or "chromium"
    if name not in BROWSERS:
        raise SystemExit("MORVANE_BROWSER is %r; it must be one of %s" % (name, ", ".join(BROWSERS)))
    return name


def node():
    return os.environ.get("MORVANE_NODE") or "/usr/bin/node"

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


def missing_tools(name=None):
    """What of the tools for browser `name` (browser_name() by default) is
    not installed, or None."""
    name = name or browser_name()
    if name == "firefox":
        missing = [p for p in (FIREFOX, node()) if not os.access(p, os.X_OK)]
        if not os.path.isfile(os.path.join(DRIVER_MODULES, "puppeteer-core", "package.json")):
            missing.append("puppeteer-core in " + DRIVER_MODULES)
    else:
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
    names a file for the bytes it sends, `cache` one of its Cache-Control
    policies."""

    def __init__(self, folder, log=None, cache=None):
        self.folder = folder
        environment = dict(os.environ)
        if log:
            environment["MORVANE_SERVER_LOG"] = log
        if cache:
            environment["MORVANE_SERVER_CACHE"] = cache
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


def versioned(folder, name):
    """How the page asks for the site's file `name`: by the first 16 hex
    digits of its SHA-256."""
    with open(os.path.join(folder, name), "rb") as f:
        return "%s?v=%s" % (name, hashlib.sha256(f.read()).hexdigest()[:16])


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


class PrivateHome:
    """A home, XDG folders and a temporary folder of a browser's own, so that
    it writes nothing where the user's own browsers keep their things
    (~/.config/chromium, ~/.cache/mesa_shader_cache, ~/.mozilla, ~/.pki).
    Removed by remove()."""

    def __init__(self, prefix):
        self.root = tempfile.mkdtemp(prefix=prefix)
        self.home = os.path.join(self.root, "home")
        self.folders = {
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_STATE_HOME": os.path.join(self.home, ".local", "state"),
            "TMPDIR": os.path.join(self.root, "tmp"),
        }
        for folder in self.folders.values():
            os.makedirs(folder, exist_ok=True)

    def path(self, name):
        return os.path.join(self.root, name)

    def environment(self):
        environment = dict(os.environ)
        environment.update(self.folders)
        # Each browser's own shader cache, not one shared with the user's.
        environment["MESA_SHADER_CACHE_DIR"] = os.path.join(self.folders["XDG_CACHE_HOME"], "mesa_shader_cache")
        return environment

    def check_used_by(self, pid):
        """Fails unless process `pid` runs with these folders."""
        try:
            with open("/proc/%d/environ" % pid, "rb") as f:
                seen = dict(entry.split(b"=", 1) for entry in f.read().split(b"\0") if b"=" in entry)
        except OSError as error:
            raise RuntimeError("cannot read the browser's environment: %s" % error)
        for name, folder in self.folders.items():
            if seen.get(name.encode()) != folder.encode():
                raise RuntimeError("the browser (pid %d) runs with %s=%r, not its own %r" % (
                    pid, name, seen.get(name.encode()), folder))

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def _command_line(pid):
    """The command line of `pid`, its arguments joined by spaces. (Firefox's
    helper processes rewrite theirs into one string.)"""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().replace(b"\0", b" ")
    except OSError:
        return b""


def Browser(headless=True, window_size=(800, 600), scripts=(), name=None, device_scale=1, mobile=None):
    """Browser `name`, by default the one MORVANE_BROWSER names, with a
    fresh profile.

    `scripts` run in every new document of the first tab before the page's
    own. `headless` False shows real windows on $DISPLAY. `window_size` must
    be None where the page opens a floating window: Chromium gives the size
    of --window-size to every window it opens, the floating one too.
    `device_scale`: device pixels per CSS pixel (Chromium: its switch;
    Firefox: the layout.css.devPixelsPerPx preference). `mobile`: the
    deviceMetrics of chromedriver's mobileEmulation (Chromium only)."""
    if (name or browser_name()) == "firefox":
        if mobile:
            raise ValueError("mobile emulation is Chromium's alone here")
        return FirefoxBrowser(headless, window_size, scripts, device_scale)
    return ChromiumBrowser(headless, window_size, scripts, device_scale, mobile)


class ChromiumBrowser:
    """Chromium with a fresh profile, driven through chromedriver."""
    name = "chromium"

    def __init__(self, headless=True, window_size=(800, 600), scripts=(), device_scale=1, mobile=None):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        self.private = PrivateHome("morvane-chromium-")
        self.profile = self.private.path("profile")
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
                "--force-device-scale-factor=%g" % device_scale,
                "--disable-dev-shm-usage"):
            options.add_argument(argument)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium refuses to run as root with its sandbox
        if window_size:
            options.add_argument("--window-size=%d,%d" % window_size)
        if headless:
            options.add_argument("--headless=new")
        if mobile:
            options.add_experimental_option("mobileEmulation", {"deviceMetrics": mobile})
        # Left out of what chromedriver adds: the "controlled by automated
        # test software" bar, which Chromium puts in the floating window too,
        # over the top of its viewport; and the switches that keep hidden
        # pages' timers at full rate, which a user's browser slows.
        options.add_experimental_option("excludeSwitches", [
            "enable-automation", "disable-background-timer-throttling", "disable-backgrounding-occluded-windows"])
        # The page's console, read back by console_messages().
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.log_path = self.private.path("chromedriver.log")
        self.service = Service(CHROMEDRIVER, port=0, log_path=self.log_path, env=self.private.environment())
        try:
            self.driver = webdriver.Chrome(service=self.service, options=options)
            self.check_own_folders()
        except Exception:
            self.close()
            raise
        self.driver.set_page_load_timeout(30)
        self.driver.set_script_timeout(30)
        for source in scripts:
            self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def check_own_folders(self):
        """The browser runs with its own profile and home."""
        browsers = [p for p in self.pids()[1:] if b"--user-data-dir=" + self.profile.encode() + b" " in _command_line(p)]
        if not browsers:
            raise RuntimeError("no Chromium process with the profile %s" % self.profile)
        self.private.check_used_by(browsers[0])

    def console_messages(self):
        """What the page wrote to the console since the last call, and the
        browser's own reports about it (failed loads, CSP violations)."""
        return ["%s %s" % (entry["level"], entry["message"]) for entry in self.driver.get_log("browser")]

    def screenshot(self, rect):
        """The pixels on screen in `rect` (CSS pixels of the current window's
        viewport), at one device pixel per CSS pixel, as a Picture."""
        x, y, width, height = rect
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "optimizeForSpeed": True,  # one PNG filter for all rows: quick to decode
            "clip": {"x": x, "y": y, "width": width, "height": height, "scale": 1}})
        return _png_picture(shot["data"])

    def pids(self):
        """chromedriver and everything below it: the browser and its helpers."""
        if not self.service or not self.service.process:
            return []
        return [self.service.process.pid] + descendants(self.service.process.pid)

    def renderer_pids(self):
        """The browser's renderer processes."""
        return [pid for pid in self.pids() if b"--type=renderer" in _command_line(pid)]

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
        self.private.remove()


def _png_picture(data):
    import png_file
    w, h, channels, pixels = png_file.decode(base64.b64decode(data))
    return board_look.Picture(w, h, pixels, channels)


class FirefoxBrowser:
    """Debian's Firefox with a fresh profile, driven over WebDriver BiDi by
    puppeteer-core in firefox_bridge.js. Its driver answers the calls of
    selenium's that the cases make."""
    name = "firefox"
    # The most any one request may take, the bridge's own bound included.
    REQUEST_TIMEOUT_S = 90

    def __init__(self, headless=True, window_size=(800, 600), scripts=(), device_scale=1):
        self.private = PrivateHome("morvane-firefox-")
        self.profile = self.private.path("profile")
        self.bridge = None
        self.driver = None
        self.firefox_pid = None
        self._buffer = b""
        self._next_id = 0
        self.log_path = self.private.path("bridge.log")
        try:
            with open(self.log_path, "wb") as log:
                self.bridge = subprocess.Popen(
                    [node(), os.path.join(HERE, "firefox_bridge.js"), DRIVER_MODULES],
                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log,
                    env=self.private.environment(), cwd=self.private.root)
            width, height = window_size or (None, None)
            # Its own port: the bridge asks for --remote-debugging-port=0, and
            # Firefox takes a free one and says which.
            ready = self._ask({"firefox": FIREFOX, "profile": self.profile, "headless": headless,
                               "width": width, "height": height, "scripts": list(scripts),
                               # `device_scale` device pixels per CSS pixel, whatever the display says.
                               "prefs": {"layout.css.devPixelsPerPx": repr(float(device_scale))}}, key="ready")
            self.firefox_pid = ready["pid"]
            port = ready["endpoint"].rsplit(":", 1)[-1].split("/")[0]
            if not port.isdigit() or int(port) == 0:
                raise RuntimeError("Firefox listens on no port of its own: %r" % ready["endpoint"])
            self.check_own_folders()
        except Exception:
            self.close()
            raise
        self.driver = FirefoxDriver(self)

    def check_own_folders(self):
        """The browser runs with its own profile and home."""
        if self.firefox_pid not in self.pids() or b" " + self.profile.encode() + b" " not in _command_line(self.firefox_pid):
            raise RuntimeError("Firefox (pid %s) does not run with the profile %s" % (self.firefox_pid, self.profile))
        self.private.check_used_by(self.firefox_pid)

    def _read_line(self, deadline):
        while b"\n" not in self._buffer:
            left = deadline - time.monotonic()
            ready, _, _ = select.select([self.bridge.stdout], [], [], max(0, left))
            if not ready:
                raise RuntimeError("the Firefox bridge gave no answer within %d s" % self.REQUEST_TIMEOUT_S)
            chunk = os.read(self.bridge.stdout.fileno(), 65536)
            if not chunk:
                raise RuntimeError("the Firefox bridge ended: " + self._log_tail())
            self._buffer += chunk
        line, self._buffer = self._buffer.split(b"\n", 1)
        return json.loads(line)

    def _log_tail(self):
        try:
            with open(self.log_path, errors="replace") as f:
                return f.read()[-2000:]
        except OSError:
            return ""

    def _ask(self, request, key="ok"):
        if not self.bridge or self.bridge.poll() is not None:
            raise RuntimeError("the Firefox bridge is not running: " + self._log_tail())
        self.bridge.stdin.write((json.dumps(request) + "\n").encode())
        self.bridge.stdin.flush()
        answer = self._read_line(time.monotonic() + self.REQUEST_TIMEOUT_S)
        if "error" in answer:
            raise RuntimeError("Firefox: %s" % answer["error"])
        if answer.get("id") != request.get("id"):
            raise RuntimeError("the Firefox bridge answered %r to request %r" % (answer.get("id"), request.get("id")))
        return answer[key]

    def request(self, do, **arguments):
        self._next_id += 1
        arguments.update({"id": self._next_id, "do": do})
        return self._ask(arguments)

    def console_messages(self):
        """What the page wrote to the console since the last call, and the
        errors thrown in it. (Over WebDriver BiDi Firefox reports no CSP
        violation or failed load there.)"""
        return self.request("console")

    def screenshot(self, rect):
        """The pixels on screen in `rect` (CSS pixels of the current window's
        viewport), at one device pixel per CSS pixel, as a Picture."""
        x, y, width, height = rect
        return _png_picture(self.request("screenshot", clip={"x": x, "y": y, "width": width, "height": height}))

    def pids(self):
        """The bridge and everything below it: Firefox and its helpers."""
        if not self.bridge:
            return []
        return [self.bridge.pid] + descendants(self.bridge.pid)

    def renderer_pids(self):
        """Firefox's web content processes (those it keeps ready included)."""
        return [pid for pid in self.pids()
                if b"-contentproc" in _command_line(pid) and b"-isForBrowser" in _command_line(pid)]

    def board_screenshot(self):
        left, top, _, _ = board_rect(self.driver)
        return self.screenshot((left, top, board_look.WIDTH, board_look.HEIGHT))

    def close(self):
        pids = self.pids()
        if self.bridge:
            if self.bridge.poll() is None:
                try:
                    self.request("close")
                except Exception:
                    pass
            end_processes([p for p in pids if _alive(p)])
            try:
                self.bridge.wait(5)
            except subprocess.TimeoutExpired:
                pass
            for stream in (self.bridge.stdin, self.bridge.stdout):
                try:
                    stream.close()
                except OSError:
                    pass
        self.private.remove()


class FirefoxDriver:
    """The calls of selenium's WebDriver that the cases make, on Firefox.
    Scripts are function bodies that read `arguments`, as in selenium."""

    def __init__(self, browser):
        self._browser = browser
        self.switch_to = self  # switch_to.window(handle)

    @property
    def title(self):
        return self._browser.request("title")

    def get(self, url):
        self._browser.request("goto", url=url)

    def refresh(self):
        self._browser.request("reload")

    def execute_script(self, script, *args):
        return self._browser.request("evaluate", script=script, args=list(args))

    def execute_async_script(self, script, *args):
        return self._browser.request("evaluate", script=script, args=list(args), **{"async": True})

    @property
    def window_handles(self):
        return self._browser.request("handles")

    @property
    def current_window_handle(self):
        return self._browser.request("current")

    def window(self, handle):
        self._browser.request("select", handle=handle)

    def find_element(self, by, value):
        found = self.find_elements(by, value)
        if not found:
            raise LookupError("no element with %s %r" % (by, value))
        return found[0]

    def find_elements(self, by, value):
        if by != "id":
            raise ValueError("elements are found by id only")
        there = self.execute_script("return document.getElementById(arguments[0]) !== null;", value)
        return [FirefoxElement(self, value)] if there else []

    def pointer(self, x, y, press):
        """A real pointer move to (x, y), a click there if `press`."""
        self._browser.request("pointer", x=x, y=y, press=press)

    def keys(self, keys):
        self._browser.request("keys", keys=list(keys))


class FirefoxElement:
    """An element of the current document, found by its id."""

    def __init__(self, driver, element_id):
        self._driver = driver
        self._id = element_id

    def _read(self, expression):
        return self._driver.execute_script(
            "const e = document.getElementById(arguments[0]); return " + expression + ";", self._id)

    @property
    def text(self):
        return self._read("e.innerText")

    def is_displayed(self):
        return self._read("e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden'")

    def is_enabled(self):
        return self._read("!e.disabled")

    def click(self):
        """A real click in its middle, which counts as the user's gesture."""
        self._driver._browser.request("click", selector="#" + self._id)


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


def canvas_picture(driver, device=False):
    """The board's backing store as a Picture, one board pixel per picture
    pixel, or with `device` as it is, one device pixel per picture pixel;
    None where there is no board."""
    result = driver.execute_script(READ_CANVAS)
    if not result:
        return None
    width, height, data = result
    picture = board_look.Picture(width, height, base64.b64decode(data), 4)
    if not device and (width, height) != (board_look.WIDTH, board_look.HEIGHT):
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


# The canvas's size in device pixels as the browser lays it out, from a
# ResizeObserver of the test's own, and the backing store's size.
DEVICE_BOX = FIND_BOARD + """
const done = arguments[arguments.length - 1];
const view = board.ownerDocument.defaultView;
const observer = new view.ResizeObserver((entries) => {
  observer.disconnect();
  const box = entries[0].devicePixelContentBoxSize[0];
  done({ box: [box.inlineSize, box.blockSize], store: [board.width, board.height],
         scale: Module.board.scale, ratio: view.devicePixelRatio,
         art: document.documentElement.dataset.boardArt || null });
});
observer.observe(board, { box: "device-pixel-content-box" });
"""


def device_box(driver):
    """{box: the canvas's content box in device pixels, store: its backing
    store's size, scale: the board's scale, ratio: devicePixelRatio, art:
    "2x" once the 2x pictures are in}."""
    return driver.execute_async_script(DEVICE_BOX)


def board_rect(driver):
    """The canvas's box in CSS pixels of its window's viewport."""
    return driver.execute_script(FIND_BOARD + """
if (!board) return null;
const r = board.getBoundingClientRect();
return [r.left, r.top, r.width, r.height];""")


def pointer(driver, x, y, press=False):
    """A real pointer move to board pixel (x, y), then a click if `press`,
    through the browser's input pipeline in the current window."""
    left, top, _, _ = board_rect(driver)
    if isinstance(driver, FirefoxDriver):
        driver.pointer(int(left + x), int(top + y), press)
        return
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    actions = ActionBuilder(driver)
    actions.pointer_action.move_to_location(int(left + x), int(top + y))
    if press:
        actions.pointer_action.pointer_down().pointer_up()
    actions.perform()


# Key names as puppeteer gives them, and selenium's for the same keys.
_SELENIUM_KEYS = {"Tab": "\ue004", "Enter": "\ue007", " ": " ", "ArrowLeft": "\ue012", "ArrowUp": "\ue013",
                  "ArrowRight": "\ue014", "ArrowDown": "\ue015", "Home": "\ue011", "End": "\ue010"}


def press_keys(driver, keys):
    """Real key presses in the current window, one after another, each named
    as puppeteer names it: "Tab", "ArrowDown", "Enter", " ", "2", and
    "Control+Home" for a key with Ctrl held."""
    if isinstance(driver, FirefoxDriver):
        driver.keys(keys)
        return
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    chain = ActionChains(driver)
    for key in keys:
        modifier, _, key = key.rpartition("+") if len(key) > 1 else ("", "", key)
        if modifier:
            chain.key_down(Keys.CONTROL)
        chain.send_keys(_SELENIUM_KEYS.get(key, key))
        if modifier:
            chain.key_up(Keys.CONTROL)
    chain.perform()


AXE_SOURCE = os.path.join(DRIVER_MODULES, "axe-core", "axe.min.js")
# WCAG 2.0, 2.1 and 2.2 at levels A and AA, as axe-core tags its rules.
AXE_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22a", "wcag22aa"]


def axe_violations(driver):
    """axe-core's violations of the WCAG A and AA rules in the current
    window's document, each as "rule: the elements' selectors". axe comes
    from the driver's npm packages (tools/install-deps.sh test)."""
    with open(AXE_SOURCE, encoding="utf-8") as f:
        source = f.read()
    driver.execute_script(source + "\nwindow.axe = window.axe || axe;")
    found = driver.execute_async_script("""
const done = arguments[arguments.length - 1];
axe.run(document, { runOnly: { type: 'tag', values: arguments[0] }, resultTypes: ['violations'] })
  .then(r => done(r.violations.map(v => v.id + ': ' + v.nodes.map(n => n.target.join(' ')).join(', '))),
        e => done(['axe failed: ' + e]));""", AXE_TAGS)
    return found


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
# canvas, or the load of the picture a page shows of it before
# (#board-start), and the second animation frame after it (its first pixels
# on screen), every WebAssembly memory the page makes, and, once bar_watch()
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
  // The board's first pixels: its first draw into the canvas, or the
  // picture that a page shows of it before (#board-start) once loaded.
  const drawn = () => {
    if (probe.firstDraw !== null) return;
    probe.firstDraw = performance.now();
    requestAnimationFrame(() => requestAnimationFrame(() => { probe.onScreen = performance.now(); }));
  };
  document.addEventListener('load', (event) => {
    const target = event.target;
    if (target instanceof HTMLImageElement && target.closest('#board-start')) drawn();
  }, true);
  for (const name of ['putImageData', 'fillRect', 'drawImage']) {
    const original = Context[name];
    Context[name] = function (...args) {
      const result = original.apply(this, args);
      if (this.canvas && this.canvas.id === 'board') {
        drawn();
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
