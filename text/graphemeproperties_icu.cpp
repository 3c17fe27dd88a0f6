/*
 * Fills the properties from two sources: ICU gives the break property and the pictographic flag,
 * the generated table gives the conjunct value. ICU's break values are translated case by case, so
 * the numbering of GraphemeBreak need not match ICU's. The three fields are found independently,
 * so one code point can carry a break property, the flag and a conjunct value together.
 */
#include <unicode/uchar.h>

#include "text/graphemes.h"

namespace quillora::text {

GraphemeProperties LookUpGraphemeProperties(char32_t point) {
  const auto c = static_cast<UChar32>(point);
  GraphemeProperties properties;
  // ICU 72 (Debian 12) predates the property; its own iterator has an older rule alike.
  properties.conjunct = TableGraphemeProperties(point).conjunct;
  properties.extendedPictographic = u_hasBinaryProperty(c, UCHAR_EXTENDED_PICTOGRAPHIC) != 0;
  switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_CONTROL:
      properties.property = GraphemeBreak::Control;
      break;
    case U_GCB_CR:
      properties.property = GraphemeBreak::CR;
      break;
    case U_GCB_LF:
      properties.property = GraphemeBreak::LF;
      break;
    case U_GCB_EXTEND:
      properties.property = GraphemeBreak::Extend;
      break;
    case U_GCB_ZWJ:
      properties.property = GraphemeBreak::ZWJ;
      break;
    case U_GCB_REGIONAL_INDICATOR:
      properties.property = GraphemeBreak::RegionalIndicator;
      break;
    case U_GCB_PREPEND:
      properties.property = GraphemeBreak::Prepend;
      break;
    case U_GCB_SPACING_MARK:
      properties.property = GraphemeBreak::SpacingMark;
      break;
    case U_GCB_L:
      properties.property = GraphemeBreak::L;
      break;
    case U_GCB_V:
      properties.property = GraphemeBreak::V;
      break;
    case U_GCB_T:
      properties.property = GraphemeBreak::T;
      break;
    case U_GCB_LV:
      properties.property = GraphemeBreak::LV;
      break;
    case U_GCB_LVT:
      properties.property = GraphemeBreak::LVT;
      break;
    // The property keeps its initial Other here, so a value that ICU might add later would also
    // read as Other until it gets a case.
    default:
      // Other, and the emoji values that Unicode 11 retired (no code point has them now).
      break;
  }
  return properties;
}

}  // namespace quillora::text
