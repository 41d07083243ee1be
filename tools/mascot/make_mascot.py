#!/usr/bin/env python3
"""Writes assets/images/mascout.png: the program's mascot, a smiling word tile with a sprout, 256 x 256.

Our own drawing, in the colours of the program's icon. Standard library only. The output is committed; the
build does not run this. Run: python3 tools/mascot/make_mascot.py
"""
import math
import pathlib
import struct
import zlib

SIZE = 256
SAMPLES = 4  # per axis, for smooth edges

GREEN = (0x7C, 0xB6, 0x7C)
DARK_GREEN = (0x5A, 0x9A, 0x5A)
WHITE = (0xFF, 0xFF, 0xFF)
INK = (0x2D, 0x34, 0x36)
CHEEK = (0xF4, 0xA6, 0xA6)
SUN = (0xFF, 0xEB, 0x3B)


def inside_rounded(x, y, left, top, right, bottom, radius):
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_ellipse(x, y, cx, cy, rx, ry, angle):
    c, s = math.cos(angle), math.sin(angle)
    dx, dy = x - cx, y - cy
    u, v = dx * c + dy * s, -dx * s + dy * c
    return (u / rx) ** 2 + (v / ry) ** 2 <= 1


def colour_at(u, v):
    """Colour of the point (u, v) in the unit square, or None where the picture is clear."""
    # Eyes, pupils with a glint, cheeks and the smile lie on the body, so they are tested first.
    for cx in (0.38, 0.62):
        if inside_circle(u, v, cx + 0.012, 0.475, 0.045):
            if inside_circle(u, v, cx + 0.028, 0.458, 0.013):
                return WHITE
            return INK
        if inside_circle(u, v, cx, 0.465, 0.085):
            return WHITE
    for cx in (0.27, 0.73):
        if inside_circle(u, v, cx, 0.62, 0.045):
            return CHEEK
    r = math.hypot(u - 0.5, v - 0.57)
    if 0.10 <= r <= 0.13 and v > 0.60:
        return INK
    if inside_rounded(u, v, 0.14, 0.20, 0.86, 0.92, 0.2):
        return GREEN if inside_rounded(u, v, 0.165, 0.225, 0.835, 0.895, 0.18) else DARK_GREEN
    # The sprout: a stem and two leaves above the tile, and a sun behind them.
    if 0.488 <= u <= 0.512 and 0.08 <= v <= 0.21:
        return DARK_GREEN
    if inside_ellipse(u, v, 0.42, 0.10, 0.075, 0.035, math.radians(25)):
        return GREEN
    if inside_ellipse(u, v, 0.58, 0.09, 0.075, 0.035, math.radians(-25)):
        return GREEN
    if inside_circle(u, v, 0.80, 0.12, 0.06):
        return SUN
    return None


def render(size):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            total, rgb = 0, [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((x + (sx + 0.5) / SAMPLES) / size, (y + (sy + 0.5) / SAMPLES) / size)
                    if c:
                        total += 1
                        rgb = [a + b for a, b in zip(rgb, c)]
            if total:
                row.append(tuple(round(c / total) for c in rgb) + (round(255 * total / SAMPLES ** 2),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def png(size, rows):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = pathlib.Path(__file__).resolve().parents[2] / "assets" / "images" / "mascout.png"
    out.write_bytes(png(SIZE, render(SIZE)))


if __name__ == "__main__":
    main()
