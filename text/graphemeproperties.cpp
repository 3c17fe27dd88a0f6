/*
 * Finds a code point's grapheme properties by binary search in a table of ranges, with default
 * properties for a point in no range.
 */
#include <algorithm>
#include <iterator>

#include "text/graphemes.h"

namespace quillora::text {
namespace {

struct PropertyRange {
  char32_t first;
  char32_t last;
  GraphemeBreak property;
  bool extendedPictographic;
  IndicConjunct conjunct;
};

constexpr PropertyRange PropertyRanges[] = {
#include "text/graphemeproperties.inc"
};

}  // namespace

GraphemeProperties TableGraphemeProperties(char32_t point) {
  // The search lands one past the only range that can hold the point, provided the ranges are
  // sorted and disjoint.
  const auto* found =
      std::upper_bound(std::begin(PropertyRanges), std::end(PropertyRanges), point,
                       [](char32_t p, const PropertyRange& range) { return p < range.first; });
  if (found == std::begin(PropertyRanges)) return {};
  --found;
  if (point > found->last) return {};
  return {found->property, found->extendedPictographic, found->conjunct};
}

}  // namespace quillora::text
