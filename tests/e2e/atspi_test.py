"""The board as a screen reader finds it on AT-SPI, through pyatspi: its
tree, names, roles, states and extents at scale 1 and at Xft.dpi 192, the
focus after Tab, 1, 7, the click that a reader's action gives, and what is
said of the number entered and of the advice. Run by atspi_test.sh on a
display, session bus and accessibility bus of its own. With --runtime-bus
(atspi_runtime_bus_test.sh), only the board reaching the desktop through a
session bus that no variable names, found at $XDG_RUNTIME_DIR/bus.

usage: atspi_test.py [--runtime-bus] BOARD_PROGRAM
"""

import os
import subprocess
import sys
import time

import pyatspi
from board_window import TITLE, check, finish, window_geometry, window_pixels
from gi.repository import GLib

RUNTIME_BUS = sys.argv[1:2] == ["--runtime-bus"]
BOARD = sys.argv[-1]


def pump(seconds, until=lambda: False):
    """Runs GLib's loop, which delivers AT-SPI's events, for at most
    `seconds` or until `until()` holds; returns whether it held."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        if until():
            return True
        time.sleep(0.02)
    return until()


def names_of_cells():
    colours = {0: "green"}
    reds = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36}
    for n in range(1, 37):
        colours[n] = "red" if n in reds else "black"
    return {"%d, %s" % (n, colours[n]) for n in range(37)}


def states(accessible):
    return {pyatspi.stateToString(s) for s in accessible.getState().getStates()}


def extents(accessible):
    e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def set_enabled():
    """What a screen reader does as it starts: org.a11y.Status's IsEnabled."""
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                    "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled", "<true>"],
                   check=True, stdout=subprocess.DEVNULL, timeout=10)


def accessibility_libraries(pid):
    with open("/proc/%d/maps" % pid) as maps:
        return sorted({line.split()[-1] for line in maps
                       if any(name in line for name in ("libatk", "libglib", "libgobject", "libdbus"))})


class Board:
    """One run of the board, found on the bus, or only on the display."""

    def __init__(self, environment=None, on_bus=True):
        env = dict(os.environ)
        env.update(environment or {})
        for name in [k for k, v in env.items() if v is None]:
            del env[name]
        self.process = subprocess.Popen([BOARD], env=env)
        self.app = None
        if not on_bus:
            if not pump(10, lambda: "id" in window_geometry()):
                self.stop()
                raise SystemExit("the board's window did not appear")
            return
        self.find()

    def find(self):
        pump(10, self.found)
        if not self.app:
            self.stop()
            raise SystemExit("the board did not appear on the accessibility bus")

    def found(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == TITLE and app.get_process_id() == self.process.pid:
                if app.childCount == 1:
                    self.app = app
        return self.app is not None

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def children_by_role(self):
        frame = self.app[0]
        by_role = {}
        for child in frame:
            by_role.setdefault(child.getRole(), []).append(child)
        return frame, by_role

    def cell(self, name):
        return next(c for c in self.table() if c.name == name)

    def table(self):
        return self.children_by_role()[1][pyatspi.ROLE_DOCUMENT_SPREADSHEET][0][0]


def check_tree(board, scale):
    frame, by_role = board.children_by_role()
    geometry = window_geometry()
    check(board.app.getRole() == pyatspi.ROLE_APPLICATION, "the root is an application")
    check(frame.getRole() == pyatspi.ROLE_FRAME and frame.name == TITLE, "a frame named " + TITLE)
    check(set(by_role) == {pyatspi.ROLE_DOCUMENT_SPREADSHEET, pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_STATUS_BAR},
          "the frame holds a spreadsheet, a push button and a status bar: %s" % sorted(by_role))
    sheet = by_role[pyatspi.ROLE_DOCUMENT_SPREADSHEET][0]
    check(sheet.childCount == 1 and sheet[0].getRole() == pyatspi.ROLE_TABLE, "the spreadsheet holds one table")
    fx, fy, fw, fh = extents(frame)
    check((fx, fy, fw, fh) == (geometry.get("Absolute upper-left X"), geometry.get("Absolute upper-left Y"),
                               geometry.get("Width"), geometry.get("Height")),
          "scale %g: the frame's extents %s are the window's %s" % (scale, (fx, fy, fw, fh), geometry))
    check((fw, fh) == (round(441 * scale), round(226 * scale)), "scale %g: the frame's size %dx%d" % (scale, fw, fh))

    table = board.table()
    cells = list(table)
    check(table.name == "Numbers", "the table is named Numbers")
    check(table.get_object_locale() == "en", "the table's locale is en: %r" % table.get_object_locale())
    check(len(cells) == 37 and all(c.getRole() == pyatspi.ROLE_TABLE_CELL for c in cells), "37 table cells")
    check({c.name for c in cells} == names_of_cells(), "the cells' names: %s" % sorted(c.name for c in cells))
    ti = table.queryTable()
    tops = sorted({extents(c)[1] for c in cells})
    lefts = sorted({extents(c)[0] for c in cells})
    check((ti.nRows, ti.nColumns) == (len(tops), len(lefts)),
          "rows and columns %dx%d as the tiles lie (%dx%d)" % (ti.nRows, ti.nColumns, len(tops), len(lefts)))
    for index, c in enumerate(cells):
        x, y, w, h = extents(c)
        row, column = ti.getRowAtIndex(index), ti.getColumnAtIndex(index)
        check(row == tops.index(y) and column == lefts.index(x), "%s lies in row %d, column %d" % (c.name, row, column))
        check(ti.getAccessibleAt(row, column) == c, "the table's cell at %d, %d is %s" % (row, column, c.name))
        check(fx <= x and x + w <= fx + fw and fy <= y and y + h <= fy + fh, "%s lies in the window" % c.name)
        action = c.queryAction()
        check(action.nActions == 1 and action.getName(0) == "click", "%s has the action click" % c.name)
        check({"enabled", "sensitive", "focusable", "showing", "visible"} <= states(c),
              "%s takes a click now: %s" % (c.name, states(c)))
    button = by_role[pyatspi.ROLE_PUSH_BUTTON][0]
    check(button.name == "Re-Calculate", "the push button is Re-Calculate")
    check(not ({"enabled", "sensitive"} & states(button)) and "showing" in states(button),
          "Re-Calculate is shown and not enabled: %s" % states(button))
    status = by_role[pyatspi.ROLE_STATUS_BAR][0]
    attributes = dict(a.split(":", 1) for a in status.getAttributes())
    check(attributes.get("live") == "polite" and attributes.get("container-live") == "polite",
          "the status bar is live and polite: %s" % attributes)
    cell17 = board.cell("17, black")
    x, y, w, h = extents(cell17)
    return (x - fx, y - fy, w, h)


class Listener:
    def __init__(self):
        self.focused = []
        self.said = []
        self.events = ["object:state-changed:focused", "object:state-changed:showing", "object:announcement"]
        for event in self.events:
            pyatspi.Registry.registerEventListener(self.heard, event)
        try:
            pyatspi.Registry.registerEventListener(self.heard, "object:notification")
            self.events.append("object:notification")
        except Exception:
            pass  # an AT-SPI without notifications

    def heard(self, event):
        try:
            if event.type == "object:state-changed:focused" and event.detail1:
                self.focused.append(event.source.name)
            elif event.type == "object:state-changed:showing" and event.detail1 \
                    and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
                self.said.append(event.source.name)
            elif event.type in ("object:announcement", "object:notification"):
                self.said.append(str(event.any_data))
        except Exception as e:  # an object gone meanwhile
            print("event %s: %s" % (event.type, e), file=sys.stderr)

    def close(self):
        for event in self.events:
            pyatspi.Registry.deregisterEventListener(self.heard, event)


def enter_17(how, cell17_middle):
    """A board entering 17 after Tab, 1, 7, by a reader's action, by Enter
    or by a click; its pixels once the advice has been said."""
    listener = Listener()
    board = Board({"LD_PRELOAD": os.environ["MORVANE_FAKETIME_LIBRARY"], "FAKETIME": "2001-09-09 01:46:40",
                   "FAKETIME_DONT_FAKE_MONOTONIC": "1", "TZ": "UTC"})
    try:
        cell17 = board.cell("17, black")
        # Events sent while the bridge registers are lost: the keys wait
        # for the frame to be active.
        pump(5, lambda: "active" in states(board.app[0]))
        # The pointer off the board, and back off it after the click: the
        # action leaves it where it is.
        subprocess.run(["xdotool", "mousemove", "0", "0", "key", "--delay", "100", "Tab", "1", "7"], check=True,
                       timeout=10)
        check(pump(5, lambda: listener.focused[-1:] == ["17, black"]),
              "%s: the focus moves to 17 after Tab, 1, 7: %s" % (how, listener.focused))
        check("focused" in states(cell17), "%s: 17 has the state focused" % how)
        if how == "action":
            check(cell17.queryAction().doAction(0), "doAction on 17")
        elif how == "Enter":
            subprocess.run(["xdotool", "key", "Return"], check=True, timeout=10)
        else:
            x, y = cell17_middle
            subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1", "mousemove", "0", "0"], check=True,
                           timeout=10)
        check(pump(5, lambda: "17" in listener.said), "%s: 17 is said once entered: %s" % (how, listener.said))
        cells = list(board.table())
        enabled = [c.name for c in cells if "enabled" in states(c)]
        check(not enabled, "%s: while the bar runs the board ignores every tile: %s enabled" % (how, enabled))
        check(pump(20, lambda: "Next: BLACK" in listener.said),
              "%s: the advice is said after the run: %s" % (how, listener.said))
        check(any("enabled" in states(c) for c in cells), "%s: tiles take clicks again after the run" % how)
        print("%s: focus went to %s; said: %s" % (how, listener.focused, listener.said))
        window = window_geometry().get("id", "")
        # The frame once nothing moves.
        shots = [window_pixels(window)]
        while len(shots) < 20 and (len(shots) < 2 or shots[-1] != shots[-2]):
            pump(0.2)
            shots.append(window_pixels(window))
        check(len(shots[-1]) > 0 and shots[-1] == shots[-2], "%s: the board comes to rest" % how)
        return shots[-1]
    finally:
        listener.close()
        board.stop()


def runtime_bus_main():
    """The session bus only at $XDG_RUNTIME_DIR/bus: the board reads the
    setting there, loads nothing while it is off, and comes onto the
    desktop once a reader turns it on."""
    check("DBUS_SESSION_BUS_ADDRESS" not in os.environ, "no session bus address is exported")
    board = Board(on_bus=False)
    try:
        pump(1)
        check(accessibility_libraries(board.process.pid) == [],
              "runtime bus, no reader: nothing loaded: %s" % accessibility_libraries(board.process.pid))
        started = time.monotonic()
        set_enabled()
        board.find()
        print("runtime bus: on the desktop %.2f s after IsEnabled" % (time.monotonic() - started))
        check_tree(board, 1)
    finally:
        board.stop()
    return finish("atspi")


def main():
    if RUNTIME_BUS:
        return runtime_bus_main()
    # No session bus: the board starts as ever, and loads nothing of ATK.
    board = Board({"DBUS_SESSION_BUS_ADDRESS": None}, on_bus=False)
    try:
        pump(1)
        check(accessibility_libraries(board.process.pid) == [],
              "no session bus: nothing loaded: %s" % accessibility_libraries(board.process.pid))
    finally:
        board.stop()

    # A session bus but no reader: the same; then a reader starts, and the
    # running board comes onto the bus.
    board = Board(on_bus=False)
    try:
        pump(1)
        check(accessibility_libraries(board.process.pid) == [],
              "no reader: nothing loaded: %s" % accessibility_libraries(board.process.pid))
        set_enabled()
        board.find()
        at_1 = check_tree(board, 1)
        frame_x, frame_y = extents(board.app[0])[:2]
    finally:
        board.stop()
    cell17_middle = (frame_x + at_1[0] + at_1[2] // 2, frame_y + at_1[1] + at_1[3] // 2)

    # A reader's action is taken as Enter is (the ring stays, the pointer
    # where it was); a click is the pointer's own, which hides the ring.
    by_action = enter_17("action", cell17_middle)
    by_enter = enter_17("Enter", cell17_middle)
    enter_17("click", cell17_middle)
    check(by_action == by_enter, "a reader's action on 17 gives the pixels of Enter on it")

    # In Russian, by gettext's rules: the names a reader says, and the
    # language it is told, to pick its voice.
    board = Board({"LC_ALL": None, "LC_MESSAGES": None, "LANGUAGE": None, "LANG": "ru_RU.UTF-8"})
    try:
        frame, by_role = board.children_by_role()
        table = board.table()
        check(table.name == "Номера", "in Russian the table is named Номера: %r" % table.name)
        names = {c.name for c in table}
        check("17, чёрное" in names and "0, зелёное" in names, "the cells' names in Russian: %s" % sorted(names)[:3])
        check(by_role[pyatspi.ROLE_PUSH_BUTTON][0].name == "Пересчитать", "Re-Calculate in Russian")
        check(table[0].get_object_locale() == "ru", "a cell's locale is ru: %r" % table[0].get_object_locale())
    finally:
        board.stop()

    subprocess.run(["xrdb", "-merge"], input=b"Xft.dpi: 192\n", check=True, timeout=10)
    board = Board()
    try:
        at_2 = check_tree(board, 2)
    finally:
        board.stop()
    check(at_2 == tuple(2 * v for v in at_1), "17's extents in the window at Xft.dpi 192 %s are twice %s" % (at_2, at_1))
    return finish("atspi")


if __name__ == "__main__":
    sys.exit(main())
