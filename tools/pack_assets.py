#!/usr/bin/python3
"""Makes the resource store that the desktop install ships, from the source tree's assets/.

    tools/pack_assets.py SRC DST [--jobs N]

Everything is copied as it is, except:
  - JSON files lose the white space between their tokens (every token is kept byte for byte,
    so the game reads the same values);
  - a PNG becomes a lossless WebP when that is smaller and decodes to exactly the same pixels,
    transparent ones included (cwebp -lossless -exact; checked here pixel for pixel);
  - licenses/ and LICENSES.md stay out (the package's copyright file carries them).
A file whose output is newer than its source is left alone, so a second run costs nothing. Files
in DST that the source no longer has are removed. Prints what it saved.
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

SKIP = {"licenses", "LICENSES.md"}


def strip_json(text):
    """The JSON text without white space outside strings; fails on a file that is not JSON-like
    (an unterminated string)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            if j >= n:
                raise ValueError("unterminated string")
            out.append(text[i : j + 1])
            i = j + 1
        elif c in " \t\r\n":
            i += 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def same_pixels(png, webp):
    from PIL import Image

    with Image.open(png) as a, Image.open(webp) as b:
        a, b = a.convert("RGBA"), b.convert("RGBA")
        return a.size == b.size and a.tobytes() == b.tobytes()


def pack_png(src, dst_dir, rel):
    """Writes the smaller of the PNG and its lossless WebP; returns the file written."""
    png_out = dst_dir / rel
    webp_out = png_out.with_suffix(".webp")
    with tempfile.TemporaryDirectory() as tmp:
        trial = pathlib.Path(tmp) / "t.webp"
        subprocess.run(["cwebp", "-quiet", "-lossless", "-exact", "-z", "9", "-metadata", "none", str(src),
                        "-o", str(trial)], check=True)
        if trial.stat().st_size < src.stat().st_size and same_pixels(src, trial):
            shutil.copyfile(trial, webp_out)
            png_out.unlink(missing_ok=True)
            return webp_out
    shutil.copyfile(src, png_out)
    webp_out.unlink(missing_ok=True)
    return png_out


def outputs_of(rel):
    if rel.suffix == ".png":
        return [rel, rel.with_suffix(".webp")]
    return [rel]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("src")
    ap.add_argument("dst")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = ap.parse_args()
    src, dst = pathlib.Path(args.src), pathlib.Path(args.dst)
    if not shutil.which("cwebp"):
        sys.exit("pack_assets: cwebp is missing (Debian package webp; scripts/install-deps.sh installs it)")

    wanted = set()
    work = []
    before = after = 0
    for path in sorted(src.rglob("*")):
        rel = path.relative_to(src)
        if rel.parts[0] in SKIP or not path.is_file():
            continue
        wanted.update(outputs_of(rel))
        before += path.stat().st_size
        done = [dst / o for o in outputs_of(rel) if (dst / o).exists()]
        if done and done[0].stat().st_mtime >= path.stat().st_mtime:
            after += done[0].stat().st_size
            continue
        work.append(rel)

    def pack(rel):
        s, d = src / rel, dst / rel
        d.parent.mkdir(parents=True, exist_ok=True)
        if rel.suffix == ".png":
            return pack_png(s, dst, rel)
        if rel.suffix == ".json":
            text = s.read_text(encoding="utf-8")
            packed = strip_json(text)
            if json.loads(packed) != json.loads(text):
                raise ValueError(f"{rel}: packing changed what the file says")
            d.write_text(packed, encoding="utf-8")
            return d
        shutil.copyfile(s, d)
        return d

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for out in pool.map(pack, work):
            after += out.stat().st_size

    for path in sorted(dst.rglob("*"), reverse=True):
        if path.is_file() and path.relative_to(dst) not in wanted:
            path.unlink()
        elif path.is_dir() and not any(path.iterdir()):
            path.rmdir()
    print(f"pack_assets: {len(work)} files packed; {before / 1048576:.2f} MiB of assets ship as {after / 1048576:.2f} MiB")


if __name__ == "__main__":
    main()
