#!/usr/bin/env bash
# Builds the Debian packages with dpkg-buildpackage from a copy of the source tree under
# build/deb (it writes its results next to the tree it builds, and nothing may land outside
# the checkout), then checks them: lintian, the hardening flags in the binaries, and the
# unpacked files (quillora-restyle runs, the desktop entry and metainfo validate, man pages,
# debian/tests run against the unpacked library, header and module).
# Usage: tools/package.sh [OUT-DIR]   (default: build/deb; JOBS=N for the build's parallelism)
#        tools/package.sh --check OUT-DIR   (only whether OUT-DIR can take the packages: exit 0
#        or 2 with the reason)
set -euo pipefail
check_only=
if [ "${1:-}" = --check ]; then
  check_only=1
  shift
fi
out=${1:+$(realpath -m "$1")}
cd "$(dirname "$0")/.."
out=${out:-$PWD/build/deb}
case $out/ in
  "$PWD"/build/*) ;;
  *) echo "error: $out is not inside this checkout's build folder" >&2; exit 2 ;;
esac
[ -z "$check_only" ] || exit 0
version=$(dpkg-parsechangelog -S Version)
tree=$out/quillora-$version
id=io.github.quillora.Quillora

rm -rf "$out"
mkdir -p "$tree"
# The tracked and new files as they are now, without build folders or git's data.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$tree"
else
  tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$tree"
fi

# The suites run in `make test`; the package build only builds.
(cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=${JOBS:-$(nproc)}" \
  dpkg-buildpackage -us -uc -b) >"$out/build.log" 2>&1 ||
  { tail -n 60 "$out/build.log" >&2; echo "error: dpkg-buildpackage failed; log: $out/build.log" >&2; exit 1; }

shopt -s nullglob
# Every package debian/control names; the -dbgsym ones beside them hold the debugging symbols.
debs=()
while read -r package; do
  found=("$out/${package}_${version}"_*.deb)
  [ ${#found[@]} -eq 1 ] || { echo "error: $package was not built into $out" >&2; exit 1; }
  debs+=("${found[0]}")
done < <(sed -n 's/^Package: *//p' debian/control)

status=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; status=1; fi
}

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
for deb in "${debs[@]}"; do
  echo "== $(basename "$deb")"
  dpkg-deb -f "$deb" Package Version Architecture Depends Recommends
  dpkg-deb -x "$deb" "$unpacked/root"
done
(cd "$unpacked/root" && find . -type f | sort)
root=$unpacked/root

# Every tag lintian knows, down to the pedantic ones, is a failure, and nothing silences one.
check "lintian -I --pedantic, failing on any tag" \
  lintian -I --pedantic --fail-on error,warning,info,pedantic "${debs[@]}"
check "no lintian overrides" \
  test -z "$(find debian -name '*lintian-overrides*' -print -quit)"
# Not asked of hardening-check: control-flow protection, for which Debian 12's own start files
# (crt1.o) carry no IBT/SHSTK note, so no program linked there can have it.
for binary in "$root"/usr/bin/quillora "$root"/usr/bin/quillora-restyle \
  "$root"/usr/lib/*/libquillora.so.0.* "$root"/usr/lib/python3/dist-packages/quillora/_quillora.*.so; do
  check "hardening-check ${binary#"$root"/}: PIE, stack protector, fortify, relro, bindnow" \
    hardening-check --quiet --nocfprotection "$binary"
done

# Qt and ICU come from the system: no installed file searches a folder of its own for them.
check "no RUNPATH or RPATH in the installed files" \
  test -z "$(find "$root" -type f -exec readelf -d -W {} + 2>/dev/null | grep -E '[(](RUNPATH|RPATH)[)]')"

# An empty working folder, so that no template.txt lying around changes the list.
mkdir "$unpacked/work"
list=$(cd "$unpacked/work" && "$root/usr/bin/quillora-restyle" --list) ||
  { echo "FAILED: the unpacked quillora-restyle --list did not run" >&2; exit 1; }
check "unpacked quillora-restyle --list prints the 18 built-in alphabets" \
  test "$(printf '%s\n' "$list" | wc -l)" -eq 18
check "desktop entry validates" desktop-file-validate "$root/usr/share/applications/$id.desktop"
check "AppStream metainfo validates" \
  appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
for size in 16 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  check "icon ${size}x${size}, with a transparent corner" \
    test "$(file -b "$icon" | cut -d, -f1-3)/$(convert "$icon" -format '%[fx:p{0,0}.a]' info:)" \
    = "PNG image data, $size x $size, 8-bit/color RGBA/0"
done
check "scalable icon" test -f "$root/usr/share/icons/hicolor/scalable/apps/$id.svg"
for page in man1/quillora.1 man1/quillora-restyle.1 man3/quillora.3; do
  check "man page $page renders without warnings" \
    test -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/$page.gz" 2>&1 >/dev/null)"
done

# The installed-package tests, each with the unpacked tree in place of the system's folders: the
# compiler, pkg-config, CMake and Python find the header, library and module there.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
while read -r name; do
  tmp=$(mktemp -d "$unpacked/autopkgtest-XXXXXX")
  if env AUTOPKGTEST_TMP="$tmp" \
    PKG_CONFIG_SYSROOT_DIR="$root" PKG_CONFIG_LIBDIR="$root/usr/lib/$multiarch/pkgconfig" \
    PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 PKG_CONFIG_ALLOW_SYSTEM_LIBS=1 \
    CMAKE_PREFIX_PATH="$root/usr" LD_LIBRARY_PATH="$root/usr/lib/$multiarch" \
    PYTHONPATH="$root/usr/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 \
    "debian/tests/$name" >"$tmp.log" 2>&1; then
    echo "ok: debian/tests/$name"
  else
    echo "FAILED: debian/tests/$name" >&2
    cat "$tmp.log" >&2
    status=1
  fi
done < <(sed -n 's/^Tests: *//p' debian/tests/control | sed 's/[ ,]\+/\n/g' | sed '/^$/d')

echo "The Debian packages are in $out:"
printf '  %s\n' "${debs[@]}"
exit $status
