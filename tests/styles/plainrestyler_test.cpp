#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "alphabets/builtinalphabets.h"
#include "styles/plain.h"
#include "styles/styles.h"
#include "tests/styles/restyleinpieces.h"

namespace quillora::styles {
namespace {

struct PlainStreamCase {
  const char* name;
  std::string input;
  std::string output;
  // The built-in alphabet chosen with -a, if any.
  std::optional<std::size_t> alphabet = std::nullopt;
  bool codeUnits = false;
  // Alphabets known beside the built-in ones, as a template's are.
  std::vector<std::u16string_view> alsoKnown = {};
  std::optional<std::uint64_t> badByteAt = std::nullopt;
  unsigned badByte = 0;
  std::uint64_t ambiguous = 0;
};

void PrintTo(const PlainStreamCase& row, std::ostream* out) { *out << row.name; }

// The plain restyler's outcome, with the units it found in more than one alphabet.
struct PlainOutcome : Outcome {
  std::uint64_t ambiguous = 0;

  bool operator==(const PlainOutcome&) const = default;
};

void PrintTo(const PlainOutcome& outcome, std::ostream* out) {
  PrintTo(static_cast<const Outcome&>(outcome), out);
  *out << ", " << outcome.ambiguous << " ambiguous";
}

PlainOutcome PlainInPieces(const PlainStreamCase& row, const std::vector<std::size_t>& cuts) {
  std::vector<std::u16string_view> known(BuiltInAlphabets.begin(), BuiltInAlphabets.end());
  known.insert(known.end(), row.alsoKnown.begin(), row.alsoKnown.end());
  std::optional<std::u16string_view> alphabet;
  if (row.alphabet) alphabet = BuiltInAlphabets[*row.alphabet];
  const std::unique_ptr<PlainStreamRestyler> restyler =
      MakePlainRestyler(alphabet, known, row.codeUnits);
  Outcome outcome = Feed(*restyler, row.input, cuts);
  return {std::move(outcome), restyler->Ambiguous()};
}

class PlainStreamRestylerTest : public ::testing::TestWithParam<PlainStreamCase> {};

TEST_P(PlainStreamRestylerTest, GivesTheOutcomeInOneCall) {
  const PlainStreamCase& row = GetParam();
  const PlainOutcome outcome = PlainInPieces(row, {});
  EXPECT_EQ(outcome.bytes, row.output);
  EXPECT_EQ(outcome.failed, row.badByteAt.has_value());
  if (row.badByteAt) {
    EXPECT_EQ(outcome.errorOffset, *row.badByteAt);
    EXPECT_EQ(outcome.errorByte, row.badByte);
  }
  EXPECT_EQ(outcome.ambiguous, row.ambiguous);
}

TEST_P(PlainStreamRestylerTest, PiecesGiveWhatOneCallGives) {
  const PlainStreamCase& row = GetParam();
  const PlainOutcome whole = PlainInPieces(row, {});
  std::vector<std::size_t> everyByte;
  for (std::size_t cut = 0; cut <= row.input.size(); ++cut) {
    EXPECT_EQ(PlainInPieces(row, {cut}), whole) << "cut at " << cut;
    if (cut > 0 && cut < row.input.size()) everyByte.push_back(cut);
  }
  EXPECT_EQ(PlainInPieces(row, everyByte), whole) << "one byte at a time";
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlainStreamRestylerTest,
    ::testing::Values(
        PlainStreamCase{
            .name = "AsciiStays", .input = "Hello, 2026\r\n", .output = "Hello, 2026\r\n"},
        PlainStreamCase{.name = "LookAlikes", .input = "ⓗⓔⓛⓛⓞ 𝐇 ｗ ⒜", .output = "hello H w a"},
        PlainStreamCase{
            .name = "LoneRegionalIsALetterAndAFlagStays", .input = "🇫 🇫🇷", .output = "F 🇫🇷"},
        PlainStreamCase{.name = "RegionalsApartBySeparator", .input = "🇫\u2063🇷", .output = "FR"},
        PlainStreamCase{
            .name = "ChosenAlphabet", .input = "hello", .output = "HELLO", .alphabet = 1},
        PlainStreamCase{
            .name = "CodeUnits", .input = "ⓐ𝐇", .output = "0061 0048", .codeUnits = true},
        // The first half of a flag waits for the second, the second for what follows it: at
        // the end of the flag, more goes out than the last piece brought.
        PlainStreamCase{.name = "CodeUnitsOfAFlag",
                        .input = "🇫🇷x",
                        .output = "D83C DDEB D83C DDF7 0078",
                        .codeUnits = true},
        // Both alphabets hold the whole stretch, and read the smiling face as two letters.
        PlainStreamCase{.name = "UnitOfTwoLettersStays",
                        .input = "Ж☺ x",
                        .output = "B☺ x",
                        .alsoKnown = {u"☺Ж", u"-Ж☺"},
                        .ambiguous = 1},
        // The regional indicator waiting for what follows it used to be lost at the bad byte.
        PlainStreamCase{.name = "WaitingRegionalGoesOutAtBadByte",
                        .input = "x🇫\xFF",
                        .output = "xF",
                        .badByteAt = 5,
                        .badByte = 0xFF},
        PlainStreamCase{.name = "SeparatorWaitingAtLateBadByte",
                        .input = "ⓗⓘ 🇫\u2063\xC3(",
                        .output = "hi F\u2063",
                        .badByteAt = 14,
                        .badByte = 0xC3},
        PlainStreamCase{.name = "CutOffAtEnd",
                        .input = "ⓐb\xE2\x82",
                        .output = "ab",
                        .badByteAt = 4,
                        .badByte = 0xE2}),
    [](const auto& row) { return std::string(row.param.name); });

// Whole lines of ASCII and mathematical letters, which come out letter for letter, and lines
// where one character among them takes the word rules.
INSTANTIATE_TEST_SUITE_P(
    Lines, PlainStreamRestylerTest,
    ::testing::Values(
        PlainStreamCase{.name = "BoldLines",
                        .input = "𝐓𝐡𝐞 𝐪𝐮𝐢𝐜𝐤 𝐟𝐨𝐱, 𝟒𝟐.\n𝐁𝐲𝐞\n\n",
                        .output = "The quick fox, 42.\nBye\n\n"},
        // Bytes 28 to 31 are ASCII, the last of a block of 32.
        PlainStreamCase{.name = "AsciiEndsABlock",
                        .input = "𝐚𝐛𝐜𝐝𝐞𝐟𝐠 abcd efgh\n",
                        .output = "abcdefg abcd efgh\n"},
        PlainStreamCase{.name = "AsciiLines",
                        .input = "plain text of more than sixteen bytes\r\nand\tmore\n",
                        .output = "plain text of more than sixteen bytes\r\nand\tmore\n"},
        PlainStreamCase{.name = "MarkOnABoldLineComposes",
                        .input = "𝐚\u0301𝐛 𝐜𝐝𝐞𝐟𝐠\n𝐱𝐲𝐳𝐱𝐲𝐳\n",
                        .output = "\u00E1b cdefg\nxyzxyz\n"},
        PlainStreamCase{.name = "BoldBesideCyrillicStays",
                        .input = "𝐚𝐛𝐜𝐝𝐞𝐟𝐠𝐡 𝐱ж\n𝐚𝐛𝐜𝐝𝐞𝐟𝐠𝐡\n",
                        .output = "abcdefgh 𝐱ж\nabcdefgh\n"},
        // One character on a line that the table leaves to the word rules, among letters read
        // 16 bytes at a time or near the line's end: mathematical Greek, a gap in the block,
        // four bytes that begin as the mathematical letters do (a rat, a musical symbol).
        PlainStreamCase{.name = "MathematicalGreekStays",
                        .input = "𝐚𝐛𝐜𝐝𝐞𝐟 𝚨 𝐱𝐲𝐳𝐚𝐛\n𝐚𝐛 𝚨\n",
                        .output = "abcdef 𝚨 xyzab\nab 𝚨\n"},
        PlainStreamCase{.name = "GapInTheBlockStays",
                        .input = "𝐚𝐛𝐜𝐝𝐞𝐟 \U0001D455 𝐱𝐲𝐳𝐚𝐛\n𝐚𝐛 \U0001D455\n",
                        .output = "abcdef \U0001D455 xyzab\nab \U0001D455\n"},
        PlainStreamCase{
            .name = "RatStays", .input = "𝐚𝐛𝐜𝐝🐀𝐞𝐟𝐠𝐡𝐢𝐣\n𝐚🐀\n", .output = "abcd🐀efghij\na🐀\n"},
        PlainStreamCase{.name = "MusicalSymbolStays",
                        .input = "𝐚𝐛𝐜𝐝\U0001D000𝐞𝐟𝐠𝐡𝐢𝐣\n𝐚\U0001D000\n",
                        .output = "abcd\U0001D000efghij\na\U0001D000\n"},
        PlainStreamCase{.name = "WideSpaceBetweenBoldWords",
                        .input = "𝐚𝐛𝐜𝐝𝐞𝐟𝐠\u2003𝐱\n",
                        .output = "abcdefg x\n"},
        PlainStreamCase{.name = "NulOnABoldLine",
                        .input = std::string("𝐚𝐛𝐜𝐝\0𝐞𝐟𝐠𝐡𝐢𝐣\n", 42),
                        .output = std::string("abcd\0efghij\n", 12)},
        PlainStreamCase{.name = "BadByteAfterBoldLines",
                        .input = "𝐚𝐛\n𝐜\n\xFF",
                        .output = "ab\nc\n",
                        .badByteAt = 14,
                        .badByte = 0xFF},
        PlainStreamCase{.name = "BadByteInABoldLine",
                        .input = "𝐚𝐛\n𝐜𝐝𝐞𝐟\x80𝐠𝐡𝐢𝐣\n",
                        .output = "ab\ncdef",
                        .badByteAt = 25,
                        .badByte = 0x80},
        PlainStreamCase{.name = "ContinuationPastALetter",
                        .input = "𝐚𝐛𝐜𝐝\xF0\x9D\x90\x80\x80𝐞𝐟𝐠𝐡\n",
                        .output = "abcdA",
                        .badByteAt = 20,
                        .badByte = 0x80},
        // A lead and two bytes of a letter, then ASCII, or a lead of two bytes and ASCII.
        PlainStreamCase{.name = "LetterCutShortAtALineEnd",
                        .input = "𝐚𝐛\n𝐜\xF0\x9D\x90"
                                 "A\n",
                        .output = "ab\nc",
                        .badByteAt = 13,
                        .badByte = 0xF0},
        PlainStreamCase{.name = "LetterCutShortAmongLetters",
                        .input = "𝐚𝐛𝐜𝐝\xF0\x9D\x90\xC3"
                                 "A𝐞𝐟𝐠𝐡𝐢\n",
                        .output = "abcd",
                        .badByteAt = 16,
                        .badByte = 0xF0},
        PlainStreamCase{.name = "CutOffAfterBoldLine",
                        .input = "𝐚𝐛𝐜𝐝𝐞𝐟𝐠𝐡\n\xF0\x9D\x90",
                        .output = "abcdefgh\n",
                        .badByteAt = 33,
                        .badByte = 0xF0},
        PlainStreamCase{.name = "BoldCodeUnits",
                        .input = "𝐚𝐛\n𝐜\n",
                        .output = "0061 0062 000A 0063 000A",
                        .codeUnits = true},
        PlainStreamCase{.name = "BoldLinesWithAChosenAlphabet",
                        .input = "𝐚𝐛 hello\n𝐜\n",
                        .output = "ab HELLO\nc\n",
                        .alphabet = 1}),
    [](const auto& row) { return std::string(row.param.name); });

// --plain -s NAME: only the named styles come back, on lines of their letters too.
struct NamedStreamCase {
  const char* name;
  std::vector<const char*> styles;
  std::string input;
  std::string output;
  std::optional<std::uint64_t> badByteAt = std::nullopt;
};

void PrintTo(const NamedStreamCase& row, std::ostream* out) { *out << row.name; }

Outcome NamedInPieces(const NamedStreamCase& row, const std::vector<std::size_t>& cuts) {
  std::vector<const Style*> named;
  for (const char* style : row.styles) named.push_back(FindStyle(style));
  const std::unique_ptr<StreamRestyler> restyler = MakeReadBackRestyler(named);
  return Feed(*restyler, row.input, cuts);
}

class NamedStreamRestylerTest : public ::testing::TestWithParam<NamedStreamCase> {};

TEST_P(NamedStreamRestylerTest, GivesTheOutcomeInOneCall) {
  const NamedStreamCase& row = GetParam();
  const Outcome outcome = NamedInPieces(row, {});
  EXPECT_EQ(outcome.bytes, row.output);
  EXPECT_EQ(outcome.failed, row.badByteAt.has_value());
  if (row.badByteAt) {
    EXPECT_EQ(outcome.errorOffset, *row.badByteAt);
  }
}

TEST_P(NamedStreamRestylerTest, PiecesGiveWhatOneCallGives) {
  const NamedStreamCase& row = GetParam();
  const Outcome whole = NamedInPieces(row, {});
  std::vector<std::size_t> everyByte;
  for (std::size_t cut = 0; cut <= row.input.size(); ++cut) {
    EXPECT_EQ(NamedInPieces(row, {cut}), whole) << "cut at " << cut;
    if (cut > 0 && cut < row.input.size()) everyByte.push_back(cut);
  }
  EXPECT_EQ(NamedInPieces(row, everyByte), whole) << "one byte at a time";
}

INSTANTIATE_TEST_SUITE_P(
    Table, NamedStreamRestylerTest,
    ::testing::Values(NamedStreamCase{.name = "BoldLines",
                                      .styles = {"bold"},
                                      .input = "𝐓𝐡𝐞 𝐪𝐮𝐢𝐜𝐤 𝐟𝐨𝐱, 𝟒𝟐.\n𝐁𝐲𝐞\n\n",
                                      .output = "The quick fox, 42.\nBye\n\n"},
                      // Italic's letters are mathematical too, and the text's own here.
                      NamedStreamCase{.name = "OtherStylesStay",
                                      .styles = {"bold"},
                                      .input = "𝑖𝑡𝑎𝑙𝑖𝑐 𝐛𝐨𝐥𝐝 ⓒ 𝐱ж 𝐚𝐛𝐜𝐝𝐞𝐟𝐠\u2003𝐱\n𝐚𝐛𝐜𝐝𝐞𝐟𝐠\n",
                                      .output = "𝑖𝑡𝑎𝑙𝑖𝑐 bold ⓒ xж abcdefg\u2003x\nabcdefg\n"},
                      NamedStreamCase{.name = "ItalicLines",
                                      .styles = {"italic"},
                                      .input = "𝑖𝑡𝑎𝑙𝑖𝑐 𝐛𝐨𝐥𝐝 𝑙𝑒𝑡𝑡𝑒𝑟𝑠\n𝑖𝑡𝑎𝑙𝑖𝑐\n",
                                      .output = "italic 𝐛𝐨𝐥𝐝 letters\nitalic\n"},
                      NamedStreamCase{.name = "BoldAndStrike",
                                      .styles = {"bold", "strike"},
                                      .input = "𝐚\u0336𝐛\u0336 𝐜𝐝𝐞𝐟𝐠𝐡\n𝐜𝐝𝐞𝐟𝐠𝐡\n",
                                      .output = "ab cdefgh\ncdefgh\n"},
                      NamedStreamCase{.name = "BadByteAfterBoldLines",
                                      .styles = {"bold"},
                                      .input = "𝐚𝐛\n𝐜\n\xFF",
                                      .output = "ab\nc\n",
                                      .badByteAt = 14}),
    [](const auto& row) { return std::string(row.param.name); });

// A line longer than the converter holds: made in the body from a word and a count.
struct LongLineCase {
  const char* name;
  // Repeated to make the line; ends with a space or not.
  std::string word;
  std::size_t count;
  // What one word reads back as.
  std::string plain;
};

void PrintTo(const LongLineCase& row, std::ostream* out) { *out << row.name; }

class PlainLongLineTest : public ::testing::TestWithParam<LongLineCase> {};

// Past the bound a line is cut where the text says, never where a read ends: the outcome is
// the same in pieces of any size, and each word still comes back.
TEST_P(PlainLongLineTest, IsCutWhereTheTextSays) {
  const LongLineCase& row = GetParam();
  std::string input;
  std::string expected;
  for (std::size_t k = 0; k < row.count; ++k) {
    input += row.word;
    expected += row.plain;
  }
  input += "\n";
  expected += "\n";
  const PlainStreamCase whole{.name = row.name, .input = input, .output = expected};
  EXPECT_EQ(PlainInPieces(whole, {}).bytes, expected);
  for (const std::size_t piece : {std::size_t{1} << 12, std::size_t{4093}, std::size_t{1000}}) {
    std::vector<std::size_t> cuts;
    for (std::size_t at = piece; at < input.size(); at += piece) cuts.push_back(at);
    EXPECT_EQ(PlainInPieces(whole, cuts).bytes, expected) << "pieces of " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(
    BeyondTheBound, PlainLongLineTest,
    ::testing::Values(
        LongLineCase{
            .name = "WordsApartBySpaces", .word = "\u24D7\u24D8 ", .count = 3000, .plain = "hi "},
        // One word of 10,000 units: cut at the bound, each piece still a styled word.
        LongLineCase{.name = "OneLongWord", .word = "\U0001D431", .count = 5000, .plain = "x"},
        LongLineCase{.name = "MarkRuns", .word = "a\u0336b\u0336 ", .count = 2000, .plain = "ab "},
        LongLineCase{.name = "RealTextStays",
                     .word = "\u041F\u0440\u0438\u0432\u0435\u0442 ",
                     .count = 1000,
                     .plain = "\u041F\u0440\u0438\u0432\u0435\u0442 "}),
    [](const auto& row) { return std::string(row.param.name); });

// Restylers of one maker, fed in turn a few bytes at a time, each write what a restyler of their
// own writes for the whole text: the tables they share hold nothing of one text.
struct PlainMakerCase {
  const char* name;
  // Empty: the way back of every style; else exactly these.
  std::vector<std::string_view> styles;
  std::optional<std::size_t> alphabet = std::nullopt;
  bool codeUnits = false;
};

void PrintTo(const PlainMakerCase& row, std::ostream* out) { *out << row.name; }

class PlainMakerTest : public ::testing::TestWithParam<PlainMakerCase> {};

TEST_P(PlainMakerTest, RestylersOfOneMakerKeepTheirOwnState) {
  const PlainMakerCase& row = GetParam();
  const std::vector<std::u16string_view> known(BuiltInAlphabets.begin(), BuiltInAlphabets.end());
  std::optional<std::u16string_view> alphabet;
  if (row.alphabet) alphabet = BuiltInAlphabets[*row.alphabet];
  std::vector<const Style*> named;
  for (const std::string_view name : row.styles) named.push_back(FindStyle(name));
  const auto fresh = [&]() -> std::unique_ptr<StreamRestyler> {
    if (!named.empty()) return MakeReadBackRestyler(named);
    return MakePlainRestyler(alphabet, known, row.codeUnits);
  };
  std::function<std::unique_ptr<StreamRestyler>()> maker;
  if (named.empty()) {
    maker = PlainRestylerMaker(alphabet, known, row.codeUnits);
  } else {
    maker = [made = ReadBackRestylerMaker(named)] { return made(nullptr); };
  }
  // Lines read straight from the bytes and lines the word rules decide, a word left open at a
  // piece's end, and more characters beyond ASCII than a converter keeps facts of at first.
  const std::vector<std::string> texts = {
      "\xF0\x9D\x90\x87\xF0\x9D\x90\x9E\xCC\xB6llo w\xCC\xB6orld\n"
      "\xE2\x93\x97\xE2\x93\x94 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
      "\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5\xCE\xB6\xCE\xB7\xCE\xB8 "
      "\xEF\xBC\xA1\xEF\xBC\xA2 tail",
      "\xF0\x9D\x90\x80\xF0\x9D\x90\x81\xF0\x9D\x90\x82\xF0\x9D\x90\x83"
      "\xF0\x9D\x90\x84\xF0\x9D\x90\x85\xF0\x9D\x90\x86 \xF0\x9D\x92\x9C"
      "\xF0\x9D\x93\x90\xF0\x9D\x94\x84\xF0\x9D\x95\x86\xF0\x9D\x96\x86"
      "\xF0\x9D\x97\x94\xF0\x9D\x98\x88\xF0\x9D\x99\x80\xF0\x9D\x9A\x90\n"
      "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7 \xE2\x92\xB6\xE2\x92\xB7 \xE1\xB4\x80\xCA\x99 "
      "\xD5\xA1\xD5\xA2\xD5\xA3\xD5\xA4 \xE0\xA4\x95\xE0\xA4\x96\xE0\xA4\x97 "
      "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86 \xE1\x83\x90\xE1\x83\x91\xE1\x83\x92 end"};
  std::vector<std::unique_ptr<StreamRestyler>> restylers;
  for (std::size_t k = 0; k < texts.size(); ++k) restylers.push_back(maker());
  const std::vector<std::string> outs = FeedInTurn(restylers, texts, 3);
  for (std::size_t k = 0; k < texts.size(); ++k) {
    EXPECT_FALSE(restylers[k]->Failed()) << k;
    EXPECT_EQ(outs[k], Feed(*fresh(), texts[k]).bytes) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Each, PlainMakerTest,
                         ::testing::Values(PlainMakerCase{"EveryStyle", {}},
                                           PlainMakerCase{"ChosenAlphabet", {}, std::size_t{2}},
                                           PlainMakerCase{"CodeUnits", {}, std::nullopt, true},
                                           PlainMakerCase{"NamedStyles", {"bold", "strike"}},
                                           PlainMakerCase{"NamedUpsideDown", {"upside-down"}},
                                           PlainMakerCase{"NamedWithUpsideDown",
                                                          {"bold", "upside-down"}}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace quillora::styles
