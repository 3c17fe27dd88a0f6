#include "styles/styles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "styles/regionalindicators.h"
#include "tests/common/pathtestname.h"
#include "tests/common/requiredpaths.h"
#include "tests/styles/lettermodel.h"
#include "tests/styles/restyleinpieces.h"
#include "tests/text/utf8reference.h"
#include "text/decompositions.h"
#include "text/utf8codec.h"

namespace quillora::styles {
namespace {

Outcome Restyled(std::string_view name, std::string_view input,
                 const std::vector<std::size_t>& cuts = {}) {
  const Style* style = FindStyle(name);
  EXPECT_NE(style, nullptr) << name;
  if (style == nullptr) return {};
  const auto restyler = MakeStyleRestyler(*style);
  EXPECT_NE(restyler, nullptr) << name;
  if (restyler == nullptr) return {};
  return Feed(*restyler, input, cuts);
}

// The one code point `bytes` holds, or 0 when it holds none or more.
char32_t OnlyPoint(const std::string& bytes) {
  text::Utf8Decoder decoder;
  std::u16string units(text::Utf8Decoder::MaxUnits(bytes.size()), u'\0');
  units.resize(decoder.Decode(bytes.data(), bytes.size(), units.data()));
  if (units.size() == 1) return units[0];
  if (units.size() == 2 && units[0] >= 0xD800 && units[0] < 0xDC00) {
    return 0x10000 + ((char32_t{units[0]} - 0xD800) << 10) + (units[1] - 0xDC00);
  }
  return 0;
}

TEST(Styles, AreListedByTheirNamesInOrder) {
  const std::vector<std::string_view> expected = {"bold",
                                                  "italic",
                                                  "bold-italic",
                                                  "script",
                                                  "bold-script",
                                                  "fraktur",
                                                  "bold-fraktur",
                                                  "double-struck",
                                                  "sans",
                                                  "sans-bold",
                                                  "sans-italic",
                                                  "sans-bold-italic",
                                                  "monospace",
                                                  "fullwidth",
                                                  "circled",
                                                  "negative-circled",
                                                  "parenthesized",
                                                  "squared",
                                                  "negative-squared",
                                                  "regional-indicator",
                                                  "small-caps",
                                                  "superscript",
                                                  "subscript",
                                                  "strike",
                                                  "short-strike",
                                                  "slash",
                                                  "short-slash",
                                                  "underline",
                                                  "double-underline",
                                                  "overline",
                                                  "double-overline",
                                                  "upside-down"};
  std::vector<std::string_view> names;
  for (const Style& style : Styles()) names.push_back(style.name);
  EXPECT_EQ(names, expected);
}

// Every style has its restyler, and its sample line is what that restyler makes of the
// sample text, which it changes.
TEST(Styles, EachHasARestylerAndItsSample) {
  for (const Style& style : Styles()) {
    EXPECT_EQ(FindStyle(style.name), &style);
    const auto restyler = MakeStyleRestyler(style);
    ASSERT_NE(restyler, nullptr) << style.name;
    const std::string sample = StyleSample(style);
    EXPECT_EQ(sample, RestyleInPieces(*restyler, StyleSampleText)) << style.name;
    EXPECT_NE(sample, StyleSampleText) << style.name;
  }
  EXPECT_EQ(FindStyle("Bold"), nullptr);
  EXPECT_EQ(FindStyle("bol"), nullptr);
  EXPECT_EQ(StyleSample(*FindStyle("bold")), "𝐐𝐮𝐢𝐥𝐥𝐨𝐫𝐚 𝟐𝟎𝟐𝟔");
}

// A name or alias typed in any case is its style; so is every beginning of a name that begins
// no other name, and a name with one letter changed is none but gets its style as the hint.
TEST(StyleLookup, FindsEveryNameAndAliasAndUniqueBeginning) {
  std::vector<std::string_view> every;
  for (const Style& style : Styles()) {
    every.push_back(style.name);
    for (const std::string_view alias : AliasesOf(style)) every.push_back(alias);
  }
  for (const Style& style : Styles()) {
    std::vector<std::string_view> names = AliasesOf(style);
    names.push_back(style.name);
    for (const std::string_view name : names) {
      std::string capitals(name);
      for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(LookUpStyle(name).style, &style) << name;
      EXPECT_EQ(LookUpStyle(capitals).style, &style) << capitals;
    }
    for (std::size_t length = 1; length < style.name.size(); ++length) {
      const std::string_view beginning = style.name.substr(0, length);
      // A whole name or alias stands for its own style.
      if (std::ranges::find(every, beginning) != every.end()) continue;
      std::size_t begun = 0;
      for (const Style& other : Styles()) {
        if (other.name.starts_with(beginning)) ++begun;
      }
      const StyleMatch match = LookUpStyle(beginning);
      if (begun == 1) {
        EXPECT_EQ(match.style, &style) << beginning;
      } else {
        EXPECT_EQ(match.style, nullptr) << beginning;
        EXPECT_EQ(match.candidates.size(), begun) << beginning;
      }
    }
    std::string changed(style.name);
    changed.back() = changed.back() == 'q' ? 'j' : 'q';
    const StyleMatch misspelt = LookUpStyle(changed);
    EXPECT_EQ(misspelt.style, nullptr) << changed;
    EXPECT_NE(std::ranges::find(misspelt.nearest, &style), misspelt.nearest.end()) << changed;
  }
}

// What Unicode names each letter-set style's characters, "{}" standing for the letter or the
// digit's name.
struct NameRule {
  std::string_view style;
  std::vector<std::string> capital = {};
  std::vector<std::string> small = {};
  std::vector<std::string> digit = {};
  bool capitalsOnly = false;
};

std::vector<NameRule> NameRules() {
  std::vector<NameRule> rules;
  const auto math = [&rules](std::string_view style, const std::string& words, bool digits) {
    const std::string prefix = "MATHEMATICAL " + words;
    rules.push_back({.style = style,
                     .capital = {prefix + " CAPITAL {}"},
                     .small = {prefix + " SMALL {}"},
                     .digit = digits ? std::vector<std::string>{prefix + " DIGIT {}"}
                                     : std::vector<std::string>{}});
  };
  math("bold", "BOLD", true);
  math("italic", "ITALIC", false);
  math("bold-italic", "BOLD ITALIC", false);
  math("script", "SCRIPT", false);
  math("bold-script", "BOLD SCRIPT", false);
  math("fraktur", "FRAKTUR", false);
  math("bold-fraktur", "BOLD FRAKTUR", false);
  math("double-struck", "DOUBLE-STRUCK", true);
  math("sans", "SANS-SERIF", true);
  math("sans-bold", "SANS-SERIF BOLD", true);
  math("sans-italic", "SANS-SERIF ITALIC", false);
  math("sans-bold-italic", "SANS-SERIF BOLD ITALIC", false);
  math("monospace", "MONOSPACE", true);
  rules.push_back({.style = "circled",
                   .capital = {"CIRCLED LATIN CAPITAL LETTER {}"},
                   .small = {"CIRCLED LATIN SMALL LETTER {}"},
                   .digit = {"CIRCLED DIGIT {}"}});
  rules.push_back({.style = "negative-circled",
                   .capital = {"NEGATIVE CIRCLED LATIN CAPITAL LETTER {}"},
                   .digit = {"NEGATIVE CIRCLED DIGIT {}", "DINGBAT NEGATIVE CIRCLED DIGIT {}"},
                   .capitalsOnly = true});
  rules.push_back({.style = "parenthesized",
                   .capital = {"PARENTHESIZED LATIN CAPITAL LETTER {}"},
                   .small = {"PARENTHESIZED LATIN SMALL LETTER {}"},
                   .digit = {"PARENTHESIZED DIGIT {}"}});
  rules.push_back(
      {.style = "squared", .capital = {"SQUARED LATIN CAPITAL LETTER {}"}, .capitalsOnly = true});
  rules.push_back({.style = "negative-squared",
                   .capital = {"NEGATIVE SQUARED LATIN CAPITAL LETTER {}"},
                   .capitalsOnly = true});
  rules.push_back({.style = "regional-indicator",
                   .capital = {"REGIONAL INDICATOR SYMBOL LETTER {}"},
                   .capitalsOnly = true});
  rules.push_back({.style = "small-caps", .small = {"LATIN LETTER SMALL CAPITAL {}"}});
  rules.push_back({.style = "superscript",
                   .capital = {"MODIFIER LETTER CAPITAL {}"},
                   .small = {"MODIFIER LETTER SMALL {}", "SUPERSCRIPT LATIN SMALL LETTER {}"},
                   .digit = {"SUPERSCRIPT {}"}});
  rules.push_back({.style = "subscript",
                   .small = {"LATIN SUBSCRIPT SMALL LETTER {}"},
                   .digit = {"SUBSCRIPT {}"}});
  return rules;
}

std::string Filled(std::string rule, std::string_view word) {
  return rule.replace(rule.find("{}"), 2, word);
}

// A hole of the mathematical letters lies in Letterlike Symbols, named without MATHEMATICAL,
// with fraktur as black-letter; the italic h is the Planck constant.
std::string LetterlikeName(std::string name) {
  if (name == "MATHEMATICAL ITALIC SMALL H") return "PLANCK CONSTANT";
  if (!name.starts_with("MATHEMATICAL ")) return {};
  name.erase(0, 13);
  if (name.starts_with("FRAKTUR")) name.replace(0, 7, "BLACK-LETTER");
  return name;
}

class StyleNamesTest : public ::testing::TestWithParam<NameRule> {
 protected:
  static void SetUpTestSuite() {
    std::ifstream data(QUILLORA_UNICODE_DATA);
    std::string line;
    while (std::getline(data, line)) {
      const std::size_t semicolon = line.find(';');
      const std::size_t end = line.find(';', semicolon + 1);
      const auto point = static_cast<char32_t>(std::stoul(line.substr(0, semicolon), nullptr, 16));
      const std::string name = line.substr(semicolon + 1, end - semicolon - 1);
      names()[point] = name;
      points()[name] = point;
    }
  }
  static std::map<char32_t, std::string>& names() {
    static std::map<char32_t, std::string> map;
    return map;
  }
  static std::map<std::string, char32_t>& points() {
    static std::map<std::string, char32_t> map;
    return map;
  }
};

// Each character comes out as the first of its names Unicode has (for a mathematical letter,
// else its Letterlike hole), or stays when Unicode has none.
TEST_P(StyleNamesTest, EachCharacterIsUnicodesOwnForm) {
  if (names().empty()) GTEST_SKIP() << "no " << QUILLORA_UNICODE_DATA;
  const NameRule& rule = GetParam();
  static const char* const Digits[] = {"ZERO", "ONE", "TWO",   "THREE", "FOUR",
                                       "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};
  for (char c = ' '; c <= '~'; ++c) {
    std::vector<std::string> wanted;
    if (c >= 'A' && c <= 'Z') {
      for (const std::string& r : rule.capital) wanted.push_back(Filled(r, std::string(1, c)));
    } else if (c >= 'a' && c <= 'z') {
      const char capital = static_cast<char>(c - 32);
      for (const std::string& r : rule.capitalsOnly ? rule.capital : rule.small) {
        wanted.push_back(Filled(r, std::string(1, capital)));
      }
    } else if (c >= '0' && c <= '9') {
      for (const std::string& r : rule.digit) wanted.push_back(Filled(r, Digits[c - '0']));
    }
    std::string expected;
    for (const std::string& name : wanted) {
      if (points().contains(name)) {
        expected = name;
        break;
      }
      const std::string hole = LetterlikeName(name);
      if (points().contains(hole) && points()[hole] >= 0x2100 && points()[hole] <= 0x214F) {
        expected = hole;
        break;
      }
    }
    const std::string out = Restyled(rule.style, std::string(1, c)).bytes;
    const std::string got = out == std::string(1, c) ? "" : names()[OnlyPoint(out)];
    EXPECT_EQ(got, expected) << rule.style << " of '" << c << "'";
  }
}

INSTANTIATE_TEST_SUITE_P(LetterSets, StyleNamesTest, ::testing::ValuesIn(NameRules()),
                         [](const ::testing::TestParamInfo<NameRule>& rule) {
                           std::string name(rule.param.style);
                           std::erase(name, '-');
                           return name;
                         });

// Each character's name in the Unicode data, none where it is missing.
std::map<char32_t, std::string> UnicodeNames() {
  std::map<char32_t, std::string> names;
  std::ifstream data(QUILLORA_UNICODE_DATA);
  std::string line;
  while (std::getline(data, line)) {
    const std::size_t semicolon = line.find(';');
    names[static_cast<char32_t>(std::stoul(line.substr(0, semicolon), nullptr, 16))] =
        line.substr(semicolon + 1, line.find(';', semicolon + 1) - semicolon - 1);
  }
  return names;
}

TEST(StyleNames, FullwidthTakesEveryPrintableAsciiCharacter) {
  std::map<char32_t, std::string> names = UnicodeNames();
  if (names.empty()) GTEST_SKIP() << "no " << QUILLORA_UNICODE_DATA;
  EXPECT_EQ(names[OnlyPoint(Restyled("fullwidth", " ").bytes)], "IDEOGRAPHIC SPACE");
  for (char c = '!'; c <= '~'; ++c) {
    EXPECT_EQ(names[OnlyPoint(Restyled("fullwidth", std::string(1, c)).bytes)],
              "FULLWIDTH " + names[static_cast<char32_t>(c)]);
  }
}

// Each mark style writes after a letter the mark Unicode names for it.
TEST(StyleNames, EachMarkIsTheOneUnicodeNames) {
  const std::map<std::string_view, std::string> Wanted = {
      {"strike", "COMBINING LONG STROKE OVERLAY"},
      {"short-strike", "COMBINING SHORT STROKE OVERLAY"},
      {"slash", "COMBINING LONG SOLIDUS OVERLAY"},
      {"short-slash", "COMBINING SHORT SOLIDUS OVERLAY"},
      {"underline", "COMBINING LOW LINE"},
      {"double-underline", "COMBINING DOUBLE LOW LINE"},
      {"overline", "COMBINING OVERLINE"},
      {"double-overline", "COMBINING DOUBLE OVERLINE"}};
  std::map<char32_t, std::string> names = UnicodeNames();
  if (names.empty()) GTEST_SKIP() << "no " << QUILLORA_UNICODE_DATA;
  for (const Style& style : Styles()) {
    if (style.kind != StyleKind::Marks) continue;
    ASSERT_TRUE(Wanted.contains(style.name)) << style.name << " has no name here";
    const std::string out = Restyled(style.name, "a").bytes;
    ASSERT_TRUE(out.starts_with("a")) << style.name;
    EXPECT_EQ(names[OnlyPoint(out.substr(1))], Wanted.at(style.name)) << style.name;
  }
}

// Whatever the cuts, each style writes what it writes for the whole text: cut at every byte,
// the letter sets take no two bytes together.
TEST(Styles, CutsChangeNothing) {
  const std::string text =
      "Ab9 \xC3\xA9\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7 abcdefghij klmnop, QRSTUVWXYZ 0123456789 "
      "qrstuvwxyz {~} ABCDEFGHIJKLMNOP\n";
  for (const Style& style : Styles()) {
    const Outcome whole = Restyled(style.name, text);
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      EXPECT_EQ(Restyled(style.name, text, {cut}), whole) << style.name << " cut at " << cut;
      everyByte.push_back(cut);
    }
    EXPECT_EQ(Restyled(style.name, text, everyByte), whole) << style.name;
  }
}

struct BadInput {
  std::string_view input;
  Outcome outcome;
};

class StyleBadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(StyleBadInputTest, StopsBeforeTheBadByteWhateverTheCuts) {
  const auto& [input, outcome] = GetParam();
  EXPECT_EQ(Restyled("bold", input), outcome);
  for (std::size_t cut = 0; cut <= input.size(); ++cut) {
    EXPECT_EQ(Restyled("bold", input, {cut}), outcome) << "cut at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StyleBadInputTest,
    ::testing::Values(
        BadInput{"ab\xFF", {.bytes = "𝐚𝐛", .failed = true, .errorOffset = 2, .errorByte = 0xFF}},
        BadInput{"a\xE2\x28z", {.bytes = "𝐚", .failed = true, .errorOffset = 1, .errorByte = 0xE2}},
        BadInput{"a\xC3\xA9\x80",
                 {.bytes = "𝐚𝐞\u0301", .failed = true, .errorOffset = 3, .errorByte = 0x80}},
        // A digit that might begin a keycap is written when the bad byte ends the text.
        BadInput{"a9\xEF\xB8\x8F\xFF",
                 {.bytes = "𝐚𝟗\uFE0F", .failed = true, .errorOffset = 5, .errorByte = 0xFF}},
        BadInput{"9\xEF\xB8", {.bytes = "𝟗", .failed = true, .errorOffset = 1, .errorByte = 0xEF}},
        BadInput{"ab\xE2\x82",
                 {.bytes = "𝐚𝐛", .failed = true, .errorOffset = 2, .errorByte = 0xE2}},
        BadInput{"\xED\xA0\x80z",
                 {.bytes = "", .failed = true, .errorOffset = 0, .errorByte = 0xED}},
        BadInput{"z\xF0\x9F\x98",
                 {.bytes = "𝐳", .failed = true, .errorOffset = 1, .errorByte = 0xF0}}));

// Regional indicators the style makes get an invisible separator from those beside them, made
// or found; a flag it finds stays as it is.
TEST(Styles, RegionalIndicatorsMakeNoFlags) {
  const std::string sep = "\u2063";
  EXPECT_EQ(Restyled("regional-indicator", "Fr a\nb").bytes, "🇫" + sep + "🇷 🇦\n🇧");
  EXPECT_EQ(Restyled("regional-indicator", "🇫🇷ab").bytes, "🇫🇷" + sep + "🇦" + sep + "🇧");
  EXPECT_EQ(Restyled("regional-indicator", "A🇫🇷").bytes, "🇦" + sep + "🇫🇷");
  EXPECT_EQ(Restyled("regional-indicator", "🇫🇷A", {4}).bytes, "🇫🇷" + sep + "🇦");
  EXPECT_EQ(Restyled("regional-indicator", "🇫🇷🇫🇷").bytes, "🇫🇷🇫🇷");
  // An accent between two made ones keeps them apart already.
  EXPECT_EQ(Restyled("regional-indicator", "\u00E9a").bytes, "🇪\u0301🇦");
  EXPECT_EQ(Restyled("regional-indicator", "🇫🇷 ab 🇫🇷").bytes, "🇫🇷 🇦" + sep + "🇧 🇫🇷");
  EXPECT_EQ(Restyled("regional-indicator", "a9b").bytes, "🇦9🇧");
  EXPECT_EQ(Restyled("regional-indicator", "abc", {1, 2}).bytes, "🇦" + sep + "🇧" + sep + "🇨");
}

std::u16string Utf16(char32_t point) {
  if (point < 0x10000) return std::u16string(1, static_cast<char16_t>(point));
  return {static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)),
          static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF))};
}

Outcome RestyledCustom(const CustomStyle& style, std::string_view input) {
  const auto restyler = style.MakeRestyler();
  return Feed(*restyler, input);
}

TEST(CustomStyles, PositionsCountCodePoints) {
  std::u16string bold;
  for (char32_t k = 0; k < 52; ++k) bold += Utf16(0x1D400 + k);
  for (char32_t k = 0; k < 10; ++k) bold += Utf16(0x1D7CE + k);
  std::string error;
  const std::optional<CustomStyle> style = StyleFromText(bold, error);
  ASSERT_TRUE(style) << error;
  const std::string text = "Hello, 2026 world!\n";
  EXPECT_EQ(RestyledCustom(*style, text), Restyled("bold", text));
}

TEST(CustomStyles, AShortTextStylesWhatItReaches) {
  std::string error;
  const std::optional<CustomStyle> style = StyleFromText(u"x\u00E9\U0001F1E6\U0001F1E7", error);
  ASSERT_TRUE(style) << error;
  EXPECT_EQ(RestyledCustom(*style, "ABCDE abc").bytes, "xé🇦\u2063🇧E abc");
}

struct BadStyleText {
  std::u16string text;
  std::string error;
};

class BadStyleTextTest : public ::testing::TestWithParam<BadStyleText> {};

TEST_P(BadStyleTextTest, IsRefusedWithASentence) {
  std::string error;
  EXPECT_FALSE(StyleFromText(GetParam().text, error));
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadStyleTextTest,
    ::testing::Values(
        BadStyleText{u"", "--style-text is empty; it takes up to 62 characters (A-Z, a-z, 0-9)"},
        BadStyleText{std::u16string(63, u'x'),
                     "--style-text has 63 characters; a style takes at most 62 (A-Z, a-z, 0-9)"},
        BadStyleText{u"ab\xD800z", "--style-text has a lone surrogate at position 3"},
        BadStyleText{u"\xDC00", "--style-text has a lone surrogate at position 1"}));

TEST(Styles, Examples) {
  EXPECT_EQ(Restyled("bold", "Hi 9").bytes, "𝐇𝐢 𝟗");
  EXPECT_EQ(Restyled("italic", "hé").bytes, "ℎ𝑒\u0301");
  // Composed or not, the same.
  EXPECT_EQ(Restyled("bold", "caf\u00E9").bytes, "𝐜𝐚𝐟𝐞\u0301");
  EXPECT_EQ(Restyled("bold", "cafe\u0301").bytes, "𝐜𝐚𝐟𝐞\u0301");
  EXPECT_EQ(Restyled("bold", "3\uFE0F\u20E3 3").bytes, "3\uFE0F\u20E3 𝟑");
  EXPECT_EQ(Restyled("squared", "\u00E9").bytes, "🄴\u0301");
  EXPECT_EQ(Restyled("regional-indicator", "ab c").bytes, "🇦\u2063🇧 🇨");
}

TEST(Styles, InvalidUtf8StopsBeforeTheBadByte) {
  EXPECT_EQ(Restyled("bold", "ab\xff"),
            (Outcome{.bytes = "𝐚𝐛", .failed = true, .errorOffset = 2, .errorByte = 0xFF}));
}

// A letter set as the reference model takes it, the restyler under test, and the pass it is
// made with: a style of the registry by name, or a --style-text.
struct LetterSetCase {
  std::string_view name;
  std::u16string_view styleText = {};
  BytePass pass = BytePass::Scalar;
};

void PrintTo(const LetterSetCase& set, std::ostream* out) {
  *out << set.name;
  if (!set.styleText.empty()) *out << " through " << BytePassName(set.pass);
}

// Per ASCII byte the outcome of the case's letter set, 0 for none: the row's forms, or the
// style text's positions (A-Z, a-z, 0-9).
std::array<char32_t, 128> ModelForms(const LetterSetCase& set) {
  return set.styleText.empty() ? FormsOf(*FindStyle(set.name)) : FormsOf(set.styleText);
}

class LetterSetModelTest : public ::testing::TestWithParam<LetterSetCase> {
 protected:
  std::unique_ptr<StreamRestyler> MakeRestyler() const {
    const LetterSetCase& set = GetParam();
    if (set.styleText.empty()) return MakeStyleRestyler(*FindStyle(set.name));
    std::string error;
    const std::optional<CustomStyle> style = StyleFromText(set.styleText, error);
    EXPECT_TRUE(style) << error;
    return style ? style->MakeRestyler(set.pass) : nullptr;
  }
};

// ASCII around characters of two, three and four bytes, regional indicators found and made
// side by side, eight-byte runs that end in the first byte of a character, and bad or cut
// sequences near the end; cut at every byte, and one byte at a time.
TEST_P(LetterSetModelTest, WritesWhatEachCodePointsFormGivesWhateverTheCuts) {
  QUILLORA_SKIP_UNLESS_RUNNABLE(CanRun(GetParam().pass), BytePassName(GetParam().pass));
  const std::array<char32_t, 128> forms = ModelForms(GetParam());
  const std::string Mixed =
      "Ab9 xyz\xC3\xA9QR\xE2\x82\xAC"
      "ab\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"
      "cd\xF0\x9F\x87\xAB"
      "e abcdefg\xC3\xA9 ABCDEFG\xF0\x9D\x90\x80HIJ ~{|}\n0123456789 wxyz"
      // Accented letters composed, decomposed, with two marks, of three bytes, and with none
      // (sharp s, o with stroke); signs that are letters (Kelvin, angstrom) and a negated
      // equals; a decomposition whose base no letter set has (Greek question mark).
      " caf\xC3\xA9 cafe\xCC\x81 \xE1\xBA\xBF\xC7\x96\xE1\xBB\x87 \xC3\x9F\xC3\xB8"
      "\xE2\x84\xAA\xE2\x84\xAB=\xE2\x89\xA0\xCD\xBE\xC3\x85"
      // Keycaps with the selector and without, and digits that only look like their start:
      // at the end of eight-byte words and right before or after regional indicators.
      " 3\xEF\xB8\x8F\xE2\x83\xA3#\xE2\x83\xA3*\xEF\xB8\x8F\xE2\x83\xA3"
      " 1234567\xEF\xB8\x8F\xE2\x83\xA3 abcdefg8\xE2\x83\xA3 9\xEF\xB8\x8Fx"
      " 0\xEF\xB8\x8F\xEF\xB8\x8F\xE2\x83\xA3 5\xCC\x81 6\xF0\x9F\x87\xAB"
      // Regional indicators of the input beside letters, either side, and a flag alone.
      " A\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7Z\xC3\x89\xF0\x9F\x87\xAB"
      "\xE2\x84\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";
  const std::string_view Tails[] = {"",
                                    "\xFF",
                                    "Az\xC3",
                                    "q\xE2\x82",
                                    "\xC3\x28"
                                    "ab",
                                    "\xED\xA0\x80",
                                    "\xF4\x90\x80\x80",
                                    "\xC0\xAF"};
  for (const std::string_view tail : Tails) {
    const std::string input = Mixed + std::string(tail);
    const Outcome expected = Modelled(forms, input);
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 0; cut <= input.size(); ++cut) {
      const auto restyler = MakeRestyler();
      ASSERT_NE(restyler, nullptr);
      ASSERT_EQ(Feed(*restyler, input, {cut}), expected) << "cut at " << cut;
      everyByte.push_back(cut);
    }
    const auto restyler = MakeRestyler();
    ASSERT_EQ(Feed(*restyler, input, everyByte), expected) << "one byte at a time";
  }
}

std::vector<LetterSetCase> LetterSetCases() {
  std::vector<LetterSetCase> cases;
  for (const Style& style : Styles()) {
    if (style.kind == StyleKind::Letters) cases.push_back({.name = style.name});
  }
  // Style texts for the shapes of table the registry lacks, through every byte pass: letters
  // to ASCII (the byte passes map them), digits to ASCII too (below U+0040: no byte pass), and
  // regional indicators among others.
  const LetterSetCase Texts[] = {
      {.name = "AsciiLetters",
       .styleText = u"ZYXWVUTSRQPONMLKJIHGFEDCBAzyxwvutsrqponmlkjihgfedcba"},
      {.name = "AsciiDigits",
       .styleText = u"ZYXWVUTSRQPONMLKJIHGFEDCBAzyxwvutsrqponmlkjihgfedcba9876543210"},
      {.name = "RegionalAmongOthers",
       .styleText = u"\U0001F1E6x\U0001F1E7\u00E9\U0001D400\U0001F1E8\U0001F1E9"},
      // Regional indicators and digits that may begin keycaps in one style.
      {.name = "RegionalAndDigits", .styleText = RegionalAndDigits}};
  for (const LetterSetCase& text : Texts) {
    for (const BytePass pass : AllBytePasses) {
      cases.push_back({.name = text.name, .styleText = text.styleText, .pass = pass});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Each, LetterSetModelTest, ::testing::ValuesIn(LetterSetCases()),
                         [](const ::testing::TestParamInfo<LetterSetCase>& row) {
                           std::string name(row.param.name);
                           std::erase(name, '-');
                           if (row.param.styleText.empty()) return name;
                           return name + "_" + testing::PathTestName(BytePassName(row.param.pass));
                         });

}  // namespace
}  // namespace quillora::styles
