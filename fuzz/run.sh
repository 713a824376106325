#!/usr/bin/env bash
# Runs every fuzz target (or the ones named) for a while, in parallel, on the seed corpora.
#   fuzz/run.sh [SECONDS] [TARGET...]     (build first: see fuzz/README.md)
# Extra libFuzzer flags: QM_FUZZ_FLAGS="-max_len=16384"; workers per target: QM_FUZZ_WORKERS.
# New inputs go to build-fuzz/fuzz/corpus-<target>/; crashes to build-fuzz/fuzz/artifacts/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="${QM_FUZZ_BUILD:-$here/../build-fuzz}/fuzz"
seconds="${1:-180}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(prefs save config json templates script level pay)
workers="${QM_FUZZ_WORKERS:-2}"
mkdir -p "$bin/artifacts"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$bin/corpus-$t" "$bin/work-$t"
  rm -f "$bin/work-$t"/fuzz-*.log
  # Each job logs to work-<target>/fuzz-<job>.log.
  (cd "$bin/work-$t" && "$bin/fuzz_$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
      ${QM_FUZZ_FLAGS:-} -print_final_stats=1 -jobs="$workers" -workers="$workers" -artifact_prefix="$bin/artifacts/$t-" \
      "$bin/corpus-$t" "$here/corpus/$t" >/dev/null 2>&1) &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
for t in "${targets[@]}"; do
  runs=$(grep -ho 'stat::number_of_executed_units: [0-9]*' "$bin/work-$t"/fuzz-*.log 2>/dev/null |
    awk '{s+=$2} END {print s+0}')
  echo "== $t: $runs executions, $(ls "$bin/corpus-$t" | wc -l) corpus files"
done
ls "$bin/artifacts"
exit $status
