"""The X display the floating-window test runs on ($DISPLAY, a private Xvfb
with openbox): its top-level windows and their properties (xprop, xwininfo),
real pointer input (xdotool, through XTEST), the screen's pixels (XGetImage
through ctypes) and a window manager's close request."""
import ctypes
import ctypes.util
import re
import subprocess

import board_look


def _run(*command):
    return subprocess.run(command, capture_output=True, text=True, timeout=10, check=True).stdout


def client_windows():
    """The managed top-level windows, as the window manager lists them."""
    out = _run("xprop", "-root", "_NET_CLIENT_LIST")
    return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out)]


def window_name(window):
    match = re.search(r'= "(.*)"', _run("xprop", "-id", hex(window), "_NET_WM_NAME"))
    return match.group(1) if match else None


def window_states(window):
    out = _run("xprop", "-id", hex(window), "_NET_WM_STATE")
    return set(re.findall(r"_NET_WM_STATE_[A-Z_]+", out))


def window_geometry(window):
    """(x, y, width, height) of the window's own area (inside the window
    manager's frame), in screen coordinates."""
    out = _run("xwininfo", "-id", hex(window))

    def field(name):
        return int(re.search(name + r":\s+(-?\d+)", out).group(1))
    return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"))


def click(x, y):
    """A real left click at screen point (x, y)."""
    # No --sync: it waits for a motion event, and there is none when the
    # pointer is there already.
    _run("xdotool", "mousemove", str(x), str(y), "click", "1")


def move(x, y):
    """A real pointer move to screen point (x, y)."""
    _run("xdotool", "mousemove", str(x), str(y))


def minimize(window):
    _run("xdotool", "windowminimize", "--sync", str(window))


def resize(window, width, height):
    """Gives `window` a new size, as the player's drag of its edge does."""
    _run("xdotool", "windowsize", str(window), str(width), str(height))


def keys(*names):
    """Real key presses (xdotool names, e.g. "ctrl+plus") to the focused window."""
    _run("xdotool", "key", *names)


# --- Xlib through ctypes: the screen's pixels, and the close request -------

class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


_ZPIXMAP = 2
_CLIENT_MESSAGE = 33
_SUBSTRUCTURE_MASKS = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect


class Xlib:
    def __init__(self):
        path = ctypes.util.find_library("X11")
        if not path:
            raise RuntimeError("libX11 not found")
        x = ctypes.CDLL(path)
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.POINTER(_XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]  # also exported as a function
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.POINTER(_XEvent)]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._x = x
        self._display = x.XOpenDisplay(None)
        if not self._display:
            raise RuntimeError("cannot open the X display")
        self._root = x.XDefaultRootWindow(self._display)

    def close(self):
        if self._display:
            self._x.XCloseDisplay(self._display)
            self._display = None

    def screen(self, rect):
        """The screen's pixels in `rect` (x, y, width, height), as a Picture."""
        x0, y0, width, height = rect
        image = self._x.XGetImage(self._display, self._root, x0, y0, width, height, 0xFFFFFFFF, _ZPIXMAP)
        if not image:
            raise RuntimeError("XGetImage failed for %r" % (rect,))
        try:
            im = image.contents
            if im.bits_per_pixel != 32 or im.red_mask != 0xFF0000 or im.blue_mask != 0xFF:
                raise RuntimeError("a screen of %d bits per pixel" % im.bits_per_pixel)
            raw = ctypes.string_at(im.data, im.bytes_per_line * height)
            rgb = bytearray(width * height * 3)
            for y in range(height):
                row = raw[y * im.bytes_per_line:y * im.bytes_per_line + width * 4]
                line = bytearray(width * 3)
                line[0::3] = row[2::4]  # little-endian 0x00RRGGBB: B, G, R, 0
                line[1::3] = row[1::4]
                line[2::3] = row[0::4]
                rgb[y * width * 3:(y + 1) * width * 3] = line
        finally:
            self._x.XDestroyImage(image)
        return board_look.Picture(width, height, bytes(rgb))

    def request_close(self, window):
        """Asks the window manager to close `window`, as its close box does
        (_NET_CLOSE_WINDOW)."""
        event = _XEvent()
        event.xclient.type = _CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = self._x.XInternAtom(self._display, b"_NET_CLOSE_WINDOW", 0)
        event.xclient.format = 32
        event.xclient.data[0] = 0  # CurrentTime
        event.xclient.data[1] = 2  # from a pager: a user's own request
        self._x.XSendEvent(self._display, self._root, 0, _SUBSTRUCTURE_MASKS, ctypes.byref(event))
        self._x.XSync(self._display, 0)
