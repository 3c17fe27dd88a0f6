#!/usr/bin/env bash
# Starts the window program of a build folder in the current working directory, where it looks
# for template.txt. Usage: tools/run.sh [BUILD-DIR]   (default: build/run)
set -euo pipefail
build=${1:-build/run}
program="$build/ui/quillora"
if [ ! -x "$program" ]; then
  echo "error: $program is not built; run 'make run'" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot open." >&2
  echo "'make screenshot' runs it on a virtual X server and saves a picture: docs/screenshot.png" >&2
  exit 1
fi
exec "$program"
