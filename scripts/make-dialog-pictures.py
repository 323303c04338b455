#!/usr/bin/env python3
"""Draws the system settings dialog's pictures into resources/.

    /usr/bin/python3 scripts/make-dialog-pictures.py

picSetup.png: a 16 x 16 grey cog wheel on a transparent ground, the icon of the button that
              opens the serial custom-output editor.
Plain Python only (zlib for the PNG stream); every run gives the same bytes.
"""
import math
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "resources"
SIZE = 16
SAMPLES = 8  # per pixel and axis, for smooth edges


def cog(x, y):
    """True where the point (pixel units, centre at 8, 8) lies on the cog."""
    dx, dy = x - SIZE / 2, y - SIZE / 2
    r = math.hypot(dx, dy)
    if r < 2.3:  # the axle hole
        return False
    angle = math.atan2(dy, dx)
    teeth = 8
    # Each tooth covers a little under half of its sector, with a flat top.
    phase = (angle * teeth / (2 * math.pi)) % 1.0
    tooth = 0.28 < phase < 0.72
    return r <= (7.4 if tooth else 5.6)


def coverage(px, py):
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            if cog(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES):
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


def main():
    grey = (0x55, 0x5B, 0x63)
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            alpha = round(255 * coverage(px, py))
            row.extend(grey + (alpha,) if alpha else (0, 0, 0, 0))
        rows.append(row)
    OUT.mkdir(exist_ok=True)
    (OUT / "picSetup.png").write_bytes(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
