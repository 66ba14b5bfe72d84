"""Reading and writing the plain PNG files the tests meet: 8-bit RGB or RGBA,
not interlaced, as the browsers' screenshots are. No palette, no 16 bits."""
import struct
import zlib


def _chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    at = 8
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def decode(data):
    """(width, height, channels, bytes): the pixels row by row, unfiltered."""
    width = height = channels = None
    compressed = b""
    for kind, body in _chunks(data):
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("PNG of depth %d, colour type %d, interlace %d" % (depth, colour, interlace))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            compressed += body
    if width is None:
        raise ValueError("PNG without a header")
    raw = zlib.decompress(compressed)
    stride = width * channels
    out = bytearray(stride * height)
    previous = bytearray(stride)
    at = 0
    for y in range(height):
        filter_type = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if filter_type == 0:
            pass
        elif filter_type == 2:
            line = bytearray(_add_bytes(line, previous))
        for i in range(stride if filter_type not in (0, 2) else 0):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if filter_type == 1:
                line[i] = (line[i] + a) & 0xFF
            elif filter_type == 2:
                line[i] = (line[i] + b) & 0xFF
            elif filter_type == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif filter_type == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
            elif filter_type != 0:
                raise ValueError("PNG filter %d" % filter_type)
        out[y * stride:(y + 1) * stride] = line
        previous = line
    return width, height, channels, bytes(out)


def _add_bytes(a, b):
    """a + b, byte by byte, modulo 256: all bytes at once in one big integer,
    each byte's carry kept out of its neighbour."""
    n = len(a)
    low7 = int.from_bytes(b"\x7f" * n, "big")
    x, y = int.from_bytes(a, "big"), int.from_bytes(b, "big")
    return (((x & low7) + (y & low7)) ^ ((x ^ y) & ~low7 & ((1 << (8 * n)) - 1))).to_bytes(n, "big")


def encode_rgb(width, height, rgb):
    """An 8-bit RGB PNG of `rgb`, each row stored as it is or as its
    difference from the row above, whichever looks smaller."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    stride = width * 3
    raw = bytearray()
    previous = bytes(stride)
    for y in range(height):
        line = rgb[y * stride:(y + 1) * stride]
        up = bytes((line[i] - previous[i]) & 0xFF for i in range(stride))
        raw += b"\x00" + line if sum(min(v, 256 - v) for v in line) <= sum(min(v, 256 - v) for v in up) \
            else b"\x02" + up
        previous = line
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
