#pragma once

#include <cstddef>
#include <optional>

// Which code unit each position of an alphabet searches for, and which later positions reach a unit
// again: the rule ApplyAlphabet follows, for callers that explain an alphabet to the user.
namespace quillora {

/// The code unit that 1-based `position` of an alphabet searches for: (64 + position) mod
/// 65536, so 1-26 search for A-Z and 33-58 for a-z. None where that is 0 (65,472 and every
/// 65,536 positions after it) and for position 0, which is no position.
constexpr std::optional<char16_t> SearchUnitAt(std::size_t position) {
  const auto unit = static_cast<char16_t>(64 + position);
  if (position == 0 || unit == 0) return std::nullopt;
  return unit;
}

/// The other case of an ASCII letter (A-Z with a-z); no other unit has one.
constexpr std::optional<char16_t> CasePartner(char16_t unit) {
  if (static_cast<char16_t>((unit | 0x20) - u'a') >= 26) return std::nullopt;
  return static_cast<char16_t>(unit ^ 0x20);
}

/// Whether `searchUnit` matches the text unit `unit`: equal, or with `ignoreCase` also its
/// case partner. The folding follows no locale.
constexpr bool UnitsMatch(char16_t searchUnit, char16_t unit, bool ignoreCase) {
  return unit == searchUnit || (ignoreCase && CasePartner(unit) == searchUnit);
}

/// The first position after `after`, up to `length`, that replaces `unit`: where a
/// replacement unit put in at position `after` is replaced again (with `ignoreCase` also
/// through its case partner, which can come first). `after` 0 asks for the first position of
/// all; asked again from the position found, it gives the next one that reaches the unit. None
/// where no position of an alphabet of `length` units reaches it.
std::optional<std::size_t> NextPositionReaching(char16_t unit, std::size_t after,
                                                std::size_t length, bool ignoreCase);

}  // namespace quillora
