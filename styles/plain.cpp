#include "styles/plain.h"

#include <algorithm>
#include <iterator>

#include "styles/regionalindicators.h"
#include "styles/styles.h"
#include "text/letterfacts.h"
#include "text/utf16.h"

namespace quillora::styles {
namespace {

constexpr char16_t None = 0;
constexpr char16_t TwoLetters = 1;

// The letter that alphabet position `position` (from 1) replaces, or 0 for a sign.
char16_t LetterAt(std::size_t position) {
  if ((position >= 1 && position <= 26) || (position >= 33 && position <= 58)) {
    return static_cast<char16_t>(64 + position);
  }
  return None;
}

// Whether a regional indicator starts at `k`: 1 yes, 0 no, -1 when the text ends too soon to
// tell.
int RegionalAt(std::u16string_view text, std::size_t k) {
  if (k >= text.size()) return -1;
  if (!text::utf16::IsHighSurrogate(text[k])) return 0;
  if (k + 1 >= text.size()) return -1;
  return text::utf16::IsLowSurrogate(text[k + 1]) &&
                 IsRegionalIndicator(text::utf16::CombineSurrogates(text[k], text[k + 1]))
             ? 1
             : 0;
}

char16_t Folded(char16_t letter) {
  return letter >= u'a' ? static_cast<char16_t>(letter - 32) : letter;
}

}  // namespace

PlainConverter::PlainConverter(std::optional<std::u16string_view> alphabet,
                               const std::vector<std::u16string_view>& known)
    : ofAlphabet(alphabet ? 0x10000 : 0, None), acrossAlphabets(0x10000, None) {
  if (alphabet) {
    haveAlphabet = true;
    for (std::size_t k = 0; k < alphabet->size(); ++k) {
      const char16_t letter = LetterAt(k + 1);
      if (letter == None) continue;
      char16_t& entry = ofAlphabet[(*alphabet)[k]];
      entry = entry == None || entry == letter ? letter : TwoLetters;
    }
  }
  for (std::u16string_view other : known) {
    for (std::size_t k = 0; k < other.size(); ++k) {
      const char16_t letter = LetterAt(k + 1);
      const char16_t unit = other[k];
      if (letter == None || unit < 0x80 || text::IsRealLetter(unit)) continue;
      char16_t& entry = acrossAlphabets[unit];
      if (entry == None) {
        entry = letter;
      } else if (entry != TwoLetters && Folded(entry) != Folded(letter)) {
        entry = TwoLetters;
      } else if (entry != TwoLetters) {
        // The same letter in both cases: the capital is given back.
        entry = std::min(entry, letter);
      }
    }
  }
}

void PlainConverter::Convert(std::u16string_view text, std::u16string& out) {
  if (text.empty()) return;
  if (!waiting.empty()) {
    std::u16string joined = waiting + std::u16string(text);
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
  // At the end of the text, nothing more follows; before it, a question the rest of the text
  // would answer makes the rest wait for the next piece.
  const auto regionalAt = [&](std::size_t k) {
    const int found = RegionalAt(text, k);
    return found < 0 && atEnd ? 0 : found;
  };
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char16_t unit = text[k];
    if (haveAlphabet && ofAlphabet[unit] != None) {
      if (ofAlphabet[unit] == TwoLetters) {
        ++ambiguous;
        out += unit;
      } else {
        out += ofAlphabet[unit];
      }
      previous = Previous::Other;
      continue;
    }
    if (IsDroppedMark(unit)) {
      previous = Previous::Other;
      continue;
    }
    if (unit < 0x80) {
      out += unit;
      previous = Previous::Other;
      continue;
    }
    if (const int regional = regionalAt(k); regional != 0) {
      // A regional indicator beside another is half of a flag and stays; one alone is a
      // letter.
      const int next = regional < 0 ? -1 : regionalAt(k + 2);
      if (next < 0) {
        waiting.assign(text.substr(k));
        return;
      }
      if (previous == Previous::InFlag || next == 1) {
        out.append(text.substr(k, 2));
        previous = Previous::InFlag;
      } else {
        out += static_cast<char16_t>(
            StyleCharacter(text::utf16::CombineSurrogates(unit, text[k + 1])));
        previous = Previous::LoneRegional;
      }
      ++k;
      continue;
    }
    if (unit == InvisibleSeparator && previous == Previous::LoneRegional) {
      // The separator the style puts between regional indicators it writes side by side.
      const int next = regionalAt(k + 1);
      const int afterNext = next == 1 ? regionalAt(k + 3) : 0;
      if (next < 0 || afterNext < 0) {
        waiting.assign(text.substr(k));
        return;
      }
      previous = Previous::Other;
      if (next == 1 && afterNext == 0) continue;
      out += unit;
      continue;
    }
    previous = Previous::Other;
    if (text::utf16::IsHighSurrogate(unit)) {
      if (k + 1 == text.size() && !atEnd) {
        waiting.assign(1, unit);
        return;
      }
      if (k + 1 < text.size() && text::utf16::IsLowSurrogate(text[k + 1])) {
        const char32_t point = text::utf16::CombineSurrogates(unit, text[k + 1]);
        char letter = StyleCharacter(point);
        if (letter == '\0') letter = text::CompatibilityLetter(point);
        if (letter != '\0') {
          out += static_cast<char16_t>(letter);
          ++k;
          continue;
        }
        // An ideograph beyond U+FFFF stays whole though an alphabet holds its halves, unless
        // the chosen one holds the second.
        const char16_t low = text[k + 1];
        if ((acrossAlphabets[unit] != None || acrossAlphabets[low] != None) &&
            !(haveAlphabet && ofAlphabet[low] != None) && text::IsRealLetter(point)) {
          out.append(text.substr(k, 2));
          ++k;
          continue;
        }
      }
    } else if (char letter = StyleCharacter(unit); letter != '\0') {
      out += static_cast<char16_t>(letter);
      continue;
    } else if ((letter = text::CompatibilityLetter(unit)) != '\0') {
      out += static_cast<char16_t>(letter);
      continue;
    }
    const char16_t across = acrossAlphabets[unit];
    if (across == TwoLetters) ++ambiguous;
    out += across == None || across == TwoLetters ? unit : across;
  }
}

PlainStreamRestyler::PlainStreamRestyler(std::optional<std::u16string_view> alphabet,
                                         const std::vector<std::u16string_view>& known,
                                         bool asCodeUnits)
    : converter(alphabet, known), encoder(asCodeUnits) {}

std::size_t PlainStreamRestyler::MaxOutputBytes(std::size_t count) const {
  // The converter writes at most a unit for each it takes, and holds back no more than the
  // units that decide a run of regional indicators: the decoded units of this piece and those.
  constexpr std::size_t HeldBackUnits = 8;
  return text::TextEncoder::MaxBytes(text::Utf8Decoder::MaxUnits(count) + HeldBackUnits);
}

std::size_t PlainStreamRestyler::Write(bool atEnd, char* out) {
  std::size_t written = encoder.Encode(converted.data(), converted.size(), out);
  if (atEnd) written += encoder.EndText(out + written);
  loneSurrogates = encoder.LoneSurrogates();
  return written;
}

std::size_t PlainStreamRestyler::Restyle(const char* in, std::size_t count, char* out) {
  if (failed) return 0;
  units.resize(text::Utf8Decoder::MaxUnits(count));
  units.resize(decoder.Decode(in, count, units.data()));
  converted.clear();
  converter.Convert(units, converted);
  if (!decoder.Failed()) return Write(false, out);
  Fail(decoder.ErrorOffset(), decoder.ErrorByte());
  converter.Finish(converted);
  return Write(true, out);
}

std::size_t PlainStreamRestyler::Finish(char* out) {
  if (failed) return 0;
  decoder.Finish();
  if (decoder.Failed()) Fail(decoder.ErrorOffset(), decoder.ErrorByte());
  converted.clear();
  converter.Finish(converted);
  return Write(true, out);
}

std::unique_ptr<PlainStreamRestyler> MakePlainRestyler(
    std::optional<std::u16string_view> alphabet, const std::vector<std::u16string_view>& known,
    bool codeUnits) {
  return std::make_unique<PlainStreamRestyler>(alphabet, known, codeUnits);
}

}  // namespace quillora::styles
