#!/usr/bin/env bash
# Runs the Windows build under Wine on its own virtual X server, types a sample text, picks an
# alphabet, ticks the ignore-case box and saves a picture of the window (frame included) as
# docs/screenshot-windows.png.
# Usage: tools/screenshot-windows.sh [BUILD-DIR]   (default: build/windows)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
program="$build/ui/quillora.exe"
out="$root/docs/screenshot-windows.png"
[ -f "$program" ] || { echo "error: $program is not built (make windows)" >&2; exit 1; }
for tool in Xvfb xdotool import wine; do
  command -v "$tool" >/dev/null || { echo "error: $tool is missing (make setup)" >&2; exit 1; }
done

work=$(mktemp -d)
# shellcheck source=tools/wine-environment.sh
. "$root/tools/wine-environment.sh" "$work/prefix"
xvfb_pid=
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(cat "$work/display")"
export DISPLAY

wine wineboot -i >/dev/null 2>&1
# With no window manager on this display, Wine draws the title bar and frame itself.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1

# An empty working folder: the built-in alphabets.
(cd "$work" && exec wine "$program") >"$work/log" 2>&1 &
pid=$!

window=
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name '^Quillora$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/log" >&2; echo "error: the program ended" >&2; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "error: the window did not appear" >&2; exit 1; }
# A fresh prefix is slow to draw its first text (font caches); give it time.
sleep 3

xdotool key --delay 40 Tab Down Down Down Tab space Tab 2>/dev/null
xdotool type --delay 20 "The quick brown fox jumps over the lazy dog." 2>/dev/null
xdotool key --delay 40 Return 2>/dev/null
xdotool type --delay 20 "Quillora rewrites your text in look-alike letters." 2>/dev/null
xdotool key --delay 40 Return Return 2>/dev/null
xdotool type --delay 20 "Pick an alphabet above, tick the box for small letters too." 2>/dev/null
# Park the pointer off the window so no tool tip shows, and let the last keys be handled.
xdotool mousemove 799 599 sleep 3 2>/dev/null

mkdir -p "$(dirname "$out")"
import -window root -crop "$(xdotool getwindowgeometry --shell "$window" | awk -F= '
  /^X=/ {x=$2} /^Y=/ {y=$2} /^WIDTH=/ {w=$2} /^HEIGHT=/ {h=$2}
  END {printf "%dx%d+%d+%d", w, h, x, y}')" +repage "$out"
echo "saved $out"
