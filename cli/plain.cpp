/*
 * Turns styled text back into ASCII letters with two tables, filled in the constructor and indexed
 * by UTF-16 code unit, plus a sorted compatibility table. A unit is looked up in the given
 * alphabet first, then by compatibility, then in the table merged from the known alphabets; it
 * stays as it is when no lookup settles on one letter. Convert takes the text piece by piece and
 * may hold back a final high surrogate, so Finish has to follow the last piece.
 */
#include "cli/plain.h"

#include <algorithm>
#include <iterator>

#include "cli/utf16.h"

namespace quillora::cli {
namespace {

struct CompatLetter {
  char32_t point;
  char letter;
};

// Made by compatletters.py from the Unicode character data; sorted by code point.
constexpr CompatLetter CompatLetters[] = {
#include "cli/compatletters.inc"
};

static_assert(std::ranges::is_sorted(CompatLetters, {}, &CompatLetter::point));

// Both markers lie below u'A', so no letter from LetterAt can be mistaken for one.
constexpr char16_t None = 0;
constexpr char16_t TwoLetters = 1;

// The letter that alphabet position `position` (from 1) stands for, or 0 for a sign.
char16_t LetterAt(std::size_t position) {
  // Position 1 gives 65, 'A', and position 33 gives 97, 'a'; 27 to 32 would land on the signs
  // between 'Z' and 'a'.
  if ((position >= 1 && position <= 26) || (position >= 33 && position <= 58)) {
    return static_cast<char16_t>(64 + position);
  }
  return None;
}

char16_t Folded(char16_t letter) {
  return letter >= u'a' ? static_cast<char16_t>(letter - 32) : letter;
}

}  // namespace

char CompatibilityLetter(char32_t point) {
  const auto found = std::ranges::lower_bound(CompatLetters, point, {}, &CompatLetter::point);
  return found != std::end(CompatLetters) && found->point == point ? found->letter : '\0';
}

PlainConverter::PlainConverter(std::optional<std::u16string_view> alphabet,
                               const std::vector<std::u16string_view>& known)
    : ofAlphabet(alphabet ? 0x10000 : 0, None), acrossAlphabets(0x10000, None) {
  if (alphabet) {
    haveAlphabet = true;
    for (std::size_t k = 0; k < alphabet->size(); ++k) {
      const char16_t letter = LetterAt(k + 1);
      if (letter == None) continue;
      char16_t& entry = ofAlphabet[(*alphabet)[k]];
      // Case counts here: an alphabet that shows 'A' and 'a' by the same unit makes that unit
      // ambiguous.
      entry = entry == None || entry == letter ? letter : TwoLetters;
    }
  }
  for (std::u16string_view other : known) {
    for (std::size_t k = 0; k < other.size(); ++k) {
      const char16_t letter = LetterAt(k + 1);
      const char16_t unit = other[k];
      // ConvertWhole passes ASCII through before it reaches this table, so ASCII entries would
      // have no effect.
      if (letter == None || unit < 0x80) continue;
      char16_t& entry = acrossAlphabets[unit];
      if (entry == None) {
        entry = letter;
      } else if (entry != TwoLetters && Folded(entry) != Folded(letter)) {
        entry = TwoLetters;
      } else if (entry != TwoLetters) {
        // The same letter in both cases: the capital stands for it.
        entry = std::min(entry, letter);
      }
    }
  }
}

void PlainConverter::Convert(std::u16string_view text, std::u16string& out) {
  if (text.empty()) return;
  if (!waiting.empty()) {
    std::u16string joined = waiting + std::u16string(text);
    // Cleared before the call, since ConvertWhole may store a new trailing surrogate in it.
    waiting.clear();
    ConvertWhole(joined, false, out);
    return;
  }
  ConvertWhole(text, false, out);
}

void PlainConverter::Finish(std::u16string& out) {
  const std::u16string last = std::move(waiting);
  waiting.clear();
  ConvertWhole(last, true, out);
}

void PlainConverter::ConvertWhole(std::u16string_view text, bool atEnd, std::u16string& out) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char16_t unit = text[k];
    // Tested before the ASCII shortcut, so an alphabet that uses ASCII units as letters can be
    // undone too.
    if (haveAlphabet && ofAlphabet[unit] != None) {
      if (ofAlphabet[unit] == TwoLetters) {
        ++ambiguous;
        out += unit;
      } else {
        out += ofAlphabet[unit];
      }
      continue;
    }
    if (unit < 0x80) {
      out += unit;
      continue;
    }
    if (utf16::IsHighSurrogate(unit)) {
      if (k + 1 == text.size() && !atEnd) {
        waiting.assign(1, unit);
        return;
      }
      if (k + 1 < text.size() && utf16::IsLowSurrogate(text[k + 1])) {
        if (const char letter = CompatibilityLetter(utf16::CombineSurrogates(unit, text[k + 1]))) {
          out += static_cast<char16_t>(letter);
          // Skips the low surrogate, which the letter already covers. A pair without a letter
          // falls through, and its halves are looked up one by one.
          ++k;
          continue;
        }
      }
    } else if (const char letter = CompatibilityLetter(unit)) {
      out += static_cast<char16_t>(letter);
      continue;
    }
    const char16_t across = acrossAlphabets[unit];
    if (across == TwoLetters) ++ambiguous;
    out += across == None || across == TwoLetters ? unit : across;
  }
}

}  // namespace quillora::cli
