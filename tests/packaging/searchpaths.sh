#!/usr/bin/env bash
# No program or library under the given folders may search for shared libraries where it was
# not built for: an empty entry of RUNPATH or RPATH is the working folder, a relative one is
# relative to it, and $ORIGIN follows the file wherever it is copied. Absolute entries (a Qt
# outside the system's folders) are the build's own.
# Usage: searchpaths.sh FOLDER...
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: searchpaths.sh FOLDER..." >&2; exit 2; }
status=0
found=
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ] || continue
  found=1
  while IFS= read -r entry; do
    paths=${entry#* }
    # Split on ':' keeping empty entries, the leading and trailing ones too.
    IFS=: read -r -a parts <<<"$paths:"
    for part in "${parts[@]}"; do
      case $part in
        /*'$'* | '' | [!/]*)
          echo "FAIL: $file: ${entry%% *} [$paths] holds '${part}'" >&2
          status=1
          break
          ;;
      esac
    done
  done < <(readelf -d -W "$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)) *[^[]*\[\(.*\)\]$/\1 \2/p')
done < <(find "$@" -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) -print0)
[ -n "$found" ] || { echo "FAIL: no ELF file under $*" >&2; exit 1; }
exit $status
