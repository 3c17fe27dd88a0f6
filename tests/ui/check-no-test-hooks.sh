#!/usr/bin/env bash
# The shipped program reads no environment variable and carries no test instrumentation.
# Usage: check-no-test-hooks.sh NM PROGRAM OBJECT-OR-LIBRARY...
# PROGRAM must hold no test variable's name (in 8- or 16-bit characters) and no symbol of the
# test instrumentation; the program's own code (the objects and libraries named after it)
# must call no function that reads the environment.
set -euo pipefail
nm_tool=$1
program=$2
shift 2
status=0

names=$( (strings -a "$program"; strings -a -e l "$program") | grep -E 'QUILLORA_TEST|TEST_STATE' || true)
if [ -n "$names" ]; then
  echo "FAIL: $program holds test variables' names:" >&2
  echo "$names" >&2
  status=1
fi

hooks=$("$nm_tool" -C "$program" 2>/dev/null | grep -E 'toolkit::testing::|WriteTestState' || true)
if [ -n "$hooks" ]; then
  echo "FAIL: $program holds test instrumentation:" >&2
  echo "$hooks" >&2
  status=1
fi

for code in "$@"; do
  readers=$("$nm_tool" -u "$code" 2>/dev/null |
    grep -E '(^|[ _])(getenv|secure_getenv|_wgetenv|_wgetenv_s|getenv_s|qgetenv|qEnvironmentVariable[A-Za-z]*|_Z[0-9]*qEnvironmentVariable[A-Za-z]*|GetEnvironmentVariable[AW]?|_dupenv_s|_wdupenv_s)' ||
    true)
  if [ -n "$readers" ]; then
    echo "FAIL: $code reads the environment:" >&2
    echo "$readers" >&2
    status=1
  fi
done
[ $status = 0 ] && echo "ok: $program has no test hooks and its code reads no environment variable"
exit $status
