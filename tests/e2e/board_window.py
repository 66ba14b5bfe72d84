"""What the AT-SPI tests share: their checks, which go on after a failure,
and the board's window as the X server gives it (xwininfo, xwd)."""

import subprocess
import sys

TITLE = "Morvane 3.0"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what, file=sys.stderr)
    return condition


def window_geometry():
    """The board window's id and its client area's place on the screen."""
    out = subprocess.run(["xwininfo", "-name", TITLE], capture_output=True, text=True, timeout=10).stdout
    fields = {}
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("xwininfo: Window id:"):
            fields["id"] = line.split()[3]
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            if line.startswith(key + ":"):
                fields[key] = int(line.split(":")[1])
    return fields


def window_pixels(window_id):
    """The window's pixels, from xwd, without its header."""
    data = subprocess.run(["xwd", "-silent", "-id", window_id], capture_output=True, timeout=10).stdout
    if len(data) < 100:
        return b""
    header_size = int.from_bytes(data[0:4], "big")
    colours = int.from_bytes(data[76:80], "big")
    return data[header_size + 12 * colours:]


def finish(name):
    """The test's status: 1 where a check failed."""
    if failures:
        print("%d failed checks" % len(failures), file=sys.stderr)
        return 1
    print("%s: every check passed" % name)
    return 0
