"""The board where a reader is said to be on and no accessibility bus can
be had (broken_a11y_bus.py): it asks for the bus once for each change of
the setting, not at every wake; its memory and its warnings stay as they
were under many pointer moves; and it takes clicks. Run by
atspi_test.sh on a display and session bus of its own.

usage: a11y_bus_failure_test.py BOARD_PROGRAM
"""

import os
import subprocess
import sys
import tempfile
import threading
import time

from board_window import check, finish, window_geometry, window_pixels

BOARD = sys.argv[1]
BROKEN_BUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "broken_a11y_bus.py")


def wait(seconds, until):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if until():
            return True
        time.sleep(0.05)
    return until()


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))


class BrokenBus:
    """The fake launcher, its lines read as they come."""

    def __init__(self):
        self.process = subprocess.Popen(["/usr/bin/python3", BROKEN_BUS], stdout=subprocess.PIPE, text=True)
        self.lines = []
        threading.Thread(target=self.read, daemon=True).start()
        if not wait(10, lambda: "ready" in self.lines):
            raise SystemExit("the broken accessibility bus did not start")

    def read(self):
        for line in self.process.stdout:
            self.lines.append(line.strip())

    def calls(self, what="GetAddress"):
        return self.lines.count(what)

    def set_enabled(self, on):
        subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                        "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled",
                        "<%s>" % ("true" if on else "false")], check=True, stdout=subprocess.DEVNULL, timeout=10)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=5)


def move_pointer(origin, times):
    """`times` pointer moves over the board's tiles, each its own event."""
    x, y = origin
    path = []
    for i in range(times):
        path += ["mousemove", str(x + 50 + (i * 7) % 340), str(y + 90 + (i * 3) % 80), "sleep", "0.005"]
    subprocess.run(["xdotool"] + path, check=True, timeout=60)


def main():
    bus = BrokenBus()
    errors = tempfile.TemporaryFile(mode="w+")
    board = subprocess.Popen([BOARD], stderr=errors)
    try:
        check(wait(10, lambda: "id" in window_geometry()), "the board's window appears")
        geometry = window_geometry()
        origin = (geometry["Absolute upper-left X"], geometry["Absolute upper-left Y"])
        check(wait(5, lambda: bus.calls() >= 1), "the board asks for the accessibility bus: %d" % bus.calls())
        move_pointer(origin, 20)
        time.sleep(0.5)
        resident_before = resident_kb(board.pid)
        errors_before = os.fstat(errors.fileno()).st_size
        move_pointer(origin, 300)
        time.sleep(0.5)
        check(bus.calls() == 1, "300 pointer moves: still one GetAddress, %d" % bus.calls())
        check(os.fstat(errors.fileno()).st_size == errors_before, "300 pointer moves: no more warnings")
        growth = resident_kb(board.pid) - resident_before
        check(growth < 256, "300 pointer moves: memory grows by %d kB" % growth)

        # Off, and once the board has asked, on again: one more try.
        asked = bus.calls("Get IsEnabled")
        bus.set_enabled(False)
        check(wait(5, lambda: bus.calls("Get IsEnabled") > asked), "the board asks again when told of a change")
        time.sleep(0.2)  # the answer's way back to the board
        bus.set_enabled(True)
        check(wait(5, lambda: bus.calls() == 2), "off, then on: one more GetAddress, %d" % bus.calls())
        move_pointer(origin, 50)
        time.sleep(0.5)
        check(bus.calls() == 2, "pointer moves after it: no more GetAddress, %d" % bus.calls())

        # A click on 17, whose tile's middle is at (216, 132), crosses out
        # the other tiles: the window's pixels change.
        before = window_pixels(geometry["id"])
        subprocess.run(["xdotool", "mousemove", str(origin[0] + 216), str(origin[1] + 132), "click", "1"],
                       check=True, timeout=10)
        check(wait(5, lambda: window_pixels(geometry["id"]) != before), "the board takes a click")
        check(board.poll() is None, "the board still runs")
    finally:
        if board.poll() is None:
            board.terminate()
            board.wait(timeout=5)
        bus.stop()
    errors.seek(0)
    print("a11y_bus_failure: the board's warnings:\n" + errors.read(), end="", file=sys.stderr)
    return finish("a11y_bus_failure")

if __name__ == "__main__":
    sys.exit(main())
