#!/usr/bin/env python3
"""Draws dravenor's application icon: a black spade on a white playing card, on green baize.

Writes dravenor-<size>.png beside this script for each size the icon comes in. Uses the
standard library only; shapes are point-in-shape tests, smoothed by sampling each pixel on a
grid. Run it again after changing the drawing: python3 ui/resources/draw_icon.py
"""

import math
import os
import struct
import zlib

SIZES = (16, 24, 32, 48, 64, 256)

BAIZE = (0x1d, 0x6b, 0x43)
BAIZE_EDGE = (0x12, 0x47, 0x2c)
CARD = (0xfb, 0xf8, 0xef)
CARD_EDGE = (0x5a, 0x5a, 0x5a)
SPADE = (0x14, 0x14, 0x1a)


def in_rounded_rect(x, y, left, top, right, bottom, radius):
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def in_spade(x, y):
    """The spade, in a unit square with y growing downwards, centred at (0.5, 0.5)."""
    # The body is the classic heart curve (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, which has its lobes
    # above its point; with y growing downwards that puts the point at the top, as a spade has.
    u = (x - 0.5) / 0.33
    v = (y - 0.40) / 0.33
    if (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0:
        return True
    # The stem: widening downwards with slightly hollow sides.
    if 0.52 <= y <= 0.86:
        t = (y - 0.52) / 0.34
        half = 0.035 + 0.13 * t ** 1.6
        return abs(x - 0.5) <= half
    return False


def colour_at(x, y):
    """The colour of the point (x, y) of the unit square, or None where the icon is clear."""
    if not in_rounded_rect(x, y, 0.02, 0.02, 0.98, 0.98, 0.16):
        return None
    if not in_rounded_rect(x, y, 0.06, 0.06, 0.94, 0.94, 0.13):
        return BAIZE_EDGE
    card = (0.17, 0.08, 0.83, 0.92)
    if in_rounded_rect(x, y, *card, 0.08):
        inner = (card[0] + 0.025, card[1] + 0.025, card[2] - 0.025, card[3] - 0.025)
        if not in_rounded_rect(x, y, *inner, 0.05):
            return CARD_EDGE
        # The spade fills the card's middle.
        sx = 0.5 + (x - 0.5) / 0.68
        sy = 0.5 + (y - 0.5) / 0.68
        return SPADE if in_spade(sx, sy) else CARD
    return BAIZE


def render(size):
    grid = 8 if size <= 64 else 4
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0
            for sy in range(grid):
                for sx in range(grid):
                    c = colour_at((px + (sx + 0.5) / grid) / size, (py + (sy + 0.5) / grid) / size)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            n = grid * grid
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for size in SIZES:
        with open(os.path.join(here, "dravenor-%d.png" % size), "wb") as out:
            out.write(png(size, render(size)))


if __name__ == "__main__":
    main()
