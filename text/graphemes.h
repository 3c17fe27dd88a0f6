#pragma once

#include <cstdint>

// Extended grapheme cluster boundaries (UAX #29) found one code point at a time, so a stream
// cut anywhere gives the same clusters as the whole text.
namespace quillora::text {

/// The Grapheme_Cluster_Break property values of Unicode 15.0 (the emoji ones are gone).
enum class GraphemeBreak : unsigned char {
  Other,
  CR,
  LF,
  Control,
  Extend,
  ZWJ,
  RegionalIndicator,
  Prepend,
  SpacingMark,
  L,
  V,
  T,
  LV,
  LVT,
};

/// The Indic_Conjunct_Break property values of Unicode 15.1, which keep a conjunct such as
/// क्ष one cluster.
enum class IndicConjunct : unsigned char {
  None,
  Linker,
  Consonant,
  Extend,
};

/// What the rules need of a code point. One word, so that it passes in a register whole.
struct alignas(4) GraphemeProperties {
  GraphemeBreak property = GraphemeBreak::Other;
  bool extendedPictographic = false;
  IndicConjunct conjunct = IndicConjunct::None;
};

/// From the Unicode library on Linux (ICU, but Indic_Conjunct_Break from the generated table,
/// which is newer), from the generated table elsewhere.
GraphemeProperties LookUpGraphemeProperties(char32_t point);

/// From the table generated out of Unicode's data files (text/graphemeproperties.inc).
GraphemeProperties TableGraphemeProperties(char32_t point);

/// The rules of UAX #29 for extended grapheme clusters, fed one code point after another.
class GraphemeBreaker {
 public:
  /// Whether a cluster begins at a code point with these properties (always for the first);
  /// then takes it in.
  bool Next(GraphemeProperties next);
  bool Next(char32_t point) { return Next(LookUpGraphemeProperties(point)); }
  /// The state after a code point of property Other that is neither Extended_Pictographic nor
  /// an Indic consonant, as every printable ASCII character is; taking one in from there
  /// changes nothing.
  bool AfterOther() const {
    return started && previous == GraphemeBreak::Other && !emoji && !conjunct;
  }

 private:
  bool started = false;
  GraphemeBreak previous = GraphemeBreak::Other;
  // Extended_Pictographic Extend* so far: a ZWJ after it joins the next pictograph.
  bool emoji = false;
  // That run ended with the ZWJ.
  bool emojiZwj = false;
  // An odd number of regional indicators ends the text so far.
  bool oddIndicators = false;
  // A consonant, then conjunct Extend or Linker code points, ends the text so far.
  bool conjunct = false;
  // And a Linker was among them: the next consonant joins the cluster.
  bool conjunctLinked = false;
};

}  // namespace quillora::text
