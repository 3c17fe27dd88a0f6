#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "alphabets/builtinalphabets.h"
#include "engine/applyalphabet.h"
#include "styles/plain.h"
#include "styles/styles.h"
#include "tests/common/testsupport.h"
#include "text/letterfacts.h"
#include "text/utf8codec.h"

namespace quillora::testing {
namespace {

std::vector<std::u16string_view> BuiltIns() {
  return {BuiltInAlphabets.begin(), BuiltInAlphabets.end()};
}

std::vector<std::u16string> BuiltIns16() {
  return {BuiltInAlphabets.begin(), BuiltInAlphabets.end()};
}

std::u16string Plain(std::optional<std::u16string_view> alphabet,
                     const std::vector<std::u16string_view>& known, std::u16string_view text,
                     std::uint64_t* twoLetters = nullptr) {
  styles::PlainConverter plain(alphabet, known);
  std::u16string out;
  plain.Convert(text, out);
  plain.Finish(out);
  if (twoLetters != nullptr) *twoLetters = plain.Ambiguous();
  return out;
}

std::u16string Capitals(std::u16string text) {
  for (char16_t& unit : text) {
    if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - 32);
  }
  return text;
}

struct RoundTrip {
  std::size_t index;
  bool ignoreCase;
};

class PlainRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(PlainRoundTripTest, LettersComeBackUpToCase) {
  const auto [index, ignoreCase] = GetParam();
  const std::u16string text =
      u"The quick brown fox jumps over the lazy dog: 0123, \u2192 \U0001F600!\r\n";
  const std::u16string styled = ApplyAlphabet(BuiltInAlphabets[index], text, ignoreCase);
  std::uint64_t twoLetters = 0;
  const std::u16string plain = Plain(BuiltInAlphabets[index], BuiltIns(), styled, &twoLetters);
  EXPECT_EQ(Hex(Capitals(plain)), Hex(Capitals(text)));
  EXPECT_EQ(twoLetters, 0u);
}

std::vector<RoundTrip> EveryBuiltIn() {
  std::vector<RoundTrip> cases;
  for (std::size_t k = 0; k < BuiltInAlphabetCount; ++k) {
    cases.push_back({k, false});
    cases.push_back({k, true});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(AllBuiltIns, PlainRoundTripTest, ::testing::ValuesIn(EveryBuiltIn()),
                         [](const ::testing::TestParamInfo<RoundTrip>& param) {
                           return "Alphabet" + std::to_string(param.param.index + 1) +
                                  (param.param.ignoreCase ? "IgnoringCase" : "");
                         });

struct PlainCase {
  const char* name;
  std::optional<std::u16string> alphabet;
  std::vector<std::u16string> known;
  std::u16string text;
  std::u16string plain;
  std::uint64_t twoLetters = 0;
};

void PrintTo(const PlainCase& plainCase, std::ostream* out) { *out << plainCase.name; }

class PlainTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainTest, GivesLettersBack) {
  const PlainCase& expected = GetParam();
  std::vector<std::u16string_view> known(expected.known.begin(), expected.known.end());
  std::optional<std::u16string_view> alphabet;
  if (expected.alphabet) alphabet = *expected.alphabet;
  std::uint64_t twoLetters = 0;
  EXPECT_EQ(Hex(Plain(alphabet, known, expected.text, &twoLetters)), Hex(expected.plain));
  EXPECT_EQ(twoLetters, expected.twoLetters);

  // In pieces, split anywhere (between the halves of a pair too), the outcome is the same.
  for (std::size_t cut = 0; cut <= expected.text.size(); ++cut) {
    styles::PlainConverter plain(alphabet, known);
    std::u16string out;
    plain.Convert(std::u16string_view(expected.text).substr(0, cut), out);
    plain.Convert(std::u16string_view(expected.text).substr(cut), out);
    plain.Finish(out);
    EXPECT_EQ(Hex(out), Hex(expected.plain)) << "cut at " << cut;
  }
}

const PlainCase PlainCases[] = {
    {"AsciiStays", {}, {}, u"Hello, World 42", u"Hello, World 42"},
    {"CircledKeepsCase", {}, {}, u"\u24D7\u24BD", u"hH"},
    {"MathematicalBoldAboveFfff", {}, {}, u"\U0001D407\U0001D41E", u"He"},
    {"FullWidthAndScript", {}, {}, u"\uFF37\u210B\u2113", u"WHl"},
    {"Parenthesized", {}, {}, u"\u249C\U0001F110", u"aA"},
    {"AccentedLettersStay", {}, {}, u"\u00E9\u00C9", u"\u00E9\u00C9"},
    // a with diaeresis is built-in alphabet 13's A, and stands for no other letter; as a Latin
    // letter it comes back only when that alphabet is given.
    {"LatinLetterOfTheBuiltInsStays", {}, BuiltIns16(), u"\u00E4", u"\u00E4"},
    {"LatinLetterOfTheChosenAlphabetComesBack", std::u16string(BuiltInAlphabets[12]), BuiltIns16(),
     u"\u00E4", u"A"},
    {"RealLettersOfOtherAlphabetsStayBesideTheChosenOne", std::u16string(BuiltInAlphabets[12]),
     BuiltIns16(), u"\u00E4\u00DF\u042F", u"A\u00DFR"},
    {"LatinLettersAndHanIdeographsOfTheBuiltInsStay",
     {},
     BuiltIns16(),
     u"Stra\u00DFe \u00E9 \u0141\u0142\u00F8 \u6C49\u4E43\u5C3A \u3007",
     u"Stra\u00DFe \u00E9 \u0141\u0142\u00F8 \u6C49\u4E43\u5C3A \u3007"},
    {"OtherScriptsAndSymbolsOfTheBuiltInsComeBack",
     {},
     BuiltIns16(),
     u"\u042F\u0394\u0E04\uFF7B\u00A9\u266A\u00B5",
     u"RAAHCIU"},
    {"HanBeyondFfffStaysThoughAnAlphabetHoldsItsHalves",
     {},
     {u"\xD840\xDC00"},
     u"\U00020000",
     u"\U00020000"},
    {"OtherPairsComeBackByHalves", {}, {u"\xD83D\xDE00"}, u"\U0001F600", u"AB"},
    {"ChosenAlphabetTakesTheSecondHalfOfAnIdeograph",
     u"-\xDC00",
     {u"\xD840"},
     u"\U00020000",
     u"AB"},
    {"LoneSurrogatesStay", {}, {}, u"\xD835x\xDC00", u"\xD835x\xDC00"},
    {"UnitOfOneAlphabet", {}, {u"\u2603\u2604"}, u"\u2603\u2604\u2605", u"AB\u2605"},
    {"SmallLetterPositions", {}, {std::u16string(32, u'-') + u"\u2603"}, u"\u2603", u"a"},
    {"SameLetterInBothCasesIsOneLetter",
     {},
     {u"\u2603", std::u16string(32, u'-') + u"\u2603"},
     u"\u2603",
     u"A"},
    {"UnitOfTwoLettersStaysAndIsCounted",
     {},
     {u"\u2603", u"-\u2603"},
     u"\u2603\u2603x",
     u"\u2603\u2603x",
     2},
    // T with stroke is F in some built-in alphabets and T in another, but a Latin letter.
    {"LatinLetterOfTwoBuiltInLettersStaysUncounted", {}, BuiltIns16(), u"\u0166", u"\u0166"},
    {"ChosenAlphabetDecidesFirst", u"\u2603", {u"-\u2603"}, u"\u2603", u"A"},
    {"ChosenAlphabetMapsAsciiToo", u"abc", {}, u"cab", u"CAB"},
    {"ChosenAlphabetGivesBothHalvesBack", u"\U0001D400x", {}, u"\U0001D400x\xDC00", u"ABCB"},
    {"UnitTwiceInChosenAlphabetStays", u"\u2603\u2603", {}, u"\u2603", u"\u2603", 1},
    {"StyleDigitsAndSigns", {}, {}, u"\U0001D7CE\u00B2\u2089\u2776\uFF01\u3000", u"0291! "},
    {"SmallCapsAndSuperscripts", {}, {}, u"\u1D00\uA7AF\u1D2C\u2071\U000107A5", u"aqAiq"},
    {"NegativeCircledAndSquared", {}, {}, u"\U0001F150\U0001F170\U0001F130", u"AAA"},
    {"LoneRegionalIndicatorsAreLetters",
     {},
     {},
     u"\U0001F1E6 \U0001F1E7\u2063\U0001F1E8\u2063\U0001F1E9.",
     u"A BCD."},
    {"FlagsStay",
     {},
     {},
     u"\U0001F1EB\U0001F1F7\u2063\U0001F1E6 \U0001F1E6\U0001F1E7\U0001F1E8",
     u"\U0001F1EB\U0001F1F7\u2063A \U0001F1E6\U0001F1E7\U0001F1E8"},
    {"SeparatorsElsewhereStay",
     {},
     {},
     u"a\u2063b\u2063\U0001F1E6\u2063",
     u"a\u2063b\u2063A\u2063"},
    {"StyleMarksGoOtherMarksStay",
     {},
     {},
     u"e\u0301\u0336 \u0335\u0338\u0337\u0332\u0333\u0305\u033F\u0308\u200D",
     u"e\u0301 \u0308\u200D"},
    {"SignPositionsAreNoLetters", std::u16string(26, u'-') + u"\u2603", {}, u"\u2603", u"\u2603"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlainTest, ::testing::ValuesIn(PlainCases),
                         [](const ::testing::TestParamInfo<PlainCase>& param) {
                           return std::string(param.param.name);
                         });

std::string RestyledAsUtf8(const styles::Style& style, std::string_view text) {
  const auto restyler = styles::MakeStyleRestyler(style);
  std::string out(restyler->MaxOutputBytes(text.size()), '\0');
  std::size_t written = restyler->Restyle(text.data(), text.size(), out.data());
  written += restyler->Finish(out.data() + written);
  out.resize(written);
  return out;
}

std::u16string FromUtf8(std::string_view bytes) {
  text::Utf8Decoder decoder;
  std::u16string units(text::Utf8Decoder::MaxUnits(bytes.size()), u'\0');
  units.resize(decoder.Decode(bytes.data(), bytes.size(), units.data()));
  return units;
}

class StyleRoundTripTest : public ::testing::TestWithParam<styles::Style> {};

// --plain gives back what each style changed, and keeps what it did not.
TEST_P(StyleRoundTripTest, PlainGivesTheTextBack) {
  const styles::Style& style = GetParam();
  const std::string text =
      "The quick brown fox jumps over the lazy dog: 0123456789, \"(x+y)=z?\" ~\u00E9 e\u0301 "
      "\u00DF \u0141 \u0142 \u00E4\u00F8 \u6F22\u5B57 \u6C49\u4E43 \U0001F44D\U0001F3FD "
      "\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1EB\U0001F1F7!\n";
  const std::u16string expected = FromUtf8(text);
  const std::string restyled = RestyledAsUtf8(style, text);
  // With the built-in alphabets, as the command line reads it back: they hold real letters
  // such as the sharp s, which must stay.
  const std::u16string plain = Plain(std::nullopt, BuiltIns(), FromUtf8(restyled));
  const bool capitalsOnly = style.capitalsOnly;
  EXPECT_EQ(Hex(capitalsOnly ? Capitals(plain) : plain),
            Hex(capitalsOnly ? Capitals(expected) : expected));
}

INSTANTIATE_TEST_SUITE_P(EveryStyle, StyleRoundTripTest, ::testing::ValuesIn([] {
                           std::vector<styles::Style> reversible;
                           for (const styles::Style& style : styles::Styles()) {
                             if (style.readBack != styles::ReadBack::Stays) {
                               reversible.push_back(style);
                             }
                           }
                           return reversible;
                         }()),
                         [](const ::testing::TestParamInfo<styles::Style>& param) {
                           std::string name(param.param.name);
                           std::erase(name, '-');
                           return name;
                         });

TEST(CompatibilityLetterTest, KnowsLookAlikesAndNothingElse) {
  EXPECT_EQ(text::CompatibilityLetter(0x24B6), 'A');   // circled capital A
  EXPECT_EQ(text::CompatibilityLetter(0x1D68A), 'a');  // monospace small a
  EXPECT_EQ(text::CompatibilityLetter(0x212A), 'K');   // Kelvin sign
  EXPECT_EQ(text::CompatibilityLetter(0x017F), 's');   // long s
  EXPECT_EQ(text::CompatibilityLetter(0x00AA), 'a');   // feminine ordinal
  EXPECT_EQ(text::CompatibilityLetter(0x0041), '\0');  // ASCII itself is no look-alike
  EXPECT_EQ(text::CompatibilityLetter(0x00C4), '\0');  // A with diaeresis: two characters
  EXPECT_EQ(text::CompatibilityLetter(0xFB00), '\0');  // ff ligature: two letters
  EXPECT_EQ(text::CompatibilityLetter(0x24EA), '\0');  // circled digit zero
}

}  // namespace
}  // namespace quillora::testing
