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
trap 'rm -rf "$work"' EXIT
for target in "${targets[@]}"; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  mkdir -p "$work/$name"
  echo "=== $name for ${seconds}s"
  (cd "$work" && "$OLDPWD/$target" -max_total_time="$seconds" -print_final_stats=1 "$work/$name")
done
