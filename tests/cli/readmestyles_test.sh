#!/usr/bin/env bash
# Copyright (c) 2026 The Quillora authors. License MIT.
#
# The README's table of styles must be what the program's --styles prints.
# Usage: readmestyles_test.sh PROGRAM README
set -euo pipefail
expected=$("$1" --styles | awk -F '\t' '{ printf "| `%s` | %s |\n", $1, $2 }')
shown=$(sed -n '/^| style | sample |$/,/^$/p' "$2" | grep '^| `' || true)
if [[ $shown != "$expected" ]]; then
  echo "README.md's table of styles differs from quillora-restyle --styles:" >&2
  diff <(printf '%s\n' "$shown") <(printf '%s\n' "$expected") >&2 || true
  printf '%s\n' "paste the table made by: quillora-restyle --styles | awk -F '\\t' '{ printf \"| \`%s\` | %s |\\n\", \$1, \$2 }'" >&2
  exit 1
fi
echo "README.md's table of styles is what --styles prints"
