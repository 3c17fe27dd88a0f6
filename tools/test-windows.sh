#!/usr/bin/env bash
# Builds the Windows programs and runs their suites under Wine on a private X display: the
# core, alphabet and toolkit suites through ctest (Wine is the cross-compiling emulator),
# then the real-window suite, which drives quillora.exe with X input.
# `make test WINDOWS=0` skips all of this. Arguments go to both ctest runs, e.g.
# `tools/test-windows.sh --repeat until-fail:10`.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}

missing=()
for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres wine wineserver Xvfb xdotool xclip; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Windows suites need ${missing[*]} (make setup installs them; WINDOWS=0 skips them)." >&2
  # A CI machine is set up for them: missing tools there are a failure, not a skip.
  [ -n "${CI:-}" ] && exit 1
  echo "Skipping the Windows suites." >&2
  exit 0
fi

tools/build-windows.sh

# The real-window suite is a native program: built before HOME leaves the real one.
# It drives the shipped program's code with the test instrumentation that reports the
# controls' state.
program=$root/build/windows/tests/windows/quillora_instrumented.exe
holdfile=$root/build/windows/tests/windows/quillora_holdfile.exe
window_build=$root/build/windows-window
window_configure=(-S tests/windows/window -B "$window_build" -G Ninja
  -DQUILLORA_WINDOWS_PROGRAM="$program" -DQUILLORA_WINDOWS_HOLDFILE="$holdfile")
[ -n "${CI:-}" ] && window_configure+=(-DQUILLORA_WERROR=ON)
cmake "${window_configure[@]}"
cmake --build "$window_build" -j "$jobs"

# For every Wine program from here on, the suites' launcher and the real-window suite's alike.
# shellcheck source=tools/wine-environment.sh
. tools/wine-environment.sh "$root/build/windows/wineprefix"

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  exec 5>&-
  wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own, on the first free number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "error: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(cat "$work/display")"
export DISPLAY

mkdir -p "$WINEPREFIX"
# One Wine server for the whole run instead of one per test program; one that is running
# already for this prefix serves as well.
wineserver -p 2>/dev/null || true
# Made here once rather than by the first test; the stamp is the one the test runner checks.
if [ ! -f "$WINEPREFIX/.quillora-prefix-ready" ]; then
  echo "Creating the Wine prefix $WINEPREFIX"
  wine wineboot -i </dev/null >/dev/null 2>&1
  touch "$WINEPREFIX/.quillora-prefix-ready"
fi
# Wine ends its background processes (services, device manager) with the last program of a
# prefix and starts them again for the next one, over a second each time. A console that
# reads a pipe this script holds open keeps them up for the whole run; it ends with the script.
mkfifo "$work/keep"
wine cmd.exe <"$work/keep" >/dev/null 2>&1 &
exec 5>"$work/keep"

# A filter among the arguments may pick tests of one suite only: a suite it leaves empty is
# skipped, and only a filter that picks nothing at all is an error.
ran=0
suite() {
  if [ $# -gt 0 ] && ctest "${suite_args[@]}" -N "$@" | grep -q '^Total Tests: 0$'; then
    echo "No ${suite_name} tests match: skipped."
    return 0
  fi
  ran=1
  ctest "${suite_args[@]}" "$@" 5>&-
}

suite_name=Windows suite_args=(--preset windows -j "$jobs")
suite "$@"

suite_name=real-window suite_args=(--test-dir "$window_build" --output-on-failure --no-tests=error)
suite "$@"
[ "$ran" = 1 ] || { echo "error: no test matches $*" >&2; exit 1; }
