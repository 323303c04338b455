#!/usr/bin/env python3
"""Draws the report preview's four toolbar pictures into resources/.

    /usr/bin/python3 scripts/make-preview-pictures.py

picPrinter.png:  a printer with a sheet coming out, prints the report.
picPDF.png:      a page with a folded corner and a red band, saves the report as PDF.
picPrevious.png: an arrow pointing left, the previous page.
picNext.png:     an arrow pointing right, the next page.
All 32 x 32 on a transparent ground. Plain Python only (zlib for the PNG stream); every run
gives the same bytes.
"""
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "resources"
SIZE = 32
SAMPLES = 6  # per pixel and axis, for smooth edges


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, *holes):
    return lambda x, y: shape(x, y) and not any(h(x, y) for h in holes)


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


# The printer: paper in the feed, the body, the slot, and the printed sheet in front.
printer_feed = box(9, 3, 23, 12)
printer_body = rounded(3, 11, 29, 24, 2.5)
printer_slot = box(7, 19, 25, 21)
printer_sheet = box(9, 20, 23, 29)
printer_lines = union(box(11, 23, 21, 23.8), box(11, 25.5, 19, 26.3))
printer_light = lambda x, y: (x - 25.5) ** 2 + (y - 14.5) ** 2 <= 1.3 ** 2


# The PDF page: a sheet with its upper right corner folded down, and a band across it.
def page(x, y):
    if not (6 <= x <= 26 and 2 <= y <= 30):
        return False
    return (x - 19) <= (y - 2) or x <= 19  # the corner above the diagonal is cut off


def fold(x, y):
    return 19 <= x <= 26 and 2 <= y <= 9 and (x - 19) <= (y - 2)


def page_outline(x, y):
    inner = lambda px, py: 7.2 <= px <= 24.8 and 3.2 <= py <= 28.8 and (px - 19) <= (py - 3.7)
    return page(x, y) and not inner(x, y)


pdf_band = box(3, 15, 29, 23)
# "PDF" in white on the band, 6 pixels high with 1.5-pixel strokes.
pdf_marks = union(
    # P
    box(5.5, 16, 7, 22), box(5.5, 16, 10, 17.5), box(5.5, 18.5, 10, 20), box(9, 16, 10.5, 20),
    # D
    box(13, 16, 14.5, 22), box(13, 16, 17, 17.5), box(13, 20.5, 17, 22), box(16.5, 17, 18, 21),
    # F
    box(21, 16, 22.5, 22), box(21, 16, 26.5, 17.5), box(21, 18.5, 25.5, 20),
)


# The arrows: a head and a shaft.
def arrow_left(x, y):
    head = 3 <= x <= 16 and abs(y - 16) <= (x - 3) * 1.0
    shaft = box(15, 11.5, 29, 20.5)(x, y)
    return head or shaft


def arrow_right(x, y):
    return arrow_left(SIZE - x, y)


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
    white = (0xFF, 0xFF, 0xFF)
    paper = (0xF4, 0xF4, 0xF0)
    grey = (0x5A, 0x60, 0x68)
    dark = (0x2B, 0x2F, 0x35)
    light = (0xB8, 0xBE, 0xC6)
    green = (0x3C, 0xB0, 0x4A)
    red = (0xC6, 0x28, 0x28)
    blue = (0x2A, 0x5D, 0xB0)
    pictures = {
        "picPrinter.png": [(printer_feed, paper), (printer_body, grey), (printer_slot, dark),
                           (printer_light, green), (printer_sheet, white), (printer_lines, light)],
        "picPDF.png": [(page, white), (page_outline, grey), (fold, light), (pdf_band, red),
                       (pdf_marks, white)],
        "picPrevious.png": [(arrow_left, blue)],
        "picNext.png": [(arrow_right, blue)],
    }
    for name, layers in pictures.items():
        (OUT / name).write_bytes(draw(layers))


if __name__ == "__main__":
    main()
