#!/bin/bash
# find_package(Quillora) over a fresh install gives Quillora::quillora, which a C program links
# and runs with, the header found through the target alone.
set -euo pipefail
build=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" --component library >/dev/null
mkdir "$work/app"
cat >"$work/app/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(QuilloraUser LANGUAGES C)
find_package(Quillora 1 REQUIRED)
add_executable(user user.c)
target_link_libraries(user PRIVATE Quillora::quillora)
CMAKE
cat >"$work/app/user.c" <<'C'
#include <quillora.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  quillora_restyler* restyler = NULL;
  char out[64];
  size_t written = 0;
  if (quillora_restyler_new_builtin("circled", QUILLORA_IGNORE_CASE, &restyler, NULL) != QUILLORA_OK ||
      quillora_restyle(restyler, "Abc", 3, out, sizeof out, &written, NULL) != QUILLORA_OK) {
    return 1;
  }
  quillora_restyler_free(restyler);
  fwrite(out, 1, written, stdout);
  printf(" %s\n", quillora_version());
  return 0;
}
C
cmake -S "$work/app" -B "$work/app/build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_C_FLAGS="$*" -DCMAKE_EXE_LINKER_FLAGS="$*" >/dev/null
cmake --build "$work/app/build" >/dev/null
actual=$("$work/app/build/user")
case "$actual" in
  "ⓐⓑ© "[0-9]*.[0-9]*.[0-9]*) ;;
  *) echo "the program wrote '$actual'"; exit 1 ;;
esac
