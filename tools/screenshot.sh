#!/usr/bin/env bash
# Runs the window program on its own virtual X server, types a sample text, picks an alphabet,
# ticks the ignore-case box and saves a picture of the window as docs/screenshot.png.
# Usage: tools/screenshot.sh [BUILD-DIR]   (default: build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build/release}" && pwd)
program="$build/ui/quillora"
out="$root/docs/screenshot.png"
[ -x "$program" ] || { echo "error: $program is not built" >&2; exit 1; }
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "error: $tool is missing (make setup)" >&2; exit 1; }
done

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid" 2>/dev/null || true; fi
  "$root/tools/xvfb-server.sh" stop "$work/x" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

"$root/tools/xvfb-server.sh" start "$work/x" 800x600x24 >/dev/null
DISPLAY=":$(cat "$work/x/display")"
export DISPLAY
# An empty working folder: the built-in alphabets.
(cd "$work" && exec "$program") >"$work/log" 2>&1 &
pid=$!

window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Quillora$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/log" >&2; echo "error: the program ended" >&2; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "error: the window did not appear" >&2; exit 1; }
for _ in $(seq 100); do
  [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$window" ] && break
  sleep 0.1
done

xdotool key --delay 40 Tab Down Down Down Tab space Tab
xdotool type --delay 20 "The quick brown fox jumps over the lazy dog."
xdotool key --delay 40 Return
xdotool type --delay 20 "Quillora rewrites your text in look-alike letters."
xdotool key --delay 40 Return Return
xdotool type --delay 20 "Pick an alphabet above, tick the box for small letters too."
# Park the pointer off the window so no tool tip shows, and let the last keys be handled.
xdotool mousemove 799 599 sleep 1

mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "saved $out"
