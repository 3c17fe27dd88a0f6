#include "text/letterfacts.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

namespace quillora::text {
namespace {

struct CompatLetter {
  char32_t point;
  char letter;
};

// Made by compatletters.py from the Unicode character data; sorted by code point.
constexpr CompatLetter CompatLetters[] = {
#include "text/compatletters.inc"
};

static_assert(std::ranges::is_sorted(CompatLetters, {}, &CompatLetter::point));

struct ScriptRow {
  char32_t first;
  std::uint16_t set;
  CharKind kind;
};

// Made by scripts.py from the Unicode script data: the sets, then rows from U+0000 on.
#include "text/scripts.inc"

static_assert(ScriptRows[0].first == 0);
static_assert(std::ranges::is_sorted(ScriptRows, {}, &ScriptRow::first));
// ScriptMix holds three words of bits.
static_assert(ScriptWords == 3);

// Made by flags.py from Unicode's emoji data: two capitals each, sorted.
constexpr std::string_view FlagPairs[] = {
#include "text/flags.inc"
};

static_assert(std::ranges::is_sorted(FlagPairs));

static_assert(std::size(ScriptRows) <= 0x10000);

const ScriptRow& RowOf(char32_t point) {
  // Below U+10000, where nearly all text lies, the row of each code point is looked up at once.
  static const std::vector<std::uint16_t> bmpRows = [] {
    std::vector<std::uint16_t> rows(0x10000);
    std::size_t row = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      while (row + 1 < std::size(ScriptRows) && ScriptRows[row + 1].first <= k) ++row;
      rows[k] = static_cast<std::uint16_t>(row);
    }
    return rows;
  }();
  if (point < 0x10000) return ScriptRows[bmpRows[point]];
  return *std::prev(std::ranges::upper_bound(ScriptRows, point, {}, &ScriptRow::first));
}

}  // namespace

char CompatibilityLetter(char32_t point) {
  const auto found = std::ranges::lower_bound(CompatLetters, point, {}, &CompatLetter::point);
  return found != std::end(CompatLetters) && found->point == point ? found->letter : '\0';
}

CharKind KindOf(char32_t point) {
  if (point < 0x80) {
    if (point == ' ' || (point >= '\t' && point <= '\r')) return CharKind::Space;
    if ((point >= '0' && point <= '9') || ((point | 0x20) >= 'a' && (point | 0x20) <= 'z'))
      return CharKind::Letter;
    return point < 0x20 || point == 0x7F ? CharKind::Other : CharKind::Sign;
  }
  return RowOf(point).kind;
}

std::uint16_t ScriptSetOf(char32_t point) {
  if (point < 0x80) return ((point | 0x20) >= 'a' && (point | 0x20) <= 'z') ? LatinSet : 0;
  return RowOf(point).set;
}

std::uint16_t LatinScriptSet() { return LatinSet; }

void ScriptMix::Add(std::uint16_t set) {
  if (set == 0 || set >= std::size(ScriptSets)) return;
  const std::array<std::uint64_t, ScriptWords>& bits = ScriptSets[set];
  if (!any) {
    any = true;
    common = bits;
    return;
  }
  bool left = false;
  for (std::size_t k = 0; k < ScriptWords; ++k) {
    common[k] &= bits[k];
    left = left || common[k] != 0;
  }
  mixed = mixed || !left;
}

bool IsFlagPair(char32_t first, char32_t second) {
  const char pair[2] = {static_cast<char>('A' + (first - 0x1F1E6)),
                        static_cast<char>('A' + (second - 0x1F1E6))};
  return std::ranges::binary_search(FlagPairs, std::string_view(pair, 2));
}

}  // namespace quillora::text
