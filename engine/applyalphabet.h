#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Restyling: every position i of an alphabet searches for the code unit (64 + i) mod 65536
// and replaces it by the alphabet's unit at i, one position after another, each step seeing the
// outcome of the earlier ones.
//
// Everything counts UTF-16 code units, not characters: a character above U+FFFF in an alphabet
// takes two positions, so its high and low surrogates replace two different letters and every
// later letter shifts by one. Restyled text may therefore hold lone surrogates.
namespace quillora {

/// Replaces every occurrence of `search` in `text`, left to right and without overlap, by
/// `replacement`. With `ignoreCase` only A-Z and a-z match their case partners (no locale).
/// An empty `search` matches nothing.
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view search,
                          std::u16string_view replacement, bool ignoreCase);

/// Restyles `text` with `alphabet`. The outcome has exactly as many code units as `text`.
std::u16string ApplyAlphabet(std::u16string_view alphabet, std::u16string_view text,
                             bool ignoreCase);

/// The literal definition of ApplyAlphabet: one ReplaceAll per alphabet position. Cost is
/// alphabet length times text length; it exists as the reference the fast path is held to.
std::u16string ApplyAlphabetStepByStep(std::u16string_view alphabet, std::u16string_view text,
                                       bool ignoreCase);

namespace detail {
struct UnitMapping;
}

/// An alphabet and flag composed once into a per-code-unit mapping, to restyle many texts
/// (or one text in pieces) at the cost of one pass each. Whoever restyles more than once keeps
/// one; copies share the immutable mapping.
class CompiledAlphabet {
 public:
  /// The empty alphabet: restyling leaves every text as it is.
  CompiledAlphabet();
  CompiledAlphabet(std::u16string_view alphabet, bool ignoreCase);

  /// The unit that `unit` becomes after all steps.
  char16_t Map(char16_t unit) const;

  /// Restyles `text`.
  std::u16string Apply(std::u16string_view text) const;

  /// Restyles `count` units from `in` into `out`; `in` and `out` may be the same buffer.
  void Apply(const char16_t* in, std::size_t count, char16_t* out) const;

 private:
  std::shared_ptr<const detail::UnitMapping> mapping;
};

}  // namespace quillora
