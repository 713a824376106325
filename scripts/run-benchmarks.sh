#!/usr/bin/env bash
# Runs every benchmark program of a build folder and prints its figures, then the game's window
# measured from outside (map, first paint, CPU share, memory), the installed size, and last the
# table of docs/performance.md filled in from this run. Benchmarks never pass or fail on time; a
# crash still fails this script. Needs an X display for the window figures: without DISPLAY it
# starts itself again under xvfb-run.
#   scripts/run-benchmarks.sh [BUILD [BENCHMARK FLAGS...]]
# QM_WINDOW_RUNS (default 3) and QM_WINDOW_CPU (seconds, default 5) set how long the window is
# watched; the figures in docs/performance.md were taken with the defaults. QM_BENCH_OUT=DIR keeps
# the run's raw figures (benchmark JSON, window.json) there.
set -euo pipefail
build=${1:-build}
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${QM_BENCH_OUT:-}" ]; then
  out=$QM_BENCH_OUT
  mkdir -p "$out"
else
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi

machine() {
  echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores," \
    "$(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo); load average $(cut -d' ' -f1-3 /proc/loadavg)"
}
machine | tee "$out/machine-before.txt"

shopt -s nullglob
found=0
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  QM_WINDOW_SECONDS=${QM_WINDOW_SECONDS:-10} "$b" --benchmark_min_time=0.2 \
    --benchmark_out="$out/$(basename "$b").json" --benchmark_out_format=json "${@:2}"
done
[ "$found" = 1 ] || { echo "no benchmarks under $build/bench (build first)"; exit 1; }

if [ -x "$build/window_probe" ] && [ -n "${DISPLAY:-}" ]; then
  echo "== window figures"
  python3 "$root/tools/window_figures.py" --probe "$build/window_probe" --runs "${QM_WINDOW_RUNS:-3}" \
    --cpu "${QM_WINDOW_CPU:-5}" --json "$out/window.json" "$build/quillmar"
else
  echo "== window figures: skipped (no $build/window_probe or no X display)"
fi

# Installed size: apparent bytes (du -sb) of a fresh `cmake --install`, the program with its
# resource store against the whole prefix (icons, manual page, desktop entry, package documents).
echo "== installed size"
if cmake --install "$build" --prefix "$out/prefix" >"$out/install.log"; then
  (
    cd "$out/prefix"
    mib() { du -sbc "$@" | awk 'END {printf "%.2f", $1 / 1048576}'; }
    exe=games/quillmar
    [ -e "$exe" ] || exe=bin/quillmar
    assets=share/quillmar/assets
    parts=$(du -sb "$exe" "$assets"/* | sort -rn | awk '{n = split($2, p, "/"); printf "%s%s %.2f MiB", s, (p[n] == "quillmar" ? "program" : p[n]), $1 / 1048576; s = ", "}')
    echo "installed: program + assets $(mib "$exe" "$assets") MiB, whole prefix $(mib .) MiB; largest first: $parts"
  ) | tee "$out/install.txt"
  rm -rf "$out/prefix"
else
  cat "$out/install.log"
  echo "installed: cmake --install failed"
fi

machine | tee "$out/machine-after.txt"
echo "== docs/performance.md, this run"
python3 "$root/tools/perf_table.py" "$out"
