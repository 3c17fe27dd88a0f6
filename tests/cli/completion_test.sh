#!/usr/bin/env bash
# Copyright (c) 2026 The Quillora authors. License MIT.
#
# Drives the bash completion of quillora-restyle as bash does (COMP_WORDS, COMP_CWORD) and
# checks what it offers against the program itself.
# Usage: completion_test.sh PROGRAM COMPLETION_FILE
set -uo pipefail
program=$1
# shellcheck source=/dev/null
source "$2"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
failures=0

# The words offered for the command line WORDS..., the last being the one completed, one a
# line in the order given.
Offered() {
  COMP_WORDS=("$program" "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _quillora_restyle
  printf '%s\n' "${COMPREPLY[@]}"
}

Expect() {
  local what=$1 expected=$2 got=$3
  if [[ $got != "$expected" ]]; then
    printf 'FAIL %s\n  expected: %s\n  got:      %s\n' "$what" "${expected//$'\n'/ }" \
      "${got//$'\n'/ }" >&2
    failures=$((failures + 1))
  fi
}

styles=$("$program" --styles | cut -f 1)
alphabets=$("$program" --list --built-in | cut -f 3)
[[ -n $styles && -n $alphabets ]] || { echo "FAIL the program lists no styles or alphabets" >&2; exit 1; }

# Whole lists: exactly what the program names, in its order.
Expect "-s <TAB>" "$styles" "$(Offered -s '')"
Expect "--style <TAB>" "$styles" "$(Offered --style '')"
Expect "-a <TAB>" "$alphabets" "$(Offered -a '')"
Expect "--alphabet=<TAB> (split at =)" "$alphabets" "$(Offered --alphabet = '')"

# Prefixes.
Expect "-a c<TAB>" "$(grep '^c' <<<"$alphabets")" "$(Offered -a c)"
Expect "-a c<TAB> offers capitals and circled" "capitals circled" \
  "$(Offered -a c | grep -E '^(capitals|circled)$' | tr '\n' ' ' | sed 's/ $//')"
Expect "-s bo<TAB>" "$(grep '^bo' <<<"$styles")" "$(Offered -s bo)"
Expect "-s bo<TAB> starts with bold" "bold" "$(Offered -s bo | head -n 1)"
Expect "--style=su<TAB> (split at =)" "superscript"$'\n'"subscript" "$(Offered --style = su)"
Expect "--style=su<TAB> (one word)" "--style=superscript"$'\n'"--style=subscript" \
  "$(Offered --style=su)"
# After a comma, the next name; the names before it stay as typed.
Expect "-s bold,st<TAB>" "bold,strike" "$(Offered -s bold,st)"
# shellcheck disable=SC2001 # a prefix on every line, which ${//} does not give
Expect "-s bold,<TAB>" "$(sed 's/^/bold,/' <<<"$styles")" "$(Offered -s bold,)"
Expect "-s bold,strike,un<TAB>" "bold,strike,underline" "$(Offered -s bold,strike,un)"
Expect "--style=Bold,do<TAB> (split at =)" \
  "Bold,double-struck"$'\n'"Bold,double-underline"$'\n'"Bold,double-overline" \
  "$(Offered --style = Bold,do)"
Expect "--style=bold,sh<TAB> (one word)" \
  "--style=bold,short-strike"$'\n'"--style=bold,short-slash" "$(Offered --style=bold,sh)"
# Names, not aliases: every word offered is a name the program lists first on its line.
Expect "-s fl<TAB> offers no alias" "" "$(Offered -s fl)"
Expect "--sty<TAB>" "--style="$'\n'"--style-text="$'\n'"--styles" "$(Offered --sty)"
Expect "--all<TAB>" "--all"$'\n'"--all-styles" "$(Offered --all)"
Expect "--check<TAB>" "--check-template" "$(Offered --check)"

# Every long option of --help, and nothing that the program refuses.
while read -r option; do
  "$program" "${option%=}" </dev/null >/dev/null 2>"$folder/error"
  if grep -q -E "unrecognized|invalid option" "$folder/error"; then
    echo "FAIL completion offers $option, which the program does not know" >&2
    failures=$((failures + 1))
  fi
done < <(Offered -)

# Files where a file is expected, nothing for values and TEXT.
touch "$folder/mine.txt" "$folder/other.txt"
Expect "-t <file><TAB>" "$folder/mine.txt" "$(Offered -t "$folder/mi")"
Expect "--check-template=<file><TAB>" "--check-template=$folder/mine.txt" \
  "$(Offered "--check-template=$folder/mi")"
Expect "-A <TAB>" "" "$(Offered -A '')"
Expect "--style-text <TAB>" "" "$(Offered --style-text x)"
Expect "TEXT<TAB>" "" "$(Offered Hel)"

if ((failures > 0)); then
  echo "$failures completion checks failed" >&2
  exit 1
fi
echo "all completion checks passed"
