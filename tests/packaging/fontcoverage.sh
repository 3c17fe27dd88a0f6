#!/usr/bin/env bash
# Every code point of the built-in alphabets must be held by a font from the font packages
# that the quillora package depends on, as fontconfig sees the installed fonts; otherwise the
# window shows empty boxes for it.
# Usage: fontcoverage.sh QUILLORA-RESTYLE (debian/control | quillora_*.deb)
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

# The quillora package's Depends, from the source's control file or a built package.
if [[ $declared_in == *.deb ]]; then
  depends=$(dpkg-deb -f "$declared_in" Depends)
else
  depends=$(awk '/^Package:/ { inside = ($2 == "quillora") }
                 inside && /^Depends:/ { on = 1; sub(/^Depends:/, ""); print; next }
                 inside && on && /^[ \t]/ { print; next }
                 { on = 0 }' "$declared_in")
fi
# Each dependency group's first choice, without version constraints.
fonts=$(tr ',' '\n' <<<"$depends" | sed -e 's/|.*//' -e 's/(.*)//' -e 's/\[.*\]//' \
  -e 's/[[:space:]]//g' | grep '^fonts-' || true)
[ -n "$fonts" ] || { echo "FAIL: quillora declares no font package in $declared_in" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for pkg in $fonts; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
    skip "font package $pkg is not installed"
  dpkg-query -L "$pkg" >>"$work/files"
done

(cd "$work" && "$restyle" --built-in --list --code-units) >"$work/units"
[ "$(wc -l <"$work/units")" -eq 18 ] || { echo "FAIL: expected 18 built-in alphabets" >&2; exit 1; }
fc-list --format '%{file}|%{charset}\n' >"$work/charsets"

# Prints the code points no font file of the packages holds, each with its alphabets.
awk -v files="$work/files" -v units="$work/units" -F'|' '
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
      if (!(order[k] in held)) printf "U+%04X (alphabet %s)\n", order[k], need[order[k]]
  }' "$work/charsets" >"$work/missing"

if [ -s "$work/missing" ]; then
  echo "FAIL: no font of $(echo $fonts) holds $(wc -l <"$work/missing") built-in code point(s):" >&2
  cat "$work/missing" >&2
  exit 1
fi
echo "ok: $(echo $fonts) hold every code point of the 18 built-in alphabets"
