#!/usr/bin/python3
"""Draws the framework's pictures: the loading screen's sky gradient (stretched to any window,
so it is a narrow strip) and a soft glow disc for its floating lights. Writes
assets/Images/UI/loading_bg.png and assets/Images/UI/glow.png. Deterministic: an unchanged
script rewrites byte-identical files. Needs python3-pil."""
import os

from PIL import Image

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "Images", "UI")

# Sky at the top, deep evening blue at the bottom, with a lighter band behind the title.
STOPS = [(0.0, (94, 172, 228)), (0.38, (63, 128, 190)), (0.7, (38, 86, 146)), (1.0, (24, 52, 98))]


def colour_at(t):
    for (t0, c0), (t1, c1) in zip(STOPS, STOPS[1:]):
        if t <= t1:
            k = (t - t0) / (t1 - t0)
            return tuple(int(round(a + (b - a) * k)) for a, b in zip(c0, c1))
    return STOPS[-1][1]


def gradient(height=512, width=8):
    img = Image.new("RGB", (width, height))
    for y in range(height):
        c = colour_at(y / (height - 1))
        for x in range(width):
            img.putpixel((x, y), c)
    return img


def glow(size=128):
    img = Image.new("RGBA", (size, size), (255, 255, 255, 0))
    r = size / 2
    for y in range(size):
        for x in range(size):
            d = (((x + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2) ** 0.5) / r
            a = max(0.0, 1.0 - d) ** 1.6
            img.putpixel((x, y), (255, 255, 255, int(round(255 * a))))
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    gradient().save(os.path.join(OUT, "loading_bg.png"), optimize=True)
    glow().save(os.path.join(OUT, "glow.png"), optimize=True)


if __name__ == "__main__":
    main()
