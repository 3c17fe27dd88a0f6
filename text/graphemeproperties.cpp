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
};

constexpr PropertyRange propertyRanges[] = {
#include "text/graphemeproperties.inc"
};

}  // namespace

GraphemeProperties TableGraphemeProperties(char32_t point) {
  const auto* found =
      std::upper_bound(std::begin(propertyRanges), std::end(propertyRanges), point,
                       [](char32_t p, const PropertyRange& range) { return p < range.first; });
  if (found == std::begin(propertyRanges)) return {};
  --found;
  if (point > found->last) return {};
  return {found->property, found->extendedPictographic};
}

}  // namespace quillora::text
