#!/usr/bin/python3
"""Kills the game at random moments and checks that the player's progress survives each time.

Runs headless autoplay on one data folder and SIGKILLs it, either after a random delay or
right after it reports a won level, then restarts it. Before every restart it checks that the
preference file parses, that the level on disk never went down, that nothing was kept aside
as damaged (no prefs.json.corrupt-* file, no USER_SAVE_BAD_* record), and that every start
succeeded. A win the game had reported but the disk does not hold after the kill is counted as
lost. At the end one more run must play a level and exit cleanly.

    tools/soak.py [--kills N] [--seed S] [--binary build/quillmar] [--data-dir DIR]

Prints one line per kill with --verbose, then the kills survived and anything lost. Exits 1
when a check fails or a won level was lost.
"""
import argparse
import json
import os
import pathlib
import pty
import random
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
WIN = re.compile(rb"^level\s+(\d+)\s.*\swin")


def read_record(folder):
    """(level, problems) from the data folder as a fresh start would find it; level 0 before the
    first save."""
    problems = []
    aside = sorted(p.name for p in folder.iterdir() if ".corrupt-" in p.name)
    if aside:
        problems.append("kept aside as damaged: " + ", ".join(aside))
    prefs = folder / "prefs.json"
    if not prefs.exists():
        return 0, problems
    try:
        doc = json.loads(prefs.read_text(encoding="utf-8"))
        entries = {e["key"]: e for e in doc["entries"]}
    except (ValueError, KeyError, TypeError) as e:
        return 0, problems + ["prefs.json does not parse: %s" % e]
    bad = sorted(k for k in entries if k.startswith("USER_SAVE_BAD_"))
    if bad:
        problems.append("player record kept aside as " + ", ".join(bad))
    if "USER_SAVE" not in entries:
        return 0, problems
    try:
        record = json.loads(entries["USER_SAVE"]["string"])
        return int(record["level"]), problems
    except (ValueError, KeyError, TypeError) as e:
        return 0, problems + ["USER_SAVE does not parse: %s" % e]


class Run:
    """One autoplay process with its output on a terminal, so every line arrives as printed."""

    def __init__(self, binary, folder, seed):
        master, slave = pty.openpty()
        self.master = master
        self.proc = subprocess.Popen(
            [binary, "--headless", "--autoplay", "1000000", "--seed", str(seed), "--data-dir", str(folder)],
            stdin=subprocess.DEVNULL, stdout=slave, stderr=subprocess.DEVNULL, close_fds=True)
        os.close(slave)
        self.buffer = b""
        self.won = 0  # the highest level it reported won

    def lines(self, timeout):
        """Lines printed within timeout seconds (fewer when the process ends)."""
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                return
            try:
                chunk = os.read(self.master, 4096)
            except OSError:  # the terminal closed: the process ended
                return
            if not chunk:
                return
            self.buffer += chunk
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                m = WIN.match(line.strip())
                if m:
                    self.won = max(self.won, int(m.group(1)))
                yield line

    def kill(self):
        """SIGKILL; the exit code when it had already ended by itself, else None."""
        ended = self.proc.poll()
        if ended is None:
            self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()
        os.close(self.master)
        return ended


def soak(binary, folder, kills, rng, verbose):
    failures, lost = [], 0
    best = 0  # the highest level seen on disk so far
    for k in range(kills):
        run = Run(binary, folder, seed=rng.randrange(1, 1 << 30))
        if rng.random() < 0.5:
            how = "after a win"
            wins_to_see = rng.randint(1, 4)
            deadline = time.monotonic() + 10
            for line in run.lines(10):
                if WIN.match(line.strip()):
                    wins_to_see -= 1
                    if wins_to_see == 0 or time.monotonic() > deadline:
                        break
        else:
            how = "at random"
            for _ in run.lines(rng.uniform(0.0, 0.4)):
                pass
        ended = run.kill()
        level, problems = read_record(folder)
        if ended is not None:
            problems.append("the game ended by itself with code %d before the kill" % ended)
        if level < best:
            problems.append("the level went down from %d to %d" % (best, level))
        if run.won and level < run.won + 1:
            lost += run.won + 1 - level
            problems.append("won level %d was reported, the disk holds level %d" % (run.won, level))
        best = max(best, level)
        if verbose:
            print("kill %3d %-11s reported won %4d, on disk level %4d%s" %
                  (k + 1, how, run.won, level, "  " + "; ".join(problems) if problems else ""))
        failures += ["kill %d: %s" % (k + 1, p) for p in problems]
    # The start after the last kill plays a level and exits cleanly.
    final = subprocess.run([binary, "--headless", "--autoplay", "1", "--data-dir", str(folder)],
                           capture_output=True, text=True, timeout=120)
    level, problems = read_record(folder)
    if final.returncode != 0:
        problems.append("the last start failed with code %d: %s" % (final.returncode, final.stdout[-300:]))
    if level < best:
        problems.append("the level went down from %d to %d after the last start" % (best, level))
    failures += ["last start: %s" % p for p in problems]
    return failures, lost, max(best, level)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--kills", type=int, default=40)
    ap.add_argument("--seed", type=int, default=None, help="seed of the kill moments (default: random)")
    ap.add_argument("--binary", default=str(ROOT / "build" / "quillmar"))
    ap.add_argument("--data-dir", help="the data folder (default: a new temporary one)")
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    start = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="quillmar-soak-") as tmp:
        folder = pathlib.Path(args.data_dir or tmp)
        folder.mkdir(parents=True, exist_ok=True)
        failures, lost, level = soak(args.binary, folder, args.kills, rng, args.verbose)
    for f in failures:
        print("soak: " + f)
    print("soak: %d kills, %d survived; %d won levels lost; reached level %d in %.1f s (seed %d)" %
          (args.kills, args.kills - len({f.split(":")[0] for f in failures if f.startswith("kill")}), lost,
           level, time.monotonic() - start, seed))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
