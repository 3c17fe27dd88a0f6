#!/usr/bin/env bash
# Every code point of the built-in alphabets must be held by a font from the font packages
# that the quillora package depends on, as fontconfig sees the installed fonts; otherwise the
# window shows empty boxes for it. Likewise every character the styles of quillora-restyle
# write, from the fonts the quillora-restyle package recommends.
# Usage: fontcoverage.sh QUILLORA-RESTYLE (debian/control | quillora_*.deb)
# (with a .deb, quillora-restyle_*.deb lies beside it)
# Exit codes: 0 covered, 1 not covered or broken, 77 skipped (a tool or font package is
# missing outside CI; in CI that is a failure).
set -euo pipefail
restyle=$1
declared_in=$2

skip() {
  if [ -n "${CI:-}" ]; then echo "FAIL: $* (CI machines install every test package)" >&2; exit 1; fi
  echo "SKIP: $*; 'make setup' installs what is missing" >&2
  exit 77
}
for tool in fc-list dpkg-query; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# A field of a package, from the source's control file or a built package.
field() {
  local package=$1 name=$2
  if [[ $declared_in == *.deb ]]; then
    local deb=$declared_in
    [ "$package" = quillora ] || deb=$(dirname "$declared_in")/$(basename "$declared_in" |
      sed "s/^quillora_/${package}_/")
    dpkg-deb -f "$deb" "$name"
  else
    awk -v package="$package" -v name="$name" '
      /^Package:/ { inside = ($2 == package) }
      inside && index($0, name ":") == 1 { on = 1; sub(/^[^:]*:/, ""); print; next }
      inside && on && /^[ \t]/ { print; next }
      { on = 0 }' "$declared_in"
  fi
}
# Each group's first choice of font package, without version constraints.
font_packages() {
  tr ',' '\n' | sed -e 's/|.*//' -e 's/(.*)//' -e 's/\[.*\]//' -e 's/[[:space:]]//g' |
    grep '^fonts-' || true
}
fonts=$(field quillora Depends | font_packages)
[ -n "$fonts" ] || { echo "FAIL: quillora declares no font package in $declared_in" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The font files of the packages given, one a line, into FILE.
font_files() {
  local into=$1 pkg
  shift
  : >"$into"
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
      skip "font package $pkg is not installed"
    dpkg-query -L "$pkg" >>"$into"
  done
}
# shellcheck disable=SC2086
font_files "$work/files" $fonts

(cd "$work" && "$restyle" --built-in --list --code-units) >"$work/units"
[ "$(wc -l <"$work/units")" -eq 18 ] || { echo "FAIL: expected 18 built-in alphabets" >&2; exit 1; }
fc-list --format '%{file}|%{charset}\n' >"$work/charsets"

# Prints the code points no font file listed in FILES holds, each with the alphabets or styles
# that UNITS (lines of a name, a tab and code units in hex) gives for it.
missing() {
awk -v files="$1" -v units="$2" -v what="$3" -F'|' '
  function hex(s,    i, n) {
    n = 0
    s = toupper(s)
    for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789ABCDEF", substr(s, i, 1)) - 1
    return n
  }
  BEGIN {
    while ((getline line < files) > 0) ours[line] = 1
    while ((getline line < units) > 0) {
      split(line, field, "\t")
      count = split(field[2], unit, " ")
      for (i = 1; i <= count; i++) {
        cp = hex(unit[i])
        # A surrogate pair is one character.
        if (cp >= 55296 && cp < 56320 && i < count) { cp = 65536 + (cp - 55296) * 1024 + hex(unit[++i]) - 56320 }
        # Line breaks and other controls need no glyph.
        if (cp < 32) continue
        if (!(cp in need)) { need[cp] = field[1]; order[++needed] = cp }
        else if (index(" " need[cp] " ", " " field[1] " ") == 0) need[cp] = need[cp] " " field[1]
      }
    }
  }
  ($1 in ours) {
    count = split($2, range, " ")
    for (r = 1; r <= count; r++) {
      dash = index(range[r], "-")
      if (dash) { low = hex(substr(range[r], 1, dash - 1)); high = hex(substr(range[r], dash + 1)) }
      else { low = high = hex(range[r]) }
      for (k = 1; k <= needed; k++) if (order[k] >= low && order[k] <= high) held[order[k]] = 1
    }
  }
  END {
    for (k = 1; k <= needed; k++)
      if (!(order[k] in held)) printf "U+%04X (%s %s)\n", order[k], what, need[order[k]]
  }' "$work/charsets"
}
missing "$work/files" "$work/units" alphabet >"$work/missing"

if [ -s "$work/missing" ]; then
  echo "FAIL: no font of ${fonts//$'\n'/ } holds $(wc -l <"$work/missing") built-in code point(s):" >&2
  cat "$work/missing" >&2
  exit 1
fi
echo "ok: ${fonts//$'\n'/ } hold every code point of the 18 built-in alphabets"

# The styles: each one's outcome of every printable ASCII character and the space, as code
# units. A program without styles has nothing more to check.
if ! (cd "$work" && "$restyle" --styles) >"$work/styles" 2>/dev/null; then
  echo "note: $restyle has no --styles; no style is checked"
  exit 0
fi
restyle_fonts=$(field quillora-restyle Recommends | font_packages)
[ -n "$restyle_fonts" ] ||
  { echo "FAIL: quillora-restyle recommends no font package in $declared_in" >&2; exit 1; }
# shellcheck disable=SC2086
font_files "$work/restyle-files" $restyle_fonts
printable=$(printf ' ab %s' "$(printf '%b' "$(printf '\\%03o' $(seq 33 126))")")
: >"$work/style-units"
while read -r style; do
  (cd "$work" && "$restyle" -s "$style" -- "$printable") >"$work/outcome" ||
    { echo "FAIL: quillora-restyle -s $style fails" >&2; exit 1; }
  printf '%s\t%s\n' "$style" "$(iconv -f UTF-8 -t UTF-16BE "$work/outcome" | od -An -v -tx1 |
    tr -s ' \n' ' ' | awk '{ for (i = 1; i < NF; i += 2) printf "%s%s ", $i, $(i + 1) }')" \
    >>"$work/style-units"
done < <(cut -d' ' -f1 "$work/styles" | cut -f1)
missing "$work/restyle-files" "$work/style-units" style >"$work/missing"
if [ -s "$work/missing" ]; then
  echo "FAIL: no font of ${restyle_fonts//$'\n'/ } holds $(wc -l <"$work/missing") code point(s) the styles write:" >&2
  cat "$work/missing" >&2
  exit 1
fi
echo "ok: ${restyle_fonts//$'\n'/ } hold every character the $(wc -l <"$work/styles") styles write"
