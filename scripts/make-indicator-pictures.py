#!/usr/bin/env python3
"""Draws the mode indicator's four pictures into resources/, with the standard library only.

    /usr/bin/python3 scripts/make-indicator-pictures.py

glowLarge.png                 140 x 56  the gloss laid over each mode button
glowSmall.png                 140 x 34  the gloss of the next-mode-change frame
noLightningDetected.png        44 x 44  the all-clear icon: a crossed-out bolt in a ring
noLightningDetectedGray.png    44 x 44  the same icon in the inactive look

The glosses are white with an alpha that fades from the top edge to nothing at mid-height,
inside a rounded outline, so the indicator scales them onto any body colour. Shapes are
sampled 4 x 4 per pixel for soft edges. The output is the same on every run.
"""
import math
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "resources"
SAMPLES = 4


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, 8 bits each."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    path.write_bytes(png)


def coverage(inside, x, y):
    """Share of the pixel at (x, y) for which inside(px, py) holds."""
    hits = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            if inside(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES):
                hits += 1
    return hits / (SAMPLES * SAMPLES)


def in_rounded_rect(px, py, left, top, right, bottom, radius):
    if not (left <= px <= right and top <= py <= bottom):
        return False
    cx = min(max(px, left + radius), right - radius)
    cy = min(max(py, top + radius), bottom - radius)
    return (px - cx) ** 2 + (py - cy) ** 2 <= radius * radius


def gloss(width, height, peak_alpha):
    rows = []
    for y in range(height):
        row = []
        # Strongest at the top, gone at 55 % of the height.
        fade = max(0.0, 1.0 - (y + 0.5) / (0.55 * height))
        for x in range(width):
            share = coverage(lambda px, py: in_rounded_rect(px, py, 1, 1, width - 1, height * 0.6, 5), x, y)
            alpha = round(peak_alpha * fade * fade * share)
            row.append((255, 255, 255, alpha))
        rows.append(row)
    return rows


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def in_polygon(px, py, points):
    inside = False
    n = len(points)
    for k in range(n):
        x1, y1 = points[k]
        x2, y2 = points[(k + 1) % n]
        if (y1 > py) != (y2 > py):
            if px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                inside = not inside
    return inside


def icon(size, ring, bolt, slash):
    """A ring with a lightning bolt inside, crossed out from top left to bottom right."""
    c = size / 2
    outer, thickness = size / 2 - 1.5, 3.2
    bolt_points = [(c + 3, c - 14), (c - 8, c + 2), (c - 1, c + 2), (c - 4, c + 14), (c + 8, c - 3),
                   (c + 1, c - 3)]
    slash_a = (c - outer * 0.7, c - outer * 0.7)
    slash_b = (c + outer * 0.7, c + outer * 0.7)

    def in_ring(px, py):
        return abs(math.hypot(px - c, py - c) - (outer - thickness / 2)) <= thickness / 2

    def in_slash(px, py):
        return segment_distance(px, py, *slash_a, *slash_b) <= 1.8

    def in_slash_gap(px, py):
        # A thin gap around the slash keeps it readable where it crosses the bolt.
        return segment_distance(px, py, *slash_a, *slash_b) <= 3.2

    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            layers = [
                (ring, coverage(in_ring, x, y)),
                (bolt, coverage(lambda px, py: in_polygon(px, py, bolt_points) and not in_slash_gap(px, py), x, y)),
                (slash, coverage(in_slash, x, y)),
            ]
            r = g = b = a = 0.0
            for (cr, cg, cb), share in layers:
                if share <= 0:
                    continue
                # Source over: each layer covers what is below it by its share.
                a_new = share + a * (1 - share)
                r = (cr * share + r * a * (1 - share)) / a_new
                g = (cg * share + g * a * (1 - share)) / a_new
                b = (cb * share + b * a * (1 - share)) / a_new
                a = a_new
            row.append((round(r), round(g), round(b), round(255 * a)))
        rows.append(row)
    return rows


def main():
    OUT.mkdir(exist_ok=True)
    write_png(OUT / "glowLarge.png", 140, 56, gloss(140, 56, 150))
    write_png(OUT / "glowSmall.png", 140, 34, gloss(140, 34, 110))
    write_png(OUT / "noLightningDetected.png", 44, 44,
              icon(44, ring=(255, 255, 255), bolt=(255, 238, 120), slash=(255, 255, 255)))
    write_png(OUT / "noLightningDetectedGray.png", 44, 44,
              icon(44, ring=(120, 120, 120), bolt=(135, 135, 135), slash=(120, 120, 120)))


if __name__ == "__main__":
    main()
