/*
 * Ties names to the built-in alphabets by position and turns a typed name into an index by linear
 * search.
 */
#include "alphabets/builtinnames.h"

#include <algorithm>

namespace quillora {
namespace {

// Reorder these only together with the alphabet table: position k names BuiltInAlphabets[k].
constexpr std::array<std::string_view, BuiltInAlphabetCount> Names = {
    "capitals", "small",   "faux-cyrillic", "faux-greek", "emblems",     "flourish",
    "thai",     "accents", "katakana",      "circled",    "marks",       "soft",
    "mixed",    "slashed", "thai-light",    "barred",     "marks-again", "patchwork",
};

constexpr bool LowerCaseWord(std::string_view name) {
  // Too few initializers would leave empty views at the array's end; the empty test makes that a
  // build error.
  return !name.empty() &&
         std::ranges::all_of(name, [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
}

constexpr bool AllDistinct() {
  for (std::size_t a = 0; a < Names.size(); ++a) {
    for (std::size_t b = a + 1; b < Names.size(); ++b) {
      if (Names[a] == Names[b]) return false;
    }
  }
  return true;
}

static_assert(std::ranges::all_of(Names, LowerCaseWord));
static_assert(AllDistinct());

}  // namespace

constinit const std::array<std::string_view, BuiltInAlphabetCount> BuiltInNames = Names;

std::optional<std::size_t> BuiltInByName(std::u16string_view name) {
  for (std::size_t k = 0; k < Names.size(); ++k) {
    // Names are ASCII, so widening a char gives its UTF-16 unit. The match is exact: "thai" gives
    // 6, "Thai" and "tha" give nullopt.
    if (std::ranges::equal(Names[k], name, [](char a, char16_t b) { return char16_t(a) == b; })) {
      return k;
    }
  }
  return std::nullopt;
}

}  // namespace quillora
