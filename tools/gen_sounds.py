#!/usr/bin/env python3
"""Makes the game's music and sound effects: assets/Sound/{BGM,click,sucConnection,win}.ogg.

The tunes are written below as notes, saved as standard MIDI files, rendered with fluidsynth
through Debian's FluidR3 General MIDI sound font, trimmed and levelled with sox and encoded to
Ogg Vorbis with oggenc.

The background music is 16 bars at 120 beats a minute: exactly 32 s, which is a whole number of
fluidsynth's 64-sample blocks at 44.1 kHz. To make the loop seamless the 16 bars are rendered three
times in a row and the middle pass is cut out to the sample: its start carries the reverb tails of
the bars that come before it in the loop, and the pass after it begins exactly as it does, so the
end runs into the start without a jump. `check_loop` proves that on the encoded file with sox.

Needs: fluidsynth, fluid-soundfont-gm, sox, vorbis-tools (Debian). Run from the repository root:
    python3 tools/gen_sounds.py            # writes the four files and checks the loop
    python3 tools/gen_sounds.py --check    # only checks the committed loop
"""

import argparse
import array
import os
import shutil
import struct
import subprocess
import sys
import tempfile

SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Sound")
RATE = 44100
TPB = 480  # MIDI ticks per beat
BPM = 120
EIGHTH = TPB // 2
BAR = 4 * TPB
BARS = 16
LOOP_SAMPLES = BARS * 4 * RATE * 60 // BPM  # 1411200 = 32 s

# ---------------------------------------------------------------- a small MIDI writer


class Song:
    """Notes on channels; written as a type-0 standard MIDI file."""

    def __init__(self):
        self.events = []  # (tick, order, bytes)

    def program(self, channel, program):
        self.events.append((0, 0, bytes([0xC0 | channel, program])))

    def control(self, channel, number, value):
        self.events.append((0, 0, bytes([0xB0 | channel, number, value])))

    def note(self, channel, tick, length, pitch, velocity):
        self.events.append((tick, 2, bytes([0x90 | channel, pitch, velocity])))
        self.events.append((tick + length, 1, bytes([0x80 | channel, pitch, 0])))

    def end(self):
        return max(t for t, _, _ in self.events)

    def write(self, path, end_tick=None):
        def vlq(n):
            out = [n & 0x7F]
            n >>= 7
            while n:
                out.append(0x80 | (n & 0x7F))
                n >>= 7
            return bytes(reversed(out))

        tempo = 60_000_000 // BPM
        track = bytearray(vlq(0) + b"\xff\x51\x03" + tempo.to_bytes(3, "big"))
        now = 0
        for tick, _, data in sorted(self.events, key=lambda e: (e[0], e[1])):
            track += vlq(tick - now) + data
            now = tick
        last = max(now, end_tick or 0)
        track += vlq(last - now) + b"\xff\x2f\x00"
        with open(path, "wb") as f:
            f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, TPB))
            f.write(b"MTrk" + struct.pack(">I", len(track)) + track)


# ---------------------------------------------------------------- the background music

# General MIDI programs (0-based) and channels.
MARIMBA, PIZZICATO, BASS, GLOCKENSPIEL, CELESTA, XYLOPHONE, VIBES = 12, 45, 32, 9, 8, 13, 11
LEAD, CHORDS, LOW, SPARKLE, DRUMS = 0, 1, 2, 3, 9
KICK, CLAP, HAT, SHAKER, WOODBLOCK = 36, 39, 42, 70, 76

# Four bars a cycle: C, A minor, F, G. Triads in close voicing around middle C, bass roots.
CHORD_NOTES = {"C": (60, 64, 67), "Am": (57, 60, 64), "F": (57, 60, 65), "G": (55, 59, 62)}
ROOTS = {"C": 36, "Am": 33, "F": 29, "G": 31}
PROGRESSION = ["C", "Am", "F", "G"] * 4

# The tune, a bar a line: (pitch or None for a rest, length in eighths); every bar has 8.
A = [
    [(76, 2), (79, 2), (84, 2), (79, 1), (76, 1)],
    [(81, 2), (79, 1), (76, 1), (72, 2), (76, 2)],
    [(77, 2), (81, 2), (84, 2), (81, 1), (77, 1)],
    [(79, 3), (77, 1), (76, 2), (74, 2)],
]
A2 = A[:3] + [[(79, 2), (83, 2), (86, 3), (None, 1)]]
B = [
    [(84, 1), (83, 1), (84, 2), (79, 2), (76, 2)],
    [(81, 1), (79, 1), (81, 2), (76, 2), (72, 2)],
    [(77, 1), (79, 1), (81, 2), (84, 2), (81, 2)],
    [(79, 2), (81, 1), (79, 1), (77, 2), (74, 2)],
]
A3 = A[:3] + [[(79, 2), (77, 2), (74, 2), (71, 2)]]  # leads back into the first bar
MELODY = A + A2 + B + A3


def add_bgm_pass(song, start):
    """One pass of the 16 bars starting at tick start."""
    for bar, chord in enumerate(PROGRESSION):
        t0 = start + bar * BAR
        # Lead: the tune on marimba.
        t = t0
        for pitch, eighths in MELODY[bar]:
            if pitch is not None:
                song.note(LEAD, t, eighths * EIGHTH - 30, pitch, 96)
            t += eighths * EIGHTH
        assert t == t0 + BAR, f"bar {bar + 1} does not add up to 8 eighths"
        # Chords: plucked on the off-beats.
        for k in (1, 3, 5, 7):
            for p in CHORD_NOTES[chord]:
                song.note(CHORDS, t0 + k * EIGHTH, EIGHTH - 40, p, 62)
        # Bass: root, fifth, octave, fifth.
        r = ROOTS[chord]
        for k, p in enumerate((r, r + 7, r + 12, r + 7)):
            song.note(LOW, t0 + k * TPB, TPB - 60, p, 92)
        # Sparkle: a glockenspiel arpeggio in the second half.
        if bar >= 8:
            for k, p in enumerate(CHORD_NOTES[chord] + (CHORD_NOTES[chord][0] + 12,)):
                song.note(SPARKLE, t0 + k * TPB, TPB // 2, p + 24, 44)
        # Drums: kick on 1 and 3, clap on 2 and 4 (from bar 5), hats on the eighths, a shaker.
        for k in range(8):
            song.note(DRUMS, t0 + k * EIGHTH, 60, HAT, 46 if k % 2 == 0 else 30)
        for k in (0, 4):
            song.note(DRUMS, t0 + k * EIGHTH, 120, KICK, 88)
        if bar >= 4:
            for k in (2, 6):
                song.note(DRUMS, t0 + k * EIGHTH, 120, CLAP, 58)
        if bar >= 8:
            for k in (1, 3, 5, 7):
                song.note(DRUMS, t0 + k * EIGHTH, 60, SHAKER, 40)


def bgm_song(passes):
    song = Song()
    for ch, prog in ((LEAD, MARIMBA), (CHORDS, PIZZICATO), (LOW, BASS), (SPARKLE, GLOCKENSPIEL)):
        song.program(ch, prog)
    song.control(CHORDS, 10, 44)  # pan the chords a little left and the sparkle right
    song.control(SPARKLE, 10, 84)
    song.control(LEAD, 91, 40)  # reverb send
    for k in range(passes):
        add_bgm_pass(song, k * BARS * BAR)
    return song


# ---------------------------------------------------------------- the effects


def click_song():
    song = Song()
    song.note(DRUMS, 0, 120, WOODBLOCK, 100)
    return song


def connection_song():
    # Two bright notes up a fifth over a soft chord: a pair found.
    song = Song()
    song.program(0, CELESTA)
    song.program(1, VIBES)
    song.note(0, 0, 200, 88, 110)
    song.note(0, 110, 380, 95, 115)
    for p in (76, 79, 84):
        song.note(1, 110, 380, p, 55)
    return song


def win_song():
    # A quick rising arpeggio and a held C major chord with a glockenspiel on top.
    song = Song()
    song.program(0, XYLOPHONE)
    song.program(1, PIZZICATO)
    song.program(2, GLOCKENSPIEL)
    song.program(3, 48)  # string ensemble
    step = TPB // 3
    for k, p in enumerate((72, 76, 79, 84, 88, 91)):
        song.note(0, k * step, step, p, 100)
    hold = 6 * step
    for p in (60, 64, 67, 72):
        song.note(3, hold, 2 * TPB, p, 80)
    for p in (84, 88, 91, 96):
        song.note(2, hold, TPB, p, 70)
    song.note(0, hold, TPB, 96, 105)
    song.note(DRUMS, hold, 120, 49, 70)  # crash cymbal
    return song


# ---------------------------------------------------------------- rendering


def run(*cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def render(song, wav, tmp, end_tick=None):
    mid = wav[:-4] + ".mid"
    song.write(mid, end_tick)
    run("fluidsynth", "-n", "-i", "-q", "-g", "0.5", "-r", str(RATE), "-O", "float", "-T", "wav",
        "-F", wav, SOUND_FONT, mid)


def encode(wav, name, quality):
    out = os.path.join(OUT_DIR, name + ".ogg")
    # A fixed stream serial keeps the output the same from run to run.
    run("oggenc", "-Q", "-q", str(quality), "-s", "7301", "-o", out, wav)
    return out


def make_effect(song, name, seconds, tmp):
    raw = os.path.join(tmp, name + "_raw.wav")
    render(song, raw, tmp)
    wav = os.path.join(tmp, name + ".wav")
    fade = min(0.25, seconds / 3)
    run("sox", "-R", raw, "-b", "16", wav, "trim", "0", str(seconds), "gain", "-n", "-4",
        "fade", "t", "0.004", str(seconds), str(fade))
    return encode(wav, name, 4)


def make_bgm(tmp):
    raw = os.path.join(tmp, "bgm_raw.wav")
    render(bgm_song(3), raw, tmp, end_tick=3 * BARS * BAR + BAR)
    wav = os.path.join(tmp, "bgm.wav")
    # The middle pass, to the sample; levelled as a whole so the join stays continuous.
    run("sox", "-R", raw, "-b", "16", wav, "trim", f"{LOOP_SAMPLES}s", f"{LOOP_SAMPLES}s", "gain", "-n", "-3")
    return encode(wav, "BGM", 3)


# ---------------------------------------------------------------- the loop check


def samples(path):
    """The file decoded by sox as interleaved signed 16-bit stereo."""
    out = subprocess.run(["sox", path, "-t", "raw", "-e", "signed", "-b", "16", "-c", "2", "-r", str(RATE), "-"],
                         check=True, stdout=subprocess.PIPE).stdout
    a = array.array("h")
    a.frombytes(out)
    if sys.byteorder != "little":
        a.byteswap()
    return a


def check_loop(path):
    """True when the loop's end meets its start without a jump; prints the figures."""
    s = samples(path)
    frames = len(s) // 2
    ok = frames == LOOP_SAMPLES
    print(f"{os.path.basename(path)}: {frames} frames ({frames / RATE:.3f} s), expected {LOOP_SAMPLES}")
    # The step from the last frame to the first, against the steps inside the music.
    steps = sorted(abs(s[i + 2] - s[i]) for i in range(0, len(s) - 2))
    typical = steps[len(steps) * 99 // 100]  # 99th percentile
    join = max(abs(s[c] - s[len(s) - 2 + c]) for c in (0, 1))
    print(f"  step across the loop point {join}, 99th percentile of steps inside {typical}, largest {steps[-1]}")
    ok = ok and join <= typical
    # sox's own view of a stretch around the join: the last and first 20 ms played back to back.
    with tempfile.TemporaryDirectory() as tmp:
        tail, head, joined = (os.path.join(tmp, n) for n in ("tail.wav", "head.wav", "join.wav"))
        run("sox", path, tail, "trim", f"{frames - 882}s")
        run("sox", path, head, "trim", "0s", "882s")
        run("sox", tail, head, joined)
        stat = subprocess.run(["sox", joined, "-n", "stat"], stderr=subprocess.PIPE, text=True).stderr
        delta = next(float(l.split(":")[1]) for l in stat.splitlines() if l.startswith("Maximum delta"))
        whole = subprocess.run(["sox", path, "-n", "stat"], stderr=subprocess.PIPE, text=True).stderr
        whole_delta = next(float(l.split(":")[1]) for l in whole.splitlines() if l.startswith("Maximum delta"))
        print(f"  sox stat maximum delta: {delta:.6f} around the join, {whole_delta:.6f} over the whole loop")
        ok = ok and delta <= whole_delta
    print("  loop point: " + ("seamless" if ok else "JUMP"))
    return ok


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="only check the committed loop")
    args = ap.parse_args()
    bgm = os.path.join(OUT_DIR, "BGM.ogg")
    if args.check:
        return 0 if check_loop(bgm) else 1
    for tool in ("fluidsynth", "sox", "oggenc"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing: apt-get install fluidsynth sox vorbis-tools fluid-soundfont-gm")
    if not os.path.exists(SOUND_FONT):
        sys.exit(f"{SOUND_FONT} is missing: apt-get install fluid-soundfont-gm")
    os.makedirs(OUT_DIR, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        made = [make_bgm(tmp), make_effect(click_song(), "click", 0.18, tmp),
                make_effect(connection_song(), "sucConnection", 0.7, tmp),
                make_effect(win_song(), "win", 2.2, tmp)]
    total = 0
    for f in made:
        size = os.path.getsize(f)
        total += size
        print(f"{os.path.relpath(f)}: {size / 1024:.0f} KiB")
    print(f"assets/Sound: {total / 1024:.0f} KiB in all")
    return 0 if check_loop(bgm) else 1


if __name__ == "__main__":
    sys.exit(main())
