#include "engine/applyalphabet.h"

#include "engine/alphabetpositions.h"
#include "engine/unitmapping.h"

#include <algorithm>

namespace quillora {
namespace {

// The caller ensures that `at + search.size()` does not pass the end of `text`.
bool MatchesAt(std::u16string_view text, std::size_t at, std::u16string_view search,
               bool ignoreCase) {
  for (std::size_t k = 0; k < search.size(); ++k) {
    if (!UnitsMatch(search[k], text[at + k], ignoreCase)) return false;
  }
  return true;
}

std::u16string Restyled(const detail::UnitMapping& mapping, std::u16string_view text) {
  // No uninitialised growth in C++20: each PieceUnits's zero fill stays in L1 (measured fastest).
  constexpr std::size_t PieceUnits = 1024;
  std::u16string outcome;
  outcome.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); at += PieceUnits) {
    const std::size_t count = std::min(PieceUnits, text.size() - at);
    outcome.resize(at + count);
    detail::RunPass(mapping, text.data() + at, count, outcome.data() + at);
  }
  return outcome;
}

}  // namespace

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view search,
                          std::u16string_view replacement, bool ignoreCase) {
  // An empty search would match everywhere without ever advancing `p`.
  if (search.empty() || search.size() > text.size()) return std::u16string(text);
  std::u16string outcome;
  outcome.reserve(text.size());
  std::size_t p = 0;
  while (p < text.size()) {
    if (text.size() - p >= search.size() && MatchesAt(text, p, search, ignoreCase)) {
      outcome.append(replacement);
      p += search.size();
    } else {
      outcome.push_back(text[p]);
      ++p;
    }
  }
  return outcome;
}

std::u16string ApplyAlphabetStepByStep(std::u16string_view alphabet, std::u16string_view text,
                                       bool ignoreCase) {
  std::u16string working(text);
  // With alphabet "BC", "A" becomes "B" in step 1 and "C" in step 2.
  for (std::size_t i = 1; i <= alphabet.size(); ++i) {
    const std::optional<char16_t> searchUnit = SearchUnitAt(i);
    // A position without a search unit gives an empty view, for which ReplaceAll returns the text
    // unchanged.
    const std::u16string_view search =
        searchUnit ? std::u16string_view(&*searchUnit, 1) : std::u16string_view();
    working = ReplaceAll(working, search, alphabet.substr(i - 1, 1), ignoreCase);
  }
  return working;
}

std::u16string ApplyAlphabet(std::u16string_view alphabet, std::u16string_view text,
                             bool ignoreCase) {
  if (alphabet.empty() || text.empty()) return std::u16string(text);
  return Restyled(detail::ComposeMapping(alphabet, ignoreCase), text);
}

// Composes a mapping even for no alphabet, as Map and Apply dereference the pointer.
CompiledAlphabet::CompiledAlphabet() : CompiledAlphabet(std::u16string_view(), false) {}

CompiledAlphabet::CompiledAlphabet(std::u16string_view alphabet, bool ignoreCase)
    : mapping(std::make_shared<const detail::UnitMapping>(
          detail::ComposeMapping(alphabet, ignoreCase))) {}

char16_t CompiledAlphabet::Map(char16_t unit) const { return detail::MapUnit(*mapping, unit); }

std::u16string CompiledAlphabet::Apply(std::u16string_view text) const {
  return Restyled(*mapping, text);
}

void CompiledAlphabet::Apply(const char16_t* in, std::size_t count, char16_t* out) const {
  detail::RunPass(*mapping, in, count, out);
}

}  // namespace quillora
