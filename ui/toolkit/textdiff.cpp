/*
 * Scans inward from both ends, so several separate edits come out as one span.
 */
#include "ui/toolkit/textdiff.h"

#include <algorithm>

namespace quillora::toolkit {

TextChange DifferingSpan(std::u16string_view before, std::u16string_view after) {
  const std::size_t shorter = std::min(before.size(), after.size());
  std::size_t prefix = 0;
  while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
  std::size_t suffix = 0;
  // The bound keeps the suffix off the prefix, or the counts could wrap below zero: "aa" to "aaa"
  // gives prefix 2, suffix 0, inserted 1.
  while (suffix < shorter - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
    ++suffix;
  }
  return {.whole = false,
          .start = prefix,
          .removed = before.size() - prefix - suffix,
          .inserted = after.size() - prefix - suffix};
}

}  // namespace quillora::toolkit
