#!/usr/bin/env bash
# Runs every benchmark program of a build folder; each prints its own ratios at the end.
set -euo pipefail
build=${1:-build/release}
shopt -s nullglob
status=0
for program in "$build"/bench/*/quillora_bench_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "=== $(basename "$program")"
  "$program" --benchmark_min_time=0.2 || status=1
done
exit $status
