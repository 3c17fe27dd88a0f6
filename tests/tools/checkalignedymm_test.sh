#!/usr/bin/env bash
# tools/check-aligned-ymm.sh against disassembly it must pass and must fail, then against real
# objects: an aligned 32-byte store assembled as it is fails, and passes once the assembler
# turns it into an unaligned one with -muse-unaligned-vector-move.
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {  # expect STATUS DESCRIPTION -- command...
  local want=$1 what=$2
  shift 3
  local got=0
  "$@" >"$work/out" 2>&1 || got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: $what: exit $got, expected $want" >&2
    cat "$work/out" >&2
    failures=$((failures + 1))
  fi
}

line() { printf '  401000:\tc5 fd 7f 04 24       \t%s\n' "$1"; }

for good in 'vmovdqu %ymm0,(%rsp)' 'vmovdqu 0x20(%rax),%ymm1' 'vmovups %ymm2,0x40(%rsp)' \
            'vmovdqa %ymm1,%ymm2' 'vmovdqa %xmm0,(%rsp)' 'vmovaps 0x10(%rsp),%xmm6' \
            'vmovntdq %xmm0,(%rdi)' 'vpshufb %ymm1,%ymm2,%ymm3' \
            'vmovdqu %ymm0,0x1000(%rip)        # 402000 <table>'; do
  expect 0 "passes: $good" -- "$check" - < <(line "$good")
done
for bad in 'vmovdqa %ymm0,(%rsp)' 'vmovdqa 0x20(%rsp),%ymm1' 'vmovaps %ymm6,0x40(%rsp)' \
           'vmovapd (%rax,%rcx,8),%ymm2' 'vmovntdq %ymm0,(%rdi)' 'vmovntdqa (%rsi),%ymm3' \
           'vmovntps %ymm1,0x20(%rdi)' 'vmovntpd %ymm1,(%rdi)' 'vmovdqa64 %ymm0,(%rsp)' \
           'vmovdqa 0x1000(%rip),%ymm0        # 402000 <table>'; do
  expect 1 "fails: $bad" -- "$check" - < <(line "$bad")
done
expect 2 "no argument is a usage error" -- "$check"

# Real objects, where the mingw-w64 assembler and disassembler are installed.
if command -v x86_64-w64-mingw32-as >/dev/null && command -v x86_64-w64-mingw32-objdump >/dev/null; then
  printf 'vmovdqa %%ymm0, (%%rsp)\nvmovaps 32(%%rsp), %%ymm1\n' >"$work/store.s"
  x86_64-w64-mingw32-as -o "$work/aligned.o" "$work/store.s"
  x86_64-w64-mingw32-as -muse-unaligned-vector-move -o "$work/unaligned.o" "$work/store.s"
  expect 1 "fails on an object with an aligned ymm store" -- "$check" "$work/aligned.o"
  expect 0 "passes the same object assembled with -muse-unaligned-vector-move" -- \
    "$check" "$work/unaligned.o"
  expect 1 "fails when any of several files holds one" -- "$check" "$work/unaligned.o" "$work/aligned.o"
else
  echo "skipped the object cases: no x86_64-w64-mingw32-as" >&2
fi
[ "$failures" -eq 0 ] && echo "check-aligned-ymm: all cases as expected"
exit $((failures > 0))
