#!/usr/bin/env bash
# Builds the Debian package of a configured and built build folder, unpacks it into a
# temporary folder and checks what it holds: quillora-restyle runs from there, the desktop
# entry and the AppStream metainfo validate.
# Usage: tools/package.sh [BUILDDIR]   (default: build/release)
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
id=io.github.quillora.Quillora

rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)
shopt -s nullglob
debs=("$build"/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "error: expected one .deb in $build, found ${#debs[@]}" >&2; exit 1; }
deb=${debs[0]}

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked/root"

echo "== $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Architecture Depends
(cd "$unpacked/root" && find . -type f | sort)

status=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; status=1; fi
}

# An empty working folder, so that no template.txt lying around changes the list.
mkdir "$unpacked/work"
list=$(cd "$unpacked/work" && "$unpacked/root/usr/bin/quillora-restyle" --list) ||
  { echo "FAILED: the unpacked quillora-restyle --list did not run" >&2; exit 1; }
check "unpacked quillora-restyle --list prints the 18 built-in alphabets" \
  test "$(printf '%s\n' "$list" | wc -l)" -eq 18
printf '%s\n' "$list" | head -3

check "desktop entry validates" \
  desktop-file-validate "$unpacked/root/usr/share/applications/$id.desktop"
check "AppStream metainfo validates" \
  appstreamcli validate --no-net "$unpacked/root/usr/share/metainfo/$id.metainfo.xml"
check "icons in the hicolor theme" \
  test -f "$unpacked/root/usr/share/icons/hicolor/16x16/apps/$id.png" \
  -a -f "$unpacked/root/usr/share/icons/hicolor/128x128/apps/$id.png"
check "man pages" test -f "$unpacked/root/usr/share/man/man1/quillora-restyle.1" -a -f "$unpacked/root/usr/share/man/man1/quillora.1"
if [ -d "$unpacked/root/usr/bin" ] && [ ! -x "$unpacked/root/usr/bin/quillora" ]; then
  echo "note: the package holds no quillora window program (not built in $build)"
fi
exit $status
