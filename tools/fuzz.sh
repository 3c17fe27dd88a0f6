#!/usr/bin/env bash
# Runs every libFuzzer target of a build folder for a bounded time each.
# Usage: tools/fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-30}
shopt -s nullglob
targets=("$build"/fuzz/*/quillora_fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "error: no fuzz targets in $build" >&2; exit 1; }
work=$(mktemp -d)
artifacts=$(cd "$build" && pwd)/artifacts
mkdir -p "$artifacts"
trap 'rm -rf "$work"' EXIT
for target in "${targets[@]}"; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  program=$(realpath "$target")
  mkdir -p "$work/$name"
  echo "=== $name for ${seconds}s"
  # The run's progress lines go to a log; a failure shows it whole, success its summary.
  log="$work/$name.log"
  if ! (cd "$work" && "$program" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$artifacts/$name-" \
        "$work/$name" >"$log" 2>&1); then
    cat "$log"
    echo "error: $name failed" >&2
    exit 1
  fi
  grep -E '^Done |^stat::(number_of_executed_units|peak_rss_mb)' "$log" || tail -3 "$log"
done
