#!/usr/bin/env python3
"""Draws the program's icon for the desktop: a disc, at the hicolor theme's
sizes 16 to 256, into resources/icons/app/kavor-SIZE.png. Plain Python: each
pixel is the share of a 4 x 4 grid of samples inside the disc's rings, so the
edges come out smooth without a drawing library. Run from anywhere:

    python3 tools/draw-app-icon.py
"""

import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons", "app")
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SAMPLES = 4

# Radii as shares of half the icon, outside in, with the colour inside each.
RINGS = (
    (0.96, (0x6E, 0x7F, 0x96)),  # rim
    (0.90, None),  # the recording surface, shaded by angle
    (0.36, (0xC8, 0xD2, 0xDE)),  # clamping ring
    (0.30, (0xE8, 0xEE, 0xF4)),
    (0.14, (0x55, 0x60, 0x70)),  # edge of the hole
    (0.11, "hole"),
)


def surface(angle):
    """A silvery surface with a coloured sheen that turns with the angle."""
    t = (math.cos(2 * angle) + 1) / 2
    u = (math.sin(3 * angle + 1) + 1) / 2
    return (int(150 + 90 * t), int(170 + 70 * u), int(200 + 50 * (1 - t)))


def colour_at(x, y):
    r = math.hypot(x, y)
    found = None
    for radius, colour in RINGS:
        if r <= radius:
            found = colour if colour is not None else surface(math.atan2(y, x))
    if found == "hole":
        return None
    return found


def pixel(size, px, py):
    totals = [0, 0, 0]
    covered = 0
    half = size / 2
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (px + (sx + 0.5) / SAMPLES - half) / half
            y = (py + (sy + 0.5) / SAMPLES - half) / half
            colour = colour_at(x, y)
            if colour is None:
                continue
            covered += 1
            for i in range(3):
                totals[i] += colour[i]
    if not covered:
        return (0, 0, 0, 0)
    alpha = covered * 255 // (SAMPLES * SAMPLES)
    return tuple(t // covered for t in totals) + (alpha,)


def png(size):
    rows = bytearray()
    for py in range(size):
        rows.append(0)  # no filter
        for px in range(size):
            rows.extend(pixel(size, px, py))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))


def main():
    os.makedirs(OUT, exist_ok=True)
    for size in SIZES:
        with open(os.path.join(OUT, "kavor-%d.png" % size), "wb") as f:
            f.write(png(size))


if __name__ == "__main__":
    main()
