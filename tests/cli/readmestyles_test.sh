#!/usr/bin/env bash
# Copyright (c) 2026 The Quillora authors. License MIT.
#
# The README's table of styles and the manual's STYLES section must be what the program's
# --styles prints: names, samples (the README), what each is and its aliases.
# Usage: readmestyles_test.sh PROGRAM README MANUAL
set -euo pipefail
listed=$("$1" --styles)
failures=0

# shellcheck disable=SC2016 # an awk program: its $ are awk's
table='{ aliases = $4; gsub(/ /, "`, `", aliases); if (aliases != "") aliases = "`" aliases "`";
  printf "| `%s` | %s | %s | %s |\n", $1, $2, $3, aliases }'
expected=$(awk -F '\t' "$table" <<<"$listed")
shown=$(sed -n '/^| style | sample | kind | aliases |$/,/^$/p' "$2" | grep '^| `' || true)
if [[ $shown != "$expected" ]]; then
  echo "README.md's table of styles differs from quillora-restyle --styles:" >&2
  diff <(printf '%s\n' "$shown") <(printf '%s\n' "$expected") >&2 || true
  printf '%s\n' "paste the table made by: quillora-restyle --styles | awk -F '\\t' '$table'" >&2
  failures=$((failures + 1))
fi

# shellcheck disable=SC2016 # an awk program: its $ are awk's
entries='{ line = ".TP\n.B " $1 "\n" $3; if ($4 != "") { aliases = $4; gsub(/ /, ", ", aliases);
  line = line "; aliases: " aliases }; gsub(/-/, "\\-", line); print line }'
expected=$(awk -F '\t' "$entries" <<<"$listed")
shown=$(sed -n '/^\.SH STYLES$/,/^\.SH /p' "$3" | sed -n '/^\.TP$/,$p' | sed '$d')
if [[ $shown != "$expected" ]]; then
  echo "the manual's STYLES differ from quillora-restyle --styles:" >&2
  diff <(printf '%s\n' "$shown") <(printf '%s\n' "$expected") >&2 || true
  printf '%s\n' "paste the entries made by: quillora-restyle --styles | awk -F '\\t' '$entries'" >&2
  failures=$((failures + 1))
fi
((failures == 0)) || exit 1
echo "README.md's table and the manual's STYLES are what --styles prints"
