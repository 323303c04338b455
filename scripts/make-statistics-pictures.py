#!/usr/bin/env python3
"""Makes the statistics panel's reset button pictures in resources/.

    /usr/bin/python3 scripts/make-statistics-pictures.py

resetHistoricalOff.png: the button at rest, 165 x 19, a light rounded face with its caption.
resetHistoricalOn.png:  the same button pressed: a darker face, the caption one pixel lower.
Only the standard library is used (zlib for the PNG data); the caption is drawn from the
small pixel font below, so the pictures are the same on every machine and every run.
"""
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "resources"
WIDTH, HEIGHT = 165, 19
RADIUS = 4.0
SAMPLES = 4  # per axis, for the rounded outline's edge
CAPTION = "Reset Historical Data"

# 5 x 7 glyphs, one string of five characters per row, "#" for ink.
FONT = {
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    "s": [".....", ".....", ".####", "#....", ".###.", "....#", "####."],
    "t": [".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##."],
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
    "o": [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."],
    "r": [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    "c": [".....", ".....", ".###.", "#....", "#....", "#...#", ".###."],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    "l": [".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}
ADVANCE = 6


def coverage(px, py, inset):
    """Share of the pixel inside the rectangle shrunk by `inset` on every side."""
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            if inset <= x <= WIDTH - inset and inset <= y <= HEIGHT - inset:
                if inside_rounded_inset(x, y, inset):
                    hits += 1
    return hits / (SAMPLES * SAMPLES)


def inside_rounded_inset(x, y, inset):
    r = RADIUS - inset
    cx = min(max(x, inset + r), WIDTH - inset - r)
    cy = min(max(y, inset + r), HEIGHT - inset - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r ** 2


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def caption_mask(dy):
    """Set of (x, y) pixels of the caption, centred."""
    width = len(CAPTION) * ADVANCE - 1
    left = (WIDTH - width) // 2
    top = (HEIGHT - 7) // 2 + dy
    ink = set()
    for i, ch in enumerate(CAPTION):
        for row, bits in enumerate(FONT[ch]):
            for col, bit in enumerate(bits):
                if bit == "#":
                    ink.add((left + i * ADVANCE + col, top + row))
    return ink


def picture(top, bottom, border, text, dy):
    ink = caption_mask(dy)
    rows = []
    for y in range(HEIGHT):
        face = mix(top, bottom, y / (HEIGHT - 1))
        row = bytearray([0])  # PNG filter: none
        for x in range(WIDTH):
            outer = coverage(x, y, 0.0)
            inner = coverage(x, y, 1.0)
            colour = text if (x, y) in ink else face
            # Border where the outer shape covers and the inner does not.
            rgb = mix(border, colour, inner / outer) if outer > 0 else (0, 0, 0)
            row += bytes(rgb) + bytes([round(255 * outer)])
        rows.append(bytes(row))
    return b"".join(rows)


def png(data):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(data, 9))
            + chunk(b"IEND", b""))


def main():
    OUT.mkdir(exist_ok=True)
    off = picture((0xF7, 0xF7, 0xF7), (0xD9, 0xD9, 0xD9), (0x99, 0x99, 0x99), (0x33, 0x33, 0x33), 0)
    on = picture((0xC4, 0xC4, 0xC4), (0xE2, 0xE2, 0xE2), (0x77, 0x77, 0x77), (0x00, 0x00, 0x00), 1)
    (OUT / "resetHistoricalOff.png").write_bytes(png(off))
    (OUT / "resetHistoricalOn.png").write_bytes(png(on))


if __name__ == "__main__":
    main()
