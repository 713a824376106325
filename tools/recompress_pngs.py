#!/usr/bin/python3
"""Recompresses the shipped PNG pictures losslessly with Debian's optipng and keeps a new file only
when it is smaller and decodes to exactly the same pixels (same size, same colour type, every
sample equal). Colour types and bit depths are left as they are, so the game loads the same
surfaces. Run it after a picture generator has rewritten pictures; files already at their best
are left alone.

    /usr/bin/python3 tools/recompress_pngs.py [PATH...]   (default: assets/ and dist/linux/icons/)
"""
import concurrent.futures
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

ROOT = pathlib.Path(__file__).resolve().parent.parent
DEFAULT = [ROOT / "assets", ROOT / "dist" / "linux" / "icons"]
# -nc -nb -np: no change of colour type, bit depth or palette; -strip all: no metadata chunks
# (nothing the game reads).
OPTIPNG = ["optipng", "-quiet", "-o5", "-nc", "-nb", "-np", "-strip", "all"]


def pixels(path):
    with Image.open(path) as im:
        im.load()
        return im.size, im.mode, im.tobytes(), im.getpalette() if im.mode == "P" else None


def recompress(path):
    """(old size, new size) of one file; the new file replaces the old only when it is smaller
    and pixel for pixel the same. Raises on a pixel difference, which optipng must never make."""
    old = path.stat().st_size
    with tempfile.TemporaryDirectory() as tmp:
        out = pathlib.Path(tmp) / path.name
        shutil.copyfile(path, out)
        subprocess.run(OPTIPNG + [str(out)], check=True)
        new = out.stat().st_size
        if new >= old:
            return old, old
        if pixels(out) != pixels(path):
            raise RuntimeError("%s: the recompressed picture differs; kept the old one" % path)
        shutil.copyfile(out, path)
        return old, new


def main():
    roots = [pathlib.Path(a).resolve() for a in sys.argv[1:]] or DEFAULT
    files = sorted(p for r in roots for p in ([r] if r.is_file() else r.rglob("*.png")))
    if shutil.which("optipng") is None:
        print("recompress_pngs: optipng is missing (apt-get install optipng)")
        return 1
    before = after = changed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        for path, (old, new) in zip(files, pool.map(recompress, files)):
            before += old
            after += new
            changed += new < old
    print("recompress_pngs: %d pictures, %d smaller: %d -> %d bytes (%.1f %% less)" %
          (len(files), changed, before, after, 100.0 * (before - after) / max(before, 1)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
