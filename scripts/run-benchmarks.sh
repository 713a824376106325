#!/usr/bin/env bash
# Runs every benchmark program of a build folder and prints its figures. Benchmarks never
# pass or fail on time; a crash still fails this script.
set -euo pipefail
build=${1:-build}
shopt -s nullglob
found=0
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 "${@:2}"
done
[ "$found" = 1 ] || { echo "no benchmarks under $build/bench (build first)"; exit 1; }
