#!/usr/bin/python3
"""Draws the application icon: two matching picture tiles joined by a two-turn link path on a
rounded violet square. Writes dist/linux/icons/quillmar-<N>.png for the usual hicolor sizes.
Deterministic: an unchanged script rewrites byte-identical files. Needs python3-pil."""
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

SIZES = (16, 32, 48, 64, 128, 256, 512)
BIG = 1024  # drawn once at this size, then scaled down with a good filter


def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def rounded_mask(size, radius):
    m = Image.new("L", (size, size), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, size - 1, size - 1), radius=radius, fill=255)
    return m


def background(size):
    top, bottom = (123, 84, 214), (58, 40, 140)
    grad = Image.new("RGB", (1, size))
    for y in range(size):
        grad.putpixel((0, y), lerp(top, bottom, y / (size - 1)))
    img = grad.resize((size, size)).convert("RGBA")
    # a soft light from the top left
    glow = Image.new("L", (size, size), 0)
    ImageDraw.Draw(glow).ellipse((-size * 0.3, -size * 0.45, size * 0.9, size * 0.55), fill=70)
    glow = glow.filter(ImageFilter.GaussianBlur(size * 0.08))
    img = Image.composite(Image.new("RGBA", (size, size), (255, 255, 255, 255)), img, glow)
    img.putalpha(rounded_mask(size, int(size * 0.22)))
    return img


def tile(draw, box, face, rim):
    x0, y0, x1, y1 = box
    r = (x1 - x0) * 0.18
    draw.rounded_rectangle((x0, y0 + (y1 - y0) * 0.06, x1, y1 + (y1 - y0) * 0.06), radius=r, fill=rim)
    draw.rounded_rectangle(box, radius=r, fill=face)


def apple(draw, cx, cy, s):
    """A red apple with a green leaf: the picture on both tiles."""
    draw.ellipse((cx - s * 0.9, cy - s * 0.75, cx + s * 0.2, cy + s * 0.95), fill=(226, 58, 62))
    draw.ellipse((cx - s * 0.2, cy - s * 0.75, cx + s * 0.9, cy + s * 0.95), fill=(226, 58, 62))
    draw.ellipse((cx - s * 0.6, cy - s * 0.45, cx - s * 0.2, cy - s * 0.05), fill=(246, 130, 120))
    draw.line((cx, cy - s * 0.7, cx + s * 0.15, cy - s * 1.1), fill=(110, 70, 40), width=int(s * 0.14))
    draw.polygon([(cx + s * 0.1, cy - s * 0.95), (cx + s * 0.75, cy - s * 1.2), (cx + s * 0.35, cy - s * 0.7)],
                 fill=(84, 176, 76))


def draw_icon():
    s = BIG
    img = background(s)
    shadow = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    sd = ImageDraw.Draw(shadow)
    art = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(art)

    t = s * 0.27  # tile side
    a = (s * 0.14, s * 0.56)  # top-left of the lower-left tile
    b = (s * 0.59, s * 0.17)  # top-left of the upper-right tile
    ca = (a[0] + t / 2, a[1] + t / 2)
    cb = (b[0] + t / 2, b[1] + t / 2)
    # the link: up from the first tile, across, up into the second: two turns
    mid_y = s * 0.38
    path = [ca, (ca[0], mid_y), (cb[0], mid_y), cb]
    w = int(s * 0.055)
    for dd, col, width in ((sd, (20, 10, 60, 120), w + int(s * 0.03)), (d, (255, 214, 84, 255), w)):
        dd.line(path, fill=col, width=width, joint="curve")
        for p in path[1:3]:
            dd.ellipse((p[0] - width / 2, p[1] - width / 2, p[0] + width / 2, p[1] + width / 2), fill=col)
    for x, y in (a, b):
        sd.rounded_rectangle((x + s * 0.01, y + s * 0.03, x + t + s * 0.01, y + t + s * 0.05), radius=t * 0.18,
                             fill=(20, 10, 60, 140))
    shadow = shadow.filter(ImageFilter.GaussianBlur(s * 0.015))
    for x, y in (a, b):
        tile(d, (x, y, x + t, y + t), (255, 248, 232), (214, 190, 150))
        apple(d, x + t / 2, y + t * 0.55, t * 0.3)
    # sparkles where the link meets the tiles
    for px, py, r in ((s * 0.83, s * 0.52, s * 0.035), (s * 0.2, s * 0.2, s * 0.028)):
        d.polygon([(px, py - r * 2), (px + r * 0.5, py - r * 0.5), (px + r * 2, py), (px + r * 0.5, py + r * 0.5),
                   (px, py + r * 2), (px - r * 0.5, py + r * 0.5), (px - r * 2, py), (px - r * 0.5, py - r * 0.5)],
                  fill=(255, 244, 200, 255))
    img = Image.alpha_composite(img, shadow)
    img = Image.alpha_composite(img, art)
    # keep everything inside the rounded square
    alpha = Image.new("L", (s, s), 0)
    alpha.paste(rounded_mask(s, int(s * 0.22)))
    img.putalpha(alpha)
    return img


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "dist", "linux", "icons")
    os.makedirs(out, exist_ok=True)
    big = draw_icon()
    for n in SIZES:
        path = os.path.join(out, "quillmar-%d.png" % n)
        big.resize((n, n), Image.LANCZOS).save(path, optimize=True)
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
