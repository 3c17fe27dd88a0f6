#include "ui/toolkit/clustercut.h"

#include <algorithm>

namespace quillora::toolkit {
namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Units that extend the character before them.
bool Extends(char16_t unit) {
  return (unit >= 0x0300 && unit <= 0x036F) || (unit >= 0x1AB0 && unit <= 0x1AFF) ||
         (unit >= 0x1DC0 && unit <= 0x1DFF) || (unit >= 0x20D0 && unit <= 0x20FF) ||
         (unit >= 0xFE00 && unit <= 0xFE0F) || (unit >= 0xFE20 && unit <= 0xFE2F) ||
         unit == 0x200C || unit == 0x200D;
}

// The code point that starts at `at`, which extends the one before it: the emoji modifiers
// U+1F3FB to U+1F3FF and the variation selectors U+E0100 to U+E01EF.
bool ExtendsAsPair(std::u16string_view text, std::size_t at) {
  if (at + 1 >= text.size()) return false;
  const char16_t high = text[at];
  const char16_t low = text[at + 1];
  return (high == 0xD83C && low >= 0xDFFB && low <= 0xDFFF) ||
         (high == 0xDB40 && low >= 0xDD00 && low <= 0xDDEF);
}

}  // namespace

std::size_t ClusterCut(std::u16string_view text, std::size_t at) {
  at = std::min(at, text.size());
  while (at > 0 && at < text.size()) {
    const bool insidePair = IsLowSurrogate(text[at]) && IsHighSurrogate(text[at - 1]);
    const bool afterJoiner = text[at - 1] == 0x200D;
    if (!insidePair && !afterJoiner && !Extends(text[at]) && !ExtendsAsPair(text, at)) break;
    --at;
  }
  return at;
}

}  // namespace quillora::toolkit
