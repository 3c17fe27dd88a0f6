#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "styles/streamrestyler.h"

// The styles that work on whole grapheme clusters: a combining mark after each, or each line
// turned upside down.
namespace quillora::styles {

/// Writes `mark` (a code point of U+0080 to U+07FF, two bytes of UTF-8) after each extended
/// grapheme cluster that does not begin with a control, CR or LF. A cluster's mark is written
/// once the next code point shows that the cluster has ended, or at Finish. nullptr for a mark
/// outside that range.
std::unique_ptr<StreamRestyler> MakeMarkRestyler(char32_t mark);

/// Bytes of a line that upside-down holds before it writes them: a longer line is reversed in
/// pieces of at most this many bytes, each cut at a cluster boundary (a single cluster longer
/// than this is written in its own order).
inline constexpr std::size_t upsideDownHeldBytes = 64 * 1024;

/// Turns each character that has a turned form and reverses each line by grapheme cluster;
/// line ends (LF, CR, CR LF) stay where they are.
std::unique_ptr<StreamRestyler> MakeUpsideDownRestyler();

/// A character and what upside-down writes for it.
struct TurnedForm {
  char32_t from;
  char32_t to;
  /// A pair of ordinary characters by typographic convention, not by their Unicode names.
  bool conventional;
};

/// Every character upside-down turns, in code order.
std::span<const TurnedForm> TurnedForms();

/// What upside-down writes for `point`: its turned form, or itself.
char32_t TurnCodePoint(char32_t point);

}  // namespace quillora::styles
