#!/bin/bash
# quillora(3) describes the header as it stands: every function the header declares is in the
# page's synopsis and described below it, every status and flag is named, and the page names
# nothing the header does not declare.
set -euo pipefail
header=$1
page=$2
status=0
declared=$(grep -o '\bquillora_[a-z0-9_]*(' "$header" | tr -d '(' | sort -u)
named=$(grep -o '\bquillora_[a-z0-9_]*' "$page" | sort -u)
synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH DESCRIPTION/p' "$page")
description=$(sed -n '/^\.SH DESCRIPTION/,$p' "$page")
for function in $declared; do
  grep -q "$function(" <<<"$synopsis" || { echo "not in the synopsis: $function"; status=1; }
  grep -q "^\.BR $function ()" <<<"$description" ||
    { echo "not described: $function"; status=1; }
done
constants=$(grep -o '\bQUILLORA_[A-Z0-9_]*' "$header" | grep -v -e '^QUILLORA_H$' \
  -e '^QUILLORA_MESSAGE_SIZE$' | sort -u)
for constant in $constants; do
  grep -q "$constant" "$page" || { echo "not named: $constant"; status=1; }
done
for name in $named; do
  case $name in quillora_restyler_new_|quillora_error|quillora_status|quillora_restyler|quillora_stream) continue ;; esac
  grep -qx "$name" <<<"$declared" || { echo "not in the header: $name"; status=1; }
done
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$warnings"; status=1; }
fi
exit $status
