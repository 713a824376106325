#!/usr/bin/python3
# Renders the level screen's pictures: tile face, selection ring, star, bomb, hint glow and the
# icons of the top bar, the prop buttons and the pop-ups.
#
# Re-run from the repository root (needs Debian's python3-pil and fonts-noto-color-emoji):
#
#     /usr/bin/python3 tools/gen_game_sprites.py
#
# Writes assets/Images/Game/<name>.png. Deterministic: running it twice gives the same files.

import os
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_themes  # noqa: E402  (shares the emoji renderer and the tile picture size)

OUT = os.path.join(gen_themes.ASSETS, "Images", "Game")

# Icons from the emoji font: name -> emoji.
ICONS = {
    "icon_bomb": "\U0001F4A3",
    "icon_hint": "\U0001F4A1",
    "icon_shuffle": "\U0001F500",
    "icon_theme": "\U0001F3A8",
    "icon_coin": "\U0001FA99",
    "icon_clock": "\u23F1\uFE0F",
    "icon_star": "\u2B50",
    "icon_heart": "\u2764\uFE0F",
    "icon_gift": "\U0001F381",
    "icon_trophy": "\U0001F3C6",
    "icon_sound": "\U0001F50A",
    "icon_music": "\U0001F3B5",
    "icon_home": "\U0001F3E0",
    "icon_restart": "\U0001F504",
    "icon_play": "\u25B6\uFE0F",
    "icon_video": "\U0001F3AC",
    "icon_level": "\U0001F3AF",
    "icon_sad": "\U0001F622",
    "icon_party": "\U0001F389",
}

S = 4  # drawn at 4x and scaled down for smooth edges


def rounded(size, radius, fill, outline=None, width=0):
    big = Image.new("RGBA", (size * S, size * S), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    d.rounded_rectangle((0, 0, size * S - 1, size * S - 1), radius * S, fill=fill, outline=outline, width=width * S)
    return big.resize((size, size), Image.LANCZOS)


def tile_face():
    """A raised cream tile: a darker base under a lighter face, so tiles read as pieces."""
    size = 160
    big = Image.new("RGBA", (size * S, size * S), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    r = 26 * S
    d.rounded_rectangle((4 * S, 10 * S, (size - 4) * S, (size - 2) * S), r, fill=(196, 150, 96, 255))
    d.rounded_rectangle((4 * S, 2 * S, (size - 4) * S, (size - 10) * S), r, fill=(255, 246, 226, 255),
                        outline=(232, 206, 160, 255), width=3 * S)
    return big.resize((size, size), Image.LANCZOS)


def select_ring():
    """A bright ring with a soft glow, drawn over a selected tile."""
    size = 160
    ring = Image.new("RGBA", (size * S, size * S), (0, 0, 0, 0))
    ImageDraw.Draw(ring).rounded_rectangle((6 * S, 6 * S, (size - 6) * S, (size - 6) * S), 26 * S,
                                           outline=(255, 140, 0, 255), width=9 * S)
    ring = ring.resize((size, size), Image.LANCZOS)
    glow = ring.filter(ImageFilter.GaussianBlur(5))
    return Image.alpha_composite(glow, ring)


def hint_glow():
    """A soft green halo behind a hinted tile."""
    size = 160
    base = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    ImageDraw.Draw(base).rounded_rectangle((10, 10, size - 10, size - 10), 28, fill=(80, 220, 120, 200))
    return base.filter(ImageFilter.GaussianBlur(8))


def star():
    size = 128
    c = size * S / 2
    import math
    pts = []
    for k in range(10):
        r = (size * S * 0.47) if k % 2 == 0 else (size * S * 0.2)
        a = math.radians(-90 + 36 * k)
        pts.append((c + r * math.cos(a), c + r * math.sin(a) + S * 4))
    big = Image.new("RGBA", (size * S, size * S), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    d.polygon(pts, fill=(255, 200, 40, 255), outline=(214, 120, 0, 255), width=6 * S)
    return big.resize((size, size), Image.LANCZOS)


def disc(size, fill):
    big = Image.new("RGBA", (size * S, size * S), (0, 0, 0, 0))
    ImageDraw.Draw(big).ellipse((0, 0, size * S - 1, size * S - 1), fill=fill)
    return big.resize((size, size), Image.LANCZOS)


def icon(font, emoji):
    pic = gen_themes.render_emoji(font, emoji)
    return gen_themes.with_shadow(pic)


def main():
    os.makedirs(OUT, exist_ok=True)
    font = ImageFont.truetype(gen_themes.EMOJI_FONT, gen_themes.EMOJI_SIZE)
    pictures = {
        "tile_face": tile_face(),
        "tile_select": select_ring(),
        "tile_hint": hint_glow(),
        "star": star(),
        "dot": disc(64, (255, 255, 255, 255)),
        "round": rounded(64, 24, (255, 255, 255, 255)),
    }
    for name, emoji in ICONS.items():
        pictures[name] = icon(font, emoji)
    for name, pic in sorted(pictures.items()):
        pic.save(os.path.join(OUT, name + ".png"), optimize=True)
    print(f"gen_game_sprites: {len(pictures)} pictures in {os.path.relpath(OUT, gen_themes.ROOT)}")


if __name__ == "__main__":
    main()
