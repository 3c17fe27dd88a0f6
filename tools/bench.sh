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

echo "=== quillora-restyle I/O: the Windows build under Wine / this build, 64 MiB"
restyle=$build/cli/quillora-restyle
if ! (cd "$root" && cmake --build --preset windows -j "${JOBS:-$(nproc)}" \
      --target quillora-restyle >/dev/null); then
  echo "  error: the Windows quillora-restyle does not build" >&2
  exit 1
fi
io=$(mktemp -d)
trap 'rm -rf "$io"' EXIT
{ yes 'The quick brown fox jumps over the lazy dog, and then it rests.' || true; } |
  head -c $((64 << 20)) >"$io/in.txt"
: >"$io/empty.txt"
# Fastest of five rounds, in microseconds.
fastest() {
  local best='' start took
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$@"
    took=$((($(date +%s%N) - start) / 1000))
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
  done
  echo "$best"
}
# Called by name through fastest.
# shellcheck disable=SC2317
from_file() { "$@" -s bold <"$io/in.txt" >"$io/out.txt"; }
# A pipe, not the file, is what this row reads.
# shellcheck disable=SC2317,SC2002
from_pipe() { cat "$io/in.txt" | "$@" -s bold >"$io/out.txt"; }
# shellcheck disable=SC2317
start_up() { "$@" -s bold <"$io/empty.txt" >"$io/out.txt"; }
# Start-up subtracted: Wine's alone is several times the work. Target: within 1.3x.
for kind in file pipe; do
  linux_us=$(($(fastest "from_$kind" "$restyle") - $(fastest start_up "$restyle")))
  windows_us=$(($(fastest "from_$kind" wine "$windows/cli/quillora-restyle.exe") -
    $(fastest start_up wine "$windows/cli/quillora-restyle.exe")))
  awk -v kind="$kind" -v l="$linux_us" -v w="$windows_us" -v target=1.3 'BEGIN {
    ratio = w / l
    printf "  -s bold, 64 MiB from a %-4s Windows %7.1f ms / Linux %7.1f ms %6.2fx  (target <= %s: %s)\n",
      kind, w / 1000, l / 1000, ratio, target, ratio <= target ? "met" : "MISSED"
  }'
done
exit $status
