#!/usr/bin/python3
# Generates the level table and board sizes, assets/Config/LevelConfig.json.
#
# Re-run from the repository root (plain Python 3, no extra packages):
#
#     python3 tools/gen_levels.py            # rewrite assets/Config/LevelConfig.json
#     python3 tools/gen_levels.py --summary  # also print the difficulty curve per range of levels
#
# The table is deterministic (fixed seed): running it twice gives the same file.
#
# How the game reads it: entry k serves level k + 1 up to level 502; later levels replay entries
# 15 + ((level - 503) mod (count - 502)). With 600 entries that is entries 15..112 (levels 16..113)
# over and over, and entries 502..599 are never reached. So:
#   * levels 1..15 are a hand-made introduction that is never replayed;
#   * from level 16 the table runs in waves of seven levels (six building up, the seventh a
#     breather); level 16 opens a wave and level 113 is a breather, so the replay loop 16..113
#     is made of whole waves and its seam (113 -> 16) falls between two waves;
#   * each new rule is met first on a small board with extra time.

import argparse
import json
import math
import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "Config", "LevelConfig.json")

SEED = 20261223
COUNT = 600
LOOP_FIRST = 15  # first entry replayed after level 502
LAST_DIRECT = 502

# rows x cols (rows are vertical). Every board has an even number of cells.
SIZES = {"1": (6, 4), "2": (8, 5), "3": (10, 6), "4": (12, 7)}

# Portrait fit: the board plus its one-cell rim must fit the 1080-wide design area below a top bar
# and above the prop buttons, with tiles large enough to tap.
DESIGN_W, BOARD_H, MIN_PITCH = 1080, 1440, 96

WAVE = 7  # levels per wave from level 16; the last level of a wave is a breather
WAVE_START = 16

# Level where each rule first appears (its introduction level).
FIRST_LEFT, FIRST_UP, FIRST_RIGHT = 17, 21, 25
FIRST_BOMB = 31
FIRST_BIG = 37  # first 12 x 7 board
FIRST_BOMB_SLIDE = 51
FIRST_CYCLE = 80
FIRST_BOMB_CYCLE = 150

# Hand-made introduction, levels 1..15: (size, moveType, haveBomb, breather)
INTRO = [
    ("1", 0, False, False), ("1", 0, False, False), ("1", 0, False, False), ("2", 0, False, False),
    ("1", 0, False, True), ("2", 0, False, False), ("2", 0, False, False), ("1", 0, False, True),
    ("2", 0, False, False), ("2", 0, False, False), ("1", 1, False, False), ("2", 0, False, False),
    ("2", 1, False, False), ("3", 0, False, False), ("2", 0, False, True),
]
# Introduction levels of later rules: level -> (size, moveType, haveBomb)
FIRSTS = {
    FIRST_LEFT: ("2", 2, False),
    FIRST_UP: ("2", 3, False),
    FIRST_RIGHT: ("2", 4, False),
    FIRST_BOMB: ("2", 0, True),
    FIRST_BIG: ("4", 0, False),
    FIRST_BOMB_SLIDE: ("2", 1, True),
    FIRST_CYCLE: ("2", 5, False),
    FIRST_BOMB_CYCLE: ("3", 5, True),
}


def wave_pos(level):
    return (level - WAVE_START) % WAVE


def is_breather(level):
    return level >= WAVE_START and wave_pos(level) == WAVE - 1


def ramp(level):
    """Long-term difficulty, 0 at level 16 rising towards 1 (0.55 at 113, 0.9 near 300)."""
    return 1.0 - math.exp(-max(0, level - WAVE_START) / 120.0)


def seconds_per_pair(level):
    """Time allowed per pair: 10 s at level 1, about 5.3 s at 113, settling at 4.6 s."""
    return 4.6 + 5.4 * math.exp(-(level - 1) / 55.0)


def level_time(level, size, move, bomb, breather, intro):
    rows, cols = SIZES[size]
    pairs = rows * cols // 2
    factor = 1.0
    if move == 5:
        factor *= 1.22
    elif move:
        factor *= 1.12
    if bomb:
        factor *= 1.06
    if breather:
        factor *= 1.25
    elif level >= WAVE_START:
        factor *= 1.06 - 0.06 * min(wave_pos(level), 5) / 5.0  # the wave's peak is a little tighter
    if intro:
        factor *= 1.15
    seconds = 10 + pairs * seconds_per_pair(level) * factor
    return max(60, int(5 * round(seconds / 5)))


def directions(level):
    dirs = [1]
    if level >= FIRST_LEFT:
        dirs.append(2)
    if level >= FIRST_UP:
        dirs.append(3)
    if level >= FIRST_RIGHT:
        dirs.append(4)
    return dirs


def max_size(level):
    return 2 if level < 14 else 3 if level < FIRST_BIG else 4


def generated(level, rng, recent_bombs, bomb_due):
    """(size, moveType, haveBomb, breather) of a level from 16 on. bomb_due carries the share of a
    bomb owed so far: bombs come as evenly as their rising rate allows, not in random clumps,
    because autoplay showed that bombs decide most lost levels and clumps made the clear rate jump
    between neighbouring ranges of levels."""
    r = ramp(level)
    p = wave_pos(level)
    breather = is_breather(level)
    d = 0.1 + 0.35 * r if breather else 0.15 + 0.7 * r + 0.15 * p / 5.0

    target = 1.0 + d * 3.5 + rng.gauss(0.0, 0.35)
    low = 1 if breather else 2
    size = min(max_size(level), max(low, int(round(target))))

    move = 0
    slide_chance = 0.0 if breather else 0.3 + 0.35 * r
    if rng.random() < slide_chance:
        move = rng.choice(directions(level))
        if not breather and level > FIRST_CYCLE and p >= 2 and rng.random() < 0.15 + 0.2 * r:
            move = 5

    bomb = False
    if not breather and level > FIRST_BOMB:
        bomb_due[0] += 0.12 + 0.25 * r
    if not breather and level > FIRST_BOMB and recent_bombs < 2 and bomb_due[0] >= 1.0:
        bomb_due[0] -= 1.0
        bomb = True
        if level < FIRST_BOMB_SLIDE:
            move = 0
        if move == 5 and (level < FIRST_BOMB_CYCLE or (size == "4" and p != 5)):
            move = rng.choice(directions(level))
    return str(size), move, bomb, breather


def build():
    rng = random.Random(SEED)
    levels = []
    recent_bombs = 0
    bomb_due = [0.5]
    for k in range(COUNT):
        level = k + 1
        intro = False
        if level <= len(INTRO):
            size, move, bomb, breather = INTRO[k]
            intro = level in (11, 14)  # first slide, first 10 x 6 board
        elif level in FIRSTS:
            size, move, bomb = FIRSTS[level]
            breather, intro = False, True
            rng.random()  # keep the random stream the same whatever the introduction levels are
        else:
            size, move, bomb, breather = generated(level, rng, recent_bombs, bomb_due)
        recent_bombs = recent_bombs + 1 if bomb else 0
        levels.append({"level": level, "size": size, "time": level_time(level, size, move, bomb, breather, intro),
                       "haveBomb": bomb, "moveType": move, "_breather": breather})
    return levels


def check(levels):
    for size, (rows, cols) in SIZES.items():
        if rows * cols % 2:
            sys.exit(f"gen_levels: size {size} has an odd number of cells")
        pitch = min(DESIGN_W / (cols + 2), BOARD_H / (rows + 2))
        if pitch < MIN_PITCH:
            sys.exit(f"gen_levels: size {size} gives {pitch:.0f}-unit tiles, below {MIN_PITCH}")
    if len(levels) <= LAST_DIRECT:
        sys.exit("gen_levels: the table must be longer than 502 entries for the replay loop")
    for e in levels:
        assert e["size"] in SIZES and 0 <= e["moveType"] <= 5 and e["time"] > 0
    loop_last = LOOP_FIRST + (len(levels) - LAST_DIRECT) - 1
    if not (levels[LOOP_FIRST]["level"] == WAVE_START and levels[loop_last]["_breather"]):
        sys.exit("gen_levels: the replay loop should run from a wave start to a breather")


def write(levels):
    lines = ["{", '  "level": [']
    for i, e in enumerate(levels):
        rec = {key: e[key] for key in ("level", "size", "time", "haveBomb", "moveType")}
        lines.append("    " + json.dumps(rec, separators=(", ", ": ")) + ("," if i + 1 < len(levels) else ""))
    lines.append("  ],")
    lines.append('  "size": {')
    items = list(SIZES.items())
    for i, (size, (rows, cols)) in enumerate(items):
        lines.append(f'    "{size}": {{"row": {rows}, "col": {cols}}}' + ("," if i + 1 < len(items) else ""))
    lines.append("  }")
    lines.append("}")
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def summary(levels):
    print("size  rows x cols  cells  tile pitch (design units)")
    for size, (rows, cols) in SIZES.items():
        pitch = min(DESIGN_W / (cols + 2), BOARD_H / (rows + 2))
        print(f'  "{size}"   {rows:2} x {cols}      {rows * cols:3}    {pitch:.0f}')
    ranges = [(1, 15), (16, 30), (31, 60), (61, 113), (114, 200), (201, 350), (351, 502), (503, 600)]
    print("\nlevels     sizes 1/2/3/4     time min-avg-max   bombs  move 0/1/2/3/4/5     breathers")
    for lo, hi in ranges:
        part = [e for e in levels if lo <= e["level"] <= hi]
        if not part:
            continue
        sizes = "/".join(str(sum(e["size"] == s for e in part)) for s in SIZES)
        moves = "/".join(str(sum(e["moveType"] == m for e in part)) for m in range(6))
        times = [e["time"] for e in part]
        note = "  (entries never reached)" if lo > LAST_DIRECT else ""
        print(f"{lo:3}-{hi:3}   {sizes:16}  {min(times):3}-{sum(times) // len(times):3}-{max(times):3}"
              f"        {sum(e['haveBomb'] for e in part):3}    {moves:20} {sum(e['_breather'] for e in part):3}{note}")


def main():
    ap = argparse.ArgumentParser(description="Generates assets/Config/LevelConfig.json")
    ap.add_argument("--summary", action="store_true", help="print the difficulty curve")
    args = ap.parse_args()
    levels = build()
    check(levels)
    write(levels)
    if args.summary:
        summary(levels)


if __name__ == "__main__":
    main()
