#!/usr/bin/python3
"""Pictures and view templates of the menu screens, in one visual language: a violet backdrop,
cream cards with rounded corners, gold primary buttons, green for free rewards, round red close
buttons, DejaVu Sans Bold titles.

Writes assets/Images/UI/*.png and assets/Prefabs/Menu/*.json. Deterministic: an unchanged
script rewrites byte-identical files. Needs python3-pil and fonts-noto-color-emoji
(run it with /usr/bin/python3)."""
import json
import os
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IMG = os.path.join(ROOT, "assets", "Images", "UI")
PREFABS = os.path.join(ROOT, "assets", "Prefabs", "Menu")
EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"

# ---- palette -------------------------------------------------------------------------------
VIOLET_TOP, VIOLET_BOTTOM = (123, 84, 214), (58, 40, 140)
CREAM = "#FFF8E8FF"
CARD_EDGE = "#E3D3B0FF"
INK = "#3B2A6BFF"
INK_SOFT = "#7A6A9EFF"
GOLD = "#FFB830FF"
GOLD_INK = "#5A2E00FF"
GREEN = "#3DBE7AFF"
BLUE = "#4A8FE8FF"
RED = "#EF4F6CFF"
BAND = "#6A4BD8FF"
WHITE = "#FFFFFFFF"
SHADE = "#20104A66"
BOLD = "Fonts/QuillmarSans-Bold"


# ---- pictures ------------------------------------------------------------------------------
def save(img, name):
    img.save(os.path.join(IMG, name + ".png"), optimize=True)


def backdrop():
    w, h = 270, 480
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        t = y / (h - 1)
        c = tuple(int(round(a + (b - a) * t)) for a, b in zip(VIOLET_TOP, VIOLET_BOTTOM))
        for x in range(w):
            px[x, y] = c
    # faint tile pattern, like an empty board
    over = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(over)
    step = 45
    for gy in range(0, h, step):
        for gx in range(0, w, step):
            if (gx // step + gy // step) % 2 == 0:
                d.rounded_rectangle((gx + 6, gy + 6, gx + step - 6, gy + step - 6), radius=7, fill=(255, 255, 255, 14))
    img = Image.alpha_composite(img.convert("RGBA"), over)
    save(img.convert("RGB"), "bg_violet")


def coin(size=160):
    s = size * 4
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse((8, 20, s - 8, s - 4), fill=(196, 120, 10, 255))
    d.ellipse((8, 8, s - 8, s - 16), fill=(255, 196, 48, 255))
    d.ellipse((s * 0.16, s * 0.14, s * 0.84, s * 0.80), fill=(255, 214, 90, 255), outline=(214, 140, 20, 255),
              width=int(s * 0.035))
    # a star stamped in the middle
    import math
    cx, cy, r1, r2 = s / 2, s * 0.47, s * 0.22, s * 0.09
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = r1 if i % 2 == 0 else r2
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d.polygon(pts, fill=(214, 140, 20, 255))
    d.ellipse((s * 0.24, s * 0.18, s * 0.42, s * 0.30), fill=(255, 244, 200, 200))
    save(img.resize((size, size), Image.LANCZOS), "coin")


def rays(size=512):
    import math
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    c = size / 2
    for i in range(16):
        a0 = i * 2 * math.pi / 16
        a1 = a0 + math.pi / 16
        d.polygon([(c, c), (c + c * 1.5 * math.cos(a0), c + c * 1.5 * math.sin(a0)),
                   (c + c * 1.5 * math.cos(a1), c + c * 1.5 * math.sin(a1))], fill=(255, 230, 140, 150))
    mask = Image.new("L", (size, size), 0)
    ImageDraw.Draw(mask).ellipse((0, 0, size, size), fill=255)
    mask = mask.filter(ImageFilter.GaussianBlur(size * 0.08))
    glow = Image.new("RGBA", (size, size), (255, 240, 180, 0))
    ImageDraw.Draw(glow).ellipse((size * 0.3, size * 0.3, size * 0.7, size * 0.7), fill=(255, 240, 180, 200))
    glow = glow.filter(ImageFilter.GaussianBlur(size * 0.06))
    img = Image.alpha_composite(img, glow)
    a = img.getchannel("A")
    from PIL import ImageChops
    img.putalpha(ImageChops.multiply(a, mask))
    save(img, "rays")


def emoji(text, name, size=128):
    font = ImageFont.truetype(EMOJI_FONT, 109)
    canvas = Image.new("RGBA", (180, 180), (0, 0, 0, 0))
    ImageDraw.Draw(canvas).text((20, 20), text, font=font, embedded_color=True)
    box = canvas.getbbox()
    pic = canvas.crop(box)
    side = max(pic.size)
    sq = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    sq.paste(pic, ((side - pic.size[0]) // 2, (side - pic.size[1]) // 2))
    save(sq.resize((size, size), Image.LANCZOS), name)


def button_picture():
    """White face over a grey lip, nine-sliced: the image colour tints both."""
    s = 4
    w = h = 128 * s
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    r = 40 * s
    d.rounded_rectangle((0, 12 * s, w - 1, h - 1), radius=r, fill=(150, 150, 150, 255))
    d.rounded_rectangle((0, 0, w - 1, h - 13 * s), radius=r, fill=(255, 255, 255, 255))
    # a soft highlight along the top
    d.rounded_rectangle((10 * s, 6 * s, w - 10 * s, 40 * s), radius=20 * s, fill=(255, 255, 255, 255))
    save(img.resize((128, 128), Image.LANCZOS), "button")


def pictures():
    os.makedirs(IMG, exist_ok=True)
    button_picture()
    backdrop()
    coin()
    rays()
    for text, name in (("\U0001F4A1", "icon_hint"), ("\U0001F500", "icon_shuffle"), ("\U0001F3A8", "icon_theme"),
                       ("\U0001F512", "lock"), ("\U0001F446", "hand"), ("\u2699\ufe0f", "gear"),
                       ("\U0001F3AC", "video"), ("\U0001F6AB", "no_ads"), ("\U0001F6D2", "cart"),
                       ("\u2753", "help"), ("\U0001F5BC\ufe0f", "gallery"), ("\U0001F4B0", "coins_bag")):
        emoji(text, name)


# ---- template helpers -------------------------------------------------------------------------
def rect(pos=(0, 0), size=(100, 100), amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5)):
    return {"anchorMin": list(amin), "anchorMax": list(amax or amin), "pivot": list(pivot), "pos": list(pos),
            "size": list(size)}


def stretch(inset=0):
    return rect((0, 0), (-2 * inset, -2 * inset), (0, 0), (1, 1))


def node(name, r=None, comps=None, children=None, active=True):
    n = {"name": name}
    if r:
        n["rect"] = r
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    if not active:
        n["active"] = False
    return n


def image(color=WHITE, sprite=None, radius=0, ray=True):
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = sprite
    if radius:
        c["cornerRadius"] = radius
    if not ray:
        c["raycastTarget"] = False
    return c


def text(t, size, color=INK, bold=False, halign=None, wrap=True):
    c = {"type": "Text", "text": t, "size": size, "color": color}
    if bold:
        c["font"] = BOLD
    if halign:
        c["halign"] = halign
    if not wrap:
        c["wrap"] = False
    return c


def word(t, size, color=INK, bold=False, key=None):
    """A label the game fills with the menu word key in the player's language (t is the English)."""
    return [text(t, size, color, bold), {"type": "MenuWord", "id": key}]


def label(name, t, pos, size, fsize, color=INK, bold=False, halign=None, amin=(0.5, 0.5), amax=None):
    return node(name, rect(pos, size, amin, amax), [text(t, fsize, color, bold, halign)])


def button(name, caption, pos, size, color=GOLD, ink=GOLD_INK, fsize=56, radius=None, icon=None, extra=None,
           amin=(0.5, 0.5), active=True, key=None):
    """A raised button: the nine-sliced button picture tinted with color, its caption in "Text"."""
    w, h = size
    face = {"type": "Image", "color": color, "sprite": "Images/UI/button", "imageType": "sliced",
            "border": [44, 44, 44, 52]}
    kids = []
    text_rect = rect((0, 5), (w, h))
    if icon:
        kids.append(node("Icon", rect((-w / 2 + h * 0.55, 5), (h * 0.62, h * 0.62)), [image(WHITE, icon, ray=False)]))
        text_rect = rect((h * 0.35, 5), (w - h * 0.9, h))
    if caption is not None:
        comps = [text(caption, fsize, ink, True)] + ([{"type": "MenuWord", "id": key}] if key else [])
        kids.append(node("Text", text_rect, comps))
    kids += extra or []
    return node(name, rect(pos, size, amin), [face, {"type": "Button"}], kids, active)


def close_button(pos):
    return button("CloseBtn", "\u2715", pos, (120, 120), RED, WHITE, 60, radius=60)


def gold_pill(name, pos, amin=(0.5, 0.5), width=320):
    return node(name, rect(pos, (width, 96), amin), [image("#2A1B66CC", radius=48, ray=False)], [
        node("Coin", rect((-width / 2 + 44, 0), (104, 104)), [image(WHITE, "Images/UI/coin", ray=False)]),
        node("Text", rect((30, 0), (width - 130, 90)), [text("0", 50, WHITE, True)]),
    ])


def card(name, size, pos=(0, 0), children=None, title_node=None, title=""):
    """A cream pop-up card with a violet title band."""
    w, h = size
    kids = [node("Shadow", rect((0, -16), (w, h)), [image(SHADE, radius=56, ray=False)]),
            node("Face", rect((0, 0), (w, h)), [image(CREAM, radius=56)])]
    if title_node:
        kids.append(title_node)
    kids += children or []
    return node(name, rect(pos, size), None, kids)


def band(path_first, inner, w, h_top, title):
    """The title band at the top of a card: path_first/inner/TitleText-style nesting."""
    return node(path_first, rect((0, h_top / 2 - 80), (w - 80, 130)), [image(BAND, radius=40, ray=False)],
                [node(inner, rect((0, 0), (w - 120, 120)), [text(title, 60, WHITE, True)])] if inner else None)


def write(name, tree):
    os.makedirs(PREFABS, exist_ok=True)
    with open(os.path.join(PREFABS, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(tree, f, indent=1, ensure_ascii=False)
        f.write("\n")


def full_screen(name, children, comps=None):
    return node(name, stretch(), [image(WHITE, "Images/UI/bg_violet")] + (comps or []), children)


def popup_root(name, children):
    """A pop-up's root spans the screen (the manager's mask dims what is behind)."""
    return node(name, stretch(), None, children)


# ---- the screens ----------------------------------------------------------------------------
def switch_row(name, caption, y):
    def pill(n, on):
        knob_x = 55 if on else -55
        return node(n, stretch(), [image(GREEN if on else "#B9B1CCFF", radius=50, ray=False)], [
            node("Knob", rect((knob_x, 0), (84, 84)), [image(WHITE, radius=42, ray=False)]),
            node("State", rect((-knob_x * 0.9, 0), (100, 80)), word("ON" if on else "OFF", 30, WHITE, True, key="SettingOn" if on else "SettingOff")),
        ], active=on)
    return node(name, rect((0, y), (760, 130)), None, [
        node("Text", rect((-150, 0), (440, 110)), [text(caption, 52, INK, True, "left")]),
        node("SwitchBtn", rect((260, 0), (220, 100)), [image("#00000000", radius=50), {"type": "Button"}],
             [pill("OnImage", True), pill("OffImage", False)]),
    ])


def main_ui():
    tiles = []
    # two apples linked round the others by a path of two turns
    for i, (x, y, pic) in enumerate(((-320, 470, "img_fruit_1"), (320, 570, "img_fruit_1"), (-100, 500, "img_animal_3"),
                                     (120, 460, "img_sweet_2"))):
        tiles.append(node("Tile%d" % (i + 1), rect((x, y), (170, 170)), [image(CREAM, radius=30, ray=False)], [
            node("Pic", rect((0, 4), (130, 130)), [image(WHITE, "Images/Themes/%s/%s" % (pic.split("_")[1], pic), ray=False)])]))
    link = [node("Link%d" % i, rect(p, s), [image("#FFD654FF", ray=False)]) for i, (p, s) in enumerate((
        ((-320, 580), (18, 218)), ((0, 680), (658, 18)), ((320, 630), (18, 118))))]
    tree = full_screen("MainUI", [
        node("TopArea", rect((0, -110), (1000, 150), (0.5, 1)), None, [
            gold_pill("Gold", (-300, 0)),
            button("ShopBtn", "Shop", (0, 0), (250, 96), GREEN, WHITE, 40, icon=None),
            button("SetBtn", None, (420, 0), (120, 120), BLUE, WHITE, radius=60,
                   extra=[node("Icon", rect((0, 0), (80, 80)), [image(WHITE, "Images/UI/gear", ray=False)])]),
        ]),
        node("Logo", rect((0, 0), (1080, 1920)), None, link + tiles + [
            node("TitleShadow", rect((6, 250), (1000, 200)), [text("Quillmar", 150, "#20104A88", True)]),
            node("Title", rect((0, 260), (1000, 200)), [text("Quillmar", 150, WHITE, True)]),
            node("Tagline", rect((0, 150), (900, 80)), word("Link the pairs, clear the board", 44, "#E6DDFFFF", key="MainTagline")),
        ]),
        button("PlayBtn", "Play", (0, -120), (620, 210), GOLD, GOLD_INK, 84, radius=70),
        button("GalleryBtn", "Themes", (-250, -400), (420, 150), BLUE, WHITE, 50, icon="Images/UI/gallery"),
        button("HelpBtn", "Help", (250, -400), (420, 150), BLUE, WHITE, 50, icon="Images/UI/help"),
        button("NoadBtn", "No Ads", (0, -600), (500, 130), "#8F7BD9FF", WHITE, 46, icon="Images/UI/no_ads"),
        button("ClearBtn", "Clear", (0, -780), (300, 100), RED, WHITE, 40, active=False),
    ])
    write("MainUI", tree)


def setting_ui():
    w, h = 880, 1560
    rows = [switch_row("Sound", "Sound", 470), switch_row("Music", "Music", 320), switch_row("Notify", "Notify", 170)]
    # Wide enough for the longest caption ("Conditions d'utilisation") with room at its sides.
    links = [button(n, cap, (0, y), (720, 120), BLUE, WHITE, 46) for n, cap, y in (
        ("PrivacyBtn", "Privacy Policy", -10), ("TermsBtn", "Terms of Use", -160), ("ScoreBtn", "Rate Us", -310))]
    share = button("ShareBtn", "Share", (0, -460), (720, 120), GREEN, WHITE, 46)
    # The support mail button with the version line under it (the payment module's piece).
    contact = {"name": "ContactUs", "template": "Prefabs/Pay/ContactUs", "rect": rect((0, -640), (720, 200))}
    # Raised a little so the card's foot stays clear of the bottom advertisement banner.
    tree = popup_root("SettingUI", [card("Panel", (w, h), (0, 40), children=[
        node("Band", rect((0, h / 2 - 80), (w - 80, 130)), [image(BAND, radius=40, ray=False)]),
        node("TitleText", rect((0, h / 2 - 80), (w - 200, 120)), [text("Settings", 62, WHITE, True)]),
        close_button((w / 2 - 40, h / 2 - 40)),
    ] + rows + links + [share, contact])])
    write("SettingUI", tree)


def gold_not_enough_ui():
    w, h = 940, 1640
    packs = []
    for i in range(5):
        col, row = i % 3, i // 3
        x = (col - 1) * 290 if row == 0 else (col - 0.5) * 290
        y = -30 - row * 360
        coins = 1 + i
        stack = [node("Coin%d" % k, rect((-24 + (k % 3) * 24, 30 + (k // 3) * 26), (86, 86)),
                      [image(WHITE, "Images/UI/coin", ray=False)]) for k in range(min(coins, 5))]
        packs.append(node("IAP_%d" % (i + 1), rect((x, y), (260, 330)), [image("#FFFFFFFF", radius=36, ray=False)],
                          [node("Pile", rect((0, 60), (200, 160)), None, stack),
                           node("Amount", rect((0, -35), (250, 60)), [text("", 26, INK, True, wrap=False)]),
                           button("Buy", "", (0, -120), (236, 90), GOLD, GOLD_INK, 34, radius=45)]))
    packs.append(button("Restore", "Restore", (0, -760), (300, 90), BLUE, WHITE, 36, active=False))
    # Raised to stay clear of the bottom advertisement banner (180 units).
    tree = popup_root("GoldNotEnoughUI", [card("Panel", (w, h), pos=(0, 60), children=[
        node("Top", rect((0, h / 2 - 80), (w - 80, 130)), None, [
            node("Image", stretch(), [image(BAND, radius=40, ray=False)], [
                node("TitleText", rect((0, 0), (w - 240, 120)), [text("Not Enough Gold", 48, WHITE, True)])])]),
        close_button((w / 2 - 40, h / 2 - 40)),
        gold_pill("Gold", (0, 540), width=360),
        node("HintText", rect((0, 420), (820, 120)), [text("", 42, INK_SOFT)]),
        button("AdBtn", "+0", (0, 270), (560, 140), GREEN, WHITE, 54, icon="Images/UI/video"),
        node("IAP_Product", rect((0, 0), (w, 900)), None, packs),
        # The web shop's payment buttons, below the store packs.
        node("WebShopTitle", rect((0, -635), (w - 80, 60)), word("Pay on the web", 36, INK_SOFT, True, key="ShopPayOnWeb")),
        {"name": "WebShop", "template": "Prefabs/Pay/WebShop", "rect": rect((0, -730), (860, 120))},
    ])])
    write("GoldNotEnoughUI", tree)


def get_gold_ui():
    tree = node("GetGoldUI", stretch(), [image("#00000000"), {"type": "Button"}], [
        node("Bg", rect((0, 120), (900, 900)), [image(WHITE, "Images/UI/rays", ray=False)]),
        node("Coins", rect((0, 120), (340, 340)), [image(WHITE, "Images/UI/coins_bag", ray=False)]),
        node("Value", rect((0, -170), (700, 160)), [text("x0", 110, "#FFD654FF", True)]),
        node("Hint", rect((0, -320), (800, 80)), word("Tap to continue", 44, WHITE, key="GetGoldTapToContinue")),
    ])
    write("GetGoldUI", tree)


def gallery_ui():
    w, h = 1000, 1640
    # Kept clear of the advertising banner at the bottom of the screen.
    # Raised to stay clear of the bottom advertisement banner (180 units).
    tree = popup_root("GalleryUI", [card("Panel", (w, h), pos=(0, 60), children=[
        node("TitleBg", rect((0, h / 2 - 80), (w - 80, 130)), [image(BAND, radius=40, ray=False)], [
            node("TitleText", rect((0, 0), (w - 260, 120)), [text("Themes", 62, WHITE, True)])]),
        close_button((w / 2 - 40, h / 2 - 40)),
        gold_pill("Gold", (0, h / 2 - 230), width=340),
        node("HintText", rect((0, h / 2 - 340), (w - 100, 100)), [text("", 40, INK_SOFT)]),
        node("Scroll", rect((0, -170), (w - 60, h - 470)), [image("#EFE4CCFF", radius=36),
                                                            {"type": "ScrollView", "content": "Content"}], [
            node("Content", rect((0, 0), (0, 0), (0, 1), (1, 1), (0.5, 1)), None)]),
    ])])
    write("GalleryUI", tree)


def gallery_item():
    w, h = 900, 430
    items = []
    for n in range(6):
        x = -375 + n * 150
        items.append(node("Item%d" % (n + 1), rect((x, 0), (136, 136)), [image(WHITE, radius=22, ray=False)], [
            node("Bg", stretch(), None, [node("Image", rect((0, 0), (112, 112)), [image(WHITE, ray=False)])]),
            node("Mask", stretch(), [image("#2A1B66AA", radius=22, ray=False)], [
                node("Lock", rect((0, 0), (64, 64)), [image(WHITE, "Images/UI/lock", ray=False)])]),
        ]))
    tree = node("GalleryItem", rect((0, 0), (w, h), (0.5, 1), pivot=(0.5, 1)),
                [image(CREAM, radius=40), {"type": "Button"}], [
        node("Edge", rect((0, 0), (w - 24, h - 24)), [image("#FFFFFF00", radius=34, ray=False)]),
        node("Title", rect((-120, 150), (620, 80)), [text("", 48, INK, True, "left")]),
        node("Choose", rect((320, 150), (210, 70)), [image(GREEN, radius=35, ray=False)], [
            node("Text", stretch(), word("\u2713 In use", 34, WHITE, True, key="GalleryInUse"))]),
        node("Unlock", rect((320, 150), (210, 70)), [image("#B9B1CCFF", radius=35, ray=False)], [
            node("Text", stretch(), word("Tap to use", 30, WHITE, True, key="GalleryTapToUse"))]),
        node("ItemGroup", rect((0, 20), (w, 140)), None, items),
        node("ButtonGroup", rect((0, -140), (w, 110)), None, [
            node("UnlockBtn", rect((0, 0), (420, 96)), [image("#E9E0F7FF", radius=48, ray=False)], [
                node("Text", stretch(), word("Owned", 38, INK_SOFT, True, key="GalleryOwned"))]),
            button("AdBtn", "Free", (0, 0), (420, 96), GREEN, WHITE, 40, icon="Images/UI/video", key="GalleryFree"),
            button("PayBtn", None, (0, 0), (420, 96), GOLD, GOLD_INK, 40, extra=[
                node("Coin", rect((-70, 0), (72, 72)), [image(WHITE, "Images/UI/coin", ray=False)]),
                node("Value", rect((40, 0), (200, 80)), [text("0", 44, WHITE, True)])]),
        ]),
    ])
    write("GalleryItem", tree)


def guide_step(name, cells, tiles, path, forbidden=False, active=True):
    """A little board of 5 x 3 cells; tiles name a picture per cell; path is a list of cells."""
    cw = 150
    ox, oy = -2 * cw, cw
    def at(c):
        return (ox + c[0] * cw, oy - c[1] * cw)
    kids = []
    for cx in range(5):
        for cy in range(3):
            kids.append(node("Cell%d%d" % (cx, cy), rect(at((cx, cy)), (cw - 12, cw - 12)),
                             [image("#FFFFFF1F", radius=20, ray=False)]))
    segs = []
    colour = RED if forbidden else "#FFD654FF"
    for i in range(len(path) - 1):
        (x0, y0), (x1, y1) = at(path[i]), at(path[i + 1])
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        sw, sh = abs(x1 - x0) + 22, abs(y1 - y0) + 22
        segs.append(node("Seg%d" % i, rect((cx, cy), (sw, sh)), [image(colour, radius=11, ray=False)]))
    kids.append(node("Path", rect((0, 0), (0, 0)), None, segs, active=forbidden))
    for tname, cell, pic, tap in tiles:
        kids.append(node(tname, rect(at(cell), (cw - 16, cw - 16)),
                         [image(CREAM, radius=24)] + ([{"type": "Button"}] if tap else []), [
            node("Select", rect((0, 0), (cw + 4, cw + 4)), [image("#FFD654FF", radius=30, ray=False)], active=False),
            node("Face", rect((0, 0), (cw - 16, cw - 16)), [image(CREAM, radius=24, ray=False)]),
            node("Pic", rect((0, 2), (cw - 40, cw - 40)), [image(WHITE, pic, ray=False)])]))
    if forbidden:
        mid = at((2, 1))
        kids.append(node("Cross", rect((mid[0], mid[1]), (150, 150)), [image(RED, radius=75, ray=False)], [
            node("Text", stretch(), [text("\u2715", 90, WHITE, True)])]))
    return node(name, rect((0, -30), (5 * cw, 3 * cw)), None, kids, active)


def novice_guide():
    A, B, C, D = ("Images/Themes/fruit/img_fruit_1", "Images/Themes/animal/img_animal_2",
                  "Images/Themes/sweet/img_sweet_4", "Images/Themes/ocean/img_ocean_3")
    steps = [
        # a straight link along the middle row
        guide_step("Step1", None, [("Item1", (0, 0), B, False), ("Item2", (0, 1), A, True),
                                   ("Item3", (3, 1), A, True), ("Item4", (4, 1), C, False)],
                   [(0, 1), (1, 1), (2, 1), (3, 1)]),
        # one turn
        guide_step("Step2", None, [("Item1", (1, 0), C, True), ("Item2", (2, 0), B, False),
                                   ("Item3", (3, 1), D, False), ("Item4", (4, 2), C, True)],
                   [(1, 0), (1, 2), (4, 2)], active=False),
        # two turns, round a blocking tile
        guide_step("Step3", None, [("Item1", (2, 1), A, False), ("Item2", (1, 1), D, True),
                                   ("Item3", (3, 1), D, True), ("Item4", (2, 0), B, False)],
                   [(1, 1), (1, 2), (3, 2), (3, 1)], active=False),
        # three turns, and no shorter way round (the rim included): not allowed
        guide_step("Step4", None, [("Item1", (0, 0), B, False), ("Item2", (0, 1), D, False),
                                   ("Item3", (4, 0), C, False), ("Item4", (4, 2), B, False),
                                   ("Item5", (3, 2), C, False), ("Item6", (1, 2), A, False)],
                   [(0, 0), (3, 0), (3, 1), (4, 1), (4, 2)], forbidden=True, active=False),
    ]
    captions = ["A straight link", "One turn", "Two turns", "Three turns: not allowed"]
    tree = full_screen("NoviceGuide", [
        node("Title", rect((0, 700), (1000, 160)), [text("", 84, WHITE, True)]),
        node("TipLabel", rect((0, 540), (960, 140)), [text("", 50, "#F1ECFFFF")]),
        node("Board", rect((0, 40), (900, 700)), [image("#2A1B6699", radius=50, ray=False)], [
            node("StepCaption", rect((0, 270), (800, 80)), [text(captions[0], 46, "#FFD654FF", True)])] + steps + [
            node("Hand", rect((120, -120), (140, 140)), [image(WHITE, "Images/UI/hand", ray=False)])]),
        node("ErrTipLabel", rect((0, -410), (960, 150)), [text("", 46, "#FFC1CCFF")], active=False),
        node("Progress", rect((0, -530), (600, 40)), None, [
            node("Dot%d" % i, rect((-150 + i * 100, 0), (36, 36)), [image("#FFFFFF55", radius=18, ray=False)])
            for i in range(4)]),
        # Kept clear of the bottom advertisement banner (180 units high).
        button("OKBtn", "Play", (0, -670), (560, 180), GOLD, GOLD_INK, 72, radius=64),
    ], comps=[{"type": "Animator", "parameters": {"State": 0}},
              {"type": "GuideSteps"}])
    write("NoviceGuide", tree)


def introduction_ui():
    w, h = 900, 1520
    rows = []
    for i, (icon, y) in enumerate((("icon_hint", 460), ("icon_shuffle", 245), ("icon_theme", 30))):
        rows.append(node("Image%d" % (i + 1), rect((0, y), (800, 200)), [image("#FFFFFFFF", radius=40, ray=False)], [
            node("Icon", rect((-300, 0), (150, 150)), [image("#F2ECFFFF", radius=75, ray=False)], [
                node("Pic", rect((0, 0), (104, 104)), [image(WHITE, "Images/UI/" + icon, ray=False)])]),
            node("PropHint%d" % (i + 1), rect((85, 0), (570, 190)), [text("", 40, INK, False, "left")]),
        ]))
    # The desktop keys: a key cap and what it does, in the player's language.
    keys = [("Pause", "P", "Pause and resume"), ("Hint", "H", "Hint"), ("Help", "F1", "This page"),
            ("Arrows", "\u2190 \u2191 \u2192 \u2193", "Move, Enter to tap"), ("Quit", "Ctrl+Q \u00b7 Esc", "Quit")]
    key_rows = []
    for i, (name, cap, what) in enumerate(keys):
        y = 128 - i * 64
        cap_word = "HelpCap" + name if name == "Quit" else None
        key_rows.append(node("Key" + name, rect((0, y), (760, 60)), None, [
            node("Cap", rect((-230, 0), (290, 52)), [image("#3B2A6BFF", radius=14, ray=False)], [
                node("Text", rect((0, 0), (280, 52)), word(cap, 28, WHITE, True, cap_word) if cap_word
                     else [text(cap, 28, WHITE, True)])]),
            node("Text", rect((160, 0), (430, 60)), [dict(c, halign="left") if c["type"] == "Text" else c
                                                     for c in word(what, 32, INK, False, "HelpKey" + name)]),
        ]))
    tree = popup_root("IntroductionUI", [card("Panel", (w, h), children=[
        node("Top", rect((0, h / 2 - 80), (w - 80, 130)), [image(BAND, radius=40, ray=False)], [
            node("TitleText", rect((0, 0), (w - 260, 120)), [text("", 60, WHITE, True)])]),
        close_button((w / 2 - 40, h / 2 - 40)),
    ] + rows + [
        node("KeysTitle", rect((0, -122), (800, 56)), word("Keys", 40, INK_SOFT, True, "HelpKeysTitle")),
        node("Keys", rect((0, -320), (800, 340)), [image("#FFFFFFFF", radius=40, ray=False)], key_rows),
        # Replays the tutorial, which shows the rule of the game.
        button("ReplayBtn", "Show the tutorial", (0, -610), (600, 130), GREEN, WHITE, 46, radius=50,
               key="HelpReplayTutorial"),
    ])])
    write("IntroductionUI", tree)


def confirm_dialog_ui():
    w, h = 860, 700
    tree = popup_root("ConfirmDialogUI", [card("Panel", (w, h), children=[
        node("Band", rect((0, h / 2 - 80), (w - 80, 130)), [image(BAND, radius=40, ray=False)]),
        node("TextTitle", rect((0, h / 2 - 80), (w - 160, 120)), [text("", 58, WHITE, True)]),
        node("TextContent", rect((0, 40), (w - 120, 300)), [text("", 46, INK)]),
        button("BtnClose", "Cancel", (-190, -230), (340, 130), "#B9B1CCFF", WHITE, 48, key="DialogCancel"),
        button("BtnConfirm", "OK", (190, -230), (340, 130), GOLD, GOLD_INK, 48, key="DialogOk"),
    ])])
    write("ConfirmDialogUI", tree)


def main():
    pictures()
    main_ui()
    setting_ui()
    gold_not_enough_ui()
    get_gold_ui()
    gallery_ui()
    gallery_item()
    novice_guide()
    introduction_ui()
    confirm_dialog_ui()
    return 0


if __name__ == "__main__":
    sys.exit(main())
