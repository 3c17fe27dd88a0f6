#include "text/letterfacts.h"

#include <algorithm>
#include <iterator>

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

struct PointRange {
  char32_t first;
  char32_t last;
};

// Made by realletters.py from the Unicode script data; sorted, apart.
constexpr PointRange RealLetters[] = {
#include "text/realletters.inc"
};

static_assert(std::ranges::is_sorted(RealLetters, {}, &PointRange::first));

}  // namespace

char CompatibilityLetter(char32_t point) {
  const auto found = std::ranges::lower_bound(CompatLetters, point, {}, &CompatLetter::point);
  return found != std::end(CompatLetters) && found->point == point ? found->letter : '\0';
}

bool IsRealLetter(char32_t point) {
  const auto after = std::ranges::upper_bound(RealLetters, point, {}, &PointRange::first);
  return after != std::begin(RealLetters) && point <= std::prev(after)->last;
}

}  // namespace quillora::text
