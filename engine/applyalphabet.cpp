#include "engine/applyalphabet.h"

#include <algorithm>
#include <numeric>

namespace quillora {
namespace {

constexpr bool IsUpperAscii(char16_t unit) { return unit >= u'A' && unit <= u'Z'; }
constexpr bool IsLowerAscii(char16_t unit) { return unit >= u'a' && unit <= u'z'; }

constexpr char16_t FoldAscii(char16_t unit) {
  return IsLowerAscii(unit) ? static_cast<char16_t>(unit - 32) : unit;
}

bool MatchesAt(std::u16string_view text, std::size_t at, std::u16string_view search,
               bool ignoreCase) {
  for (std::size_t k = 0; k < search.size(); ++k) {
    const char16_t a = text[at + k];
    const char16_t b = search[k];
    if (a != b && !(ignoreCase && FoldAscii(a) == FoldAscii(b))) return false;
  }
  return true;
}

// Position i (1-based) of an alphabet stands for this unit; 0 means it stands for nothing.
constexpr char16_t SearchUnit(std::size_t position) { return static_cast<char16_t>(64 + position); }

// Alphabets up to this length only reach units from 'A' upwards; longer ones wrap past U+FFFF.
constexpr std::size_t LongestUnwrapped = 0x10000 - 0x41;

}  // namespace

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view search,
                          std::u16string_view replacement, bool ignoreCase) {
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
  for (std::size_t i = 1; i <= alphabet.size(); ++i) {
    const char16_t searchUnit = SearchUnit(i);
    const std::u16string_view search =
        searchUnit == 0 ? std::u16string_view() : std::u16string_view(&searchUnit, 1);
    working = ReplaceAll(working, search, alphabet.substr(i - 1, 1), ignoreCase);
  }
  return working;
}

std::u16string ApplyAlphabet(std::u16string_view alphabet, std::u16string_view text,
                             bool ignoreCase) {
  if (alphabet.empty() || text.empty()) return std::u16string(text);
  return CompiledAlphabet(alphabet, ignoreCase).Apply(text);
}

CompiledAlphabet::CompiledAlphabet(std::u16string_view alphabet, bool ignoreCase) {
  const std::size_t length = alphabet.size();
  if (length == 0) return;
  std::size_t end = 0;
  if (length <= LongestUnwrapped) {
    lo = u'A';
    end = 0x41 + length;
    // With the flag, 'A'.. also reach their small partners.
    if (ignoreCase) end = std::max(end, 0x61 + std::min<std::size_t>(length, 26));
  } else {
    lo = 0;
    end = 0x10000;
  }
  span = end - lo;
  table.resize(span);
  std::iota(table.begin(), table.end(), lo);

  // Composed from the last step back to the first: after handling step i, table holds what
  // steps i..length together make of each unit, so step i only needs the later steps' view
  // of its own replacement unit.
  for (std::size_t i = length; i >= 1; --i) {
    const char16_t searchUnit = SearchUnit(i);
    if (searchUnit == 0) continue;
    const char16_t becomes = Map(alphabet[i - 1]);
    table[searchUnit - lo] = becomes;
    if (ignoreCase) {
      if (IsUpperAscii(searchUnit)) table[searchUnit + 32 - lo] = becomes;
      if (IsLowerAscii(searchUnit)) table[searchUnit - 32 - lo] = becomes;
    }
  }
}

char16_t CompiledAlphabet::Map(char16_t unit) const {
  const std::size_t offset = static_cast<std::size_t>(unit - lo);
  return offset < span ? table[offset] : unit;
}

std::u16string CompiledAlphabet::Apply(std::u16string_view text) const {
  std::u16string outcome(text);
  Apply(outcome.data(), outcome.size(), outcome.data());
  return outcome;
}

void CompiledAlphabet::Apply(const char16_t* in, std::size_t count, char16_t* out) const {
  for (std::size_t k = 0; k < count; ++k) out[k] = Map(in[k]);
}

}  // namespace quillora
