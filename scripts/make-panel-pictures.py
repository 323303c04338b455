#!/usr/bin/env python3
"""Draws the pictures of the settings summary and logo panels into resources/.

    /usr/bin/python3 scripts/make-panel-pictures.py

editOff.png, editOn.png            49 x 19  the small "EDIT" button at rest and pressed
generalSettings.png                16 x 17  a gear: the system settings
networkSettings.png                16 x 17  a globe: the network settings
notifictionSettings.png            16 x 17  an envelope: the e-mail notifications
                                            (the program looks for this spelling)
logo.png                          155 x 60  "FULGARA SIMULATOR" with a lightning bolt, on
                                            white, which the program draws as transparent

Only the standard library: every shape is tested at 4 x 4 points per pixel and averaged, so
edges are smooth; the letters are strokes of a small built-in stroke font. The output is
the same on every run.
"""
import math
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "resources"
SCALE = 4


class Canvas:
    """A picture drawn at SCALE times its size, then averaged down."""

    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.w, self.h = width * SCALE, height * SCALE
        r, g, b, a = background
        n = self.w * self.h
        # Straight (not premultiplied) colour, alpha 0..1.
        self.r, self.g, self.b = [r] * n, [g] * n, [b] * n
        self.a = [a / 255.0] * n

    def fill(self, inside, box, colour):
        """Paints `colour` wherever inside(x, y) holds; x, y in pixels of the final picture.

        `colour` is (r, g, b) or a function of (x, y) giving (r, g, b)."""
        x0, y0, x1, y1 = box
        sx0, sy0 = max(0, int(x0 * SCALE)), max(0, int(y0 * SCALE))
        sx1, sy1 = min(self.w, int(math.ceil(x1 * SCALE))), min(self.h, int(math.ceil(y1 * SCALE)))
        for sy in range(sy0, sy1):
            y = (sy + 0.5) / SCALE
            row = sy * self.w
            for sx in range(sx0, sx1):
                x = (sx + 0.5) / SCALE
                if inside(x, y):
                    c = colour(x, y) if callable(colour) else colour
                    i = row + sx
                    self.r[i], self.g[i], self.b[i] = c
                    self.a[i] = 1.0

    def pixels(self):
        """Rows of RGBA bytes of the final picture."""
        rows = []
        n = SCALE * SCALE
        for y in range(self.height):
            row = bytearray()
            for x in range(self.width):
                pr = pg = pb = pa = 0.0
                for sy in range(y * SCALE, (y + 1) * SCALE):
                    base = sy * self.w
                    for sx in range(x * SCALE, (x + 1) * SCALE):
                        i = base + sx
                        a = self.a[i]
                        pr += self.r[i] * a
                        pg += self.g[i] * a
                        pb += self.b[i] * a
                        pa += a
                if pa > 0:
                    row += bytes((round(pr / pa), round(pg / pa), round(pb / pa), round(255 * pa / n)))
                else:
                    row += bytes((0, 0, 0, 0))
            rows.append(bytes(row))
        return rows


def write_png(path, canvas):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in canvas.pixels())
    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


# ---- shapes ----

def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def strokes(polylines, width):
    """Inside test and box of the union of the polylines drawn `width` thick with round ends."""
    segments = []
    for line in polylines:
        segments += list(zip(line, line[1:]))
    radius = width / 2

    def inside(x, y):
        return any(segment_distance(x, y, *a, *b) <= radius for a, b in segments)

    xs = [p[0] for line in polylines for p in line]
    ys = [p[1] for line in polylines for p in line]
    return inside, (min(xs) - radius, min(ys) - radius, max(xs) + radius, max(ys) + radius)


def polygon(points):
    def inside(x, y):
        hit = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return inside, (min(xs), min(ys), max(xs), max(ys))


def vertical_gradient(top, bottom, y0, y1):
    def colour(_x, y):
        t = max(0.0, min(1.0, (y - y0) / (y1 - y0)))
        return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
    return colour


# ---- a small stroke font (capitals), in a box one unit high ----

def arc(cx, cy, rx, ry, start, end, steps=24):
    """Points of an elliptic arc; angles in degrees, counter-clockwise with y pointing up."""
    out = []
    for k in range(steps + 1):
        t = math.radians(start + (end - start) * k / steps)
        out.append((cx + rx * math.cos(t), cy - ry * math.sin(t)))
    return out


GLYPHS = {
    # letter: (width, polylines)
    "A": (0.78, [[(0, 1), (0.5, 0), (1, 1)], [(0.2, 0.64), (0.8, 0.64)]]),
    "D": (0.72, [[(0, 0), (0, 1)], [(0, 0), (0.42, 0)] + arc(0.42, 0.5, 0.58, 0.5, 90, -90) + [(0, 1)]]),
    "E": (0.62, [[(1, 0), (0, 0), (0, 1), (1, 1)], [(0, 0.5), (0.82, 0.5)]]),
    "F": (0.6, [[(1, 0), (0, 0), (0, 1)], [(0, 0.5), (0.82, 0.5)]]),
    "G": (0.8, [arc(0.5, 0.5, 0.5, 0.5, 42, 350) + [(0.56, 0.59)]]),
    "I": (0.0, [[(0, 0), (0, 1)]]),
    "L": (0.56, [[(0, 0), (0, 1), (1, 1)]]),
    "M": (0.86, [[(0, 1), (0, 0), (0.5, 0.66), (1, 0), (1, 1)]]),
    "O": (0.86, [arc(0.5, 0.5, 0.5, 0.5, 0, 360, 40)]),
    "R": (0.68, [[(0, 1), (0, 0), (0.6, 0)] + arc(0.6, 0.26, 0.4, 0.26, 90, -90) + [(0, 0.52)],
                 [(0.48, 0.52), (1, 1)]]),
    "S": (0.66, [arc(0.5, 0.26, 0.5, 0.26, 28, 270) + arc(0.5, 0.76, 0.5, 0.24, 90, -152)]),
    "T": (0.72, [[(0, 0), (1, 0)], [(0.5, 0), (0.5, 1)]]),
    "U": (0.72, [[(0, 0), (0, 0.64)] + arc(0.5, 0.64, 0.5, 0.36, 180, 360) + [(1, 0)]]),
}


def text_layout(text, height, stroke, gap):
    """Polylines of `text` starting at x 0, caps `height` high; and its total width."""
    lines, x = [], 0.0
    for ch in text:
        if ch == " ":
            x += height * 0.45
            continue
        width, polylines = GLYPHS[ch]
        w = width * height
        for line in polylines:
            lines.append([(x + stroke / 2 + px * w, stroke / 2 + py * (height - stroke)) for px, py in line])
        x += w + stroke + gap
    return lines, x - gap


def draw_text(canvas, text, left, top, height, stroke, gap, colour, centre_in=None):
    lines, width = text_layout(text, height, stroke, gap)
    if centre_in is not None:
        left = centre_in[0] + (centre_in[1] - centre_in[0] - width) / 2
    moved = [[(left + x, top + y) for x, y in line] for line in lines]
    inside, box = strokes(moved, stroke)
    canvas.fill(inside, box, colour)


# ---- the pictures ----

def edit_button(pressed):
    c = Canvas(49, 19)
    if pressed:
        border, top, bottom, ink, shift = (70, 104, 150), (176, 198, 228), (138, 168, 210), (16, 32, 64), 0.6
    else:
        border, top, bottom, ink, shift = (150, 150, 150), (250, 250, 250), (214, 214, 214), (60, 60, 60), 0.0
    c.fill(rounded_rect(0.5, 0.5, 48.5, 18.5, 4.5), (0, 0, 49, 19), border)
    c.fill(rounded_rect(1.5, 1.5, 47.5, 17.5, 3.5), (0, 0, 49, 19), vertical_gradient(top, bottom, 1.5, 17.5))
    draw_text(c, "EDIT", 0, 5.5 + shift, 8, 1.3, 1.6, ink, centre_in=(0, 49))
    return c


def gear():
    c = Canvas(16, 17)
    cx, cy, teeth = 8.0, 8.5, 8

    def inside(x, y):
        dx, dy = x - cx, y - cy
        r = math.hypot(dx, dy)
        if r < 2.3:
            return False
        phase = (math.atan2(dy, dx) * teeth / (2 * math.pi) + 0.25) % 1.0
        return r <= (7.4 if phase < 0.45 else 5.6)

    c.fill(inside, (0, 0, 16, 17), vertical_gradient((110, 120, 134), (62, 70, 82), 1, 16))
    return c


def globe():
    c = Canvas(16, 17)
    cx, cy, r = 8.0, 8.5, 7.0
    c.fill(lambda x, y: math.hypot(x - cx, y - cy) <= r, (0, 0, 16, 17),
           vertical_gradient((150, 196, 240), (84, 144, 214), 1.5, 15.5))
    ink = (28, 78, 148)
    c.fill(lambda x, y: r - 1.2 <= math.hypot(x - cx, y - cy) <= r, (0, 0, 16, 17), ink)
    inner = r - 0.6

    def grid(x, y):
        dx, dy = x - cx, y - cy
        if math.hypot(dx, dy) > inner:
            return False
        on_meridian = abs(math.hypot(dx / 3.0, dy / inner) - 1.0) * 3.0 < 0.5
        on_parallel = any(abs(dy - k) < 0.5 for k in (-3.4, 0.0, 3.4))
        return on_meridian or abs(dx) < 0.5 or on_parallel

    c.fill(grid, (0, 0, 16, 17), ink)
    return c


def envelope():
    c = Canvas(16, 17)
    edge = (150, 96, 12)
    c.fill(rounded_rect(0.5, 3.0, 15.5, 14.0, 1.2), (0, 0, 16, 17), edge)
    c.fill(rounded_rect(1.6, 4.1, 14.4, 12.9, 0.4), (0, 0, 16, 17),
           vertical_gradient((255, 246, 214), (246, 214, 140), 4, 13))
    inside, box = strokes([[(1.8, 4.4), (8.0, 9.6), (14.2, 4.4)], [(1.8, 12.6), (6.0, 8.4)],
                           [(14.2, 12.6), (10.0, 8.4)]], 1.1)
    c.fill(inside, box, edge)
    return c


def logo():
    c = Canvas(155, 60, background=(255, 255, 255, 255))
    # The bolt in a dark disc.
    cx, cy, r = 23.0, 30.0, 21.0
    c.fill(lambda x, y: math.hypot(x - cx, y - cy) <= r, (0, 0, 46, 56),
           vertical_gradient((36, 72, 128), (16, 36, 74), cy - r, cy + r))
    shape = [(31, 9), (15, 33), (25, 33), (20, 52), (38, 25), (28, 25), (35, 9)]
    bolt = [(cx + (x - 26) * r / 24, cy + (y - 30) * r / 24) for x, y in shape]
    outline, box = strokes([bolt + bolt[:1]], 1.8)
    c.fill(outline, box, (196, 134, 0))
    inside, box = polygon(bolt)
    c.fill(inside, box, vertical_gradient((255, 236, 120), (246, 180, 0), 12, 48))
    # The name.
    draw_text(c, "FULGARA", 0, 11, 15.5, 2.8, 1.0, (24, 54, 104), centre_in=(48, 154))
    draw_text(c, "SIMULATOR", 0, 35, 10, 1.6, 1.8, (84, 104, 134), centre_in=(48, 154))
    return c


def main():
    OUT.mkdir(exist_ok=True)
    pictures = {
        "editOff.png": edit_button(False),
        "editOn.png": edit_button(True),
        "generalSettings.png": gear(),
        "networkSettings.png": globe(),
        "notifictionSettings.png": envelope(),
        "logo.png": logo(),
    }
    for name, canvas in pictures.items():
        write_png(OUT / name, canvas)
        print(f"{name}: {canvas.width} x {canvas.height}")


if __name__ == "__main__":
    main()
