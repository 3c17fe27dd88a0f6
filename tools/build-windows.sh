#!/usr/bin/env bash
# Cross-builds Quillora for 64-bit Windows (the `windows` preset, build/windows), checks
# that every program it made imports only DLLs that come with Windows itself, and makes the
# release files in build/windows/release: the portable zip and the MSI installer (wixl), with
# the programs stripped and their debug information kept beside them in debug/, and their
# checksums in SHA256SUMS.
# Usage: tools/build-windows.sh [extra cmake configure arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

configure=(--preset windows)
[ -n "${CI:-}" ] && configure+=(-DQUILLORA_WERROR=ON)
cmake "${configure[@]}" "$@"
cmake --build --preset windows -j "${JOBS:-$(nproc)}"

# DLLs every Windows installation has; a static runtime must leave nothing else.
system_dlls='^(kernel32|user32|gdi32|comctl32|uxtheme|msvcrt|advapi32|shell32|ole32|oleacc|oleaut32|comdlg32|shlwapi|ws2_32|bcrypt|ntdll|version|imm32|winmm|api-ms-win-.*)\.dll$'
status=0
mapfile -t programs < <(find build/windows -path build/windows/wineprefix -prune -o -name '*.exe' -not -path '*/CMakeFiles/*' -print | sort)
for exe in "${programs[@]}"; do
  while read -r dll; do
    if ! grep -Eiq "$system_dlls" <<<"$dll"; then
      echo "error: $exe needs $dll, which Windows does not provide" >&2
      status=1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
tools/check-aligned-ymm.sh "${programs[@]}" || status=1

program=build/windows/ui/quillora.exe
if [ ! -f "$program" ]; then
  echo "error: quillora.exe was not built" >&2
  exit 1
fi
[ $status -eq 0 ] || exit $status
echo "Built $program (imports only system DLLs)"

# The release files.
command -v wixl >/dev/null || { echo "error: wixl is missing (make setup installs msitools)" >&2; exit 1; }
version=$(sed -n 's/^version=//p' build/windows/packaging/release.txt)
IFS=';' read -r -a examples < <(sed -n 's/^examples=//p' build/windows/packaging/release.txt)
release=build/windows/release
name=quillora-$version-windows-x64
stage=$release/$name
rm -rf "$release"
mkdir -p "$stage" "$release/debug"
for exe in build/windows/ui/quillora.exe build/windows/cli/quillora-restyle.exe; do
  base=$(basename "$exe")
  x86_64-w64-mingw32-objcopy --only-keep-debug "$exe" "$release/debug/$base.debug"
  x86_64-w64-mingw32-strip --strip-all -o "$stage/$base" "$exe"
  # The link names the file beside it; a debugger finds it there or in debug/.
  (cd "$release/debug" && x86_64-w64-mingw32-objcopy --add-gnu-debuglink="$base.debug" "../$name/$base")
done
# Texts with Windows line ends, for Notepad and the like; the README is the user's, not the
# repository's.
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
sed 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"
for example in "${examples[@]}"; do
  mkdir -p "$stage/examples/$example"
  cp "examples/$example/template.txt" "$stage/examples/$example/"
done
zip=$release/$name.zip
(cd "$release" && cmake -E tar cf "$name.zip" --format=zip "$name")
msi=$release/$name.msi
wixl --arch x64 --define Stage="$stage" --define Icon=resources/icons/quillora-sizes.ico \
  --output "$msi" build/windows/packaging/quillora.wxs
# Beside the downloads, in the form `sha256sum -c SHA256SUMS` reads.
(cd "$release" && sha256sum "$name.zip" "$name.msi" >SHA256SUMS)

echo "Release files:"
echo "  $zip"
echo "  $msi"
echo "  $release/SHA256SUMS"
echo "  $release/debug/ (debug information of the stripped programs)"
