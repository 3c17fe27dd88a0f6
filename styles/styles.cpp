#include "styles/styles.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "styles/clusterstyles.h"
#include "text/utf16.h"
#include "text/utf8sequence.h"
#include "text/utf8validate.h"

namespace quillora::styles {
namespace {

constexpr char32_t InvisibleSeparator = 0x2063;

struct LetterSet {
  std::string_view name;
  // The outcome of U+0020 to U+007E, 0 for none.
  std::array<char32_t, 95> forms;
};

// Made by styles.py from the Unicode character data.
constexpr LetterSet LetterSets[] = {
#include "styles/styles.inc"
};

// The mark of each mark style, by name.
struct MarkOf {
  std::string_view name;
  char32_t mark;
};

constexpr MarkOf Marks[] = {
    {"strike", strikeMark},       {"short-strike", shortStrikeMark},
    {"slash", slashMark},         {"short-slash", shortSlashMark},
    {"underline", underlineMark}, {"double-underline", doubleUnderlineMark},
    {"overline", overlineMark},   {"double-overline", doubleOverlineMark},
};

char32_t MarkOfStyle(std::string_view name) {
  const auto found = std::ranges::find(Marks, name, &MarkOf::name);
  return found == std::end(Marks) ? 0 : found->mark;
}

constexpr Style AllStyles[] = {
    {"bold", StyleKind::Letters},
    {"italic", StyleKind::Letters},
    {"bold-italic", StyleKind::Letters},
    {"script", StyleKind::Letters},
    {"bold-script", StyleKind::Letters},
    {"fraktur", StyleKind::Letters},
    {"bold-fraktur", StyleKind::Letters},
    {"double-struck", StyleKind::Letters},
    {"sans", StyleKind::Letters},
    {"sans-bold", StyleKind::Letters},
    {"sans-italic", StyleKind::Letters},
    {"sans-bold-italic", StyleKind::Letters},
    {"monospace", StyleKind::Letters},
    {"fullwidth", StyleKind::Letters},
    {"circled", StyleKind::Letters},
    {"negative-circled", StyleKind::Letters},
    {"parenthesized", StyleKind::Letters},
    {"squared", StyleKind::Letters},
    {"negative-squared", StyleKind::Letters},
    {"regional-indicator", StyleKind::Letters},
    {"small-caps", StyleKind::Letters},
    {"superscript", StyleKind::Letters},
    {"subscript", StyleKind::Letters},
    {"strike", StyleKind::Marks},
    {"short-strike", StyleKind::Marks},
    {"slash", StyleKind::Marks},
    {"short-slash", StyleKind::Marks},
    {"underline", StyleKind::Marks},
    {"double-underline", StyleKind::Marks},
    {"overline", StyleKind::Marks},
    {"double-overline", StyleKind::Marks},
    {"upside-down", StyleKind::UpsideDown},
};

bool IsRegionalIndicator(char32_t point) { return point >= 0x1F1E6 && point <= 0x1F1FF; }

// Most bytes one input byte becomes under `forms`: a regional indicator may take a separator.
std::size_t MostPerByte(const char32_t (&forms)[128]) {
  std::size_t most = 4;
  for (const char32_t point : forms) {
    if (IsRegionalIndicator(point)) most = 7;
  }
  return most;
}

// Valid UTF-8 other than ASCII stays as it is, so the text is checked and copied as bytes and
// each ASCII byte is looked up in a table of its UTF-8 outcome.
class TableRestyler final : public StreamRestyler {
 public:
  explicit TableRestyler(const char32_t (&forms)[128]) : mostPerByte(MostPerByte(forms)) {
    for (std::size_t b = 0; b < 256; ++b) {
      const char32_t point = b < 128 && forms[b] != 0 ? forms[b] : 0;
      Entry& entry = plain[b];
      if (point == 0) {
        entry.bytes[0] = static_cast<char>(b);
        entry.length = 1;
      } else {
        entry.length = static_cast<unsigned char>(text::PutUtf8(point, entry.bytes));
      }
      Entry& after = afterRegional[b];
      after = entry;
      if (IsRegionalIndicator(point)) {
        regional[b] = true;
        anyRegional = true;
        const std::size_t length = text::PutUtf8(InvisibleSeparator, after.bytes);
        std::memcpy(after.bytes + length, entry.bytes, entry.length);
        after.length = static_cast<unsigned char>(length + entry.length);
      }
    }
    if (!anyRegional) {
      pairBytes.resize(PairIndex(127, 127) + 1);
      pairLengths.resize(PairIndex(127, 127) + 1);
      for (std::size_t first = 0; first < 128; ++first) {
        for (std::size_t second = 0; second < 128; ++second) {
          char bytes[8] = {};
          std::memcpy(bytes, plain[first].bytes, plain[first].length);
          std::memcpy(bytes + plain[first].length, plain[second].bytes, plain[second].length);
          std::memcpy(&pairBytes[PairIndex(first, second)], bytes, 8);
          pairLengths[PairIndex(first, second)] =
              static_cast<unsigned char>(plain[first].length + plain[second].length);
        }
      }
    } else {
      // The same for each state: whether a regional indicator this restyler made comes first.
      regionalPairs.resize(2 * RegionalStates);
      regionalPairLengths.resize(2 * RegionalStates);
      for (std::size_t state = 0; state < 2; ++state) {
        for (std::size_t first = 0; first < 128; ++first) {
          for (std::size_t second = 0; second < 128; ++second) {
            const Entry& one = state ? afterRegional[first] : plain[first];
            const Entry& two = regional[first] ? afterRegional[second] : plain[second];
            const std::size_t index = state * RegionalStates + PairIndex(first, second);
            std::memcpy(regionalPairs[index].bytes, one.bytes, one.length);
            std::memcpy(regionalPairs[index].bytes + one.length, two.bytes, two.length);
            regionalPairLengths[index] = static_cast<unsigned char>(one.length + two.length);
          }
        }
      }
    }
  }

  std::size_t Restyle(const char* input, std::size_t count, char* out) override {
    if (failed) return 0;
    const auto* in = reinterpret_cast<const unsigned char*>(input);
    const std::uint64_t base = consumed;
    consumed += count;
    std::size_t written = 0;
    std::size_t i = 0;
    if (carry.count > 0) {
      const text::Utf8Carry::Step step = carry.Complete(in, count, i);
      if (step == text::Utf8Carry::Step::Bad) {
        Fail(base + i - carry.count, carry.bytes[0]);
        carry.count = 0;
        return 0;
      }
      if (step == text::Utf8Carry::Step::Open) return 0;
      std::memcpy(out, carry.bytes, carry.count);
      written = carry.count;
      carry.count = 0;
      lastRegional = false;
    }
    const unsigned char* piece = in + i;
    const std::size_t size = count - i;
    const char* bytes = reinterpret_cast<const char*>(piece);
    const std::size_t complete = text::Utf8CompleteLength(bytes, size);
    const std::size_t valid = text::Utf8ValidLength(bytes, complete);
    written += anyRegional ? TranslateRegional(piece, valid, out + written)
                           : Translate(piece, valid, out + written);
    const std::size_t bad = carry.KeepRest(piece, size, complete, valid);
    if (bad < size) Fail(base + i + bad, piece[bad]);
    return written;
  }

  std::size_t MaxOutputBytes(std::size_t count) const override { return mostPerByte * count + 32; }

  std::size_t Finish(char*) override {
    if (failed) return 0;
    if (carry.count > 0) {
      Fail(consumed - carry.count, carry.bytes[0]);
      carry.count = 0;
    }
    return 0;
  }

 private:
  struct Entry {
    char bytes[8] = {};
    unsigned char length = 0;
  };

  // The pair of ASCII bytes at `in` as the table of pairs indexes it: as the two bytes lie in a
  // 16-bit word, without their top bits.
  static std::size_t PairIndex(std::size_t first, std::size_t second) {
    return std::endian::native == std::endian::little ? first | second << 8 : first << 8 | second;
  }

  // Eight ASCII bytes at a time where it can, two by two through the table of pairs. Writes
  // all the bytes of each entry and moves on by its length: the bound leaves room.
  std::size_t Translate(const unsigned char* in, std::size_t count, char* out) const {
    char* at = out;
    std::size_t k = 0;
    while (k + 8 <= count) {
      std::uint64_t word;
      std::memcpy(&word, in + k, 8);
      if ((word & 0x8080808080808080) != 0) {
        at = Single(in[k], at);
        ++k;
        continue;
      }
      for (int half = 0; half < 4; ++half) {
        const std::size_t index = (word >> (16 * half)) & 0x7F7F;
        std::memcpy(at, &pairBytes[index], 8);
        at += pairLengths[index];
      }
      k += 8;
    }
    for (; k < count; ++k) at = Single(in[k], at);
    return static_cast<std::size_t>(at - out);
  }

  char* Single(unsigned char byte, char* at) const {
    const Entry& entry = plain[byte];
    std::memcpy(at, entry.bytes, 8);
    return at + entry.length;
  }

  // As Translate, with the state of the last byte carried from pair to pair.
  std::size_t TranslateRegional(const unsigned char* in, std::size_t count, char* out) {
    char* at = out;
    bool last = lastRegional;
    const auto one = [&](unsigned char byte) {
      const Entry& entry = last ? afterRegional[byte] : plain[byte];
      std::memcpy(at, entry.bytes, 8);
      at += entry.length;
      last = regional[byte];
    };
    std::size_t k = 0;
    while (k + 8 <= count) {
      std::uint64_t word;
      std::memcpy(&word, in + k, 8);
      if ((word & 0x8080808080808080) != 0) {
        one(in[k]);
        ++k;
        continue;
      }
      for (std::size_t half = 0; half < 4; ++half) {
        const std::size_t index = (last ? RegionalStates : 0) + ((word >> (16 * half)) & 0x7F7F);
        std::memcpy(at, regionalPairs[index].bytes, 16);
        at += regionalPairLengths[index];
        last = regional[in[k + 2 * half + 1]];
      }
      k += 8;
    }
    for (; k < count; ++k) one(in[k]);
    if (count > 0) lastRegional = last;
    return static_cast<std::size_t>(at - out);
  }

  std::size_t mostPerByte;
  std::array<Entry, 256> plain{};
  // Two ASCII bytes' outcomes together (at most eight bytes), and their length.
  std::vector<std::uint64_t> pairBytes;
  std::vector<unsigned char> pairLengths;
  // For styles with regional indicators: pairs after each state, at most 14 bytes.
  static constexpr std::size_t RegionalStates = 1 << 15;
  struct RegionalPair {
    char bytes[16];
  };
  std::vector<RegionalPair> regionalPairs;
  std::vector<unsigned char> regionalPairLengths;
  // The same, right after a regional indicator this restyler made: its own regional
  // indicators come after an invisible separator, so that the two make no flag.
  std::array<Entry, 256> afterRegional{};
  std::array<bool, 256> regional{};
  bool anyRegional = false;
  bool lastRegional = false;
  text::Utf8Carry carry;
  std::uint64_t consumed = 0;
};

const LetterSet* FindLetterSet(std::string_view name) {
  const auto found = std::ranges::find(LetterSets, name, &LetterSet::name);
  return found == std::end(LetterSets) ? nullptr : &*found;
}

void FormsOf(const LetterSet& set, char32_t (&forms)[128]) {
  for (std::size_t k = 0; k < set.forms.size(); ++k) forms[0x20 + k] = set.forms[k];
}

struct Outcome {
  char32_t point;
  char character;
};

std::vector<Outcome> MakeOutcomes() {
  std::vector<Outcome> outcomes;
  for (const LetterSet& set : LetterSets) {
    for (std::size_t k = 0; k < set.forms.size(); ++k) {
      if (set.forms[k] != 0) outcomes.push_back({set.forms[k], static_cast<char>(0x20 + k)});
    }
  }
  // The lower character first, so that a capitals-only style's outcome gives the capital back.
  std::ranges::sort(outcomes, [](const Outcome& a, const Outcome& b) {
    return a.point != b.point ? a.point < b.point : a.character < b.character;
  });
  return outcomes;
}

}  // namespace

std::span<const Style> Styles() { return AllStyles; }

const Style* FindStyle(std::string_view name) {
  const auto found = std::ranges::find(AllStyles, name, &Style::name);
  return found == std::end(AllStyles) ? nullptr : &*found;
}

std::unique_ptr<StreamRestyler> MakeStyleRestyler(const Style& style) {
  if (const LetterSet* set = FindLetterSet(style.name)) {
    char32_t forms[128] = {};
    FormsOf(*set, forms);
    return std::make_unique<TableRestyler>(forms);
  }
  if (style.kind == StyleKind::Marks) return MakeMarkRestyler(MarkOfStyle(style.name));
  if (style.kind == StyleKind::UpsideDown) return MakeUpsideDownRestyler();
  return nullptr;
}

std::size_t StyleMaxBytes(const Style& style, std::size_t count) {
  if (const LetterSet* set = FindLetterSet(style.name)) {
    char32_t forms[128] = {};
    FormsOf(*set, forms);
    return MostPerByte(forms) * count + 32;
  }
  if (style.kind == StyleKind::Marks) return MarkMaxBytes(count);
  if (style.kind == StyleKind::UpsideDown) return UpsideDownMaxBytes(count);
  return StreamRestyler::MaxBytes(count);
}

std::string StyleSample(const Style& style) {
  const std::unique_ptr<StreamRestyler> restyler = MakeStyleRestyler(style);
  if (!restyler) return {};
  // A copy of its own: the restylers read whole words where they can, which GCC takes for
  // reading past a short constant.
  const std::string sample(StyleSampleText);
  std::string out(restyler->MaxOutputBytes(sample.size()), '\0');
  std::size_t written = restyler->Restyle(sample.data(), sample.size(), out.data());
  written += restyler->Finish(out.data() + written);
  out.resize(written);
  return out;
}

char StyleCharacter(char32_t point) {
  static const std::vector<Outcome> outcomes = MakeOutcomes();
  const auto found = std::ranges::lower_bound(outcomes, point, {}, &Outcome::point);
  return found != outcomes.end() && found->point == point ? found->character : '\0';
}

std::unique_ptr<StreamRestyler> CustomStyle::MakeRestyler() const {
  return std::make_unique<TableRestyler>(forms);
}

std::size_t CustomStyle::MaxBytes(std::size_t count) const {
  return MostPerByte(forms) * count + 32;
}

std::optional<CustomStyle> StyleFromText(std::u16string_view text, std::string& error) {
  if (text.empty()) {
    error = "--style-text is empty; it takes up to 62 characters (A-Z, a-z, 0-9)";
    return std::nullopt;
  }
  std::vector<char32_t> points;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char16_t unit = text[k];
    if (text::utf16::IsHighSurrogate(unit) && k + 1 < text.size() &&
        text::utf16::IsLowSurrogate(text[k + 1])) {
      points.push_back(text::utf16::CombineSurrogates(unit, text[k + 1]));
      ++k;
    } else if (text::utf16::IsHighSurrogate(unit) || text::utf16::IsLowSurrogate(unit)) {
      error = "--style-text has a lone surrogate at position " + std::to_string(points.size() + 1);
      return std::nullopt;
    } else {
      points.push_back(unit);
    }
  }
  if (points.size() > StyleTextMaxLength) {
    error = "--style-text has " + std::to_string(points.size()) +
            " characters; a style takes at most 62 (A-Z, a-z, 0-9)";
    return std::nullopt;
  }
  CustomStyle style;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const char ascii = k < 26   ? static_cast<char>('A' + k)
                       : k < 52 ? static_cast<char>('a' + (k - 26))
                                : static_cast<char>('0' + (k - 52));
    style.forms[static_cast<unsigned char>(ascii)] = points[k];
  }
  return style;
}

}  // namespace quillora::styles
