#!/usr/bin/env bash
# Runs every benchmark program of a build folder; each prints its own ratios at the end. Then
# the engine's core in the Windows build under Wine against the same core of this build.
set -euo pipefail
build=${1:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
status=0
for program in "$build"/bench/*/quillora_bench_*; do
  { [ -f "$program" ] && [ -x "$program" ]; } || continue
  echo "=== $(basename "$program")"
  "$program" --benchmark_min_time=0.2 || status=1
done

if [ -d "$root/build/asan" ]; then
  echo "=== test suite (build/asan): start-up of each test program, slowest tests"
  "$root/tools/suite-timing.py" "$root/build/asan" || status=1
fi

echo "=== engine core: the Windows build under Wine / this build, same input"
core=$build/bench/engine/quillora_enginecore
windows=$root/build/windows
if ! command -v wine >/dev/null || ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "  skipped: needs wine and mingw-w64 (make setup installs them)"
  exit $status
fi
if [ ! -x "$core" ]; then
  echo "  error: $core was not built" >&2
  exit 1
fi
# Builds (or brings up to date) only the core of the Windows build.
if ! (cd "$root" && cmake --preset windows >/dev/null &&
      cmake --build --preset windows -j "${JOBS:-$(nproc)}" --target quillora_enginecore >/dev/null); then
  echo "  error: the Windows engine core does not build" >&2
  exit 1
fi
# shellcheck source=tools/wine-environment.sh
. "$root/tools/wine-environment.sh" "$windows/wineprefix"
mkdir -p "$WINEPREFIX"
linux_out=$("$core")
windows_out=$(wine "$windows/bench/engine/quillora_enginecore.exe" </dev/null | tr -d '\r')
# Each line: case, fastest round in ns, pass. Target: the Windows build within 1.1x.
awk -F'\t' -v target=1.1 '
  NR == FNR { linux[$1] = $2; linuxPass[$1] = $3; next }
  {
    ratio = $2 / linux[$1]
    label = $1 == "ignoreCase" ? "1 MB (ignoreCase)" : "1 MB"
    printf "  engine core, %-18s Windows (%s) / Linux (%s) %7.3fx  (target <= %s: %s)\n",
      label, $3, linuxPass[$1], ratio, target, ratio <= target ? "met" : "MISSED"
  }' <(echo "$linux_out") <(echo "$windows_out")
exit $status
