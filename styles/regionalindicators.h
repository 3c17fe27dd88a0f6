#pragma once

// Two regional indicators side by side make a flag: the letter sets keep those they make apart,
// and --plain reads them back only where they stand apart.
namespace quillora::styles {

/// What the letter sets write between two regional indicators they make side by side.
inline constexpr char32_t InvisibleSeparator = U'\u2063';

/// Whether `point` is one of the regional indicator symbols, U+1F1E6 to U+1F1FF.
constexpr bool IsRegionalIndicator(char32_t point) {
  return point >= U'\U0001F1E6' && point <= U'\U0001F1FF';
}

}  // namespace quillora::styles
