"""What the board shows, read from its 441 x 226 pixels: which tiles are lit
or crossed, which badges are lit, how far the long bar has run and the digits
in the number circle. The pictures to compare with are the board's own
assets, so a look is read the same way whatever drew the pixels."""
import os
import struct

WIDTH = 441
HEIGHT = 226

ORANGE = (255, 128, 0)
YELLOW = (255, 255, 0)
# (x, y, width, height) in board pixels.
NUMBER_CIRCLE = (209, 198, 15, 13)
LONG_BAR_ROW = 72 + 9 // 2
BADGE_NAMES = ("1_18", "even", "red", "black", "odd", "19_36")
BLACK_BET = 3


def tile_rect(number):
    if number == 0:
        return (7, 120, 33, 25)
    column = (number - 1) // 3
    top = 88 if number % 3 == 0 else 120 if number % 3 == 2 else 152
    return (40 + 32 * column, top, 33, 25)


def tile_middle(number):
    x, y, w, h = tile_rect(number)
    return (x + w // 2, y + h // 2)


def badge_picture_rect(bet):
    """The 42 x 21 picture in the top-left corner of a badge."""
    return ((27, 85, 145, 248, 307, 365)[bet], 194, 42, 21)


class Picture:
    """Pixels row by row from the top, 3 (RGB) or 4 (RGBA) bytes each; the
    alpha byte, where there is one, is not part of a pixel's colour."""

    def __init__(self, width, height, data, channels=3):
        if len(data) != width * height * channels:
            raise ValueError("%d bytes for %dx%d at %d per pixel" % (len(data), width, height, channels))
        self.width = width
        self.height = height
        self.data = bytes(data)
        self.channels = channels

    def at(self, x, y):
        i = (y * self.width + x) * self.channels
        return tuple(self.data[i:i + 3])

    def rgb(self):
        """The pixels as RGB bytes."""
        if self.channels == 3:
            return self.data
        out = bytearray(self.width * self.height * 3)
        out[0::3] = self.data[0::4]
        out[1::3] = self.data[1::4]
        out[2::3] = self.data[2::4]
        return bytes(out)

    def crop(self, x0, y0, width, height):
        c = self.channels
        rows = [self.data[((y0 + y) * self.width + x0) * c:((y0 + y) * self.width + x0 + width) * c]
                for y in range(height)]
        return Picture(width, height, b"".join(rows), c)

    def shows(self, rect, picture, skip_left=0, skip_right=0):
        x0, y0, w, h = rect
        for y in range(h):
            for x in range(skip_left, w - skip_right):
                if self.at(x0 + x, y0 + y) != picture.at(x, y):
                    return False
        return True

    def differences(self, other):
        """The pixels that differ from `other`, as (x, y, ours, theirs)."""
        if (self.width, self.height) != (other.width, other.height):
            raise ValueError("%dx%d against %dx%d" % (self.width, self.height, other.width, other.height))
        ours, theirs = self.rgb(), other.rgb()
        if ours == theirs:
            return []
        return [(i % self.width, i // self.width, tuple(ours[3 * i:3 * i + 3]), tuple(theirs[3 * i:3 * i + 3]))
                for i in range(self.width * self.height) if ours[3 * i:3 * i + 3] != theirs[3 * i:3 * i + 3]]


def load_bmp(path):
    """An uncompressed 24-bit BMP, as the assets are."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 54 or data[:2] != b"BM":
        raise ValueError(path + ": not a bitmap file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits, compression = struct.unpack_from("<HI", data, 28)
    if bits != 24 or compression != 0 or width <= 0 or height == 0:
        raise ValueError(path + ": not an uncompressed 24-bit bitmap")
    rows = abs(height)
    stride = (width * 3 + 3) & ~3
    rgb = bytearray()
    for y in range(rows):
        start = offset + (rows - 1 - y if height > 0 else y) * stride
        row = bytearray(data[start:start + 3 * width])
        row[0::3], row[2::3] = row[2::3], row[0::3]  # BGR to RGB
        rgb += row
    return Picture(width, rows, rgb)


class Assets:
    def __init__(self, folder):
        self.lit = [load_bmp(os.path.join(folder, "tile_lit_%d.bmp" % n)) for n in range(37)]
        self.crossed = load_bmp(os.path.join(folder, "tile_crossed.bmp"))
        self.badges = [load_bmp(os.path.join(folder, "badge_%s.bmp" % name)) for name in BADGE_NAMES]


class Look:
    def __init__(self):
        self.tiles = []          # by number: "lit", "crossed" or "other"
        self.lit_badges = []     # bet indices
        self.bar_orange_columns = 0
        self.yellow_pixels_in_circle = 0
        self.yellow_left = -1
        self.yellow_right = -1

    def lit_tiles(self):
        return [n for n, t in enumerate(self.tiles) if t == "lit"]

    def all_lit(self):
        return len(self.lit_tiles()) == 37

    def only_lit(self, number):
        return all(t == ("lit" if n == number else "crossed") for n, t in enumerate(self.tiles))

    def ready_with_one_badge(self):
        return self.all_lit() and len(self.lit_badges) == 1 and self.bar_orange_columns == 0

    def __repr__(self):
        return "lit tiles %s; other tiles %d; badges %s; bar columns %d; yellow in circle %d" % (
            self.lit_tiles(), self.tiles.count("other"), self.lit_badges, self.bar_orange_columns,
            self.yellow_pixels_in_circle)


def read_board(shot, assets):
    look = Look()
    for n in range(37):
        # Neighbours in a row share their edge columns: compare the inside only.
        rect = tile_rect(n)
        if shot.shows(rect, assets.lit[n], 1, 1):
            look.tiles.append("lit")
        elif shot.shows(rect, assets.crossed, 1, 1):
            look.tiles.append("crossed")
        else:
            look.tiles.append("other")
    look.lit_badges = [bet for bet in range(6) if shot.shows(badge_picture_rect(bet), assets.badges[bet])]
    look.bar_orange_columns = sum(1 for x in range(WIDTH) if shot.at(x, LONG_BAR_ROW) == ORANGE)
    cx, cy, cw, ch = NUMBER_CIRCLE
    for y in range(cy, cy + ch):
        for x in range(cx, cx + cw):
            if shot.at(x, y) == YELLOW:
                look.yellow_pixels_in_circle += 1
                look.yellow_left = x if look.yellow_left < 0 else min(look.yellow_left, x)
                look.yellow_right = max(look.yellow_right, x)
    return look
