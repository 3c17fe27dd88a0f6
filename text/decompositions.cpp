#include "text/decompositions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <tuple>

namespace quillora::text {
namespace {

// The longest full decomposition is 4 code points (U+1F82: alpha, two accents, iota).
constexpr std::size_t MaxParts = 4;

struct Decomposition {
  char32_t point;
  std::uint8_t length;
  char32_t parts[MaxParts];
};

struct Composite {
  char32_t first;
  char32_t second;
  char32_t point;
};

// Made by decompositions.py from the Unicode character data; both sorted by code point.
#include "text/decompositions.inc"

static_assert(LongestDecomposition == MaxParts);
static_assert(std::ranges::is_sorted(Decompositions, {}, &Decomposition::point));
static_assert(std::ranges::is_sorted(Composites, {}, [](const Composite& entry) {
  return std::tuple(entry.first, entry.second);
}));

}  // namespace

std::span<const char32_t> CanonicalDecomposition(char32_t point) {
  const auto found = std::ranges::lower_bound(Decompositions, point, {}, &Decomposition::point);
  if (found == std::end(Decompositions) || found->point != point) return {};
  return {found->parts, found->length};
}

char32_t ComposePair(char32_t first, char32_t second) {
  const auto found = std::ranges::lower_bound(
      Composites, std::tuple(first, second), {},
      [](const Composite& entry) { return std::tuple(entry.first, entry.second); });
  if (found == std::end(Composites) || found->first != first || found->second != second) return 0;
  return found->point;
}

}  // namespace quillora::text
