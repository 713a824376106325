#!/usr/bin/python3
"""Cuts the game's fonts down to the characters it draws, from Debian's full fonts:
assets/Fonts/QuillmarSans.ttf and QuillmarSans-Bold.ttf (DejaVu Sans, fonts-dejavu-core) and
assets/Fonts/QuillmarFallback.ttf (Droid Sans Fallback, fonts-droid-fallback; the renderer takes
from it only what the main fonts lack).

The characters kept are a fixed base (printable ASCII, Latin-1 and common punctuation, for
numbers, prices and names a player types) and every character of the shipped texts: the string
values of every JSON file and every other text file under assets/ (word tables of all
languages, themes, menus, view templates, pages; the licence files are not drawn), and the
string literals of src/. Re-run it after a text changes; the build never runs it.

    /usr/bin/python3 tools/subset_fonts.py           # rewrite the three fonts
    /usr/bin/python3 tools/subset_fonts.py --check   # exit 1 when a text needs a missing character

Needs Debian's python3-fonttools and the two font packages (scripts/install-deps.sh). The
output is deterministic: unchanged texts rewrite byte-identical fonts.
"""
import argparse
import json
import pathlib
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = pathlib.Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"
FONTS = ASSETS / "Fonts"

# (output, Debian source, family name, style) of each main font; the fallback comes last.
MAIN = [
    ("QuillmarSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "Quillmar Sans", "Book"),
    ("QuillmarSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "Quillmar Sans", "Bold"),
]
FALLBACK = ("QuillmarFallback.ttf", "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
            "Quillmar Fallback", "Regular")

BASE = (set(range(0x20, 0x7F)) | set(range(0xA0, 0x100)) |
        {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x202F, 0x20AC})
TEXT_SUFFIXES = {".json", ".txt", ".md", ".html", ".htm"}


def asset_texts():
    """(file, text) of every shipped text under assets/: JSON string values, whole other files."""
    for path in sorted(ASSETS.rglob("*")):
        rel = path.relative_to(ASSETS)
        if not path.is_file() or path.suffix.lower() not in TEXT_SUFFIXES:
            continue
        if rel.parts[0] == "licenses" or rel.name == "LICENSES.md":
            continue
        raw = path.read_text(encoding="utf-8")
        if path.suffix.lower() != ".json":
            yield rel, raw
            continue
        stack = [json.loads(raw)]
        while stack:
            node = stack.pop()
            if isinstance(node, str):
                yield rel, node
            elif isinstance(node, dict):
                stack.extend(node.values())
            elif isinstance(node, list):
                stack.extend(node)


LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(rb"\\(u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|x[0-9a-fA-F]{1,2}|.)")


def decode_literal(body):
    """The text of a C++ string literal body: \\u, \\U and \\x escapes (UTF-8 bytes) decoded."""
    def unescape(m):
        e = m.group(1)
        if e[:1] in (b"u", b"U"):
            return chr(int(e[1:], 16)).encode("utf-8")
        if e[:1] == b"x":
            return bytes([int(e[1:], 16)])
        return {b"n": b"\n", b"t": b"\t"}.get(e, e)
    return ESCAPE.sub(unescape, body.encode("utf-8")).decode("utf-8", errors="ignore")


def code_texts():
    for path in sorted((ROOT / "src").rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        for line in path.read_text(encoding="utf-8").splitlines():
            head = line.split("//", 1)[0]
            code = line if '"' in head else head  # a "//" after a quote may be inside a literal
            for m in LITERAL.finditer(code):
                yield path.relative_to(ROOT), decode_literal(m.group(1))


def needed():
    """{code point: first file that uses it} over every shipped text and the base set."""
    need = {cp: "base set" for cp in BASE}
    for source in (asset_texts(), code_texts()):
        for rel, text in source:
            for ch in text:
                if ord(ch) >= 0x20:
                    need.setdefault(ord(ch), str(rel))
    return need


def characters(font_path):
    return set(TTFont(font_path)["cmap"].getBestCmap())


def rename(font, family, style, source):
    """New names for the cut-down font (the licences want modified fonts told apart); the
    copyright, licence and trademark records stay as they are."""
    ps = family.replace(" ", "") + ("-" + style if style not in ("Book", "Regular") else "")
    full = family if style in ("Book", "Regular") else family + " " + style
    note = "Subset of %s for Quillmar, made by tools/subset_fonts.py" % source
    names = {1: family, 2: style, 3: ps, 4: full, 6: ps, 16: family, 17: style}
    table = font["name"]
    for rec in list(table.names):
        if rec.nameID in names:
            table.setName(names[rec.nameID], rec.nameID, rec.platformID, rec.platEncID, rec.langID)
        elif rec.nameID == 10:
            table.removeNames(nameID=10)
    table.setName(note, 10, 3, 1, 0x409)


def write(out, source, family, style, cps):
    options = subset.Options()
    options.layout_features = ["*"]
    # No old-style kern table: HarfBuzz would take it up wherever the subset's GPOS no longer
    # names a kern feature, and the text would be spaced differently from the full font.
    options.legacy_kern = False
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.recalc_timestamp = False
    font = subset.load_font(source, options)
    sub = subset.Subsetter(options)
    sub.populate(unicodes=sorted(cps))
    sub.subset(font)
    old = TTFont(source)["name"].getDebugName(4)
    rename(font, family, style, old)
    subset.save_font(font, str(FONTS / out), options)


def check(need):
    """Every needed character is in a shipped font; returns the number of missing ones."""
    have = set()
    for out, *_ in MAIN + [FALLBACK]:
        have |= characters(FONTS / out)
    missing = sorted(cp for cp in need if cp not in have)
    for cp in missing:
        print("fonts: U+%04X %r (in %s) is in no shipped font; run tools/subset_fonts.py" % (cp, chr(cp), need[cp]))
    return len(missing)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--check", action="store_true", help="only check the committed fonts")
    args = ap.parse_args()
    need = needed()
    if args.check:
        missing = check(need)
        print("fonts: %d characters needed, %d missing" % (len(need), missing))
        return 1 if missing else 0
    want = set()  # the fallback serves what either main font lacks
    for out, source, family, style in MAIN:
        has = characters(source)
        write(out, source, family, style, set(need) & has)
        want |= set(need) - has
    write(*FALLBACK, want & characters(FALLBACK[1]))
    for out, *_ in MAIN + [FALLBACK]:
        print("fonts: %s %d bytes, %d characters" % (out, (FONTS / out).stat().st_size, len(characters(FONTS / out))))
    return 1 if check(need) else 0


if __name__ == "__main__":
    sys.exit(main())
