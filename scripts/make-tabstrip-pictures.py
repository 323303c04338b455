#!/usr/bin/env python3
"""Draws the tab strip's pictures into resources/.

    /usr/bin/python3 scripts/make-tabstrip-pictures.py

Every picture is an opaque RGB PNG. The ones named *Mask* are masks: black is opaque,
white transparent, grey partly transparent. Sizes the layout follows:
  tabBackground     4 x 20   its height is every tab's thickness
  left/rightTabOutline 8 x 20 their widths are the tabs' end margins (and the overlap)
  tabSeparator*     4 x 4    the strip is 20 + 4 = 24 high
  closeBoxData, moreTabsData 12 x 12
Plain Python only (zlib for the PNG stream); every run gives the same bytes.
"""
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "resources"
THICK = 20  # tab thickness
END = 8  # width of an end piece
BAND = 4  # separator thickness
BUTTON = 12

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
EDGE = (0x88, 0x88, 0x88)


def png(rows):
    height, width = len(rows), len(rows[0])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def grid(width, height, fn):
    return [[fn(x, y) for x in range(width)] for y in range(height)]


def flip_v(rows):
    return rows[::-1]


def flip_h(rows):
    return [row[::-1] for row in rows]


def turn_clockwise(rows):
    height = len(rows)
    return [[rows[height - 1 - x][y] for x in range(height)] for y in range(len(rows[0]))]


def turn_anticlockwise(rows):
    width = len(rows[0])
    return [[rows[x][width - 1 - y] for x in range(len(rows))] for y in range(width)]


def background(y):
    """The tab's face: a grey top line, then light to mid grey."""
    if y == 0:
        return EDGE
    level = 0xF6 - (0xF6 - 0xDD) * (y - 1) // (THICK - 2)
    return (level, level, level)


def edge_x(y):
    """Where the slanted left side of a tab runs on row y: narrow at the top."""
    return round((END - 1) * (1 - y / (THICK - 1)))


def left_outline(x, y):
    e = edge_x(y)
    if x < e:
        return WHITE
    return EDGE if x == e or y == 0 else background(y)


def left_mask(x, y):
    return WHITE if x < edge_x(y) else BLACK


def cross(x, y):
    """The close box's x, 12 x 12 with a margin of 3."""
    return 3 <= x <= 8 and 3 <= y <= 8 and (x == y or x == 11 - y)


def chevrons(x, y):
    """The more-tabs sign: two small right-pointing chevrons."""
    if not 3 <= y <= 8:
        return False
    d = y - 3 if y <= 5 else 8 - y
    return x in (2 + d, 6 + d)


def disc(x, y):
    return (x - 5.5) ** 2 + (y - 5.5) ** 2 <= 30


def button_pictures(prefix, sign):
    dark = (0x44, 0x44, 0x44)
    return {
        prefix + "Data": grid(BUTTON, BUTTON, lambda x, y: dark),
        prefix + "Mask": grid(BUTTON, BUTTON, lambda x, y: (0x70,) * 3 if sign(x, y) else WHITE),
        prefix + "MaskOver": grid(BUTTON, BUTTON, lambda x, y: BLACK if sign(x, y) else WHITE),
        prefix + "MaskClicked": grid(BUTTON, BUTTON,
                                     lambda x, y: BLACK if disc(x, y) and not sign(x, y) else WHITE),
    }


def main():
    pics = {}
    pics["tabBackground"] = grid(4, THICK, lambda x, y: background(y))
    pics["tabBackgroundS"] = flip_v(pics["tabBackground"])

    left = grid(END, THICK, left_outline)
    left_m = grid(END, THICK, left_mask)
    pics["leftTabOutline"], pics["rightTabOutline"] = left, flip_h(left)
    pics["leftTabOutlineMask"], pics["rightTabOutlineMask"] = left_m, flip_h(left_m)
    pics["leftTabOutlineS"], pics["rightTabOutlineS"] = flip_v(left), flip_v(flip_h(left))
    pics["leftTabOutlineMaskS"], pics["rightTabOutlineMaskS"] = flip_v(left_m), flip_v(flip_h(left_m))

    pics["leftTabMask"], pics["rightTabMask"] = left_m, flip_h(left_m)
    pics["leftTabMaskS"], pics["rightTabMaskS"] = flip_v(left_m), flip_v(flip_h(left_m))
    # Facing 2 turns a horizontal tab clockwise (its left end on top), facing 3 anticlockwise
    # (its right end on top).
    pics["leftTabMaskE"], pics["rightTabMaskE"] = turn_clockwise(left_m), turn_clockwise(flip_h(left_m))
    pics["leftTabMaskW"] = turn_anticlockwise(left_m)
    pics["rightTabMaskW"] = turn_anticlockwise(flip_h(left_m))

    line, face = EDGE, (0xDD, 0xDD, 0xDD)
    separator = grid(BAND, BAND, lambda x, y: line if y == 0 else face)
    pics["tabSeparator"] = separator
    pics["tabSeparatorS"] = flip_v(separator)
    pics["tabSeparatorE"] = turn_clockwise(separator)
    pics["tabSeparatorW"] = turn_anticlockwise(separator)
    joined = grid(BAND, BAND, lambda x, y: face)
    for name in ("tabTopMostSeparator", "tabTopMostSeparatorS", "tabTopMostSeparatorE",
                 "tabTopMostSeparatorW"):
        pics[name] = joined

    pics.update(button_pictures("closeBox", cross))
    pics.update(button_pictures("moreTabs", chevrons))

    OUT.mkdir(exist_ok=True)
    for name, rows in sorted(pics.items()):
        (OUT / (name + ".png")).write_bytes(png(rows))
    print(len(pics), "pictures")


if __name__ == "__main__":
    main()
