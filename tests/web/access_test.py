#!/usr/bin/python3
"""The board's accessible layer in a real browser (the one MORVANE_BROWSER
names): a spin by keys alone, the controls and the live region as the
accessibility tree gives them (Chromium), a tap on a control on a phone
(Chromium), and axe-core's WCAG A and AA rules on the page.

Environment: as page_test.py."""
import os
import sys
import time

import board_look
import morvane_web as mw
from board_look import tile_middle, tile_rect
from page_test import BrowserCase, describe_differences, reference_picture

CELLS = "#board-access [role=gridcell]"

# The focused cell: its name, its row (from 1) and column (aria-colindex).
FOCUSED = """
const e = document.activeElement;
if (!e || e.getAttribute('role') !== 'gridcell') return null;
const rows = [...document.querySelectorAll('#board-access [role=row]')];
return [e.getAttribute('aria-label'), rows.indexOf(e.parentElement) + 1, Number(e.getAttribute('aria-colindex'))];
"""

CELL_PLACE = """
const e = [...document.querySelectorAll('#board-access [role=gridcell]')]
  .find(c => c.getAttribute('aria-label') === arguments[0]);
const rows = [...document.querySelectorAll('#board-access [role=row]')];
return e && [rows.indexOf(e.parentElement) + 1, Number(e.getAttribute('aria-colindex'))];
"""


def status_text(driver):
    return driver.execute_script("const s = document.getElementById('board-status'); return s && s.textContent;")


class AccessCase(BrowserCase):
    def wait_layer(self):
        self.assertTrue(mw.wait_until(lambda: self.driver.execute_script(
            "return document.querySelectorAll(arguments[0]).length === 37;", CELLS), 5), "37 cells over the board")

    def arrows_to(self, name):
        """Arrow keys from the focused cell to the cell named `name`."""
        _, row, column = self.driver.execute_script(FOCUSED)
        to_row, to_column = self.driver.execute_script(CELL_PLACE, name)
        keys = ["ArrowDown" if to_row > row else "ArrowUp"] * abs(to_row - row)
        keys += ["ArrowRight" if to_column > column else "ArrowLeft"] * abs(to_column - column)
        return keys

    def assert_no_axe_violations(self, when):
        self.assertEqual(mw.axe_violations(self.driver), [], "axe-core's WCAG 2.2 A and AA rules " + when)


class Keyboard(AccessCase):
    def test_a_spin_by_keys_alone_is_a_click_and_typing_digits_moves_the_focus(self):
        driver = self.open(scripts=[mw.pinned_date_script(mw.PINNED_SECOND)])
        # Read from the canvas: on screen the focus ring lies over the board.
        self.reader = mw.BoardReader(lambda: mw.canvas_picture(driver))
        self.wait_layer()
        self.assert_no_axe_violations("at start")

        mw.press_keys(driver, ["Tab"])
        focused = mw.wait_until(lambda: driver.execute_script(FOCUSED), 2)
        self.assertTrue(focused, "one Tab enters the number grid")
        mw.press_keys(driver, self.arrows_to("17, black"))
        self.assertEqual(driver.execute_script(FOCUSED)[0], "17, black")

        mw.press_keys(driver, ["Enter"])
        self.wait_look(lambda l: l.only_lit(17), 2, "17 alone lit")
        self.assertEqual(mw.wait_until(lambda: status_text(driver) == "17" and "17", 2), "17",
                         "the number entered is said")
        # Busy: the tiles say the board will not take them, and Enter is ignored.
        self.assertEqual(driver.execute_script(
            "return [...document.querySelectorAll(arguments[0])].filter("
            "c => c.getAttribute('aria-disabled') !== 'true').length;", CELLS), 0)
        self.assert_no_axe_violations("during the advice run")
        mw.press_keys(driver, ["Enter"])

        expected = reference_picture("spin17")
        same = mw.wait_until(lambda: not mw.canvas_picture(driver).differences(expected), 10)
        self.assertTrue(same, describe_differences(mw.canvas_picture(driver).differences(expected)))
        time.sleep(0.3)  # an Enter taken late would start a run of its own by now
        self.assertEqual(mw.canvas_picture(driver).differences(expected), [], "the second Enter changed nothing")
        self.assertEqual(status_text(driver), "Next: BLACK")

        mw.press_keys(driver, ["2"])
        self.assertEqual(driver.execute_script(FOCUSED)[0], "2, black")
        mw.press_keys(driver, ["9"])
        self.assertEqual(driver.execute_script(FOCUSED)[0], "29, black")
        self.assertEqual(mw.canvas_picture(driver).differences(expected), [], "moving the focus draws nothing")


def key_cases():
    """The board's key cases that run on a page, from the list the headless
    form runs too (tests/keyboard_cases.txt): (name, keys, focus, entered)."""
    path = os.path.join(os.environ["MORVANE_SOURCE"], "tests", "keyboard_cases.txt")
    cases = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            name, keys, focus, entered, where = [field.strip() for field in line.split("|")]
            if where == "all":
                cases.append((name, keys.split(), int(focus), None if entered == "-" else int(entered)))
    return cases


# The list's key names as puppeteer names the keys.
PAGE_KEYS = {"Left": "ArrowLeft", "Right": "ArrowRight", "Up": "ArrowUp", "Down": "ArrowDown", "Space": " ",
             "C-Home": "Control+Home", "C-End": "Control+End"}


class KeyCases(AccessCase):
    """Each case of the list from a board just started: the focus where the
    list says, and the number entered, as the canvas shows it."""

    def test_the_board_takes_each_case_of_the_keyboard_list(self):
        cases = key_cases()
        self.assertTrue(cases)
        driver = self.open(scripts=[mw.pinned_date_script(mw.PINNED_SECOND)])
        reader = mw.BoardReader(lambda: mw.canvas_picture(driver))
        for name, keys, focus, entered in cases:
            with self.subTest(name):
                driver.get(self.server.url())
                self.assertEqual(mw.wait_running(driver), "running")
                self.wait_layer()
                for key in keys:
                    if key == "pause":
                        time.sleep(1.5)
                    else:
                        mw.press_keys(driver, [PAGE_KEYS.get(key, key)])
                focused = driver.execute_script(FOCUSED)
                self.assertTrue(focused, "a cell holds the focus")
                self.assertEqual(focused[0].split(",")[0], str(focus))
                if entered is None:
                    time.sleep(0.3)  # a spin taken would show by now
                    look = reader.look()
                    self.assertTrue(look.all_lit(), "nothing entered; the board shows: %r" % look)
                else:
                    look, seen = reader.wait_look(lambda l: l.only_lit(entered), 2)
                    self.assertTrue(seen, "%d entered; the board shows: %r" % (entered, look))


class AccessibilityTree(AccessCase):
    """Chromium's accessibility tree, as a screen reader reads it."""

    def tree(self):
        nodes = self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        return [n for n in nodes if not n.get("ignored")]

    def cell_boxes(self):
        """{name: [left, top, width, height]} of each gridcell in the tree, CSS pixels."""
        boxes = {}
        for node in self.tree():
            if node.get("role", {}).get("value") != "gridcell":
                continue
            quad = self.driver.execute_cdp_cmd("DOM.getBoxModel", {"backendNodeId": node["backendDOMNodeId"]})
            border = quad["model"]["border"]
            boxes[node["name"]["value"]] = [border[0], border[1], border[2] - border[0], border[5] - border[1]]
        return boxes

    def check_boxes(self):
        left, top, width, _ = mw.board_rect(self.driver)
        scale = width / board_look.WIDTH
        boxes = self.cell_boxes()
        self.assertEqual(len(boxes), 37)
        for number, colour in ((17, "black"), (0, "green"), (1, "red"), (36, "red")):
            x, y, w, h = tile_rect(number)
            with self.subTest(number=number):
                box = boxes["%d, %s" % (number, colour)]
                self.assertEqual([round(v, 1) for v in box],
                                 [round(v, 1) for v in (left + x * scale, top + y * scale, w * scale, h * scale)])

    def test_37_number_controls_over_their_tiles_and_the_live_region_says_the_spin(self):
        for ratio in (1, 2):
            with self.subTest(ratio=ratio):
                self.browser = mw.Browser(window_size=(800, 600), device_scale=ratio,
                                          scripts=[mw.pinned_date_script(mw.PINNED_SECOND)])
                self.driver = self.browser.driver
                try:
                    self.driver.get(self.server.url())
                    mw.wait_running(self.driver)
                    self.wait_layer()
                    self.check_boxes()
                    if ratio == 1:
                        buttons = {n["name"]["value"]: n for n in self.tree()
                                   if n.get("role", {}).get("value") == "button"}
                        self.assertIn("Re-Calculate", buttons)
                        states = {p["name"]: p["value"].get("value") for p in buttons["Re-Calculate"]["properties"]}
                        self.assertTrue(states.get("disabled"), "Re-Calculate is created disabled")
                        self.driver.execute_script(
                            "document.querySelector('[aria-label=\"20, black\"]').click();")  # as a screen reader does
                        said = mw.wait_until(lambda: self.live_text() == "Next: BLACK" and "Next: BLACK", 10)
                        self.assertEqual(said, "Next: BLACK", "the live region in the tree after the spin")
                finally:
                    self.browser.close()

    def live_text(self):
        nodes = self.tree()
        by_id = {n["nodeId"]: n for n in nodes}
        region = next((n for n in nodes if n.get("role", {}).get("value") == "status"), None)
        if not region:
            return None
        texts, queue = [], list(region.get("childIds", []))
        while queue:
            node = by_id.get(queue.pop(0))
            if node is None:
                continue
            if node.get("role", {}).get("value") == "StaticText":
                texts.append(node["name"]["value"])
            queue.extend(node.get("childIds", []))
        return " ".join(texts)


class Touch(AccessCase):
    def test_a_tap_on_a_numbers_control_on_a_phone_enters_it_once(self):
        self.browser = mw.Browser(window_size=(800, 600), device_scale=3,
                                  scripts=[mw.pinned_date_script(mw.PINNED_SECOND)])
        self.addCleanup(self.browser.close)
        driver = self.driver = self.browser.driver
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 360, "height": 740, "deviceScaleFactor": 0, "mobile": True})
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        driver.get(self.server.url())
        mw.wait_running(driver)
        self.wait_layer()
        box = driver.execute_script(
            "const r = document.querySelector('[aria-label=\"17, black\"]').getBoundingClientRect();"
            "return [r.left + r.width / 2, r.top + r.height / 2];")
        point = {"x": box[0], "y": box[1]}
        for kind, points in (("touchStart", [point]), ("touchEnd", [])):
            driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
        scale = mw.device_box(driver)["scale"]
        expected = reference_picture("spin17", scale)
        same = mw.wait_until(lambda: not mw.canvas_picture(driver, device=True).differences(expected), 10)
        self.assertTrue(same, "17 entered by the tap")
        time.sleep(0.3)  # a second entry would have started a run of its own
        self.assertEqual(mw.canvas_picture(driver, device=True).differences(expected), [], "entered once")


if __name__ == "__main__":
    if not os.path.isfile(mw.AXE_SOURCE):
        message = "missing: axe-core in %s (tools/install-deps.sh test installs it)" % mw.DRIVER_MODULES
        if os.environ.get("CI") == "true":
            print(message + ", and CI=true requires this check", file=sys.stderr)
            sys.exit(1)
        print("skipped: " + message)
        sys.exit(77)
    mw.main()
