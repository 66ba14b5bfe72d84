#!/usr/bin/python3
"""The board in its floating window: the browser MORVANE_BROWSER names
(Chromium or Firefox) with real windows on a private Xvfb with openbox (run
through tests/e2e/with_display.sh), the Document Picture-in-Picture window
opened by a real click on "Keep on top".

Checks that the window is on top (_NET_WM_STATE_ABOVE), that its viewport is
441 x 226 and shows the whole board on screen, that a real click inside it
enters a spin, that the board's state and running animation survive the move
out and back, that closing it returns the board to the page, that the
advice keeps its timing while the page's own window is minimised, and that the
pointer shapes and the error dialog work in the floating window too.

Environment: MORVANE_WEB_SITE and MORVANE_WEB_SITE_TEST (the built site
and its variant with the test hook); DISPLAY; with
MORVANE_SCREENSHOT (a file name) it also saves the screen with the floating
window beside the others, as docs/WEB.md shows it."""
import os
import unittest

import board_look
import morvane_web as mw
import png_file
import x_display
from board_look import tile_middle
from page_test import reference_picture


def find_board_on_screen(screen, board):
    """Where `board` (a Picture of the canvas) lies in `screen`, as (x, y), or None."""
    first_row = board.crop(0, 0, board.width, 1).rgb()
    for y in range(screen.height - board.height + 1):
        for x in range(screen.width - board.width + 1):
            if screen.crop(x, y, board.width, 1).rgb() != first_row:
                continue
            if screen.crop(x, y, board.width, board.height).rgb() == board.rgb():
                return (x, y)
    return None


class FloatingWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.environ.get("DISPLAY"):
            raise RuntimeError("no DISPLAY: run this through tests/e2e/with_display.sh")
        for variable in ("MORVANE_WEB_SITE", "MORVANE_WEB_SITE_TEST"):
            folder = os.environ.get(variable, "")
            if not os.path.isfile(os.path.join(folder, "index.html")):
                raise RuntimeError("%s names no built site (%r): run make web first" % (variable, folder))
        cls.server = mw.StaticServer(os.environ["MORVANE_WEB_SITE"])
        try:
            cls.test_server = mw.StaticServer(os.environ["MORVANE_WEB_SITE_TEST"])
        except Exception:
            cls.server.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.test_server.stop()

    def setUp(self):
        # No --window-size: Chromium gives that size to the floating window too.
        self.browser = mw.Browser(headless=False, window_size=None,
                                  scripts=[mw.PRESENT_PROBE, mw.pinned_date_script(mw.PINNED_SECOND)])
        self.addCleanup(self.browser.close)
        self.x = x_display.Xlib()
        self.addCleanup(self.x.close)
        self.driver = self.browser.driver
        # The site with its test hook where a test needs it, named by its method.
        server = self.test_server if "error_dialog" in self._testMethodName else self.server
        self.driver.get(server.url())
        self.assertEqual(mw.wait_running(self.driver), "running")
        self.page_handle = self.driver.current_window_handle
        # The board as it shows in the page; once it floats, as the X screen
        # shows it (in_floating_window()).
        self.reader = mw.BoardReader(self.browser.board_screenshot)
        self.driver.execute_script(mw.WATCH_PRESSES)
        self.page_window = None

    def wait_look(self, condition, timeout_s, what):
        look, seen = self.reader.wait_look(condition, timeout_s)
        self.assertTrue(seen, "%s within %.1f s; the board shows: %r" % (what, timeout_s, look))
        return look

    def visibility(self):
        return self.driver.execute_script("return document.visibilityState;")

    def read_screen_at(self, corner):
        """Reads the board from now on from the X screen at `corner`."""
        self.reader = mw.BoardReader(lambda: self.x.screen((corner[0], corner[1], board_look.WIDTH, board_look.HEIGHT)))

    def float_board(self):
        """Opens the floating window by a real click on the button; returns
        its X window and its driver handle."""
        before = set(x_display.client_windows())
        self.assertEqual(len(before), 1, "one browser window before")
        self.page_window = next(iter(before))
        self.driver.find_element("id", "keep-on-top").click()
        self.assertTrue(mw.wait_until(lambda: len(self.driver.window_handles) == 2, 10),
                        "a second window handle for the floating window")
        self.assertEqual(mw.wait_until(lambda: mw.board_state(self.driver) == "floating" and "floating", 5),
                         "floating")
        new = mw.wait_until(lambda: set(x_display.client_windows()) - before, 5)
        self.assertEqual(len(new), 1, "one new X window")
        handle = next(h for h in self.driver.window_handles if h != self.page_handle)
        return next(iter(new)), handle

    def in_window(self, handle, script):
        self.driver.switch_to.window(handle)
        try:
            return self.driver.execute_script(script)
        finally:
            self.driver.switch_to.window(self.page_handle)

    def board_on_screen(self, window):
        """The board's top-left corner on screen, found in the window's area by
        its pixels, once the screen shows what the canvas holds."""
        area = x_display.window_geometry(window)

        def found():
            board = mw.canvas_picture(self.driver)
            at = find_board_on_screen(self.x.screen(area), board)
            return at and (area[0] + at[0], area[1] + at[1])
        return mw.wait_until(found, 3, 0.1)

    def click_on_screen(self, corner, number):
        x, y = tile_middle(number)
        x_display.click(corner[0] + x, corner[1] + y)

    def test_the_floating_window_is_on_top_holds_the_whole_board_and_takes_clicks(self):
        # A spin entered in the page runs on in the floating window.
        mw.bar_watch(self.driver)
        mw.pointer(self.driver, *tile_middle(17), press=True)
        pressed = mw.last_press_ms(self.driver)
        running = self.wait_look(lambda l: l.only_lit(17) and l.bar_orange_columns > 0, 3, "17's animation")

        window, handle = self.float_board()
        viewport = self.in_window(handle, """
const b = document.getElementById('board'), r = b && b.getBoundingClientRect();
return [innerWidth, innerHeight, document.title, r ? [r.left, r.top, r.width, r.height] : null];""")
        # Each check on its own, so that one that fails does not hide the rest.
        for name, seen, expected in (
                ("on top", "_NET_WM_STATE_ABOVE" in x_display.window_states(window), True),
                ("viewport", viewport[:2], [441, 226]),
                ("title", viewport[2], "Morvane 3.0"),
                ("the canvas fills the viewport", viewport[3], [0, 0, 441, 226]),
                ("the board has left the page",
                 self.driver.execute_script("return document.getElementById('board') === null;"), True),
                ("the window holds the board alone, with no line about turning a phone",
                 self.in_window(handle, "return document.getElementById('turn-hint') === null;"), True)):
            with self.subTest(name):
                self.assertEqual(seen, expected)

        # Nothing restarted: the animation goes on from where it was.
        moved = mw.BoardReader(lambda: mw.canvas_picture(self.driver)).look()
        self.assertTrue(moved.only_lit(17), moved)
        self.assertGreaterEqual(moved.bar_orange_columns, running.bar_orange_columns)
        emptied = mw.wait_bar_emptied(self.driver, 15)
        self.assertIsNotNone(emptied, "the long bar emptied within 15 s")
        corner = self.board_on_screen(window)
        self.assertTrue(corner, "the whole board, pixel for pixel, on screen in the floating window")
        self.read_screen_at(corner)
        advised = self.wait_look(lambda l: l.ready_with_one_badge(), 2, "the advice lit")
        self.assertEqual(advised.lit_badges, [board_look.BLACK_BET])
        took = emptied - pressed
        print("17: advice %.1f ms after the press, moved into the floating window meanwhile" % took)
        least, most = mw.animation_bounds_ms(mw.NEW_ADVICE_TICKS, mw.NEW_ADVICE_INTERVAL_MS)
        self.assertGreaterEqual(took, least)
        self.assertLess(took, most)

        # A real click inside the floating window: 20 is black, a win.
        self.click_on_screen(corner, 20)
        self.wait_look(lambda l: l.only_lit(20) and l.yellow_pixels_in_circle > 0, 3, "20 entered in the window")
        self.wait_look(lambda l: l.ready_with_one_badge(), 10, "the kept advice")
        floating_picture = mw.canvas_picture(self.driver)

        if os.environ.get("MORVANE_SCREENSHOT"):
            self.save_screenshot(os.environ["MORVANE_SCREENSHOT"])

        # Closed as by its close box: the board comes back to the page, as it was.
        self.x.request_close(window)
        self.assertEqual(mw.wait_until(lambda: mw.board_state(self.driver) == "running" and "running", 5),
                         "running", "the board is back in the page")
        self.assertEqual(mw.wait_until(lambda: len(self.driver.window_handles) == 1 and 1, 5), 1)
        self.assertTrue(self.driver.execute_script("return document.getElementById('board') !== null;"))
        self.reader = mw.BoardReader(self.browser.board_screenshot)
        back = mw.canvas_picture(self.driver)
        self.assertEqual(back.differences(floating_picture), [], "the board is unchanged by the move back")
        self.driver.execute_script(mw.WATCH_PRESSES)
        mw.pointer(self.driver, *tile_middle(3), press=True)  # RED: a miss, new advice
        self.wait_look(lambda l: l.only_lit(3), 3, "3 entered back in the page")
        self.wait_look(lambda l: l.ready_with_one_badge(), 15, "the advice after the move back")

    def test_the_advice_keeps_its_timing_in_the_floating_window_while_the_page_is_hidden(self):
        window, _ = self.float_board()
        corner = self.board_on_screen(window)
        self.assertTrue(corner, "the whole board, pixel for pixel, on screen in the floating window")
        self.read_screen_at(corner)
        x_display.minimize(self.page_window)
        self.assertIn("_NET_WM_STATE_HIDDEN", x_display.window_states(self.page_window),
                      "the page's own window is minimised")
        if self.browser.name == "chromium":
            self.assertEqual(mw.wait_until(lambda: self.visibility() == "hidden" and "hidden", 5), "hidden",
                             "the page is hidden")
        else:
            # Firefox keeps a page that has a floating window open visible,
            # and its timers at full rate, even with its own window minimised.
            print("the page with its window minimised, while the board floats: %s" % self.visibility())
        self.assertIn("_NET_WM_STATE_ABOVE", x_display.window_states(window))

        # Several spins, so that a throttled page would show.
        for number, ticks, interval_ms in ((17, mw.NEW_ADVICE_TICKS, mw.NEW_ADVICE_INTERVAL_MS), (20, 25, 30)):
            with self.subTest(number=number):
                self.driver.execute_script(mw.WATCH_PRESSES)
                mw.bar_watch(self.driver)
                self.click_on_screen(corner, number)
                self.wait_look(lambda l: l.only_lit(number), 3, "%d entered" % number)
                pressed = mw.last_press_ms(self.driver)
                emptied = mw.wait_bar_emptied(self.driver, 15)
                self.assertIsNotNone(emptied, "the long bar emptied within 15 s")
                advised = self.wait_look(lambda l: l.ready_with_one_badge(), 2, "the advice")
                self.assertEqual(advised.lit_badges, [board_look.BLACK_BET])
                took = emptied - pressed
                print("%d: advice %.1f ms after the press, with the page's window minimised" % (number, took))
                least, most = mw.animation_bounds_ms(ticks, interval_ms)
                self.assertGreaterEqual(took, least)
                self.assertLess(took, most, "%d ticks of %d ms" % (ticks, interval_ms))

        # The control: this browser does slow a hidden page's timers once no
        # floating window is open, so the timings above could have failed.
        self.x.request_close(window)
        self.assertEqual(mw.wait_until(lambda: mw.board_state(self.driver) == "running" and "running", 5),
                         "running", "the board is back in the hidden page")
        self.assertEqual(mw.wait_until(lambda: self.visibility() == "hidden" and "hidden", 5), "hidden",
                         "the page in its minimised window is hidden once nothing floats")
        callbacks = self.driver.execute_async_script("""
const done = arguments[arguments.length - 1];
let count = 0;
const end = performance.now() + 3000;
(function tick() { ++count; if (performance.now() < end) setTimeout(tick, 20); else done(count); })();""")
        print("a 20 ms timer in the hidden page without a floating window: %d callbacks in 3 s" % callbacks)
        self.assertLess(callbacks, 50, "a hidden page's timers are slowed (150 callbacks at full rate)")

    def test_the_error_dialog_and_the_pointer_shapes_work_in_the_floating_window(self):
        window, handle = self.float_board()
        corner = self.board_on_screen(window)
        self.assertTrue(corner, "the whole board, pixel for pixel, on screen in the floating window")
        self.read_screen_at(corner)

        def cursor():
            return self.in_window(handle, "return getComputedStyle(document.getElementById('board')).cursor;")

        # Real pointer moves over the floating window, each from a place of the other shape.
        for name, (x, y), hand in (("lit tile 17", tile_middle(17), True), ("banner", (100, 30), False),
                                   ("lit tile 0", tile_middle(0), True), ("footer strip", (10, 200), False)):
            with self.subTest(name):
                x_display.move(corner[0] + x, corner[1] + y)
                seen = mw.wait_until(lambda: (cursor() == "pointer") == hand and cursor(), 2)
                self.assertTrue(seen, "the pointer over %s is %r" % (name, cursor()))
                self.assertIn(seen, ("pointer",) if hand else ("default", "auto"))

        def dialog():
            return self.in_window(handle, """
const d = document.getElementById('error-dialog');
return d && { open: d.open, title: document.getElementById('error-title').textContent,
              message: document.getElementById('error-message').textContent,
              ok: (r => [r.left + r.width / 2, r.top + r.height / 2])(
                    document.getElementById('error-ok').getBoundingClientRect()) };""")

        self.driver.execute_script("window.morvaneTest.raise('test fault while floating');")
        shown = mw.wait_until(lambda: (dialog() or {}).get("open") and dialog(), 3)
        self.assertTrue(shown, "the error dialog opens in the floating window: %r" % dialog())
        self.assertEqual(shown["title"].strip(), "Morvane 3.0")
        self.assertIn("test fault while floating", shown["message"])
        # Modal there too: a real click on a tile does not reach the board.
        canvas = mw.BoardReader(lambda: mw.canvas_picture(self.driver))
        self.click_on_screen(corner, 17)
        self.assertFalse(mw.wait_until(lambda: not canvas.look().all_lit(), 0.5),
                         "a click reached the board through the open dialog")
        x_display.click(corner[0] + int(shown["ok"][0]), corner[1] + int(shown["ok"][1]))
        self.assertTrue(mw.wait_until(lambda: not dialog()["open"], 2), "OK closes the dialog")
        self.click_on_screen(corner, 17)
        self.wait_look(lambda l: l.only_lit(17) and l.yellow_pixels_in_circle > 0, 3, "a spin entered after OK")

    def test_the_board_fills_the_floating_window_the_player_enlarges_and_takes_clicks_there(self):
        window, handle = self.float_board()
        x_display.resize(window, 700, 500)
        layout_script = """
const b = document.getElementById('board'), r = b.getBoundingClientRect();
return [innerWidth, innerHeight, r.left, r.top, r.width, r.height];"""
        layout = mw.wait_until(lambda: (lambda l: l[0] > 600 and l)(self.in_window(handle, layout_script)), 5)
        self.assertTrue(layout, "the floating window was enlarged: %r" % self.in_window(handle, layout_script))
        # The layout settles, and the board is drawn anew at its new size.
        seen = mw.wait_until(lambda: (lambda d: d["store"] == d["box"] and d["box"][0] > 600 and d)(
            mw.device_box(self.driver)), 5)
        self.assertTrue(seen, "the backing store follows the canvas: %r" % mw.device_box(self.driver))
        width_px, height_px, left, top, width, height = self.in_window(handle, layout_script)
        print("the floating window's viewport %g x %g, the board %g x %g at (%g, %g)" % (
            width_px, height_px, width, height, left, top))
        for name, seen_value, expected in (
                ("the board's proportions", width * 226, height * 441),
                ("as wide or as high as the window", min(width_px - width, height_px - height), 0),
                ("centred across", left, (width_px - width) / 2),
                ("centred down", top, (height_px - height) / 2)):
            with self.subTest(name):
                self.assertAlmostEqual(seen_value, expected, delta=441 if name == "the board's proportions" else 1)
        scale = seen["scale"]
        self.assertAlmostEqual(scale, seen["box"][0] / 441, delta=0.5 / 441)
        expected = reference_picture("start", scale)
        same = mw.wait_until(lambda: not mw.canvas_picture(self.driver, device=True).differences(expected), 10)
        self.assertTrue(same, "the board at %g, as the headless renderer draws it" % scale)

        # A real click on 17, where it shows on the screen.
        area = x_display.window_geometry(window)
        found = mw.wait_until(
            lambda: find_board_on_screen(self.x.screen(area), mw.canvas_picture(self.driver, device=True)), 5, 0.2)
        self.assertTrue(found, "the whole board, pixel for pixel, on screen in the enlarged window")
        x, y = tile_middle(17)
        x_display.click(area[0] + found[0] + int((x + 0.5) * scale), area[1] + found[1] + int((y + 0.5) * scale))
        expected = reference_picture("spin17", scale)
        same = mw.wait_until(lambda: not mw.canvas_picture(self.driver, device=True).differences(expected), 12, 0.2)
        self.assertTrue(same, "17 entered in the enlarged window, its advice run to the end")

    def test_a_zoom_during_the_advice_redraws_at_the_new_ratio_and_the_advice_runs_on(self):
        mw.pointer(self.driver, *tile_middle(17), press=True)
        self.wait_look(lambda l: l.only_lit(17) and l.bar_orange_columns > 0, 3, "17's advice running")
        # The browser's own zoom, by its keys: 110 %.
        x_display.keys("ctrl+plus")
        seen = mw.wait_until(lambda: (lambda d: d["ratio"] > 1 and d["store"] == d["box"] and d)(
            mw.device_box(self.driver)), 5)
        self.assertTrue(seen, "the zoom reached the page and the backing store: %r" % mw.device_box(self.driver))
        scale = seen["scale"]
        print("zoomed: devicePixelRatio %g, the board %r at scale %r" % (seen["ratio"], seen["box"], scale))
        # 441 CSS pixels at the new ratio, give or take the device pixel the
        # browser's snapping of the canvas's edges adds or takes.
        self.assertAlmostEqual(seen["box"][0], 441 * seen["ratio"], delta=1, msg="the board keeps its 441 CSS pixels")
        self.assertAlmostEqual(scale, seen["box"][0] / 441, delta=0.5 / 441)
        expected = reference_picture("spin17", scale)
        self.assertNotEqual(mw.canvas_picture(self.driver, device=True).differences(expected), [],
                            "the advice was still running when the zoom came")
        # The spin is kept and its advice runs to the end, at the new ratio.
        same = mw.wait_until(lambda: not mw.canvas_picture(self.driver, device=True).differences(expected), 12, 0.2)
        self.assertTrue(same, "the advice's end at the new ratio, as the headless renderer draws it")

    def test_the_accessible_layer_floats_with_the_board_and_takes_keys_there(self):
        window, handle = self.float_board()
        self.driver.switch_to.window(handle)
        try:
            placed = mw.wait_until(lambda: self.driver.execute_script("""
const cells = document.querySelectorAll('#board-access [role=gridcell]');
const b = document.getElementById('board').getBoundingClientRect();
const c = [...cells].find(e => e.getAttribute('aria-label') === '17, black');
const r = c && c.getBoundingClientRect();
return cells.length === 37 && r && [r.left - b.left, r.top - b.top, r.width, r.height, b.width];"""), 5)
            self.assertTrue(placed, "the 37 cells in the floating window")
            scale = placed[4] / board_look.WIDTH
            for seen, expected in zip(placed[:4], (200 * scale, 120 * scale, 33 * scale, 25 * scale)):
                self.assertAlmostEqual(seen, expected, delta=0.05, msg="17's control over its tile: %r" % placed)
            self.assertEqual(mw.axe_violations(self.driver), [], "axe-core's WCAG 2.2 A and AA rules, floating")
            mw.press_keys(self.driver, ["Tab", "1", "7", "Enter"])
        finally:
            self.driver.switch_to.window(self.page_handle)
        self.reader = mw.BoardReader(lambda: mw.canvas_picture(self.driver))
        self.wait_look(lambda l: l.only_lit(17), 3, "17 entered by keys in the floating window")

    def save_screenshot(self, path):
        shot = self.x.screen((0, 0, 1024, 768))
        with open(path, "wb") as f:
            f.write(png_file.encode_rgb(shot.width, shot.height, shot.rgb()))
        print("saved the screen to " + path)


if __name__ == "__main__":
    mw.main()
