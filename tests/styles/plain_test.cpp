/*
 * Checks the way back from styled text to plain letters, by two routes. One feeds UTF-16 to a
 * PlainConverter, which is given an optional chosen alphabet and a list of known ones; the other
 * feeds UTF-8 to a read-back restyler made for named styles. Most tests style a text first, with
 * ApplyAlphabet or a style's restyler, read it back and compare the outcome with an expectation
 * worked out from the same text. Hand-written cases and lines of real text cover what must stay as
 * it is. A converter or restyler carries state from call to call, so each run makes a new one and
 * ends it with Finish.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <optional>
#include <span>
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

// Views of the alphabets in the table, for the converter's list of known ones; nothing is copied,
// so they hold as long as the table does.
std::vector<std::u16string_view> BuiltIns() {
  return {BuiltInAlphabets.begin(), BuiltInAlphabets.end()};
}

// The same alphabets as strings of their own, for the cases below, whose `known` field owns its
// text.
std::vector<std::u16string> BuiltIns16() {
  return {BuiltInAlphabets.begin(), BuiltInAlphabets.end()};
}

// Converts the whole text in one piece. Convert and Finish both append to `out`, so the outcome is
// complete only after Finish. `twoLetters`, where given, receives the converter's count of units
// left as they are because they could stand for more than one letter.
std::u16string Plain(std::optional<std::u16string_view> alphabet,
                     const std::vector<std::u16string_view>& known, std::u16string_view text,
                     std::uint64_t* twoLetters = nullptr) {
  styles::PlainConverter plain(alphabet, known);
  std::u16string out;
  plain.Convert(text, out);
  plain.Finish(out);
  // Read after Finish, so that the count covers the end of the text too.
  if (twoLetters != nullptr) *twoLetters = plain.Ambiguous();
  return out;
}

// Raises a to z only, by the 32 between the cases in ASCII; an accented letter such as U+00E9
// keeps its case. The text is taken by value, so the caller's stays as it was.
std::u16string Capitals(std::u16string text) {
  for (char16_t& unit : text) {
    if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - 32);
  }
  return text;
}

// `index` counts from zero into BuiltInAlphabets, while the test names count from one: index 12 is
// Alphabet13.
struct RoundTrip {
  std::size_t index;
  bool ignoreCase;
};

class PlainRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

// Styles a text with one alphabet and reads it back with that alphabet chosen and the whole table
// known as well. Both sides are compared in capitals, so a letter that returns in the other case
// passes. The text also holds digits, an arrow, a character beyond U+FFFF and a CR LF, which must
// survive the trip.
TEST_P(PlainRoundTripTest, LettersComeBackUpToCase) {
  const auto [index, ignoreCase] = GetParam();
  const std::u16string text =
      u"The quick brown fox jumps over the lazy dog: 0123, \u2192 \U0001F600!\r\n";
  const std::u16string styled = ApplyAlphabet(BuiltInAlphabets[index], text, ignoreCase);
  std::uint64_t twoLetters = 0;
  const std::u16string plain = Plain(BuiltInAlphabets[index], BuiltIns(), styled, &twoLetters);
  EXPECT_EQ(Hex(Capitals(plain)), Hex(Capitals(text)));
  // With the alphabet chosen, no unit may be left undecided, even though other known alphabets may
  // use it for another letter.
  EXPECT_EQ(twoLetters, 0u);
}

// Two cases for each alphabet, one minding case and one ignoring it.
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
                           // GoogleTest wants names that are unique in the suite, so the two cases
                           // of an alphabet differ by the ending: Alphabet1 and
                           // Alphabet1IgnoringCase.
                           return "Alphabet" + std::to_string(param.param.index + 1) +
                                  (param.param.ignoreCase ? "IgnoringCase" : "");
                         });

// One row of the table below: with `alphabet` chosen, or none where it is empty, and `known` as
// the other alphabets, `text` must read back as `plain`. The row owns its strings, because the
// test hands the converter views of them.
struct PlainCase {
  const char* name;
  std::optional<std::u16string> alphabet;
  std::vector<std::u16string> known;
  std::u16string text;
  std::u16string plain;
  // Rows that leave this out expect no undecided unit, and the test checks that zero as well.
  std::uint64_t twoLetters = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PlainCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const PlainCase& plainCase, std::ostream* out) { *out << plainCase.name; }

class PlainTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainTest, GivesLettersBack) {
  const PlainCase& expected = GetParam();
  // These views point into the parameter, which GoogleTest keeps for the whole test; `expected`
  // must stay a reference to it and not become a temporary copy.
  std::vector<std::u16string_view> known(expected.known.begin(), expected.known.end());
  std::optional<std::u16string_view> alphabet;
  if (expected.alphabet) alphabet = *expected.alphabet;
  std::uint64_t twoLetters = 0;
  EXPECT_EQ(Hex(Plain(alphabet, known, expected.text, &twoLetters)), Hex(expected.plain));
  EXPECT_EQ(twoLetters, expected.twoLetters);

  // In pieces, split anywhere (between the halves of a pair too), the outcome is the same.
  for (std::size_t cut = 0; cut <= expected.text.size(); ++cut) {
    // A new converter for each cut, since the last one still carries the state of its own text.
    // The cuts at 0 and at the end make one piece empty, so Convert is also tried on empty input.
    // A cut inside a surrogate pair hands over the two halves in separate calls.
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
     BuiltIns16(), u"\u00E4\u00DF \u042F", u"A\u00DF R"},
    {"LatinLettersAndHanIdeographsOfTheBuiltInsStay",
     {},
     BuiltIns16(),
     u"Stra\u00DFe \u00E9 \u0141\u0142\u00F8 \u6C49\u4E43\u5C3A \u3007",
     u"Stra\u00DFe \u00E9 \u0141\u0142\u00F8 \u6C49\u4E43\u5C3A \u3007"},
    // Each a real word: one script, signs where text puts them.
    {"RealWordsOfTheBuiltInsLettersStay",
     {},
     BuiltIns16(),
     u"\u041F\u0440\u0438\u0432\u0435\u0442 \u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 "
     u"\u0E04\u0E19 \u05E9\u05DC\u05D5\u05DD Microsoft\u00AE \u00A9 \u20AC5 \u00B5m \u221A2",
     u"\u041F\u0440\u0438\u0432\u0435\u0442 \u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 "
     u"\u0E04\u0E19 \u05E9\u05DC\u05D5\u05DD Microsoft\u00AE \u00A9 \u20AC5 \u00B5m \u221A2"},
    {"SignsAndNumbersOfRealTextStay",
     {},
     BuiltIns16(),
     u"\u00A9 \u20AC \u00B5 \u221A \u2116 \u2122 \u00BD m\u00B2 H\u2082O n\u00BA 1.\u00AA "
     u"1\u02E2\u1D57",
     u"\u00A9 \u20AC \u00B5 \u221A \u2116 \u2122 \u00BD m\u00B2 H\u2082O n\u00BA 1.\u00AA "
     u"1\u02E2\u1D57"},
    {"CjkWithFullWidthFormsStays",
     {},
     BuiltIns16(),
     u"\u4F60\u597D\uFF0C\u4E16\u754C\uFF01 \uFF12\uFF10\uFF12\uFF16\u5E74 \uFF23\uFF24\u3092 "
     u"\uFF1A \u3053\u3093\u306B\u3061\u306F \u6771\u4EAC\u30BF\u30EF\u30FC \u7B2C\u2780\u7AE0",
     u"\u4F60\u597D\uFF0C\u4E16\u754C\uFF01 \uFF12\uFF10\uFF12\uFF16\u5E74 \uFF23\uFF24\u3092 "
     u"\uFF1A \u3053\u3093\u306B\u3061\u306F \u6771\u4EAC\u30BF\u30EF\u30FC \u7B2C\u2780\u7AE0"},
    // A Latin capital beside Greek: a slip of the keyboard, for no alphabet holds both.
    {"MixOfNoOneAlphabetStays", {}, BuiltIns16(), u"A\u03BD \u03B7", u"A\u03BD \u03B7"},
    {"MathematicalLetterAmongOtherScriptsStays",
     {},
     {},
     u"(\U0001D45B-\u043E\u0440\u043A\u0438)",
     u"(\U0001D45B-\u043E\u0440\u043A\u0438)"},
    {"FullWidthWordComesBackWithItsSpace",
     {},
     {},
     u"\uFF28\uFF45\uFF4C\uFF4C\uFF4F\uFF0C\u3000\uFF57\uFF4F\uFF52\uFF4C\uFF44\uFF01",
     u"Hello, world!"},
    {"WideSpacesBecomeSpacesOnlyBetweenStyledWords",
     {},
     {},
     u"\U0001D407\U0001D422\u2002\U0001D42D\U0001D421\U0001D41E\u3000a\u2002b",
     u"Hi the\u3000a\u2002b"},
    {"SuperscriptsAndSmallCapitalsComeBackAsWords",
     {},
     {},
     u"\u1D34\u1D49\u02E1\u02E1\u1D52 H\u1D07\u029F\u029F\u1D0F W\u2092\u1D63\u2097d",
     u"Hello Hello World"},
    // Our letter sets' forms for mixed scripts: several scripts, or a sign inside letters.
    {"WordsOfOneBuiltInAlphabetComeBack",
     {},
     BuiltIns16(),
     u"\u01AC\uFF7B\u03A3 \u0452\u20AC\u2113\u2113\u263C \u03B7\u263C",
     u"THE HELLO NO"},
    // Cyrillic alone, but of the alphabet that styled the word beside it.
    {"StretchOfOneScriptGoesWithItsLine",
     {},
     BuiltIns16(),
     u"\u01AC\uFF7B\u03A3 \u0411\u042F\u04E8\u0429\u041F",
     u"THE BROWN"},
    {"StretchOfOneScriptAloneStays",
     {},
     BuiltIns16(),
     u"\u0411\u042F\u04E8\u0429\u041F",
     u"\u0411\u042F\u04E8\u0429\u041F"},
    {"AlphabetSignAmongStyleLettersComesBack",
     {},
     BuiltIns16(),
     u"\u24E0\u24E4\u24D8\u00A9\u24DA \u24DB\u24D0\u24E9\u32E1",
     u"quiCk lazY"},
    {"HanBeyondFfffStaysThoughAnAlphabetHoldsItsHalves",
     {},
     {u"\xD840\xDC00"},
     u"\U00020000",
     u"\U00020000"},
    {"OtherPairsComeBackByHalves", {}, {u"\u0416\xD83D\xDE00"}, u"\u0416\U0001F600", u"ABC"},
    {"ChosenAlphabetTakesTheSecondHalfOfAnIdeograph",
     u"-\xDC00",
     {u"\xD840"},
     u"\U00020000",
     u"AB"},
    {"LoneSurrogatesStay", {}, {}, u"\xD835x\xDC00", u"\xD835x\xDC00"},
    {"SmallLetterPositions", {}, {std::u16string(32, u'-') + u"\u0416"}, u"\u0416x", u"ax"},
    {"SameLetterInBothCasesIsOneLetter",
     {},
     {u"\u0416", std::u16string(32, u'-') + u"\u0416"},
     u"\u0416x",
     u"Ax"},
    // The snowman is B in the one alphabet that holds the whole stretch.
    {"AlphabetOfTheStretchDecidesALetter",
     {},
     {u"\u0416\u2603", u"-\u2603"},
     u"\u0416\u2603",
     u"AB"},
    {"UnitOfTwoLettersStaysAndIsCounted",
     {},
     {u"\u0416\u2603", u"\u0416-\u2603"},
     u"\u0416\u2603 \u0416\u2603",
     u"A\u2603 A\u2603",
     2},
    // T with stroke is F in some built-in alphabets and T in another, but a Latin letter.
    {"LatinLetterOfTwoBuiltInLettersStaysUncounted", {}, BuiltIns16(), u"\u0166", u"\u0166"},
    {"ChosenAlphabetDecidesFirst", u"\u2603", {u"-\u2603"}, u"\u2603", u"A"},
    {"ChosenAlphabetMapsAsciiToo", u"abc", {}, u"cab", u"CAB"},
    {"ChosenAlphabetGivesBothHalvesBack", u"\U0001D400x", {}, u"\U0001D400x\xDC00", u"ABCB"},
    {"UnitTwiceInChosenAlphabetStays", u"\u2603\u2603", {}, u"\u2603", u"\u2603", 1},
    {"StyleDigitsAndSigns", {}, {}, u"\U0001D7CE\u00B2\u2089\u2776\uFF01\u3000", u"0291! "},
    {"CircledDigitsWithoutDecompositions", {}, {}, u"\u2780\u2781\u2789 \u278A\u2793", u"1210 110"},
    {"SmallCapsAndSuperscripts", {}, {}, u"\u1D00\uA7AF\u1D2C\u2071\U000107A5", u"aqAiq"},
    {"NegativeCircledAndSquared", {}, {}, u"\U0001F150\U0001F170\U0001F130", u"AAA"},
    {"LoneRegionalIndicatorsAreLetters",
     {},
     {},
     u"\U0001F1E6 \U0001F1E7\u2063\U0001F1E8\u2063\U0001F1E9.",
     u"A BCD."},
    // Side by side, regional indicators stay where they pair off into flags from the first.
    {"FlagsStayOtherRunsAreLetters",
     {},
     {},
     u"\U0001F1EB\U0001F1F7\u2063\U0001F1E6 \U0001F1E6\U0001F1E7\U0001F1E8 \U0001F1EB\U0001F1F7"
     u"\U0001F1E9\U0001F1EA \U0001F1ED\U0001F1EA\U0001F1F1\U0001F1F1\U0001F1F4 "
     u"\U0001F1EB\U0001F1F7\U0001F1E6 \U0001F1E6\U0001F1E7",
     u"\U0001F1EB\U0001F1F7\u2063A ABC \U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA HELLO FRA AB"},
    {"SeparatorsElsewhereStay",
     {},
     {},
     u"a\u2063b\u2063\U0001F1E6\u2063",
     u"a\u2063b\u2063A\u2063"},
    {"MarksOfRunsGo",
     {},
     {},
     u"a\u0336b\u0336 \u0336c\u0336\n x\u0332\u0305y\u0332\u0305",
     u"ab c\n xy"},
    {"MarksOthersDecorateWithGo",
     {},
     {},
     u"a\u0334b\u0334 a\u20DDb\u20DD a\u20DEb\u20DE a\u20E3b\u20E3 a\u0330b\u0330 a\u0320b\u0320 "
     u"a\u0347b\u0347 a\u0303b\u0303 a\u0304b\u0304 a\u033Db\u033D a\u031Fb\u031F "
     u"a\u036Fb\u036F a\u0488b\u0488 a\u034Eb\u034E a\u0353b\u0353",
     u"ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab"},
    {"MarksOnOneCharacterStay",
     {},
     {},
     u"a =\u0338 b x\u0305 \u00F1a\u0303 x\u0336 e\u0301\u0308\u200D",
     u"a =\u0338 b x\u0305 \u00F1a\u0303 x\u0336 e\u0301\u0308\u200D"},
    {"StyledWordComesOutComposed",
     {},
     {},
     u"\U0001D41C\U0001D41A\U0001D41F\U0001D41E\u0301 \U0001D41E\u0341 e\u0336\u0301x\u0336",
     u"caf\u00E9 \u00E9 \u00E9x"},
    {"RealTextIsNotComposed", {}, {}, u"cafe\u0301 e\u0341", u"cafe\u0301 e\u0341"},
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
  // Finish goes on right behind the bytes of Restyle, so the sum of the two counts is the length
  // to keep.
  written += restyler->Finish(out.data() + written);
  out.resize(written);
  return out;
}

// Decodes in a single call, with no state kept for a later one, so it is meant for text that ends
// on a whole character.
std::u16string FromUtf8(std::string_view bytes) {
  text::Utf8Decoder decoder;
  std::u16string units(text::Utf8Decoder::MaxUnits(bytes.size()), u'\0');
  // Decode runs first, as the argument, and fills the string at its full size; the count it
  // returns then cuts the string down.
  units.resize(decoder.Decode(bytes.data(), bytes.size(), units.data()));
  return units;
}

// Reads back the outcome of the named styles alone; no alphabets take part, unlike in Plain.
std::string ReadBackAsUtf8(std::span<const styles::Style* const> named, std::string_view text) {
  const auto restyler = styles::MakeReadBackRestyler(named);
  std::string out(restyler->MaxOutputBytes(text.size()), '\0');
  std::size_t written = restyler->Restyle(text.data(), text.size(), out.data());
  // The bound for Finish is asked only after Restyle has run, because it depends on what the
  // restyler still holds by then.
  std::string last(restyler->MaxOutputBytes(0), '\0');
  const std::size_t more = restyler->Finish(last.data());
  out.resize(written);
  out.append(last.data(), more);
  return out;
}

// What every style is tried on: letters, digits, signs, accents (precomposed and not), Han,
// emoji sequences and a flag.
constexpr std::string_view RoundTripText =
    "The quick brown fox jumps over the lazy dog: 0123456789, \"(x+y)=z?\" ~\u00E9 e\u0301 "
    "\u00DF \u0141 \u0142 \u00E4\u00F8 \u6F22\u5B57 \u6C49\u4E43 \U0001F44D\U0001F3FD "
    "\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1EB\U0001F1F7!\n";

// The text a style's outcome reads back as: styled, the e with its acute accent is composed.
std::u16string ReadBackOfRoundTripText(const styles::Style& style) {
  // Starts from the text as written and changes just what styling does not bring back unit for
  // unit.
  std::u16string expected = FromUtf8(RoundTripText);
  const std::size_t at = expected.find(u"e\u0301");
  // The two units of e and U+0301 become one, U+00E9, or U+00C9 where the style writes capitals.
  expected.replace(at, 2, style.capitalsOnly ? u"\u00C9" : u"\u00E9");
  if (!style.capitalsOnly) return expected;
  // A capitals-only style writes an accented small letter as its capital's form with the marks.
  for (char16_t& unit : expected) {
    // In Latin-1 these capitals lie 0x20 below their small letters: U+00E9 becomes U+00C9 and
    // U+00E4 becomes U+00C4. The sharp s, the l with stroke and the o with stroke have no
    // canonical decomposition into a letter and marks, so they stay as they are.
    if (unit == u'\u00E9' || unit == u'\u00E4') unit = static_cast<char16_t>(unit - 0x20);
  }
  return Capitals(expected);
}

// The styles that reading back is expected to undo; those marked ReadBack::Stays are left out. The
// new list holds copies, so a test looks its style up again by name where it needs a pointer.
std::vector<styles::Style> ReversibleStyles() {
  std::vector<styles::Style> reversible;
  for (const styles::Style& style : styles::Styles()) {
    if (style.readBack != styles::ReadBack::Stays) reversible.push_back(style);
  }
  return reversible;
}

// GoogleTest allows no hyphen in a test name, so "upside-down" would become "upsidedown". Two
// styles whose names differ by hyphens alone would clash here.
std::string StyleName(const ::testing::TestParamInfo<styles::Style>& param) {
  std::string name(param.param.name);
  std::erase(name, '-');
  return name;
}

class StyleRoundTripTest : public ::testing::TestWithParam<styles::Style> {};

// --plain gives back what each style changed, and keeps what it did not.
TEST_P(StyleRoundTripTest, PlainGivesTheTextBack) {
  const styles::Style& style = GetParam();
  const std::string restyled = RestyledAsUtf8(style, RoundTripText);
  // With the built-in alphabets, as the command line reads it back: they hold real letters
  // such as the sharp s, which must stay.
  const std::u16string plain = Plain(std::nullopt, BuiltIns(), FromUtf8(restyled));
  // A capitals-only style loses the case of the text, so its outcome is compared in capitals; for
  // other styles the case has to match too.
  EXPECT_EQ(Hex(style.capitalsOnly ? Capitals(plain) : plain), Hex(ReadBackOfRoundTripText(style)));
}

// The same round trip through the read-back restyler, told which style to undo, against the same
// expectation as the route without a name.
TEST_P(StyleRoundTripTest, NamedStyleComesBack) {
  const styles::Style& style = GetParam();
  const styles::Style* const named[] = {styles::FindStyle(style.name)};
  const std::u16string plain =
      FromUtf8(ReadBackAsUtf8(named, RestyledAsUtf8(style, RoundTripText)));
  EXPECT_EQ(Hex(style.capitalsOnly ? Capitals(plain) : plain), Hex(ReadBackOfRoundTripText(style)));
}

// Reading back one style leaves every other style's outcome as it is.
TEST_P(StyleRoundTripTest, NamedStyleTouchesNoOtherStyle) {
  const styles::Style* const named[] = {styles::FindStyle(GetParam().name)};
  for (const styles::Style& other : styles::Styles()) {
    // The style's own outcome is meant to change, so it is passed over, and upside-down is left
    // out of this rule. Styles marked ReadBack::Stays do take part, since the loop runs over the
    // full list and not over the reversible ones.
    if (other.name == GetParam().name || other.kind == styles::StyleKind::UpsideDown) continue;
    const std::string restyled = RestyledAsUtf8(other, RoundTripText);
    EXPECT_EQ(ReadBackAsUtf8(named, restyled), restyled) << other.name;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryStyle, StyleRoundTripTest, ::testing::ValuesIn(ReversibleStyles()),
                         StyleName);

// Upside-down is read back by turning the text once more, so the expectation is a second turn of
// the outcome and not the text itself.
TEST(NamedReadBackTest, UpsideDownTurnsAgain) {
  const styles::Style* const named[] = {styles::FindStyle("upside-down")};
  const std::string turned = RestyledAsUtf8(*named[0], RoundTripText);
  EXPECT_EQ(ReadBackAsUtf8(named, turned), RestyledAsUtf8(*named[0], turned));
}

TEST(NamedReadBackTest, SeveralStylesEachComeBack) {
  // The order in this array is not the order of styling: strike is applied first, then bold, then
  // the turn. The indexes below rely on it, and first(2) picks strike and bold without the turn.
  const styles::Style* const named[] = {styles::FindStyle("strike"), styles::FindStyle("bold"),
                                        styles::FindStyle("upside-down")};
  const std::string text = "Hello, World 42\n";
  const std::string styled = RestyledAsUtf8(*named[1], RestyledAsUtf8(*named[0], text));
  EXPECT_EQ(ReadBackAsUtf8(std::span(named).first(2), styled), text);
  // Turned over as well: turning it again comes first, then the letters and the mark.
  const std::string turned = RestyledAsUtf8(*named[2], styled);
  // With the turn involved, the expectation is the text turned twice, for characters that two
  // turns do not restore differ from the text in the same way on both sides.
  EXPECT_EQ(ReadBackAsUtf8(named, turned),
            RestyledAsUtf8(*named[2], RestyledAsUtf8(*named[2], text)));
}

// What each built-in alphabet writes, ignoring case, comes back word for word without -a:
// each word mixes scripts, puts a sign among letters, or is of the alphabet that styled its
// line. Only ASCII units stay, as ASCII always does.
class BuiltInWordsTest : public ::testing::TestWithParam<std::size_t> {};

// No alphabet is chosen here, so the converter has to find the right one among all the known ones
// from the words alone. Case is ignored in styling, and both sides are compared in capitals.
TEST_P(BuiltInWordsTest, ComeBackWithoutTheChoice) {
  const std::u16string_view alphabet = BuiltInAlphabets[GetParam()];
  const std::u16string text =
      u"The quick brown fox jumps over the lazy dog, said NO ONE at 10 am.\n"
      u"Sphinx of black quartz, judge my vow!";
  std::u16string expected = Capitals(text);
  for (char16_t& unit : expected) {
    // The range check comes first because the unit is used as an index: only A to Z have a place
    // among the first 26. Where the alphabet writes a letter as ASCII, that ASCII unit is what
    // remains in the outcome; if the place of O held a zero, the expected text would have the zero
    // there.
    if (unit >= u'A' && unit <= u'Z' && alphabet[unit - u'A'] < 0x80) {
      // Raised to a capital like the rest of the expected text, should the alphabet's unit be a
      // small letter.
      unit = Capitals(std::u16string(1, alphabet[unit - u'A']))[0];
    }
  }
  const std::u16string styled = ApplyAlphabet(alphabet, text, true);
  EXPECT_EQ(Hex(Capitals(Plain(std::nullopt, BuiltIns(), styled))), Hex(expected));
}

INSTANTIATE_TEST_SUITE_P(AllBuiltIns, BuiltInWordsTest,
                         ::testing::Range(std::size_t{0}, BuiltInAlphabetCount),
                         [](const ::testing::TestParamInfo<std::size_t>& param) {
                           // One-based, as in the round-trip names above, so that a number means
                           // the same alphabet in both suites.
                           return "Alphabet" + std::to_string(param.param + 1);
                         });

// Real text in every language Debian's translations hold comes out byte for byte, with the
// built-in alphabets known as the command line knows them.
std::vector<std::string> RealTextLines(const std::string& language = {}) {
  std::ifstream file(QUILLORA_REAL_TEXT);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    const std::size_t tab = line.find('\t');
    // A line without a tab has no language to file it under.
    if (tab == std::string::npos) continue;
    if (language.empty()) {
      // Only the last language taken is compared, so the lines of one language have to stand
      // together in the file. A language that came up again later would be listed twice and give
      // two tests the same name.
      if (lines.empty() || lines.back() != line.substr(0, tab))
        lines.push_back(line.substr(0, tab));
    } else if (line.compare(0, tab, language) == 0 && tab == language.size()) {
      lines.push_back(line.substr(tab + 1));
    }
  }
  return lines;
}

class RealTextTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RealTextTest, StaysAsItIs) {
  const std::vector<std::string> lines = RealTextLines(GetParam());
  if (lines.empty()) GTEST_SKIP() << "cannot read " << QUILLORA_REAL_TEXT;
  for (const std::string& line : lines) {
    // getline took the line end away; it is put back so that the converter meets a complete line.
    const std::u16string text = FromUtf8(line + "\n");
    EXPECT_EQ(Hex(Plain(std::nullopt, BuiltIns(), text)), Hex(text)) << line;
  }
}

// One case stands for the corpus where it cannot be read.
INSTANTIATE_TEST_SUITE_P(Languages, RealTextTest, ::testing::ValuesIn([] {
                           // This runs while GoogleTest sets up the parameters, before any test,
                           // so the file is read once here and again in each test.
                           std::vector<std::string> languages = RealTextLines();
                           if (languages.empty()) languages.push_back("corpus");
                           return languages;
                         }()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name = param.param;
                           for (char& c : name) {
                             // GoogleTest takes only letters, digits and underscores, so
                             // "sr@latin" becomes "sr_latin". The cast matters because isalnum is
                             // undefined for a negative char.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// The function answers with a single ASCII letter in the case of the look-alike, or with '\0'
// where there is none. The zero cases mark the limits: ASCII itself, a letter with a mark, a
// ligature of two letters and a digit.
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
