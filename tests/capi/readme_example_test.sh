#!/bin/bash
# The C example of the README's "Quillora from code", as printed: installed into a fresh
# prefix, built with what pkg-config says, run, and its output held to the block after it.
set -euo pipefail
build=$1
readme=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" --component library >/dev/null
# The first ```c block after the section's heading, then the first ```text block after that.
awk '/^## Quillora from code/ {on=1} on && /^```c$/ {code=1; next} code && /^```$/ {exit}
     code {print}' "$readme" >"$work/example.c"
awk '/^## Quillora from code/ {on=1} on && /^```c$/ {seen=1} seen && /^```text$/ {out=1; next}
     out && /^```$/ {exit} out {print}' "$readme" >"$work/expected.txt"
[ -s "$work/example.c" ] || { echo "no C example in the README's section"; exit 1; }
[ -s "$work/expected.txt" ] || { echo "no output shown after the README's C example"; exit 1; }
pc=$(dirname "$(find "$work/prefix" -name quillora.pc)")
flags=$(PKG_CONFIG_PATH=$pc pkg-config --define-prefix --cflags --libs quillora)
# shellcheck disable=SC2086 # the flags are words
cc -std=c99 -Wall -Wextra -Werror "$@" "$work/example.c" $flags -o "$work/example"
LD_LIBRARY_PATH=$(dirname "$(find "$work/prefix" -name 'libquillora.so.0')") \
  "$work/example" >"$work/actual.txt"
diff -u "$work/expected.txt" "$work/actual.txt"
