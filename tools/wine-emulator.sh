#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest.
# Usage: wine-emulator.sh DEFAULT_PREFIX PROGRAM [ARGS...]
# WINEPREFIX, when set, wins over DEFAULT_PREFIX. The prefix is made on first use; a lock
# keeps parallel tests from racing to create it.
set -euo pipefail
default_prefix=$1
shift
# shellcheck source=tools/wine-environment.sh
. "$(dirname "$0")/wine-environment.sh" "${WINEPREFIX:-$default_prefix}"

# The stamp, not system.reg, tells a finished prefix: a running Wine server writes the
# registry out only later.
ready="$WINEPREFIX/.quillora-prefix-ready"
if [ ! -f "$ready" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$ready" ]; then
      wine wineboot -i </dev/null >/dev/null 2>&1
      touch "$ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
# Wine's background processes, when this program is the one that starts them, inherit its
# output and keep it open long after the program ends; ctest would wait for them. So the
# output goes through files, handed on once the program is done.
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
# Under a heavy load Wine now and then fails to start a program at all: it ends at once, with
# an error status and not one byte of output. Every test program prints, so that is never the
# program's own outcome; it is started again, at most twice, and said so.
for attempt in 1 2 3; do
  status=0
  wine "$@" >"$out" 2>"$err" || status=$?
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" -eq 3 ]; then break; fi
  echo "wine-emulator: $1 did not start (exit $status, no output); starting it again" >&2
done
cat "$out"
cat "$err" >&2
exit "$status"
