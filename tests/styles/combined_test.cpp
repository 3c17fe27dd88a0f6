#include "styles/combined.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "styles/styles.h"
#include "tests/styles/pipedstyles.h"
#include "tests/styles/restyleinpieces.h"

namespace quillora::styles {
namespace {

std::vector<const Style*> Find(const std::vector<std::string_view>& names) {
  std::vector<const Style*> found;
  for (std::string_view name : names) {
    found.push_back(FindStyle(name));
    EXPECT_NE(found.back(), nullptr) << name;
  }
  return found;
}

struct CombinedCase {
  const char* name;
  std::vector<std::string_view> styles;
  std::string_view input;
};

void PrintTo(const CombinedCase& combined, std::ostream* out) { *out << combined.name; }

class CombinedTest : public ::testing::TestWithParam<CombinedCase> {};

TEST_P(CombinedTest, WritesWhatPipingWritesWhateverTheCuts) {
  const CombinedCase& given = GetParam();
  const std::vector<const Style*> styles = Find(given.styles);
  ASSERT_TRUE(CombinationError(styles).empty()) << CombinationError(styles);
  const Outcome piped = Piped(styles, given.input);
  const auto oneShot = MakeCombinedRestyler(styles);
  EXPECT_EQ(Feed(*oneShot, given.input), piped);
  std::vector<std::size_t> everyByte;
  for (std::size_t cut = 0; cut <= given.input.size(); ++cut) {
    const auto cutOnce = MakeCombinedRestyler(styles);
    EXPECT_EQ(Feed(*cutOnce, given.input, {cut}), piped) << "cut at " << cut;
    everyByte.push_back(cut);
  }
  const auto byteByByte = MakeCombinedRestyler(styles);
  EXPECT_EQ(Feed(*byteByByte, given.input, everyByte), piped);
}

// Greek and Cyrillic small letters, then the Greek again.
constexpr std::string_view ManyLetters =
    "\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5\xCE\xB6\xCE\xB7\xCE\xB8\xCE\xB9\xCE\xBA\xCE\xBB\xCE"
    "\xBC"
    "\xCE\xBD\xCE\xBE\xCE\xBF\xCF\x80\xCF\x81\xCF\x83\xCF\x84\xCF\x85\xCF\x86\xCF\x87\xCF\x88\xCF"
    "\x89 "
    "\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3\xD0\xB4\xD0\xB5\xD0\xB6\xD0\xB7\xD0\xB8\xD0\xB9\xD0\xBA\xD0"
    "\xBB"
    "\xD0\xBC\xD0\xBD\xD0\xBE\xD0\xBF\xD1\x80\xD1\x81\xD1\x82\xD1\x83\xD1\x84\xD1\x85\xD1\x86\xD1"
    "\x87 "
    "\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5\xCE\xB6\xCE\xB7\xCE\xB8\xCE\xB9\xCE\xBA\xCE\xBB\xCE"
    "\xBC";

const CombinedCase Cases[] = {
    {"BoldStrike", {"bold", "strike"}, "Hi there, 2026!\nNext line\r\nend"},
    {"MarksGivenFirst", {"strike", "underline", "bold"}, "Hello world\tand tabs"},
    {"MarksOnly", {"strike", "underline", "overline"}, "marks only, \xC3\xA9 and e\xCC\x81"},
    // Eight marks: each ASCII byte's run is longer than sixteen bytes.
    {"ManyMarks",
     {"sans", "strike", "short-strike", "slash", "short-slash", "underline", "double-underline",
      "overline", "double-overline"},
     "many marks on ASCII text, 42 and more"},
    // Runs of two lengths, four bytes a round: letters and the space between them.
    {"ThreeMarks", {"bold", "strike", "underline", "overline"}, "a b cd ef gh ijkl m n"},
    {"FullwidthMapsTheSpace", {"fullwidth", "double-underline"}, "a b  c~"},
    // Text that is not ASCII: clusters of several code points, controls, line ends.
    {"Clusters",
     {"sans-bold", "slash"},
     "e\xCC\x81\xCC\x81x \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8"
     "\x01\x7F\r\n\n\xE2\x80\x8D"},
    // A prepended mark joins the letter after it.
    {"Prepend",
     {"italic", "strike"},
     "\xD8\x80"
     "9x \xD8\x80\n"},
    // Circled M is a pictograph: a ZWJ after it joins the next pictograph, first and amid
    // other letters.
    {"PictographForms",
     {"circled", "strike"},
     "M\xE2\x80\x8D\xF0\x9F\x98\x80 MMm aM\xE2\x80\x8D\xF0\x9F\x98\x80"},
    {"NegativeSquaredPictographs",
     {"negative-squared", "underline"},
     "ABOP\xE2\x80\x8D\xE2\x9C\x82"},
    // The letter set keeps the indicators it makes apart with a separator, a control; amid
    // digits, which stay, too. A long run of them writes the most a byte.
    {"RegionalIndicators",
     {"regional-indicator", "strike"},
     "HI j\xF0\x9F\x87\xAB"
     "K 1HI2 ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    // Accented letters become the styled base and its marks, and the cluster's marks follow
    // them: composed, decomposed, with a further mark, and one whose base decomposes again.
    // A consonant seen before, then a virama: the next consonant joins its cluster.
    {"Conjuncts", {"bold", "strike"}, "x \xE0\xA6\x95 \xE0\xA6\x95\xE0\xA7\x8D\xE0\xA6\xB7 ok"},
    {"ConjunctsMarksOnly",
     {"strike", "underline"},
     "x \xE0\xA4\x95 \xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7 \xE0\xA4\x95"},
    {"AccentsComposed", {"bold", "strike"}, "caf\xC3\xA9 \xC3\x89t\xC3\xA9 \xC3\xB1 \xC3\x85"},
    {"AccentsDecomposed",
     {"italic", "underline", "overline"},
     "cafe\xCC\x81 E\xCC\x81\xCC\xA3 n\xCC\x83"},
    {"AccentThenAnotherMark", {"sans-bold", "slash"}, "\xC3\xA9\xCC\xA3x\xC7\x96y"},
    // Capitals only: a small accented letter becomes its capital's form.
    {"AccentsInCapitals",
     {"regional-indicator", "strike"},
     "\xC3\xA9\xC3\x89 \xC3\xA7"
     "a"},
    // A keycap stays as it is and takes the marks as one cluster, also right after letters
    // and a line end, and where its base would otherwise change.
    {"Keycaps",
     {"bold", "strike"},
     "ab1\xE2\x83\xA3"
     "cd 2\xEF\xB8\x8F\xE2\x83\xA3\n#\xE2\x83\xA3*\xEF\xB8\x8F 9\xEF\xB8\x8Fz"},
    {"KeycapsInFullwidth",
     {"fullwidth", "double-underline"},
     "x*\xEF\xB8\x8F\xE2\x83\xA3 12\xE2\x83\xA3 3"},
    {"Emoji",
     {"monospace", "strike", "underline"},
     "a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD b\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"
     "\xE2\x80\x8D\xF0\x9F\x91\xA7"
     "c\xF0\x9F\x8F\xB3\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x8C"
     "\x88\xE2\x9D\xA4\xEF\xB8\x8F d\xE2\x80\x8D\xF0\x9F\x98\x80"},
    // The input's flags beside the indicators the letter set makes: a separator between them,
    // on both sides, and none inside the input's own flag.
    {"InputFlagsBesideMadeOnes",
     {"regional-indicator", "underline"},
     "AB\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"
     "CD \xF0\x9F\x87\xAB"
     "E\xF0\x9F\x87\xB7 x\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"},
    {"InputFlagsBesideLetters",
     {"bold", "strike"},
     "ab\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"
     "cd\xF0\x9F\x87\xAB"
     "e"},
    // Line ends amid letters, one after another, before a keycap, after CR and at the end.
    {"LineEnds",
     {"bold", "strike", "underline"},
     "ab\ncd\n\nef\r\ngh\n1\xE2\x83\xA3\n\xC3\xA9\nz\n"},
    // A long line, then a bad byte: the offset counts every byte before it.
    {"BadByteAfterALongLine",
     {"script", "strike"},
     "The quick brown fox jumps over the lazy dog\nand on\xE2\x28"},
    {"Empty", {"bold", "strike"}, ""},
    {"BadByte",
     {"bold", "strike"},
     "ab\xFF"
     "cd"},
    {"BadSequence", {"script", "underline"}, "a\xE2\x28z"},
    {"CutOffAtTheEnd", {"monospace", "overline"}, "ab\xF0\x9F\x98"},
    {"BadByteMarksOnly", {"strike", "underline"}, "a\xCC\x81\xC3"},
    {"Surrogate", {"bold", "slash"}, "z\xED\xA0\x80z"},
    // More characters past ASCII than the marks' first slots hold, then the first of them again:
    // what they keep of the text grows while the text goes.
    {"ManyLetters", {"bold", "strike"}, ManyLetters},
    {"ManyLettersMarksOnly", {"strike", "underline"}, ManyLetters},
};

INSTANTIATE_TEST_SUITE_P(Each, CombinedTest, ::testing::ValuesIn(Cases),
                         [](const auto& test) { return std::string(test.param.name); });

// Long text that goes a piece at a time through the letter set: what it holds at a piece's end
// (a keycap's base, an indicator it made) meets what comes after it, cut there and not.
struct LongCase {
  const char* name;
  std::vector<std::string_view> styles;
  char filler;
  std::size_t count;
  std::string_view tail;
};

void PrintTo(const LongCase& given, std::ostream* out) { *out << given.name; }

class CombinedLongTest : public ::testing::TestWithParam<LongCase> {};

TEST_P(CombinedLongTest, WritesWhatPipingWrites) {
  const LongCase& given = GetParam();
  const std::vector<const Style*> styles = Find(given.styles);
  const std::string input = std::string(given.count, given.filler) + std::string(given.tail);
  const Outcome piped = Piped(styles, input);
  for (const std::size_t cut : {std::size_t{0}, given.count - 1, given.count, given.count + 1}) {
    const auto restyler = MakeCombinedRestyler(styles);
    EXPECT_EQ(Feed(*restyler, input, {cut}), piped) << "cut at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Each, CombinedLongTest,
    ::testing::Values(
        LongCase{"HeldKeycapBase", {"bold", "strike"}, '7', 4096, "ab1\xE2\x83\xA3"},
        LongCase{
            "MadeIndicators", {"regional-indicator", "strike"}, 'A', 4096, ", \xF0\x9F\x87\xAB"},
        LongCase{"Accents", {"italic", "underline"}, '9', 8191, "e\xCC\x81xy"},
        LongCase{"LongLetters", {"bold", "strike"}, 'q', 9000, "1\n2\xE2\x83\xA3"}),
    [](const auto& test) { return std::string(test.param.name); });

// Text of characters that exercise the rules (marks, joiners, pictographs, regional indicators,
// Hangul, prepended marks, controls, line ends, accented letters composed and not, keycaps and
// their parts, emoji sequences, other scripts) among ASCII, now and then a bad byte, cut at
// random: a letter set (or none) and one to four marks, drawn from the seed.
class CombinedRandomTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(CombinedRandomTest, WritesWhatPipingWrites) {
  std::mt19937 random(GetParam());
  std::vector<const Style*> letterSets;
  std::vector<const Style*> marks;
  for (const Style& style : Styles()) {
    if (style.kind == StyleKind::Letters) letterSets.push_back(&style);
    if (style.kind == StyleKind::Marks) marks.push_back(&style);
  }
  static constexpr std::string_view Pieces[] = {"a",
                                                "Z",
                                                "m",
                                                "M",
                                                "0",
                                                " ",
                                                "~",
                                                "\n",
                                                "\r\n",
                                                "\t",
                                                "\x7F",
                                                "\xCC\x81",
                                                "\xE2\x80\x8D",
                                                "\xF0\x9F\x98\x80",
                                                "\xF0\x9F\x87\xAB",
                                                "\xD8\x80",
                                                "\xE1\x84\x80",
                                                "\xE1\x85\xA1",
                                                "\xC3\xA9",
                                                "\xE0\xA4\x95\xE0\xA5\x8D",
                                                "e\xCC\x81",
                                                "\xC3\x89",
                                                "\xC7\x96",
                                                "\xCC\xA3",
                                                "1",
                                                "#",
                                                "*",
                                                "\xEF\xB8\x8F",
                                                "\xE2\x83\xA3",
                                                "5\xEF\xB8\x8F\xE2\x83\xA3",
                                                "\xF0\x9F\x87\xB7",
                                                "\xF0\x9F\x8F\xBD",
                                                "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9",
                                                "\xD0\xB4",
                                                "\xE4\xB8\xAD"};
  for (int round = 0; round < 20; ++round) {
    std::vector<const Style*> styles;
    if (random() % 4 != 0) styles.push_back(letterSets[random() % letterSets.size()]);
    for (std::size_t count = 1 + random() % 4; count > 0; --count) {
      const Style* mark = marks[random() % marks.size()];
      if (std::ranges::find(styles, mark) == styles.end()) styles.push_back(mark);
    }
    std::shuffle(styles.begin(), styles.end(), random);
    std::string input;
    for (std::size_t count = random() % 60; count > 0; --count) {
      input += random() % 2 == 0 ? Pieces[random() % 6] : Pieces[random() % std::size(Pieces)];
    }
    if (random() % 4 == 0) input.insert(random() % (input.size() + 1), 1, '\xFF');
    std::vector<std::size_t> cuts;
    for (std::size_t count = random() % 6; count > 0; --count) {
      cuts.push_back(random() % (input.size() + 1));
    }
    std::ranges::sort(cuts);
    std::string names;
    for (const Style* style : styles) names += std::string(style->name) + " ";
    const auto restyler = MakeCombinedRestyler(styles);
    EXPECT_EQ(Feed(*restyler, input, cuts), Piped(styles, input)) << names << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, CombinedRandomTest, ::testing::Range(1u, 9u));

// Restylers of one maker, fed in turn a few bytes at a time, each write what piping its own text
// writes: what they share holds nothing of one text, and what one holds is its own.
struct MakerCase {
  const char* name;
  std::vector<std::string_view> styles;
  TableUse tables;
};

void PrintTo(const MakerCase& given, std::ostream* out) { *out << given.name; }

class MakerTest : public ::testing::TestWithParam<MakerCase> {};

TEST_P(MakerTest, RestylersOfOneMakerKeepTheirOwnState) {
  const MakerCase& given = GetParam();
  const std::vector<const Style*> styles = Find(given.styles);
  const StreamRestylerMaker maker = CombinedRestylerMaker(styles, given.tables);
  // Each text leaves something open where the other's pieces come between: a keycap's base, a
  // regional indicator made, a cluster without its mark, a cut sequence, a line not yet turned.
  const std::vector<std::string> texts = {
      "Hello 1\xE2\x83\xA3 AB e\xCC\x81 \xCE\xB1\xCE\xB2\xCE\xB3\nsecond line 7",
      "#\xEF\xB8\x8F\xE2\x83\xA3 zz\xF0\x9F\x87\xAB QUILLORA \xD0\xB4\xD0\xB0 9",
      std::string(ManyLetters) + "\nxy"};
  std::vector<std::unique_ptr<StreamRestyler>> restylers;
  for (std::size_t k = 0; k < texts.size(); ++k) restylers.push_back(maker());
  const std::vector<std::string> outs = FeedInTurn(restylers, texts, 3);
  for (std::size_t k = 0; k < texts.size(); ++k) {
    EXPECT_FALSE(restylers[k]->Failed()) << k;
    EXPECT_EQ(outs[k], Piped(styles, texts[k]).bytes) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Each, MakerTest,
    ::testing::Values(
        MakerCase{"LetterSetShared", {"bold"}, TableUse::Shared},
        MakerCase{"LetterSetOwn", {"bold"}, TableUse::Own},
        MakerCase{"RegionalShared", {"regional-indicator"}, TableUse::Shared},
        MakerCase{"Mark", {"strike"}, TableUse::Shared},
        MakerCase{"LettersThenMarks", {"bold", "strike", "underline"}, TableUse::Shared},
        MakerCase{"RegionalThenMark", {"regional-indicator", "strike"}, TableUse::Own},
        MakerCase{"MarksOnly", {"strike", "underline"}, TableUse::Shared},
        MakerCase{"UpsideDown", {"upside-down"}, TableUse::Shared}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace quillora::styles
