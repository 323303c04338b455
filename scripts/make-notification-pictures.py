#!/usr/bin/env python3
"""Draws the notification window's five small icons into resources/.

    /usr/bin/python3 scripts/make-notification-pictures.py

picAdd16.png:    a green plus, adds a recipient.
picEdit16.png:   a slanted pencil, corrects a recipient's address.
picDelete16.png: a red minus, removes a recipient.
picExport16.png: an arrow leaving a tray, the export menu.
picImport16.png: an arrow entering a tray, the import menu.
All 16 x 16 on a transparent ground. Plain Python only (zlib for the PNG stream); every run
gives the same bytes.
"""
import math
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "resources"
SIZE = 16
SAMPLES = 8  # per pixel and axis, for smooth edges


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def plus(x, y):
    return box(6.5, 2, 9.5, 14)(x, y) or box(2, 6.5, 14, 9.5)(x, y)


def minus(x, y):
    return box(2, 6.5, 14, 9.5)(x, y)


def pencil_body(x, y):
    # A bar along the diagonal from the lower left to the upper right.
    u = (x - y) / math.sqrt(2)          # across the bar
    v = (x + y - 16) / math.sqrt(2)     # along it, 0 at the centre
    return abs(u) <= 1.8 and -4.5 <= v <= 6.5 and not pencil_tip(x, y)


def pencil_tip(x, y):
    u = (x - y) / math.sqrt(2)
    v = (x + y - 16) / math.sqrt(2)
    return -7.5 <= v < -4.5 and abs(u) <= 1.8 * (v + 7.5) / 3.0


def tray(x, y):
    return box(2, 12, 14, 14)(x, y) or box(2, 9, 4, 14)(x, y) or box(12, 9, 14, 14)(x, y)


def arrow_up(x, y):
    shaft = box(7, 5, 9, 11)(x, y)
    head = 1 <= y <= 6 and abs(x - 8) <= (y - 1) * 0.9 + 0.3
    return shaft or head


def arrow_down(x, y):
    shaft = box(7, 1, 9, 7)(x, y)
    head = 6 <= y <= 11 and abs(x - 8) <= (11 - y) * 0.9 + 0.3
    return shaft or head


def coverage(shape, px, py):
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            if shape(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES):
                hits += 1
    return hits / (SAMPLES * SAMPLES)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def draw(layers):
    """layers: (shape, colour) pairs, later ones painted over earlier ones."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            r = g = b = 0.0
            a = 0.0
            for shape, colour in layers:
                c = coverage(shape, px, py)
                if c == 0:
                    continue
                # "over" compositing with straight alpha
                na = c + a * (1 - c)
                r = (colour[0] * c + r * a * (1 - c)) / na
                g = (colour[1] * c + g * a * (1 - c)) / na
                b = (colour[2] * c + b * a * (1 - c)) / na
                a = na
            row += [round(r), round(g), round(b), round(255 * a)]
        rows.append(row)
    return png(SIZE, SIZE, rows)


def main():
    green = (0x2E, 0x8B, 0x3A)
    red = (0xC0, 0x2B, 0x2B)
    grey = (0x55, 0x5B, 0x63)
    blue = (0x2A, 0x5D, 0xB0)
    yellow = (0xE8, 0xB0, 0x30)
    pictures = {
        "picAdd16.png": [(plus, green)],
        "picEdit16.png": [(pencil_body, yellow), (pencil_tip, grey)],
        "picDelete16.png": [(minus, red)],
        "picExport16.png": [(tray, grey), (arrow_up, blue)],
        "picImport16.png": [(tray, grey), (arrow_down, blue)],
    }
    for name, layers in pictures.items():
        (OUT / name).write_bytes(draw(layers))


if __name__ == "__main__":
    main()
