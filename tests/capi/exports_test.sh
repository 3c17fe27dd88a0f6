#!/bin/bash
# The shared library exports the functions of quillora.h and nothing else: every defined
# dynamic symbol is a quillora_* function of the version node, or the node itself, and every
# function the header declares is among them.
set -euo pipefail
library=$1
header=$2
symbols=$(nm -D --defined-only "$library" | awk '{print $2 " " $3}')
status=0
while read -r type name; do
  case "$type $name" in
    "A QUILLORA_0") ;;
    "T quillora_"*"@@QUILLORA_0") ;;
    *) echo "exported beyond the header: $type $name"; status=1 ;;
  esac
done <<<"$symbols"
for function in $(grep -o '\bquillora_[a-z0-9_]*(' "$header" | tr -d '(' | sort -u); do
  if ! grep -qx "T $function@@QUILLORA_0" <<<"$symbols"; then
    echo "declared but not exported: $function"
    status=1
  fi
done
soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
if [ "$soname" != libquillora.so.0 ]; then
  echo "soname is '$soname', not libquillora.so.0"
  status=1
fi
exit $status
