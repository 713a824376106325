#!/usr/bin/python3
"""Writes the documents the package installs, compressed as Debian wants them (gzip -9, no name
and no time stamp, so the same input gives the same bytes):

    package_docs.py manpage PROGRAM OUT.gz   the quillmar(6) manual page from PROGRAM --help
    package_docs.py gzip FILE OUT.gz         any file, compressed

The manual page follows the --help text: every option with its argument and description, and
the exit codes, so it cannot drift from the program.
"""
import gzip
import re
import subprocess
import sys

SUMMARY = "casual tile-matching puzzle game"
DESCRIPTION = (
    "Quillmar shows a board of picture tiles dealt in pairs. Tap two equal tiles; when a path of "
    "at most two turns through empty cells joins them, they vanish. 600 levels bring timers, bomb "
    "tiles and sliding boards; props and unlockable picture themes are bought with gold earned in "
    "play. Without options the game opens its window; the options below run it without one, for "
    "tests and scripts.")


def roff(text):
    """Escapes text for a manual page line: backslashes, minus signs, and a leading dot or quote."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def parse_help(help_text):
    """([(option, argument, description)], exit code text) from the --help text."""
    options, exits, current, in_exits = [], [], None, False
    for line in help_text.splitlines():
        if line.startswith("usage:"):
            continue
        if line.startswith("exit codes:"):
            in_exits = True
            exits.append(line[len("exit codes:"):].strip())
            continue
        if in_exits:
            exits.append(line.strip())
            continue
        m = re.match(r"^  (-\S+(?:\|\S+)*)(?: ((?:[A-Z][A-Za-z|x]*|[a-z]+\|[a-z|]+)))?\s{2,}(.*)$", line)
        if m:
            current = [m.group(1), m.group(2) or "", m.group(3).strip()]
            options.append(current)
        elif current and line.startswith("    "):
            current[2] += " " + line.strip()
    return options, " ".join(exits)


def manpage(program):
    help_text = subprocess.run([program, "--help"], check=True, capture_output=True, text=True).stdout
    version = subprocess.run([program, "--version"], check=True, capture_output=True, text=True).stdout.strip()
    options, exits = parse_help(help_text)
    if not options:
        raise SystemExit("package_docs: no options found in the --help text")
    out = ['.TH QUILLMAR 6 "" "%s" "Games"' % roff(version),
           ".SH NAME", "quillmar \\- " + roff(SUMMARY),
           ".SH SYNOPSIS", ".B quillmar", "[\\fIoptions\\fR]",
           ".SH DESCRIPTION", roff(DESCRIPTION),
           ".SH OPTIONS"]
    for option, argument, text in options:
        out.append(".TP")
        out.append("\\fB%s\\fR" % roff(option) + (" \\fI%s\\fR" % roff(argument) if argument else ""))
        out.append(roff(text))
    out += [".SH EXIT STATUS", roff(exits),
            ".SH FILES",
            ".TP", "\\fI~/.local/share/quillmar/prefs.json\\fR",
            roff("The player's progress and settings (under $XDG_DATA_HOME when it is set)."),
            ".TP", "\\fI/usr/share/quillmar/assets\\fR",
            roff("The game's pictures, sounds, fonts, texts and configuration.")]
    return "\n".join(out) + "\n"


def write_gz(data, out):
    with open(out, "wb") as f:
        with gzip.GzipFile(filename="", mode="wb", fileobj=f, compresslevel=9, mtime=0) as z:
            z.write(data)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("manpage", "gzip"):
        print(__doc__)
        return 2
    kind, src, out = sys.argv[1:]
    if kind == "manpage":
        write_gz(manpage(src).encode("utf-8"), out)
    else:
        with open(src, "rb") as f:
            write_gz(f.read(), out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
