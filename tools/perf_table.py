#!/usr/bin/env python3
"""Prints the table of docs/performance.md with the figures of one `make bench` run.

    tools/perf_table.py FOLDER

FOLDER holds what scripts/run-benchmarks.sh leaves there: each benchmark program's JSON output
(bench_*.json), the window figures (window.json), the installed-size line (install.txt), and the
machine before and after (machine-*.txt). A figure the run did not produce is shown as "-".
The peer's column and the before column are the team's side-by-side measurement, quoted, not
measured here.
"""

import glob
import json
import os
import re
import sys

BOARDS = {1: "6 × 4", 2: "8 × 5", 3: "10 × 6", 4: "12 × 7"}

# Quillmar as the team measured it beside the peer, before frames were drawn only where they
# changed and before the lean install (quoted, like the peer's column).
BEFORE = {
    "Window mapped, from exec": "54 ms",
    "First paint (loading screen), from exec": "85 ms",
    "Memory (resident) on the level screen / the menu": "45 MB",
    "CPU, loading screen while its bar moves": "28 %",
    "CPU, level 1 with its hint pulsing": "8.6 %",
    "CPU, level screen, clock ticking": "0.62 %",
    "Installed size (`make install`): program and assets / whole prefix": "61 MiB (10.9 MiB stripped)",
}

# The Reproduce column's keys, as docs/performance.md explains them.
COMMANDS = [
    ("W", "tools/window_figures.py --probe build/window_probe --runs 3 --cpu 5 build/quillmar"),
    ("F", "build/bench/bench_level --benchmark_filter=PerBoard"),
    ("T", "build/bench/bench_level --benchmark_filter=TapTo"),
    ("S", "build/bench/bench_save --benchmark_filter='SaveAfterMatch/1|SaveThatWaits'"),
    ("A", "build/bench/bench_level --benchmark_filter=Autoplay"),
    ("D", "build/bench/bench_level --benchmark_filter=DuringMatch"),
    ("I", "cmake --install build --prefix DIR, then du -sb (scripts/run-benchmarks.sh)"),
]


def load_benchmarks(folder):
    """{benchmark name: its JSON entry} over every bench_*.json (aggregates under NAME_AGG)."""
    found = {}
    for path in sorted(glob.glob(os.path.join(folder, "bench_*.json"))):
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            sys.stderr.write("perf_table: cannot read %s: %s\n" % (path, e))
            continue
        for b in data.get("benchmarks", []):
            found[b["name"]] = b
    return found


def load_json(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def read_text(path):
    try:
        with open(path) as f:
            return f.read().strip()
    except OSError:
        return ""


class Table:
    def __init__(self, benchmarks, window):
        self.b = benchmarks
        self.w = window
        self.rows = []

    def counter(self, name, key, fmt):
        entry = self.b.get(name)
        if not entry or key not in entry:
            return "-"
        return fmt % entry[key]

    def window(self, screen, key, fmt):
        got = self.w.get(screen, {}).get(key)
        return "-" if got is None or got < 0 else fmt % got

    def row(self, what, ours, peer, goal, key):
        self.rows.append((what, ours, BEFORE.get(what, ""), peer, goal, key))

    def print(self):
        print("| What | Quillmar | Before | Peer | Goal | Reproduce |")
        print("|---|---|---|---|---|---|")
        for r in self.rows:
            print("| %s | %s | %s | %s | %s | %s |" % r)
        print()
        for key, command in COMMANDS:
            print("%s: %s" % (key, command))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    window = load_json(os.path.join(folder, "window.json")) or {}
    figures = window.get("figures", {})
    t = Table(load_benchmarks(folder), figures.get("quillmar", next(iter(figures.values()), {})))
    t.row("Window mapped, from exec", t.window("loading", "mapped_ms", "%.0f ms"), "226 ms", "", "W")
    t.row("First paint (loading screen), from exec", t.window("loading", "first_paint_ms", "%.0f ms"), "250 ms", "",
          "W")
    t.row("Memory (resident) on the level screen / the menu",
          "%s / %s" % (t.window("clock", "rss_mb", "%.0f MiB"), t.window("menu", "rss_mb", "%.0f MiB")), "120 MB",
          "", "W")
    t.row("CPU, loading screen while its bar moves", t.window("loading", "cpu_percent", "%.2f %% of a core"), "",
          "≤ 8 %", "W")
    t.row("CPU, level 1 with its hint pulsing", t.window("hint", "cpu_percent", "%.2f %%"), "", "≤ 2 %", "W")
    t.row("CPU, level screen, clock ticking", t.window("clock", "cpu_percent", "%.2f %%"), "0.12 %", "≤ 0.2 %", "W")
    t.row("CPU, still main menu", t.window("menu", "cpu_percent", "%.2f %%"), "", "≤ 0.15 %", "W")
    for w, h in ((540, 960), (1080, 1920)):
        for board, size in BOARDS.items():
            name = "BM_LevelFramePerBoard/board:%d/w:%d/h:%d/iterations:600" % (board, w, h)
            t.row("Frame in play, %s board, %d × %d, p50 / p99" % (size, w, h),
                  "%s / %s" % (t.counter(name, "median_ms", "%.2f ms"), t.counter(name, "p99_ms", "%.2f ms")), "",
                  "", "F")
    for board, size in BOARDS.items():
        name = "BM_TapToNextPairList/board:%d" % board
        t.row("Tap to the next pair list, %s board, p50 / p99" % size,
              "%s / %s" % (t.counter(name, "median_us", "%.0f µs"), t.counter(name, "p99_us", "%.0f µs")), "", "",
              "T")
    t.row("A save after a match, main thread's share, p50 / p99",
          "%s / %s" % (t.counter("BM_SaveAfterMatch/1", "median_us", "%.0f µs"),
                       t.counter("BM_SaveAfterMatch/1", "p99_us", "%.0f µs")), "", "", "S")
    t.row("A save that waits for the disk (win, gold, revive), p50 / p99",
          "%s / %s" % (t.counter("BM_SaveThatWaits", "median_us", "%.0f µs"),
                       t.counter("BM_SaveThatWaits", "p99_us", "%.0f µs")), "", "", "S")
    t.row("Whole level table (600 levels) by autoplay, headless",
          t.counter("BM_WholeTableAutoplay/iterations:1/manual_time", "real_time", "%.1f s"), "", "", "A")
    name = "BM_LevelFrameDuringMatch/w:540/h:960/draw:0/iterations:900/repeats:5_median"
    t.row("Level frame during a match without drawing", t.counter(name, "real_time", "%.3f ms"), "", "", "D")
    installed = read_text(os.path.join(folder, "install.txt"))
    m = re.search(r"program \+ assets ([\d.]+) MiB, whole prefix ([\d.]+) MiB", installed)
    t.row("Installed size (`make install`): program and assets / whole prefix",
          "%s MiB / %s MiB" % m.groups() if m else "-", "4.2 MiB", "≤ 3.5 MiB", "I")
    t.print()
    if installed:
        print()
        print(installed)
    for when in ("before", "after"):
        text = read_text(os.path.join(folder, "machine-%s.txt" % when))
        if text:
            print("%s (%s the run)" % (text, when))


if __name__ == "__main__":
    main()
