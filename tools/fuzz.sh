#!/usr/bin/env bash
# Runs every libFuzzer target the build registered (BUILD_DIR/fuzz/fuzzers.txt: name, program,
# seed corpus, kept crashes) for a bounded time each, starting from its checked-in corpus and
# the crashes kept beside it. A crash it finds is to be kept in that crashes folder, where the
# test build's ctest case NAME_replay replays it from then on.
# Usage: tools/fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-30}
list=$build/fuzz/fuzzers.txt
[ -s "$list" ] || { echo "error: no fuzz targets registered in $list" >&2; exit 1; }
work=$(mktemp -d)
artifacts=$(cd "$build" && pwd)/artifacts
mkdir -p "$artifacts"
trap 'rm -rf "$work"' EXIT
ran=0
while IFS=$'\t' read -r name program corpus crashes; do
  [ -n "$name" ] || continue
  [ -x "$program" ] || { echo "error: $name was not built ($program)" >&2; exit 1; }
  if [ -z "$(find "$corpus" -type f -print -quit 2>/dev/null)" ]; then
    echo "error: $name has no seed inputs in $corpus" >&2
    exit 1
  fi
  # New inputs go to a folder of this run; the checked-in corpus is only read.
  mkdir -p "$work/$name"
  echo "=== $name for ${seconds}s from $(find "$corpus" -type f | wc -l) seeds"
  # The run's progress lines go to a log; a failure shows it whole, success its summary.
  log="$work/$name.log"
  rm -f "$artifacts/$name"-*
  seeds=("$corpus")
  [ ! -d "$crashes" ] || seeds+=("$crashes")
  if ! (cd "$work" && "$program" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$artifacts/$name-" \
        "$work/$name" "${seeds[@]}" >"$log" 2>&1 </dev/null); then
    cat "$log"
    echo "error: $name failed" >&2
    for found in "$artifacts/$name"-*; do
      [ -f "$found" ] || continue
      echo "Keep the input: copy $found into $crashes/ (a name that says what it breaks)," \
        "fix the fault, and ctest -R ${name}_replay replays it from then on." >&2
    done
    exit 1
  fi
  grep -E '^Done |^stat::(number_of_executed_units|peak_rss_mb)' "$log" || tail -3 "$log"
  ran=$((ran + 1))
done <"$list"
[ "$ran" -gt 0 ] || { echo "error: no fuzz targets in $list" >&2; exit 1; }
echo "Ran $ran fuzz targets"
