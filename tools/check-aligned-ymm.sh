#!/usr/bin/env bash
# Fails when a Windows program holds an aligned 32-byte memory access: vmovdqa, vmovaps,
# vmovapd or a non-temporal move with a ymm register and a memory operand. GCC keeps the Win64
# stack only 16-byte aligned, so such an access to the stack can fault on real Windows, and
# Wine never shows that fault. -Wa,-muse-unaligned-vector-move turns the aligned moves into
# unaligned ones; non-temporal moves have no unaligned form and must not be used.
# Usage: tools/check-aligned-ymm.sh FILE...   executables or objects; "-" reads `objdump -d`
# text from standard input. OBJDUMP names the disassembler (default the mingw-w64 one).
set -euo pipefail
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
mnemonic='[[:space:]](vmovdqa|vmovdqa32|vmovdqa64|vmovaps|vmovapd|vmovntdq|vmovntdqa|vmovntps|vmovntpd)[[:space:]]'

# The offending lines of a disassembly: the mnemonic, a ymm register and a memory operand (in
# AT&T syntax the only operand with parentheses); objdump's comments dropped first.
offending() {
  sed 's/#.*//' | grep -E "$mnemonic" | grep '%ymm' | grep '(' || true
}

if [ $# -eq 0 ]; then
  echo "usage: $0 FILE... (or - for objdump -d text on standard input)" >&2
  exit 2
fi
status=0
for file in "$@"; do
  if [ "$file" = - ]; then
    hits=$(offending)
  else
    disassembly=$("$objdump" -d "$file") || { echo "error: $objdump cannot read $file" >&2; exit 2; }
    hits=$(offending <<<"$disassembly")
  fi
  if [ -n "$hits" ]; then
    echo "error: $file holds aligned 32-byte memory accesses, which can fault on Windows:" >&2
    head -n 5 <<<"$hits" >&2
    status=1
  fi
done
exit $status
