/*
 * Decides cluster boundaries from a few flags that sum up the text so far. Each call first judges
 * the boundary before the new code point with the old state, then takes that code point into the
 * state, so the updates must stay below the decision.
 */
#include "text/graphemes.h"

namespace quillora::text {

bool GraphemeBreaker::Next(GraphemeProperties next) {
  using enum GraphemeBreak;
  const GraphemeBreak before = previous;
  const GraphemeBreak after = next.property;
  bool breaks = true;
  // The first match wins, so CR LF is tested ahead of the rules that break around controls. A pair
  // that no branch matches keeps the initial true and breaks.
  if (!started) {
    breaks = true;
  } else if (before == CR && after == LF) {
    breaks = false;  // GB3
  } else if (before == Control || before == CR || before == LF) {
    breaks = true;  // GB4
  } else if (after == Control || after == CR || after == LF) {
    breaks = true;  // GB5
  } else if (before == L && (after == L || after == V || after == LV || after == LVT)) {
    breaks = false;  // GB6
  } else if ((before == LV || before == V) && (after == V || after == T)) {
    breaks = false;  // GB7
  } else if ((before == LVT || before == T) && after == T) {
    breaks = false;  // GB8
  } else if (after == Extend || after == ZWJ || after == SpacingMark || before == Prepend) {
    breaks = false;  // GB9, GB9a, GB9b
  } else if (conjunctLinked && next.conjunct == IndicConjunct::Consonant) {
    breaks = false;  // GB9c
  } else if (emojiZwj && next.extendedPictographic) {
    breaks = false;  // GB11
  } else if (before == RegionalIndicator && after == RegionalIndicator && oddIndicators) {
    breaks = false;  // GB12, GB13
  }

  if (next.extendedPictographic) {
    emoji = true;
    emojiZwj = false;
  } else if (emoji && !emojiZwj && after == Extend) {
    // Still Extended_Pictographic Extend*.
  } else if (emoji && !emojiZwj && after == ZWJ) {
    emojiZwj = true;
  } else {
    emoji = false;
    emojiZwj = false;
  }
  // A link is only ever seen inside a conjunct.
  switch (next.conjunct) {
    case IndicConjunct::None:
      conjunct = false;
      conjunctLinked = false;
      break;
    case IndicConjunct::Consonant:
      conjunct = true;
      conjunctLinked = false;
      break;
    case IndicConjunct::Linker:
      // A linker with no consonant before it links nothing, and a repeated one keeps the link.
      conjunctLinked = conjunct;
      break;
    case IndicConjunct::Extend:
      break;
  }
  // Over four indicators in a row this goes true, false, true, false, so clusters begin at the
  // first and third.
  oddIndicators = after == RegionalIndicator && !(before == RegionalIndicator && oddIndicators);
  previous = after;
  started = true;
  return breaks;
}

}  // namespace quillora::text
