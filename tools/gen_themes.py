#!/usr/bin/python3
# Renders the tile picture themes, the theme table and the sprite index from one list of themes.
#
# Re-run from the repository root (needs Debian's python3-pil and fonts-noto-color-emoji):
#
#     /usr/bin/python3 tools/gen_themes.py                 # rewrite every generated file
#     /usr/bin/python3 tools/gen_themes.py --sheets /tmp   # also write one contact sheet per theme
#
# Writes, under assets/:
#   Images/Themes/<stem>/img_<stem>_<k>.png   128 x 128 transparent tile pictures, k from 1
#   Images/Themes/<stem>/img_<stem>_cover.png a 2 x 2 preview of pictures 1 to 4
#   Config/Gallery.json                        the theme table, in display order
#   Config/Index/SpriteIndex.json              picture name -> resource path, every picture above
#   licenses/NotoColorEmoji.txt                the emoji font's copyright file
#   LICENSES.md                                its "Theme pictures" section is rewritten
# The output is deterministic: running it twice gives byte-identical files.

import argparse
import json
import math
import os
import shutil
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
EMOJI_COPYRIGHT = "/usr/share/doc/fonts-noto-color-emoji/copyright"
EMOJI_SIZE = 109  # the only size the bitmap font has

TILE = 128  # side of a tile picture
MARGIN = 9  # free border around the picture inside the tile
SHADOW_OFFSET = 3
SHADOW_BLUR = 3
SHADOW_ALPHA = 0.35

# Display order of the gallery. Themes with "default": True are owned by every player (Common.json
# "defaultGallery" must list exactly those ids). Prices grow down the list.
THEMES = [
    {"id": 1, "stem": "fruit", "name": "Fruit & Veg", "unlock": "pay", "gold": 0, "default": True,
     "emoji": "🍎 🍊 🍋 🍌 🍉 🍇 🍓 🫐 🍒 🍑 🥭 🍍 🥥 🥝 🍐 🥑 🍆 🥕 🌽 🥦"},
    {"id": 2, "stem": "animal", "name": "Animal Friends", "unlock": "pay", "gold": 0, "default": True,
     "emoji": "🐶 🐱 🐭 🐰 🦊 🐻 🐼 🦓 🐯 🦁 🐮 🐷 🐸 🐵 🐔 🐧 🦉 🦄 🐘 🦒"},
    # Drawn here, told apart by outline and inner pattern alone: for colour-blind players.
    {"id": 3, "stem": "shape", "name": "Bold Shapes", "unlock": "pay", "gold": 0, "default": True,
     "shapes": True},
    {"id": 4, "stem": "sweet", "name": "Sweet Treats", "unlock": "pay", "gold": 300,
     "emoji": "🍰 🧁 🍩 🍪 🍫 🍬 🍭 🍮 🍯 🍦 🍨 🥧 🎂 🍡 🥨 🧇 🥞 🍿 🥐 🧋"},
    {"id": 5, "stem": "ocean", "name": "Ocean Life", "unlock": "ad", "gold": 0,
     "emoji": "🐳 🐬 🐟 🐠 🐡 🦈 🐙 🦑 🦀 🦞 🦐 🐚 🪸 🐢 🦭 🪼 ⚓ 🏝️ 🦦 🌊"},
    {"id": 6, "stem": "sport", "name": "Sports Day", "unlock": "pay", "gold": 400,
     "emoji": "⚽ 🏀 🏈 ⚾ 🎾 🥏 🎱 🏓 🥇 🏒 🥊 ⛳ 🎳 🏹 🛹 ⛸️ 🎣 🏆 🎯 🥌"},
    {"id": 7, "stem": "garden", "name": "Garden", "unlock": "ad", "gold": 0,
     "emoji": "🌸 🌻 🌹 🌷 🍀 🌵 🌴 🍁 🍄 🌲 🐝 🦋 🐞 🐌 🐛 🪴 🪻 🦔 🐿️ 🪺"},
    {"id": 8, "stem": "vehicle", "name": "On the Move", "unlock": "pay", "gold": 600,
     "emoji": "🚗 🚌 🏎️ 🚓 🚑 🚒 🚜 🏍️ 🛵 🚲 🚂 ✈️ 🚀 🚁 ⛵ 🚤 🚢 🛸 🚚 🚠"},
    {"id": 9, "stem": "space", "name": "Sky & Space", "unlock": "pay", "gold": 800,
     "emoji": "☀️ 🌙 ⭐ ☁️ ⚡ ❄️ 🌈 🔥 💧 🌍 🪐 ☄️ 🌪️ 🌋 ⛄ ☂️ 🔭 🛰️ 👽 🌡️"},
]


# ---------------------------------------------------------------------------------------------
# Emoji pictures


def render_emoji(font, text):
    """One emoji on a transparent canvas, cropped to its visible pixels."""
    canvas = Image.new("RGBA", (200, 200), (0, 0, 0, 0))
    ImageDraw.Draw(canvas).text((20, 20), text, font=font, embedded_color=True)
    box = canvas.getbbox()
    if box is None:
        # the font's missing-glyph picture is blank, so this is also how a missing emoji shows
        sys.exit(f"gen_themes: {text!r} renders nothing")
    pic = canvas.crop(box)
    return pic


def with_shadow(pic):
    """Places a picture in the middle of a tile, scaled to fill it less the margin, over a soft
    drop shadow so light pictures stay readable on light tile backgrounds."""
    room = TILE - 2 * MARGIN
    scale = room / max(pic.width, pic.height)
    w = max(1, round(pic.width * scale))
    h = max(1, round(pic.height * scale))
    pic = pic.resize((w, h), Image.LANCZOS)
    x = (TILE - w) // 2
    y = (TILE - h) // 2 - SHADOW_OFFSET // 2

    body = Image.new("RGBA", (TILE, TILE), (0, 0, 0, 0))
    body.paste(pic, (x, y))
    alpha = body.getchannel("A")
    shade = Image.new("L", (TILE, TILE), 0)
    shade.paste(alpha, (0, SHADOW_OFFSET))
    shade = shade.filter(ImageFilter.GaussianBlur(SHADOW_BLUR))
    shade = shade.point(lambda v: int(v * SHADOW_ALPHA))
    out = Image.new("RGBA", (TILE, TILE), (0, 0, 0, 0))
    out.putalpha(shade)
    return Image.alpha_composite(out, body)


# ---------------------------------------------------------------------------------------------
# Shape pictures: drawn at 4x and scaled down for smooth edges.

S = 4 * TILE
C = S / 2
INK = (20, 20, 24, 255)
WHITE = (255, 255, 255, 255)
# Okabe-Ito colours, chosen to stay distinct under the common colour-vision deficiencies; the shape
# and the pattern carry the meaning, the colour only helps.
PALETTE = [(230, 159, 0), (86, 180, 233), (0, 158, 115), (240, 228, 66), (0, 114, 178),
           (213, 94, 0), (204, 121, 167)]


def poly(n, r, rot=-90.0, cx=C, cy=C):
    return [(cx + r * math.cos(math.radians(rot + 360.0 * i / n)),
             cy + r * math.sin(math.radians(rot + 360.0 * i / n))) for i in range(n)]


def star_points(n, r_out, r_in, rot=-90.0, cx=C, cy=C):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180.0 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def mask_of(draw_fn):
    m = Image.new("L", (S, S), 0)
    draw_fn(ImageDraw.Draw(m))
    return m


R = S * 0.40  # typical outer radius of a shape


def m_circle(d):
    d.ellipse((C - R, C - R, C + R, C + R), fill=255)


def m_square(d):
    r = R * 0.86
    d.rounded_rectangle((C - r, C - r, C + r, C + r), radius=R * 0.12, fill=255)


def m_triangle(d):
    d.polygon(poly(3, R * 1.12, cy=C + R * 0.2), fill=255)


def m_star(d):
    d.polygon(star_points(5, R * 1.1, R * 0.46, cy=C + R * 0.08), fill=255)


def m_heart(d):
    r = R * 0.52
    d.ellipse((C - 2 * r, C - R * 0.75, C, C - R * 0.75 + 2 * r), fill=255)
    d.ellipse((C, C - R * 0.75, C + 2 * r, C - R * 0.75 + 2 * r), fill=255)
    d.polygon([(C - 2 * r + R * 0.03, C - R * 0.75 + r * 1.25), (C + 2 * r - R * 0.03, C - R * 0.75 + r * 1.25),
               (C, C + R * 0.95)], fill=255)


def m_diamond(d):
    d.polygon([(C, C - R * 1.1), (C + R * 0.72, C), (C, C + R * 1.1), (C - R * 0.72, C)], fill=255)


def m_plus(d):
    a, b = R * 0.34, R
    d.rectangle((C - a, C - b, C + a, C + b), fill=255)
    d.rectangle((C - b, C - a, C + b, C + a), fill=255)


def m_crescent(d):
    d.ellipse((C - R, C - R, C + R, C + R), fill=255)
    o = R * 0.55
    d.ellipse((C - R + o, C - R - R * 0.15, C + R + o, C + R - R * 0.15), fill=0)


def m_hexagon(d):
    d.polygon(poly(6, R * 1.02, rot=0), fill=255)


def m_arrow(d):
    sh, hd = R * 0.3, R * 0.75
    d.polygon([(C - R, C - sh), (C + R * 0.05, C - sh), (C + R * 0.05, C - hd), (C + R, C),
               (C + R * 0.05, C + hd), (C + R * 0.05, C + sh), (C - R, C + sh)], fill=255)


def m_ring(d):
    d.ellipse((C - R, C - R, C + R, C + R), fill=255)
    r = R * 0.5
    d.ellipse((C - r, C - r, C + r, C + r), fill=0)


def m_bolt(d):
    pts = [(0.30, -1.05), (-0.60, 0.12), (-0.05, 0.12), (-0.35, 1.05), (0.62, -0.20), (0.07, -0.20),
           (0.38, -1.05)]
    d.polygon([(C + x * R, C + y * R) for x, y in pts], fill=255)


def m_drop(d):
    r = R * 0.68
    cy = C + R * 0.32
    d.ellipse((C - r, cy - r, C + r, cy + r), fill=255)
    # the tangents from the tip touch the circle where it meets the point
    tip = (C, C - R * 1.08)
    dist = cy - tip[1]
    ang = math.asin(r / dist)
    tx = r * math.cos(ang)
    ty = cy - r * math.sin(ang)
    d.polygon([tip, (C + tx, ty), (C - tx, ty)], fill=255)


def m_flower(d):
    pr = R * 0.42
    for i in range(4):
        a = math.radians(45 + 90 * i)
        x, y = C + R * 0.56 * math.cos(a), C + R * 0.56 * math.sin(a)
        d.ellipse((x - pr, y - pr, x + pr, y + pr), fill=255)
    d.ellipse((C - pr, C - pr, C + pr, C + pr), fill=255)


def m_crown(d):
    top, base = C - R * 0.85, C + R * 0.7
    pts = [(C - R, base), (C - R, top + R * 0.15), (C - R * 0.5, C - R * 0.05), (C, top - R * 0.05),
           (C + R * 0.5, C - R * 0.05), (C + R, top + R * 0.15), (C + R, base)]
    d.polygon(pts, fill=255)


def m_house(d):
    w = R * 0.8
    d.polygon([(C, C - R * 1.05), (C + R * 1.02, C - R * 0.1), (C + w, C - R * 0.1), (C + w, C + R * 0.95),
               (C - w, C + R * 0.95), (C - w, C - R * 0.1), (C - R * 1.02, C - R * 0.1)], fill=255)


def m_halfdisc(d):
    d.pieslice((C - R * 1.05, C - R * 0.75, C + R * 1.05, C + R * 1.35), 180, 360, fill=255)
    d.rectangle((C - R * 1.05, C + R * 0.3, C + R * 1.05, C + R * 0.55), fill=255)


def m_sun(d):
    d.polygon(star_points(12, R * 1.08, R * 0.78, rot=-90), fill=255)


def m_hourglass(d):
    d.polygon([(C - R * 0.8, C - R), (C + R * 0.8, C - R), (C + R * 0.12, C), (C + R * 0.8, C + R),
               (C - R * 0.8, C + R), (C - R * 0.12, C)], fill=255)


def m_cloud(d):
    for x, y, r in [(-0.55, 0.2, 0.42), (0.0, -0.12, 0.55), (0.55, 0.18, 0.44), (-0.15, 0.3, 0.42),
                    (0.3, 0.32, 0.40)]:
        d.ellipse((C + (x - r) * R, C + (y - r) * R, C + (x + r) * R, C + (y + r) * R), fill=255)
    d.rounded_rectangle((C - R * 0.97, C + R * 0.1, C + R * 0.99, C + R * 0.72), radius=R * 0.3, fill=255)


# Inner patterns, drawn in white (or ink on light fills) and clipped to the shape.
def p_none(d, shape, pat):
    pass


def p_dot(d, shape, pat):
    r = R * 0.2
    d.ellipse((C - r, C - r, C + r, C + r), fill=255)


def p_hstripes(d, shape, pat):
    for k in (-1, 1):
        y = C + k * R * 0.32
        d.rectangle((0, y - R * 0.09, S, y + R * 0.09), fill=255)


def p_vstripes(d, shape, pat):
    for k in (-1, 1):
        x = C + k * R * 0.3
        d.rectangle((x - R * 0.09, 0, x + R * 0.09, S), fill=255)


def p_diag(d, shape, pat):
    for k in range(-4, 5):
        o = k * R * 0.42
        d.line([(C + o - S, C - S), (C + o + S, C + S)], fill=255, width=int(R * 0.13))


def p_three(d, shape, pat):
    r = R * 0.12
    for x in (-0.36, 0.0, 0.36):
        d.ellipse((C + x * R - r, C + R * 0.3 - r, C + x * R + r, C + R * 0.3 + r), fill=255)


def p_inner(d, shape, pat):
    """A smaller white copy of the outline inside the shape."""
    small = shape.resize((int(S * 0.42), int(S * 0.42)), Image.LANCZOS)
    o = (S - small.width) // 2
    pat.paste(255, (o, o), small.point(lambda v: 255 if v > 127 else 0))


def p_ringdot(d, shape, pat):
    r = R * 0.3
    d.ellipse((C - r, C - r, C + r, C + r), outline=255, width=int(R * 0.1))


def p_check(d, shape, pat):
    q = R * 0.28
    for i in range(-4, 4):
        for j in range(-4, 4):
            if (i + j) % 2 == 0:
                d.rectangle((C + i * q, C + j * q, C + (i + 1) * q, C + (j + 1) * q), fill=255)


def p_bar(d, shape, pat):
    d.rectangle((0, C - R * 0.11, S, C + R * 0.11), fill=255)


# (shape, pattern) in picture order; neighbours in silhouette get different patterns.
def p_cross(d, shape, pat):
    a, b = R * 0.09, R * 0.34
    d.rectangle((C - a, C - b, C + a, C + b), fill=255)
    d.rectangle((C - b, C - a, C + b, C + a), fill=255)


def p_grid(d, shape, pat):
    r = R * 0.09
    for i in range(-4, 5):
        for j in range(-4, 5):
            x, y = C + i * R * 0.34, C + j * R * 0.34
            d.ellipse((x - r, y - r, x + r, y + r), fill=255)


def p_zigzag(d, shape, pat):
    pts = [(C + (i - 4) * R * 0.28, C + R * (0.22 if i % 2 else -0.02)) for i in range(9)]
    d.line(pts, fill=255, width=int(R * 0.13), joint="curve")


# (shape, pattern) in picture order. Thin shapes stay plain; the patterns differ wherever two
# silhouettes are at all alike, so the pattern is a second cue beside the outline.
SHAPES = [
    (m_circle, p_cross), (m_square, p_dot), (m_triangle, p_hstripes), (m_star, p_dot),
    (m_heart, p_diag), (m_diamond, p_bar), (m_plus, p_inner), (m_crescent, p_none),
    (m_hexagon, p_vstripes), (m_arrow, p_none), (m_ring, p_none), (m_bolt, p_none),
    (m_drop, p_ringdot), (m_flower, p_inner), (m_crown, p_zigzag), (m_house, p_check),
    (m_halfdisc, p_grid), (m_sun, p_inner), (m_hourglass, p_none), (m_cloud, p_three),
]


def dilate(mask, pixels):
    """Grows a mask by about the given number of pixels (blur and threshold: fast for wide rims)."""
    return mask.filter(ImageFilter.GaussianBlur(pixels / 2.0)).point(lambda v: 255 if v > 8 else 0)


def render_shape(index):
    shape_fn, pattern_fn = SHAPES[index]
    shape = mask_of(shape_fn)
    colour = PALETTE[index % len(PALETTE)]
    light = sum(colour) > 480
    outline = int(S * 0.028)

    # pattern in the contrasting tone, kept inside the shape with a little clearance
    pat = Image.new("L", (S, S), 0)
    pattern_fn(ImageDraw.Draw(pat), shape, pat)
    inset = shape.filter(ImageFilter.MinFilter(2 * (outline + 6) + 1))
    pat = ImageChops.multiply(pat, inset)

    # the outline grows the shape; the ink rim is what tells the silhouette in any colour
    grown = shape.filter(ImageFilter.MaxFilter(2 * outline + 1))
    # a light halo outside the ink keeps the outline readable on dark tile backgrounds too
    halo = dilate(grown, int(S * 0.02)).filter(ImageFilter.GaussianBlur(2))
    img = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    img.paste((255, 255, 255, 235), (0, 0), halo)
    img.paste(INK, (0, 0), grown)
    img.paste(colour + (255,), (0, 0), shape)
    img.paste(INK if light else WHITE, (0, 0), pat)
    box = img.getbbox()
    return img.crop(box)


# ---------------------------------------------------------------------------------------------
# Output


def save_png(img, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)


def cover_of(pictures):
    """2 x 2 preview of the first four pictures, one tile in size."""
    half = TILE // 2
    out = Image.new("RGBA", (TILE, TILE), (0, 0, 0, 0))
    for i, pic in enumerate(pictures[:4]):
        small = pic.resize((half, half), Image.LANCZOS)
        out.alpha_composite(small, ((i % 2) * half, (i // 2) * half))
    return out


def contact_sheet(theme, pictures, folder):
    cols, cell = 5, TILE + 16
    rows = (len(pictures) + cols - 1) // cols
    sheet = Image.new("RGBA", (cols * cell, rows * cell + 24), (238, 232, 220, 255))
    d = ImageDraw.Draw(sheet)
    d.text((6, 4), f"{theme['id']} {theme['stem']}: {theme['name']}", fill=(0, 0, 0, 255))
    for i, pic in enumerate(pictures):
        x, y = (i % cols) * cell + 8, (i // cols) * cell + 24 + 8
        d.rounded_rectangle((x - 4, y - 4, x + TILE + 4, y + TILE + 4), radius=12, fill=(255, 251, 240, 255),
                            outline=(170, 150, 120, 255), width=2)
        sheet.alpha_composite(pic, (x, y))
        d.text((x, y), str(i + 1), fill=(120, 0, 0, 255))
    path = os.path.join(folder, f"sheet_{theme['stem']}.png")
    sheet.convert("RGB").save(path)
    return path


def write_json(path, obj):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(obj, f, ensure_ascii=False, indent=2)
        f.write("\n")


def licence_section():
    emoji = [t for t in THEMES if "emoji" in t]
    drawn = [t for t in THEMES if t.get("shapes")]
    lines = [
        "## Theme pictures",
        "",
        "Generated by `tools/gen_themes.py` into `Images/Themes/<stem>/`.",
        "",
        "| themes | source | licence |",
        "| --- | --- | --- |",
        "| " + ", ".join(f"`{t['stem']}` ({t['name']})" for t in emoji)
        + " | rendered from Noto Color Emoji 2.042 (Debian fonts-noto-color-emoji), scaled, with a drop shadow added"
        " | SIL Open Font License 1.1 (the font); the upstream emoji artwork is Apache License 2.0; see"
        " `licenses/NotoColorEmoji.txt` |",
        "| " + ", ".join(f"`{t['stem']}` ({t['name']})" for t in drawn)
        + " | drawn by the script itself (shapes and patterns) | ours |",
        "",
    ]
    return "\n".join(lines)


def update_licences():
    path = os.path.join(ASSETS, "LICENSES.md")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    head = "## Theme pictures"
    start = text.find(head)
    if start < 0:
        text = text.rstrip("\n") + "\n\n" + licence_section()
    else:
        end = text.find("\n## ", start + len(head))
        rest = "" if end < 0 else text[end + 1:]
        text = text[:start] + licence_section() + ("\n" + rest if rest else "")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def check_common(gallery):
    path = os.path.join(ASSETS, "Config", "Common.json")
    if not os.path.exists(path):
        return
    with open(path, encoding="utf-8") as f:
        common = json.load(f)
    defaults = [t["id"] for t in THEMES if t.get("default")]
    if common.get("defaultGallery") != defaults:
        sys.exit(f"gen_themes: Common.json defaultGallery should be {defaults}")
    if not 1 <= common.get("minGalleryCount", 0) <= len(defaults):
        sys.exit("gen_themes: Common.json minGalleryCount must be 1 to the number of default themes")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--sheets", metavar="DIR", help="also write one contact sheet per theme into DIR")
    args = ap.parse_args()

    font = ImageFont.truetype(EMOJI_FONT, EMOJI_SIZE)

    gallery, sprites = [], {}
    themes_dir = os.path.join(ASSETS, "Images", "Themes")
    if os.path.isdir(themes_dir):
        shutil.rmtree(themes_dir)
    total = 0
    for theme in THEMES:
        stem = theme["stem"]
        if theme.get("shapes"):
            raw = [render_shape(i) for i in range(len(SHAPES))]
        else:
            marks = theme["emoji"].split()
            if len(set(marks)) != len(marks):
                sys.exit(f"gen_themes: {stem} lists an emoji twice")
            raw = [render_emoji(font, e) for e in marks]
        pictures = [with_shadow(p) for p in raw]
        for k, pic in enumerate(pictures, start=1):
            name = f"img_{stem}_{k}"
            rel = f"Images/Themes/{stem}/{name}"
            save_png(pic, os.path.join(ASSETS, rel + ".png"))
            sprites[name] = rel
        name = f"img_{stem}_cover"
        rel = f"Images/Themes/{stem}/{name}"
        save_png(cover_of(pictures), os.path.join(ASSETS, rel + ".png"))
        sprites[name] = rel
        gallery.append({"id": theme["id"], "imgName": stem, "name": theme["name"], "unlockType": theme["unlock"],
                        "gold": theme["gold"], "typeCount": len(pictures)})
        size = sum(os.path.getsize(os.path.join(ASSETS, p + ".png")) for n, p in sprites.items()
                   if n.startswith(f"img_{stem}_"))
        total += size
        print(f"{theme['id']:2} {stem:8} {len(pictures):2} pictures  {size / 1024:7.1f} KiB")
        if args.sheets:
            os.makedirs(args.sheets, exist_ok=True)
            contact_sheet(theme, pictures, args.sheets)
    print(f"total {total / 1024:.1f} KiB")

    write_json(os.path.join(ASSETS, "Config", "Gallery.json"), {"gallery": gallery})
    write_json(os.path.join(ASSETS, "Config", "Index", "SpriteIndex.json"), sprites)
    os.makedirs(os.path.join(ASSETS, "licenses"), exist_ok=True)
    shutil.copyfile(EMOJI_COPYRIGHT, os.path.join(ASSETS, "licenses", "NotoColorEmoji.txt"))
    update_licences()
    check_common(gallery)


if __name__ == "__main__":
    main()
