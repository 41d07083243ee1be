#!/usr/bin/env python3
"""Writes tovaka.ico: the program's icon, a board of four tiles, at the seven sizes the program ships.

Standard library only. The output is committed; the build does not run this. Run: python3 make_icon.py
Sizes 16 to 128 are 32-bit bitmaps; 256 is a 32-bit PNG, which the system reads at that size.
"""
import pathlib
import struct
import zlib

SIZES = [16, 24, 32, 48, 64, 128, 256]
BACKGROUND = (0x5A, 0x9A, 0x5A)
TILES = [(0xFF, 0xFF, 0xFF), (0xFF, 0xEB, 0x3B), (0xFF, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF)]
SAMPLES = 4  # per axis, for smooth edges


def inside_rounded(x, y, left, top, right, bottom, radius):
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def colour_at(u, v):
    """Colour and coverage of the point (u, v) in the unit square."""
    if not inside_rounded(u, v, 0.0, 0.0, 1.0, 1.0, 0.2):
        return None
    gap, margin = 0.07, 0.16
    cell = (1.0 - 2 * margin - gap) / 2
    for i, colour in enumerate(TILES):
        left = margin + (i % 2) * (cell + gap)
        top = margin + (i // 2) * (cell + gap)
        if inside_rounded(u, v, left, top, left + cell, top + cell, 0.06):
            return colour
    return BACKGROUND


def render(size):
    """Rows top to bottom of (r, g, b, a)."""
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


def bitmap(size, rows):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)  # the alpha channel decides; the mask stays all opaque
    return header + pixels + mask


def png(size, rows):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    images = [png(s, render(s)) if s == 256 else bitmap(s, render(s)) for s in SIZES]
    directory = struct.pack("<HHH", 0, 1, len(SIZES))
    offset = 6 + 16 * len(SIZES)
    for size, data in zip(SIZES, images):
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out = pathlib.Path(__file__).with_name("tovaka.ico")
    out.write_bytes(directory + b"".join(images))


if __name__ == "__main__":
    main()
