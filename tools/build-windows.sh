#!/usr/bin/env bash
# Cross-builds Quillora for 64-bit Windows (the `windows` preset, build/windows) and checks
# that every program it made imports only DLLs that come with Windows itself.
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
[ $status -eq 0 ] && echo "Built $program (imports only system DLLs)"
exit $status
