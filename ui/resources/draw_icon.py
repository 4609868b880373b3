#!/usr/bin/env python3
"""Draws dravenor's application icon: a black spade on a white playing card, on green baize.

Writes dravenor-<size>.png beside this script for each size the icon comes in, and dravenor.svg,
the same drawing as outlines for desktops that scale it. Uses the standard library only; shapes
are point-in-shape tests, smoothed by sampling each pixel on a grid; the outline of the spade is
found on the same tests. Run it again after changing the drawing:
python3 ui/resources/draw_icon.py
"""

import math
import os
import struct
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)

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


# The spade's body and stem, in the spade's unit square (see in_spade).
BODY_CENTRE = (0.5, 0.40)
BODY_SCALE = 0.33
STEM_TOP, STEM_BOTTOM = 0.52, 0.86


def in_body(x, y):
    # The classic heart curve (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, which has its lobes above its
    # point; with y growing downwards that puts the point at the top, as a spade has.
    u = (x - BODY_CENTRE[0]) / BODY_SCALE
    v = (y - BODY_CENTRE[1]) / BODY_SCALE
    return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0


def stem_half_width(y):
    # Widening downwards with slightly hollow sides.
    t = (y - STEM_TOP) / (STEM_BOTTOM - STEM_TOP)
    return 0.035 + 0.13 * t ** 1.6


def in_spade(x, y):
    """The spade, in a unit square with y growing downwards, centred at (0.5, 0.5)."""
    if in_body(x, y):
        return True
    if STEM_TOP <= y <= STEM_BOTTOM:
        return abs(x - 0.5) <= stem_half_width(y)
    return False


CARD_BOX = (0.17, 0.08, 0.83, 0.92)
CARD_INNER = (CARD_BOX[0] + 0.025, CARD_BOX[1] + 0.025, CARD_BOX[2] - 0.025, CARD_BOX[3] - 0.025)
SPADE_SIZE = 0.68  # the spade's unit square, as a part of the icon's


def colour_at(x, y):
    """The colour of the point (x, y) of the unit square, or None where the icon is clear."""
    if not in_rounded_rect(x, y, 0.02, 0.02, 0.98, 0.98, 0.16):
        return None
    if not in_rounded_rect(x, y, 0.06, 0.06, 0.94, 0.94, 0.13):
        return BAIZE_EDGE
    if in_rounded_rect(x, y, *CARD_BOX, 0.08):
        if not in_rounded_rect(x, y, *CARD_INNER, 0.05):
            return CARD_EDGE
        # The spade fills the card's middle.
        sx = 0.5 + (x - 0.5) / SPADE_SIZE
        sy = 0.5 + (y - 0.5) / SPADE_SIZE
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


def body_outline(points=240):
    """The body's outline in the spade's unit square: the heart is star-shaped about its centre,
    so each ray from there leaves it once; the crossing is found by halving on in_body."""
    outline = []
    cx, cy = BODY_CENTRE
    for i in range(points):
        angle = 2 * math.pi * i / points
        dx, dy = math.cos(angle), math.sin(angle)
        inside, outside = 0.0, 0.5
        for _ in range(40):
            r = (inside + outside) / 2
            if in_body(cx + r * dx, cy + r * dy):
                inside = r
            else:
                outside = r
        outline.append((cx + inside * dx, cy + inside * dy))
    return outline


def stem_outline(steps=40):
    ys = [STEM_TOP + (STEM_BOTTOM - STEM_TOP) * i / steps for i in range(steps + 1)]
    # Clockwise, as the body's outline goes, so that the two fill as one shape.
    right = [(0.5 + stem_half_width(y), y) for y in ys]
    left = [(0.5 - stem_half_width(y), y) for y in reversed(ys)]
    return right + left


def svg():
    size = 256

    def at(v):
        return "%.2f" % (v * size)

    def rect(box, radius, colour):
        left, top, right, bottom = box
        return ('  <rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#%02x%02x%02x"/>\n' %
                (at(left), at(top), at(right - left), at(bottom - top), at(radius), *colour))

    def path(points):
        # From the spade's unit square to the icon's.
        icon = [(0.5 + (x - 0.5) * SPADE_SIZE, 0.5 + (y - 0.5) * SPADE_SIZE) for x, y in points]
        return "M" + " L".join("%s %s" % (at(x), at(y)) for x, y in icon) + " Z"

    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            % (size, size, size, size) +
            rect((0.02, 0.02, 0.98, 0.98), 0.16, BAIZE_EDGE) +
            rect((0.06, 0.06, 0.94, 0.94), 0.13, BAIZE) +
            rect(CARD_BOX, 0.08, CARD_EDGE) +
            rect(CARD_INNER, 0.05, CARD) +
            '  <path fill="#%02x%02x%02x" d="%s %s"/>\n' %
            (*SPADE, path(body_outline()), path(stem_outline())) +
            "</svg>\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for size in SIZES:
        with open(os.path.join(here, "dravenor-%d.png" % size), "wb") as out:
            out.write(png(size, render(size)))
    with open(os.path.join(here, "dravenor.svg"), "w") as out:
        out.write(svg())


if __name__ == "__main__":
    main()
