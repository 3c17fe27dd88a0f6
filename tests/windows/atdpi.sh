#!/usr/bin/env bash
# Runs a Windows test program under Wine at another DPI, in a Wine prefix and on an X display
# of its own (its registry is changed), so that it runs beside the suites on the shared one.
# Usage: atdpi.sh DPI PROGRAM [ARGS...]
# Environment: XVFB_SERVER (tools/xvfb-server.sh).
set -euo pipefail
dpi=$1
shift
work=$(mktemp -d)
# shellcheck source=tools/wine-environment.sh
. "$(dirname "$0")/../../tools/wine-environment.sh" "$work/prefix"
trap 'wineserver -k 2>/dev/null || true; "$XVFB_SERVER" stop "$work/xvfb" || true; rm -rf "$work"' EXIT
"$XVFB_SERVER" start "$work/xvfb" >/dev/null
DISPLAY=":$(cat "$work/xvfb/display")"
export DISPLAY
wine wineboot -i </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
  </dev/null >/dev/null 2>&1
# The setting is read when Wine starts: the next program must meet a new Wine server.
wineserver -w
touch "$WINEPREFIX/.quillora-prefix-ready"
# Through the suites' launcher, which starts a program again that Wine failed to start.
QUILLORA_TEST_DPI=$dpi "$(dirname "$0")/../../tools/wine-emulator.sh" "$WINEPREFIX" "$@" </dev/null
