#!/usr/bin/env python3
"""CPU share and memory of the game's window on the screens that move a little or not at all.

Runs tools/window_probe on each screen, several times, and prints the median (and the spread) of
the window's map, first paint, CPU share and resident memory. Every program given is measured on
the same screens in turn, run after run, so figures taken side by side see the same machine load.

    tools/window_figures.py --probe build/window_probe [--runs 5] [--cpu 10] [--json FILE] PROGRAM...

Needs an X display; without DISPLAY it starts itself again under `xvfb-run -a`. A program is
`LABEL=PATH` or just `PATH`.
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# name, what the player sees, program arguments, seconds to wait after the first paint, seconds
# measured (None: the --cpu value). The loading screen is measured while its bar moves.
SCREENS = [
    ("loading", "loading screen while its bar moves", ["--scene", "Loading"], 0.3, 2.5),
    ("hint", "level 1 with its hint pulsing", ["--form", "GameUI"], 4.0, None),
    ("clock", "level screen with its clock ticking", ["--form", "GameUI@match"], 3.0, None),
    ("menu", "still main menu", ["--scene", "Game"], 2.0, None),
]

# The main menu without the first-start consent pop-up: a player who has answered it.
MENU_SCRIPT = "wait 8\ntap SimConsent/Card/AcceptBtn\nwait 1\n"


def prepare_menu_data(program, assets, folder):
    """A data folder whose player has answered the consent pop-up (so the menu stands alone)."""
    script = os.path.join(folder, "consent.txt")
    with open(script, "w") as f:
        f.write(MENU_SCRIPT)
    data = os.path.join(folder, "menu-data")
    subprocess.run(
        [program, "--headless", "--assets", assets, "--data-dir", data, "--script", script],
        check=True,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    return data


def probe(probe_path, program, assets, args, data, settle, seconds):
    cmd = [probe_path, "--settle", str(settle), "--cpu", str(seconds), "--", program, "--assets", assets,
           "--data-dir", data, "--seed", "7"] + args
    out = subprocess.run(cmd, capture_output=True, text=True, env=dict(os.environ, SDL_AUDIODRIVER=""))
    got = dict((k, float(v)) for k, v in re.findall(r"(\w+)=(-?[\d.]+)", out.stdout))
    if not all(k in got for k in ("mapped_ms", "first_paint_ms", "cpu_percent", "rss_mb")):
        sys.stderr.write("window_figures: no figures from %s\n%s%s" % (" ".join(cmd), out.stdout, out.stderr))
        return None
    return got


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--probe", required=True, help="the window_probe program")
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--cpu", type=float, default=10.0, help="seconds measured on a still screen")
    ap.add_argument("--screens", default=",".join(s[0] for s in SCREENS), help="comma-separated names")
    ap.add_argument("--json", help="also write the medians here: {program: {screen: {figure: value}}}")
    ap.add_argument("programs", nargs="+")
    a = ap.parse_args()
    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            sys.exit("window_figures: needs an X display or xvfb-run")
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv)
    programs = [(p.split("=", 1) if "=" in p else (os.path.basename(p), p)) for p in a.programs]
    wanted = a.screens.split(",")
    screens = [s for s in SCREENS if s[0] in wanted]
    results = {}  # (label, screen) -> [the probe's figures of each run]
    with tempfile.TemporaryDirectory(prefix="qm-window-") as tmp:
        menu_data = {}
        for label, path in programs:
            os.makedirs(os.path.join(tmp, label))
            menu_data[label] = prepare_menu_data(path, a.assets, os.path.join(tmp, label))
        for run in range(a.runs):
            for name, _, args, settle, seconds in screens:
                for label, path in programs:
                    data = os.path.join(tmp, label, "run-%d-%s" % (run, name))
                    if name == "menu":
                        shutil.copytree(menu_data[label], data)
                    got = probe(a.probe, path, a.assets, args, data, settle, seconds or a.cpu)
                    if got:
                        results.setdefault((label, name), []).append(got)
    print("window figures: median of %d runs (min..max), %s" % (a.runs, os.uname().nodename))
    row = "%-8s %-38s %-10s %9s %12s %24s %8s"
    print(row % ("screen", "", "program", "mapped ms", "first paint", "cpu % of a core", "RSS MiB"))
    for name, what, _, _, _ in screens:
        for label, _ in programs:
            got = results.get((label, name), [])
            if not got:
                print(row % (name, what, label, "-", "-", "-", "-"))
                continue
            med = lambda key: statistics.median(g[key] for g in got)
            cpu = [g["cpu_percent"] for g in got]
            print(row % (name, what, label, "%.0f" % med("mapped_ms"), "%.0f ms" % med("first_paint_ms"),
                         "%.3f (%.3f..%.3f)" % (med("cpu_percent"), min(cpu), max(cpu)), "%.0f" % med("rss_mb")))
    if a.json:
        medians = {}
        for (label, name), got in results.items():
            medians.setdefault(label, {})[name] = {k: statistics.median(g[k] for g in got) for k in got[0]}
        with open(a.json, "w") as f:
            json.dump({"runs": a.runs, "figures": medians}, f, indent=1)

if __name__ == "__main__":
    main()
