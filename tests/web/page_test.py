#!/usr/bin/python3
"""The site in a real browser, the one MORVANE_BROWSER names (Chromium or
Firefox; headless, one device pixel per CSS pixel), served on a free port: the page, the start picture against the headless
renderer's, the picture shown before the program runs and a click in that
time, pointer shapes, spins and their advice on a pinned calendar, the
error dialog, the page without Document Picture-in-Picture, start-up
failures, and an offline reload through the service worker.

Environment: MORVANE_WEB_SITE (the built site), MORVANE_WEB_SITE_TEST (the
site with its test hook), MORVANE_BOARD_REFERENCE (the program, built for
node, that prints a headless reference picture) and MORVANE_NODE."""
import base64
import gzip
import math
import os
import shutil
import socket
import subprocess
import tempfile
import time
import unittest

import board_look
import morvane_web as mw
from board_look import tile_middle

_references = {}


def reference_picture(moment, scale=1.0):
    """The headless renderer's board at `moment` (see board_reference.cpp),
    at device scale `scale`, with the site's 2x pictures above 1."""
    key = (moment, scale)
    if key not in _references:
        with tempfile.TemporaryDirectory(prefix="morvane-reference-") as folder:
            path = os.path.join(folder, moment + ".ppm")
            command = [os.environ["MORVANE_NODE"], os.environ["MORVANE_BOARD_REFERENCE"], moment, path]
            if scale != 1.0:
                art = os.path.join(folder, "art-2x")
                with open(os.path.join(site("MORVANE_WEB_SITE"), "art-2x.bin"), "rb") as packed, \
                        open(art, "wb") as unpacked:
                    unpacked.write(gzip.decompress(packed.read()))
                command += [repr(scale), art]  # repr: the shortest text that reads back as the same number
            subprocess.run(command, timeout=120, check=True)
            with open(path, "rb") as f:
                data = f.read()
        magic, size, depth, pixels = data.split(b"\n", 3)  # as board_reference writes it
        if magic != b"P6" or depth != b"255":
            raise ValueError("the reference is not an 8-bit binary PPM")
        width, height = (int(v) for v in size.split())
        _references[key] = board_look.Picture(width, height, pixels)
    return _references[key]


def describe_differences(differences):
    shown = ", ".join("(%d,%d) %s not %s" % d for d in differences[:5])
    return "%d pixels differ: %s" % (len(differences), shown)


# Whether the line that tells a phone held upright to turn it is shown, and
# the height of a tile (25 board pixels) in CSS pixels.
TURN_HINT = """
const hint = document.getElementById('turn-hint');
const board = document.getElementById('board').getBoundingClientRect();
return { shown: hint !== null && hint.getClientRects().length > 0, text: hint && hint.textContent,
         tileHeight: board.height * 25 / 226 };"""


def site(variable):
    folder = os.environ.get(variable, "")
    if not os.path.isfile(os.path.join(folder, "index.html")):
        raise RuntimeError("%s names no built site (%r): run make web first" % (variable, folder))
    return folder


class BrowserCase(unittest.TestCase):
    SITE_VARIABLE = "MORVANE_WEB_SITE"

    @classmethod
    def setUpClass(cls):
        cls.server = mw.StaticServer(site(cls.SITE_VARIABLE))

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def open(self, scripts=(), server=None):
        self.browser = mw.Browser(window_size=(800, 600), scripts=scripts)
        self.addCleanup(self.browser.close)
        self.driver = self.browser.driver
        self.driver.get((server or self.server).url())
        self.assertEqual(mw.wait_running(self.driver), "running")
        self.reader = mw.BoardReader(self.browser.board_screenshot)
        return self.driver

    def cursor(self):
        return self.driver.execute_script(
            "return getComputedStyle(document.getElementById('board')).cursor;")

    def wait_look(self, condition, timeout_s, what):
        look, seen = self.reader.wait_look(condition, timeout_s)
        self.assertTrue(seen, "%s within %.1f s; the board shows: %r" % (what, timeout_s, look))
        return look

    def click_tile(self, number):
        mw.pointer(self.driver, *tile_middle(number), press=True)


class Page(BrowserCase):
    def test_title_canvas_and_start_picture_equal_to_the_headless_renderers(self):
        driver = self.open()
        self.assertEqual(driver.title, "Morvane 3.0")
        self.assertEqual(driver.execute_script(
            "const b = document.getElementById('board'); return [b.tagName, b.width, b.height];"),
            ["CANVAS", 441, 226])
        left, top, width, height = mw.board_rect(driver)
        self.assertEqual((width, height), (441, 226), "the canvas's size in CSS pixels")

        # The first frame still carries the design text of the number circle;
        # the first status tick, 20 ms later, blanks it.
        expected = reference_picture("start")
        same = mw.wait_until(lambda: not mw.canvas_picture(driver).differences(expected), 3)
        self.assertTrue(same, "the canvas's pixels: " + describe_differences(
            mw.canvas_picture(driver).differences(expected)))
        # And as they reach the screen: no smoothing, no scaling, no colour shift.
        on_screen = self.browser.screenshot((left, top, 441, 226))
        self.assertEqual((on_screen.width, on_screen.height), (441, 226))
        self.assertEqual(on_screen.differences(expected), [], "on screen: " + describe_differences(
            on_screen.differences(expected)))

        self.assertEqual(self.browser.console_messages(), [], "a normal visit writes nothing to the console")
        self.assertFalse(driver.execute_script(TURN_HINT)["shown"], "no line about turning a phone on a desktop")
        # At 96 ppi the pictures of twice the density are never fetched.
        self.assertEqual(driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name).filter(n => n.includes('art-2x'));"),
            [])

    def test_pointer_is_the_hand_over_lit_tiles_and_the_arrow_elsewhere(self):
        # Pinned, so that the advice run after the click lasts its full 5 s:
        # on the real calendar it may end before the crossed tiles are visited,
        # and all tiles are lit again.
        self.open(scripts=[mw.pinned_date_script(mw.PINNED_SECOND)])
        arrow = ("default", "auto")  # over a canvas both are the arrow

        def check(cases):
            # Each case comes from a place of the other shape, so every change is seen.
            for name, (x, y), hand in cases:
                with self.subTest(name):
                    mw.pointer(self.driver, x, y)
                    seen = mw.wait_until(lambda: (self.cursor() == "pointer") == hand and self.cursor(), 2)
                    if hand:
                        self.assertEqual(seen, "pointer")
                    else:
                        self.assertIn(self.cursor(), arrow)

        check([
            ("lit tile 17", tile_middle(17), True),
            ("banner", (100, 30), False),
            ("lit tile 0", tile_middle(0), True),
            ("disabled Re-Calculate", (380, 63), False),
            ("lit tile 36", tile_middle(36), True),
            ("grey between the rows", (100, 115), False),
            ("bottom row at x 72 (tile 1)", (72, 160), True),
            ("footer strip", (10, 200), False),
        ])
        # Once 17 is entered the other tiles are crossed out: no hand over them.
        self.click_tile(17)
        self.wait_look(lambda l: l.only_lit(17), 3, "17 alone lit")
        check([
            ("crossed tile 5", tile_middle(5), False),
            ("lit tile 17 while animating", tile_middle(17), True),
            ("crossed tile 0", tile_middle(0), False),
        ])


# Holds the program back until the test calls window.__releaseProgram(): its
# module is not instantiated before. Keeps, in window.__atGiveWay, the
# canvas's pixels as they are in the task in which the start picture goes.
HOLD_PROGRAM = """(() => {
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  window.__releaseProgram = () => release();
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const original = WebAssembly[name];
    if (original) WebAssembly[name] = (...args) => held.then(() => original.apply(WebAssembly, args));
  }
  window.__atGiveWay = null;
  const observer = new MutationObserver((records) => {
    if (!records.some((r) => Array.from(r.removedNodes).some((n) => n.id === 'board-start'))) return;
    observer.disconnect();
    const board = document.getElementById('board');
    const copy = document.createElement('canvas');
    copy.width = board.width; copy.height = board.height;
    const context = copy.getContext('2d');
    context.drawImage(board, 0, 0);
    const bytes = context.getImageData(0, 0, board.width, board.height).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    window.__atGiveWay = [board.width, board.height, btoa(text)];
  });
  observer.observe(document, { childList: true, subtree: true });
})();"""

START_PICTURE_LOADED = """
const image = document.querySelector('#board-start img');
return !!image && image.complete && image.naturalWidth === 441 && image.getClientRects().length > 0;"""


def doubled(picture):
    """`picture` with each pixel a 2 x 2 block."""
    c = picture.channels
    rows = []
    for y in range(picture.height):
        row = picture.data[y * picture.width * c:(y + 1) * picture.width * c]
        wide = b"".join(row[x * c:(x + 1) * c] * 2 for x in range(picture.width))
        rows += [wide, wide]
    return board_look.Picture(picture.width * 2, picture.height * 2, b"".join(rows), c)


class StartPicture(BrowserCase):
    """Before the program runs, the page shows the board at rest as it
    starts, where the canvas will show exactly those pixels: then the canvas
    takes over with no pixel changed, and a click in the meantime counts."""

    def test_the_picture_is_the_canvas_at_rest_and_a_click_before_the_start_is_entered(self):
        for ratio in (1, 2):
            with self.subTest(ratio=ratio):
                browser = mw.Browser(window_size=(800, 600), scripts=[HOLD_PROGRAM], device_scale=ratio)
                self.addCleanup(browser.close)
                driver = browser.driver
                driver.get(self.server.url())
                self.assertTrue(mw.wait_until(lambda: driver.execute_script(START_PICTURE_LOADED), 10),
                                "the start picture shown while the program is held back")
                self.assertIsNone(mw.board_state(driver), "the board has not started")
                # At ratio 2 as the program draws the board before the
                # pictures of twice the density are in: each pixel doubled.
                expected = reference_picture("start")
                if ratio == 2:
                    expected = doubled(expected)
                left, top, width, height = mw.board_rect(driver)
                self.assertEqual((width, height), (441, 226))
                # A picture loaded may be a frame or two from the screen on a
                # busy machine: what is on screen is awaited, within a bound.
                # Where the layout puts the board at a fraction of a device
                # pixel (a machine with other fonts), the browser snaps the
                # picture to the nearest whole one, either way: the device
                # pixel around the rounded place is searched, nearest first.
                area = (round(left * ratio) / ratio - 1, round(top * ratio) / ratio - 1, 443, 228)
                offsets = sorted(((dx, dy) for dx in range(2 * ratio + 1) for dy in range(2 * ratio + 1)),
                                 key=lambda o: abs(o[0] - ratio) + abs(o[1] - ratio))
                differences = []

                def on_screen():
                    shot = browser.screenshot(area)
                    for dx, dy in offsets:
                        found = shot.crop(dx, dy, expected.width, expected.height).differences(expected)
                        if not found:
                            differences[:] = []
                            return True
                        if (dx, dy) == offsets[0]:
                            differences[:] = found
                    return False
                mw.wait_until(on_screen, 5)
                self.assertFalse(differences, "the start picture on screen: " + describe_differences(differences))

                mw.pointer(driver, *tile_middle(17), press=True)
                driver.execute_script("window.__releaseProgram();")
                at_give_way = mw.wait_until(lambda: driver.execute_script("return window.__atGiveWay;"), 10)
                self.assertTrue(at_give_way, "the start picture gave way within 10 s of the program's release")
                w, h, data = at_give_way
                canvas = board_look.Picture(w, h, base64.b64decode(data), 4)
                differences = canvas.differences(expected)
                self.assertFalse(differences, "the canvas as the picture goes: " + describe_differences(differences))
                said = mw.wait_until(lambda: driver.execute_script(
                    "const s = document.getElementById('board-status');"
                    "return s && s.textContent.includes('17') && s.textContent;"), 10)
                self.assertTrue(said, "the click from before the start entered 17")
                self.assertEqual(browser.console_messages(), [])
                browser.close()


class PinnedCalendar(BrowserCase):
    def test_spins_are_entered_by_clicks_and_advised_with_the_desktops_timing(self):
        # At this second every new-advice tick moves the bar by 1 and draws
        # BLACK (100 ticks of 50 ms); every kept-advice tick moves it by 4
        # (25 ticks of 30 ms).
        driver = self.open(scripts=[mw.PRESENT_PROBE, mw.pinned_date_script(mw.PINNED_SECOND)])
        self.assertEqual(driver.execute_script("return Math.floor(Date.now() / 1000);"), mw.PINNED_SECOND)
        start = self.wait_look(lambda l: l.yellow_pixels_in_circle == 0, 2, "a blank number circle")
        self.assertTrue(start.all_lit(), start)
        self.assertEqual(start.lit_badges, [])
        self.assertEqual(start.bar_orange_columns, 0)
        driver.execute_script(mw.WATCH_PRESSES)
        mw.bar_watch(driver)

        # First spin, 17: a miss against no advice, so a new advice is drawn.
        clicked = time.monotonic()
        self.click_tile(17)
        pressed = mw.last_press_ms(driver)
        self.assertIsNotNone(pressed, "the click reached the canvas")
        entered = self.wait_look(lambda l: l.only_lit(17) and l.yellow_pixels_in_circle > 0, 2,
                                 "17 alone lit and its digits in the circle")
        self.assertLess(time.monotonic() - clicked, 1.0)
        left_margin = entered.yellow_left - board_look.NUMBER_CIRCLE[0]
        right_margin = board_look.NUMBER_CIRCLE[0] + board_look.NUMBER_CIRCLE[2] - 1 - entered.yellow_right
        self.assertLessEqual(abs(left_margin - right_margin), 1, "the digits are centred in the circle")
        self.assertGreaterEqual(entered.yellow_right - entered.yellow_left, 5, "two digits")

        running = self.wait_look(lambda l: l.bar_orange_columns > 0, 2, "the long bar running")
        circle_before = self.browser.board_screenshot().crop(*board_look.NUMBER_CIRCLE)

        # The busy rule: clicks while it runs change nothing.
        for number in (17, 5, 0):
            self.click_tile(number)
        columns_then = running.bar_orange_columns
        after = self.wait_look(lambda l: l.bar_orange_columns > columns_then + 8, 3, "the bar moving on")
        self.assertTrue(after.only_lit(17), after)
        circle_after = self.browser.board_screenshot().crop(*board_look.NUMBER_CIRCLE)
        self.assertEqual(circle_after.differences(circle_before), [], "the number circle still shows 17")

        emptied = mw.wait_bar_emptied(driver, 15)
        self.assertIsNotNone(emptied, "the long bar emptied within 15 s")
        new_advice_ms = emptied - pressed
        advised = self.wait_look(lambda l: l.ready_with_one_badge(), 2, "the advice lit")
        self.assertEqual(advised.lit_badges, [board_look.BLACK_BET], "BLACK is drawn at this second")
        least, most = mw.animation_bounds_ms(mw.NEW_ADVICE_TICKS, mw.NEW_ADVICE_INTERVAL_MS)
        self.assertGreaterEqual(new_advice_ms, least, "100 ticks of 50 ms")
        self.assertLess(new_advice_ms, most, "100 ticks of 50 ms")
        print("new-advice animation ended %.1f ms after the press" % new_advice_ms)
        # The whole board as the headless renderer leaves it after the same spin.
        expected = reference_picture("spin17")
        same = mw.wait_until(lambda: not mw.canvas_picture(driver).differences(expected), 2)
        self.assertTrue(same, describe_differences(mw.canvas_picture(driver).differences(expected)))

        # Second spin, 20, black: a win, so the advice is kept.
        mw.bar_watch(driver)
        self.click_tile(20)
        pressed = mw.last_press_ms(driver)
        self.wait_look(lambda l: l.only_lit(20), 2, "20 alone lit")
        emptied = mw.wait_bar_emptied(driver, 10)
        self.assertIsNotNone(emptied, "the long bar emptied within 10 s")
        kept_advice_ms = emptied - pressed
        advised = self.wait_look(lambda l: l.ready_with_one_badge(), 2, "the advice lit again")
        self.assertEqual(advised.lit_badges, [board_look.BLACK_BET])
        least, most = mw.animation_bounds_ms(25, 30)
        self.assertGreaterEqual(kept_advice_ms, least, "25 ticks of 30 ms")
        self.assertLess(kept_advice_ms, most, "25 ticks of 30 ms")
        print("kept-advice animation ended %.1f ms after the press" % kept_advice_ms)


class ErrorDialog(BrowserCase):
    SITE_VARIABLE = "MORVANE_WEB_SITE_TEST"

    def dialog(self):
        return self.driver.execute_script("""
const d = document.getElementById('error-dialog');
return d && { open: d.open, title: document.getElementById('error-title').textContent,
              message: document.getElementById('error-message').textContent };""")

    def test_an_exception_from_a_handler_shows_the_dialog_and_the_board_goes_on_after_ok(self):
        driver = self.open()
        self.assertFalse(self.dialog()["open"])
        driver.execute_script("window.morvaneTest.raise('test fault in a handler');")
        dialog = mw.wait_until(lambda: self.dialog()["open"] and self.dialog(), 3)
        self.assertTrue(dialog, "the error dialog opens")
        self.assertEqual(dialog["title"].strip(), "Morvane 3.0")
        self.assertIn("test fault in a handler", dialog["message"])

        # Modal: no click reaches the board while it is open. Read from the
        # canvas itself: on screen the dialog and its backdrop lie over it.
        canvas = mw.BoardReader(lambda: mw.canvas_picture(self.driver))
        self.assertTrue(canvas.look().all_lit())
        self.click_tile(17)
        changed = mw.wait_until(lambda: not canvas.look().all_lit(), 0.5)
        self.assertFalse(changed, "a click on the board reached it through the open dialog")
        self.assertTrue(self.dialog()["open"], "a click beside the dialog does not close it")

        self.driver.find_element("id", "error-ok").click()
        self.assertTrue(mw.wait_until(lambda: not self.dialog()["open"], 2), "OK closes the dialog")
        self.click_tile(17)
        self.wait_look(lambda l: l.only_lit(17) and l.yellow_pixels_in_circle > 0, 2, "a spin entered after OK")
        self.wait_look(lambda l: l.ready_with_one_badge(), 30, "the advice lit after OK")


class WithoutPictureInPicture(BrowserCase):
    def test_the_page_has_no_button_says_which_browsers_float_and_the_board_works(self):
        driver = self.open(scripts=[mw.WITHOUT_PICTURE_IN_PICTURE])
        self.assertFalse(driver.execute_script("return 'documentPictureInPicture' in window;"))
        self.assertEqual(driver.find_elements("id", "keep-on-top"), [], "no Keep on top button")
        support = driver.find_element("id", "float-support")
        self.assertTrue(support.is_displayed())
        floating, _, in_the_page = support.text.partition(";")
        for name in ("Chrome", "Edge", "Firefox"):
            self.assertIn(name, floating, "the line names the browsers that float the board")
        for name in ("Safari", "phones"):
            self.assertIn(name, in_the_page, "the line names the browsers that show it in the page")
        self.click_tile(17)
        self.wait_look(lambda l: l.only_lit(17) and l.yellow_pixels_in_circle > 0, 2, "a spin entered")

    def test_with_the_api_the_button_is_there_and_speaks_for_itself(self):
        driver = self.open()
        button = driver.find_element("id", "keep-on-top")
        self.assertEqual(button.text, "Keep on top")
        self.assertTrue(button.is_displayed() and button.is_enabled())
        self.assertFalse(driver.find_element("id", "float-support").is_displayed(),
                         "no line about which browsers float the board")


class StartupFailure(BrowserCase):
    """A browser that cannot run the board, or a program that does not load,
    gets a message in the board's place: never a blank or half-drawn board."""

    def failed_start(self, scripts=(), server=None):
        browser = mw.Browser(window_size=(800, 600), scripts=scripts)
        self.addCleanup(browser.close)
        driver = browser.driver
        driver.get((server or self.server).url())
        state = mw.wait_until(lambda: mw.board_state(driver), 10)
        self.assertEqual(state, "failed")
        # Whatever comes later, such as the program's own start, changes nothing.
        time.sleep(1)
        return driver.execute_script("""
const failure = document.getElementById('startup-failure');
return { state: document.documentElement.dataset.board, message: failure.hidden ? null : failure.textContent,
         boardShown: !document.getElementById('board').hidden,
         floatLineShown: !document.getElementById('float-support').hidden,
         started: !!(window.Module && window.Module.board && window.Module.board.running()) };""")

    def test_a_browser_that_cannot_run_or_draw_the_board_is_told_why(self):
        cases = [
            ("no WebAssembly", "delete window.WebAssembly;", "it has no WebAssembly"),
            # As an engine without them: the module does not compile, and
            # neither feature validates.
            ("WebAssembly without exceptions or bulk memory",
             "WebAssembly.validate = function () { return false; };"
             "WebAssembly.instantiateStreaming = WebAssembly.instantiate = function () {"
             "  return Promise.reject(new WebAssembly.CompileError('invalid opcode')); };",
             "its WebAssembly is too old"),
            ("no 2D canvas", "HTMLCanvasElement.prototype.getContext = function () { return null; };",
             "it has no 2D canvas"),
        ]
        for what, script, reason in cases:
            with self.subTest(what):
                # A browser that old cannot float the board either; the line
                # that says which browsers can goes with the board.
                seen = self.failed_start(scripts=[mw.WITHOUT_PICTURE_IN_PICTURE, script])
                self.assertEqual(seen["state"], "failed")
                self.assertIn(reason, seen["message"] or "")
                self.assertFalse(seen["boardShown"], "the board's canvas is hidden")
                self.assertFalse(seen["floatLineShown"], "no line about floating a board that is not there")
                self.assertFalse(seen["started"], "the program did not start")

    def test_a_program_that_does_not_load_is_told_so(self):
        with tempfile.TemporaryDirectory(prefix="morvane-site-") as folder:
            copy = os.path.join(folder, "site")
            shutil.copytree(site(self.SITE_VARIABLE), copy)
            os.unlink(os.path.join(copy, "morvane.wasm"))
            server = mw.StaticServer(copy)
            self.addCleanup(server.stop)
            seen = self.failed_start(server=server)
        self.assertIn("could not be loaded", seen["message"] or "")
        self.assertFalse(seen["boardShown"])


def round_half_up(value):
    """A board size in device pixels, rounded as the framework rounds it."""
    return int(math.floor(value + 0.5))


class DensityChecks:
    """What a board drawn at the screen's own density must be."""

    def check_backing_store(self, what):
        """The backing store is the canvas's content box in device pixels,
        and the board's scale that width over 441; returns the measure."""
        seen = mw.device_box(self.driver)
        self.assertEqual(seen["store"], seen["box"], what + ": the backing store against the device box")
        self.assertAlmostEqual(seen["scale"], seen["box"][0] / 441, delta=0.5 / 441, msg=what)
        return seen

    def wait_canvas(self, expected, timeout_s, what):
        same = mw.wait_until(lambda: not mw.canvas_picture(self.driver, device=True).differences(expected),
                             timeout_s)
        if not same:
            now = mw.canvas_picture(self.driver, device=True)
            self.fail("%s: %s" % (what, "%dx%d, not %dx%d" % (now.width, now.height, expected.width, expected.height)
                                  if (now.width, now.height) != (expected.width, expected.height)
                                  else describe_differences(now.differences(expected))))


class Density(DensityChecks, BrowserCase):
    """The board drawn at the screen's own density: Chromium alone, whose
    --force-device-scale-factor and device emulation set devicePixelRatio."""

    def open_at(self, device_scale=1, metrics=None, scripts=()):
        """The page at `device_scale`, with the device `metrics` of
        Emulation.setDeviceMetricsOverride if given (and touch, where
        mobile)."""
        self.browser = mw.Browser(window_size=(800, 600), scripts=scripts, device_scale=device_scale)
        self.addCleanup(self.browser.close)
        self.driver = self.browser.driver
        if metrics:
            self.emulate(metrics)
        self.driver.get(self.server.url())
        self.assertEqual(mw.wait_running(self.driver), "running")
        return self.driver

    def check_emulated(self, what, width, ratio):
        """Under device emulation Chromium 156 reports devicePixelRatio as
        emulated but the device pixel box at the real screen's ratio, 1 here.
        The board's box keeps its proportions from CSS; the backing store is
        the CSS box times the ratio; the canvas is the headless renderer's
        board at that scale."""
        page = self.driver.execute_script(
            "const r = document.getElementById('board').getBoundingClientRect();"
            "return {width: r.width, height: r.height, innerWidth: innerWidth, ratio: devicePixelRatio};")
        self.assertEqual((page["innerWidth"], page["ratio"]), (width, ratio), what + ": the emulated phone")
        self.assertAlmostEqual(page["height"], page["width"] * 226 / 441, delta=0.5,
                               msg=what + ": the board's CSS box in its proportions")
        seen = mw.device_box(self.driver)
        scale = page["width"] * ratio / 441
        self.assertAlmostEqual(seen["scale"], scale, delta=1e-9, msg=what + ": the CSS scale")
        self.assertEqual(seen["store"], [round_half_up(441 * scale), round_half_up(226 * scale)],
                         what + ": the backing store is the CSS box in device pixels")
        self.wait_canvas(reference_picture("start", seen["scale"]), 10, what + ": the canvas")

    def test_under_device_emulation_the_board_keeps_its_proportions(self):
        phones = [(ratio, width) for ratio in (1.75, 2.625, 3) for width in (360, 412)]
        # As DevTools' device toolbar and Lighthouse emulate a phone: one
        # browser, each phone a new visit.
        self.open_at()
        for ratio, width in phones:
            with self.subTest("Emulation.setDeviceMetricsOverride", ratio=ratio, width=width):
                self.emulate({"width": width, "height": 740, "deviceScaleFactor": ratio, "mobile": True})
                self.driver.get(self.server.url())
                self.assertEqual(mw.wait_running(self.driver), "running")
                self.check_emulated("DevTools' emulation at %d px, ratio %g" % (width, ratio), width, ratio)
        self.browser.close()
        # As a driver's mobileEmulation does, from the browser's start.
        for ratio, width in phones:
            with self.subTest("mobileEmulation", ratio=ratio, width=width):
                self.browser = mw.Browser(window_size=(800, 600), mobile={
                    "width": width, "height": 740, "pixelRatio": ratio, "touch": True})
                self.driver = self.browser.driver
                try:
                    self.driver.get(self.server.url())
                    self.assertEqual(mw.wait_running(self.driver), "running")
                    self.check_emulated("mobileEmulation at %d px, ratio %g" % (width, ratio), width, ratio)
                finally:
                    self.browser.close()

    def emulate(self, metrics):
        """A phone's viewport, filling its screen, turned as its shape says."""
        upright = metrics["height"] >= metrics["width"]
        metrics = dict(metrics, screenWidth=metrics["width"], screenHeight=metrics["height"], screenOrientation={
            "type": "portraitPrimary" if upright else "landscapePrimary", "angle": 0 if upright else 90})
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", metrics)
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {
            "enabled": metrics["mobile"], "maxTouchPoints": 5})

    def test_at_ratios_1_5_and_2_the_board_is_drawn_at_the_screens_pixels(self):
        for ratio, size in ((1.5, [662, 339]), (2, [882, 452])):
            with self.subTest(ratio=ratio):
                driver = self.open_at(device_scale=ratio)
                seen = self.check_backing_store("at %g" % ratio)
                self.assertEqual(seen["box"], size)
                self.assertEqual(seen["scale"], ratio)
                # The board 441 x 226 CSS pixels as at 96 ppi, drawn as the
                # headless renderer draws it at that scale, 2x pictures and all.
                left, top, width, height = mw.board_rect(driver)
                self.assertEqual((width, height), (441, 226))
                expected = reference_picture("start", ratio)
                self.wait_canvas(expected, 10, "the canvas at %g" % ratio)
                self.assertEqual(mw.device_box(driver)["art"], "2x")
                # And on screen, as the compositor shows it: the browser
                # resamples nothing. The canvas starts on a device pixel.
                on_screen = self.browser.screenshot(
                    (round(left * ratio) / ratio, round(top * ratio) / ratio, width, height))
                self.assertEqual((on_screen.width, on_screen.height), tuple(size))
                self.assertEqual(on_screen.differences(expected), [],
                                 "on screen: " + describe_differences(on_screen.differences(expected)))
                self.assertEqual(self.browser.console_messages(), [])
                self.browser.close()

    def test_on_a_phone_the_board_fits_the_width_in_its_proportions_and_takes_a_tap(self):
        driver = self.open_at(device_scale=3,
                              metrics={"width": 360, "height": 740, "deviceScaleFactor": 0, "mobile": True},
                              scripts=[mw.pinned_date_script(mw.PINNED_SECOND)])
        page = driver.execute_script(
            "const r = document.getElementById('board').getBoundingClientRect();"
            "return {board: [r.left, r.top, r.width, r.height], innerWidth: innerWidth,"
            " scrollWidth: document.documentElement.scrollWidth};")
        left, top, width, height = page["board"]
        self.assertEqual(page["innerWidth"], 360)
        self.assertLessEqual(page["scrollWidth"], 360, "no sideways scroll")
        self.assertEqual((left, top, width), (0, 0, 360), "upright, the board spans the width at the top")
        self.assertAlmostEqual(height, width * 226 / 441, delta=0.5, msg="the board's proportions")
        hint = driver.execute_script(TURN_HINT)
        self.assertLess(hint["tileHeight"], 24)
        self.assertTrue(hint["shown"], "held upright, the page says that the board is larger held sideways")
        self.assertIn("sideways", hint["text"])
        seen = self.check_backing_store("a phone")
        scale = seen["scale"]
        self.assertGreater(scale, 2)
        self.wait_canvas(reference_picture("start", scale), 10, "the phone's canvas")

        # A tap, with touch, at a tile's middle in CSS pixels.
        def tap(number):
            x, y = tile_middle(number)
            point = {"x": left + x * width / 441, "y": top + y * height / 226}
            for kind, points in (("touchStart", [point]), ("touchEnd", [])):
                driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

        start = mw.canvas_picture(driver, device=True)
        tapped = time.monotonic()
        tap(17)
        self.assertTrue(mw.wait_until(lambda: mw.canvas_picture(driver, device=True).differences(start), 2),
                        "17 entered by a tap")
        # Taps during the advice run, which lasts 5 s, change nothing: the
        # board ends as after 17 alone.
        tap(5)
        tap(0)
        self.assertLess(time.monotonic() - tapped, 4, "the taps came during the advice run")
        self.wait_canvas(reference_picture("spin17", scale), 10, "17's advice, with nothing of the later taps")
        self.assertLessEqual(driver.execute_script("return document.documentElement.scrollWidth;"), 360)

        # Held sideways: the whole board on the screen without scrolling.
        self.emulate({"width": 740, "height": 360, "deviceScaleFactor": 0, "mobile": True})
        sideways = mw.wait_until(lambda: driver.execute_script(
            "const r = document.getElementById('board').getBoundingClientRect();"
            "return innerWidth === 740 && [r.left, r.top, r.right, r.bottom, innerHeight,"
            " document.documentElement.scrollWidth];"), 5)
        self.assertTrue(sideways, "the viewport turned")
        left, top, right, bottom, inner_height, scroll_width = sideways
        self.assertGreaterEqual(top, 0)
        self.assertLessEqual(bottom, inner_height, "the board is whole on the screen")
        self.assertLessEqual(scroll_width, 740, "no sideways scroll")
        self.assertAlmostEqual((bottom - top) * 441, (right - left) * 226, delta=441 * 0.5)
        self.check_backing_store("sideways")
        self.assertFalse(driver.execute_script(TURN_HINT)["shown"], "sideways, no line about turning it")


# What the page shows on a touch screen: the board's CSS box and top, the
# line under it and its words, read in one go.
TOUCH_PAGE = """
const board = document.getElementById('board');
const r = board.getBoundingClientRect();
const shown = (id) => document.getElementById(id).getClientRects().length > 0;
const hint = ['turn-hint', 'widen-hint'].filter(shown);
const words = [...document.querySelectorAll('main > p')].filter(p => p.getClientRects().length > 0);
return { box: [r.left, r.top, r.width, r.height], inner: [innerWidth, innerHeight], ratio: devicePixelRatio,
         hint: hint.length ? hint.join() : null,
         hintBottom: hint.length ? document.getElementById(hint[0]).getBoundingClientRect().bottom : 0,
         wordsTop: words.length ? words[0].getBoundingClientRect().top : 0,
         text: words.map(p => p.textContent).join(' '), label: board.getAttribute('aria-label'),
         floatNote: shown('float-support'), scrollWidth: document.documentElement.scrollWidth };"""


class Phones(DensityChecks, BrowserCase):
    """Phones and a tablet as Chromium's device emulation makes them: the
    viewport, the screen and its orientation, the ratio and touch. One
    browser, each case a new visit, as DevTools' device toolbar does. The
    installed app's window is not among them: Chromium 156's emulation
    does not set the display-mode media feature."""

    SIDEWAYS = {"type": "landscapePrimary", "angle": 90}
    UPRIGHT = {"type": "portraitPrimary", "angle": 0}

    def test_the_board_fills_what_the_window_holds_and_the_page_says_tap_and_what_makes_tiles_larger(self):
        # name, viewport, screen, orientation, ratio; the board's CSS width;
        # the line under it: None, "turn-hint" or "widen-hint".
        cases = [
            ("a phone held sideways", (915, 412), (915, 412), self.SIDEWAYS, 2.625, 412 * 441 / 226, None),
            ("a 2/3 split, sideways", (600, 412), (915, 412), self.SIDEWAYS, 2.625, 600, None),
            ("a third of a sideways screen", (300, 412), (915, 412), self.SIDEWAYS, 2.625, 300, "widen-hint"),
            ("a phone held upright", (412, 915), (412, 915), self.UPRIGHT, 2.625, 412, "turn-hint"),
            ("an upright phone at 1.75", (412, 915), (412, 915), self.UPRIGHT, 1.75, 412, "turn-hint"),
            ("a split half, upright", (360, 380), (360, 800), self.UPRIGHT, 3, 360, "turn-hint"),
            ("a top/bottom split, upright", (412, 300), (412, 915), self.UPRIGHT, 2.625, 412, "turn-hint"),
            ("a tablet's slide over", (320, 1000), (1024, 1366), self.UPRIGHT, 2, 320, "widen-hint"),
            ("a tablet held upright", (768, 1024), (768, 1024), self.UPRIGHT, 2, 768, None),
        ]
        self.browser = mw.Browser(window_size=(800, 600))
        self.addCleanup(self.browser.close)
        self.driver = driver = self.browser.driver
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        for name, (width, height), (screen_width, screen_height), orientation, ratio, board_width, hint in cases:
            with self.subTest(name):
                driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": True,
                    "screenWidth": screen_width, "screenHeight": screen_height, "screenOrientation": orientation})
                driver.get(self.server.url())
                self.assertEqual(mw.wait_running(driver), "running")
                page = driver.execute_script(TOUCH_PAGE)
                self.assertEqual((page["inner"], page["ratio"]), ([width, height], ratio), "the emulated screen")
                left, top, box_width, box_height = page["box"]
                # The largest box of the board's proportions that the
                # viewport holds, wholly on it, centred; upright, at its top.
                self.assertAlmostEqual(box_width, board_width, delta=0.5)
                self.assertAlmostEqual(box_height, box_width * 226 / 441, delta=0.5)
                self.assertAlmostEqual(left, (width - box_width) / 2, delta=0.5)
                self.assertEqual(top, 0)
                self.assertLessEqual(top + box_height, height + 0.01, "whole on the screen")
                self.assertLessEqual(page["scrollWidth"], width, "no sideways scroll")
                # The backing store is the CSS box in device pixels.
                seen = mw.device_box(driver)
                self.assertEqual(seen["store"], [round_half_up(441 * seen["scale"]), round_half_up(226 * seen["scale"])])
                self.assertAlmostEqual(seen["scale"], box_width * ratio / 441, delta=1e-9)
                # The words after the board; "tap", and no line about floating.
                self.assertGreaterEqual(page["wordsTop"], top + box_height)
                self.assertIn("tap the number", page["text"])
                self.assertNotIn("click", page["text"])
                self.assertEqual(page["label"], "Roulette board: tap the number that came up")
                self.assertFalse(page["floatNote"])
                self.assertEqual(page["hint"], hint, "tiles %.1f CSS px high" % (box_height * 25 / 226))
                if hint:
                    self.assertLessEqual(page["hintBottom"], height, "the line on the screen at load")
        self.assertEqual(self.browser.console_messages(), [])

    def test_the_start_picture_is_in_the_boards_box_until_the_board_runs(self):
        self.browser = mw.Browser(window_size=(800, 600), scripts=[HOLD_PROGRAM])
        self.addCleanup(self.browser.close)
        self.driver = driver = self.browser.driver
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        for name, (width, height), orientation in (("upright", (412, 915), self.UPRIGHT),
                                                   ("sideways", (915, 412), self.SIDEWAYS)):
            with self.subTest(name):
                driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": 2.625, "mobile": True,
                    "screenWidth": width, "screenHeight": height, "screenOrientation": orientation})
                driver.get(self.server.url())
                self.assertTrue(mw.wait_until(lambda: driver.execute_script(START_PICTURE_LOADED), 10),
                                "the start picture shown while the program is held back")
                boxes = driver.execute_script(
                    "return ['#board', '#board-start img'].map(s => {"
                    " const r = document.querySelector(s).getBoundingClientRect();"
                    " return [r.left, r.top, r.width, r.height]; });")
                for board, picture in zip(*boxes):
                    self.assertAlmostEqual(picture, board, delta=0.5, msg="the picture %r on the board %r" % tuple(boxes))
                driver.execute_script("window.__releaseProgram();")
                self.assertEqual(mw.wait_running(driver), "running")
                gone = mw.wait_until(lambda: driver.execute_script("return !document.getElementById('board-start');"), 10)
                self.assertTrue(gone, "the picture gave way to the running board")

    def test_after_one_visit_at_2_625_the_offline_cache_holds_the_2x_pictures(self):
        self.browser = mw.Browser(window_size=(412, 915), device_scale=2.625)
        self.addCleanup(self.browser.close)
        self.driver = self.browser.driver
        self.driver.get(self.server.url())
        self.assertEqual(mw.wait_running(self.driver), "running")
        kept = mw.wait_until(lambda: "art-2x.bin" in cached_names(self.driver), 20)
        self.assertTrue(kept, "art-2x.bin kept within 20 s; the cache holds %r" % cached_names(self.driver))
        names = cached_names(self.driver)
        self.assertTrue({"index.html", "page.js", "page.css", "morvane.wasm"} <= set(names), names)
        self.assertNotIn("first-frame.png", names, "a phone has no start picture to keep")


# The names of the files in the service worker's cache, once it is active.
CACHED_NAMES = """
const done = arguments[arguments.length - 1];
setTimeout(() => done(['no active service worker within 20 s']), 20000);
navigator.serviceWorker.ready
  .then(() => caches.keys())
  .then(keys => Promise.all(keys.map(key => caches.open(key).then(c => c.keys()))))
  .then(lists => done(lists.flat().map(r => new URL(r.url).pathname.slice(1) || './')), e => done([String(e)]));"""


def cached_names(driver):
    return driver.execute_async_script(CACHED_NAMES)


class FirefoxDensity(DensityChecks, BrowserCase):
    """Firefox at a phone's ratio, as its layout.css.devPixelsPerPx
    preference sets it. (Firefox has no phone emulation, and its headless
    window is at least 500 CSS pixels wide: the board is at its full width.)"""

    def test_at_ratio_2_625_the_board_is_drawn_at_the_screens_pixels(self):
        ratio = 2.625
        self.browser = mw.Browser(window_size=(500, 823), device_scale=ratio)
        self.addCleanup(self.browser.close)
        self.driver = self.browser.driver
        self.driver.get(self.server.url())
        self.assertEqual(mw.wait_running(self.driver), "running")
        page = self.driver.execute_script(
            "const r = document.getElementById('board').getBoundingClientRect();"
            "return {width: r.width, height: r.height, innerWidth: innerWidth, ratio: devicePixelRatio};")
        # Firefox counts 60 of its units to a CSS pixel and a whole number
        # of them to a device pixel: 2.625 is 60 / 23 here.
        self.assertEqual(page["ratio"], 60 / round(60 / ratio))
        self.assertAlmostEqual(page["height"], page["width"] * 226 / 441, delta=0.5, msg="the board's proportions")
        seen = self.check_backing_store("at %g" % ratio)
        self.wait_canvas(reference_picture("start", seen["scale"]), 10, "the canvas at %g" % ratio)
        self.assertEqual(mw.device_box(self.driver)["art"], "2x")


class Offline(BrowserCase):
    def test_once_the_board_runs_the_site_is_an_app_that_opens_with_the_server_stopped(self):
        # A server of this test's own, stopped halfway.
        server = mw.StaticServer(site(self.SITE_VARIABLE))
        self.addCleanup(server.stop)
        driver = self.open(server=server)
        ready = driver.execute_async_script("""
const done = arguments[arguments.length - 1];
if (!('serviceWorker' in navigator)) { done('no service worker support'); return; }
setTimeout(() => done('no active service worker within 20 s'), 20000);
navigator.serviceWorker.ready.then(r => done(r.active ? 'active' : 'not active'));""")
        self.assertEqual(ready, "active")
        # At ratio 1 the 2x pictures are neither downloaded nor kept.
        self.assertNotIn("art-2x.bin", cached_names(driver))
        # The page links its manifest once the board runs, as the browser
        # reads it to offer installing the site.
        linked = mw.wait_until(lambda: driver.execute_script(
            "const l = document.querySelector('link[rel=manifest]'); return l && l.href;"), 5)
        manifest_url = server.url(mw.versioned(server.folder, "manifest.webmanifest"))
        self.assertEqual(linked, manifest_url, "the manifest linked, by its version, within 5 s of the start")
        display = driver.execute_async_script("""
const done = arguments[arguments.length - 1];
fetch(arguments[0]).then(r => r.json()).then(m => done(m.display), e => done('not read: ' + e));""", linked)
        self.assertEqual(display, "standalone")
        if self.browser.name == "chromium":
            # And as the browser itself reads it, to offer installing the site.
            # (Firefox on desktops installs no sites, and has no such call.)
            manifest = driver.execute_cdp_cmd("Page.getAppManifest", {})
            self.assertEqual(manifest["url"], manifest_url)
            self.assertEqual(manifest["errors"], [])
            self.assertIn('"display": "standalone"', manifest["data"])

        port = server.port
        server.stop()
        with socket.socket() as s:
            self.assertNotEqual(s.connect_ex(("127.0.0.1", port)), 0, "the server is stopped")
        driver.refresh()
        self.assertEqual(mw.wait_running(driver), "running")
        self.assertTrue(driver.execute_script("return navigator.serviceWorker.controller !== null;"),
                        "the page came from the service worker")
        expected = reference_picture("start")
        same = mw.wait_until(lambda: not mw.canvas_picture(driver).differences(expected), 3)
        self.assertTrue(same, describe_differences(mw.canvas_picture(driver).differences(expected)))
        self.click_tile(17)
        self.wait_look(lambda l: l.only_lit(17) and l.yellow_pixels_in_circle > 0, 2, "a spin entered offline")


if __name__ == "__main__":
    mw.main()
