#!/usr/bin/env python3
"""Makes the program's three alert sounds in resources/ from plain tones and noise.

    /usr/bin/python3 scripts/make-sounds.py

ModeChange.wav: a two-note chime for entering or leaving a mode.
Fail.wav:       a low, rough buzz for System Failure.
Flash.wav:      a short crack of noise for a lightning flash.
The output is the same on every run (the noise has a fixed seed).
"""
import math
import random
import struct
import wave
from pathlib import Path

RATE = 22050
OUT = Path(__file__).resolve().parent.parent / "resources"


def envelope(i, n, attack=0.01, release=0.08):
    t = i / RATE
    total = n / RATE
    if t < attack:
        return t / attack
    if t > total - release:
        return max(0.0, (total - t) / release)
    return 1.0


def write(name, samples):
    with wave.open(str(OUT / name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples))


def chime():
    out = []
    for freq, seconds in ((880.0, 0.18), (660.0, 0.30)):
        n = int(RATE * seconds)
        for i in range(n):
            t = i / RATE
            tone = math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t)
            out.append(0.55 * tone * envelope(i, n) * math.exp(-3.0 * t))
    return out


def buzz():
    n = int(RATE * 0.6)
    out = []
    for i in range(n):
        t = i / RATE
        square = 1.0 if math.sin(2 * math.pi * 110.0 * t) >= 0 else -1.0
        out.append(0.35 * (square + 0.5 * math.sin(2 * math.pi * 220.0 * t)) * envelope(i, n))
    return out


def crack():
    rng = random.Random(7)
    n = int(RATE * 0.35)
    out = []
    low = 0.0
    for i in range(n):
        t = i / RATE
        low = 0.8 * low + 0.2 * rng.uniform(-1.0, 1.0)  # a little body under the hiss
        out.append((0.6 * rng.uniform(-1.0, 1.0) + 0.9 * low) * math.exp(-14.0 * t) * envelope(i, n, 0.002, 0.05))
    return out


if __name__ == "__main__":
    OUT.mkdir(exist_ok=True)
    write("ModeChange.wav", chime())
    write("Fail.wav", buzz())
    write("Flash.wav", crack())
