#include "styles/clusterstyles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "styles/propertycache.h"
#include "styles/styles.h"
#include "tests/common/pathtestname.h"
#include "tests/common/requiredpaths.h"
#include "tests/styles/memoryspill.h"
#include "tests/styles/restyleinpieces.h"
#include "text/graphemes.h"
#include "text/utf8sequence.h"

namespace quillora::styles {
namespace {

Outcome Strike(std::string_view input, const std::vector<std::size_t>& cuts = {},
               MarkPass pass = ChooseMarkPass()) {
  auto restyler = MakeMarkRestyler(FindStyle("strike")->mark, pass);
  return Feed(*restyler, input, cuts);
}

Outcome UpsideDown(std::string_view input, const std::vector<std::size_t>& cuts = {}) {
  return FeedUpsideDown(UpsideDownHeldBytes, input, cuts);
}

#define S "\xCC\xB6"  // U+0336 COMBINING LONG STROKE OVERLAY

struct Case {
  const char* name;
  std::string_view input;
  std::string_view struck;
};

void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }

// One mark after each extended grapheme cluster; controls and line breaks take none.
const Case MarkCases[] = {
    {.name = "Empty", .input = "", .struck = ""},
    {.name = "Letters", .input = "ab", .struck = "a" S "b" S},
    {.name = "SpaceTakesAMark", .input = "a b", .struck = "a" S " " S "b" S},
    {.name = "PrecomposedE", .input = "\xC3\xA9", .struck = "\xC3\xA9" S},
    {.name = "CombiningAcute", .input = "e\xCC\x81x\n", .struck = "e\xCC\x81" S "x" S "\n"},
    {.name = "SkinTone",
     .input = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
     .struck = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" S},
    {.name = "Flag",
     .input = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
     .struck = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7" S},
    {.name = "ThreeIndicatorsAreAFlagAndOne",
     .input = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xAB",
     .struck = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7" S "\xF0\x9F\x87\xAB" S},
    {.name = "Family",
     .input = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
     .struck = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7" S},
    {.name = "CrLfIsOneClusterWithoutAMark", .input = "a\r\nb", .struck = "a" S "\r\nb" S},
    {.name = "LoneCr", .input = "a\rb", .struck = "a" S "\rb" S},
    {.name = "TabsAndControls",
     .input = "a\tb\x01\x7F\xC2\x85",
     .struck = "a" S "\tb" S "\x01\x7F\xC2\x85"},
    {.name = "MarkAfterLineBreakStandsAlone", .input = "\n\xCC\x81", .struck = "\n\xCC\x81" S},
    {.name = "HangulSyllableFromJamo",
     .input = "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8",
     .struck = "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8" S},
    // KA, VIRAMA, SSA: one conjunct, so one mark after it.
    {.name = "ConjunctIsOneCluster",
     .input = "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7x",
     .struck = "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7" S "x" S},
    {.name = "PrependJoinsAscii",
     .input = "\xD8\x80"
              "1",
     .struck = "\xD8\x80"
               "1" S},
    // Runs of printable ASCII past sixteen bytes, ended by each kind of byte.
    {.name = "LongAsciiRunThenAcute",
     .input = "The quick brown fox jumps\xCC\x81",
     .struck = "T" S "h" S "e" S " " S "q" S "u" S "i" S "c" S "k" S " " S "b" S "r" S "o" S "w" S
               "n" S " " S "f" S "o" S "x" S " " S "j" S "u" S "m" S "p" S "s\xCC\x81" S},
    {.name = "LongAsciiRunThenTab",
     .input = "0123456789abcdefghij\tk",
     .struck = "0" S "1" S "2" S "3" S "4" S "5" S "6" S "7" S "8" S "9" S "a" S "b" S "c" S "d" S
               "e" S "f" S "g" S "h" S "i" S "j" S "\tk" S},
    {.name = "LongAsciiRunThenDelete",
     .input = "0123456789abcdefghijklmnopqrstuvwxyzABCD\x7F",
     .struck = "0" S "1" S "2" S "3" S "4" S "5" S "6" S "7" S "8" S "9" S "a" S "b" S "c" S "d" S
               "e" S "f" S "g" S "h" S "i" S "j" S "k" S "l" S "m" S "n" S "o" S "p" S "q" S "r" S
               "s" S "t" S "u" S "v" S "w" S "x" S "y" S "z" S "A" S "B" S "C" S "D" S "\x7F"},
    {.name = "CjkAndDigits",
     .input = "\xE4\xB8\xAD"
              "1",
     .struck = "\xE4\xB8\xAD" S "1" S},
};

// Each case through each pass; a pass this machine cannot run is skipped by name.
class MarkCase : public ::testing::TestWithParam<std::tuple<Case, MarkPass>> {
 protected:
  void SetUp() override { QUILLORA_SKIP_UNLESS_RUNNABLE(CanRun(pass), MarkPassName(pass)); }

  const Case& example = std::get<0>(GetParam());
  const MarkPass pass = std::get<1>(GetParam());
};

TEST_P(MarkCase, TakesOneMarkPerCluster) {
  EXPECT_EQ(Strike(example.input, {}, pass), Outcome{.bytes = std::string(example.struck)});
}

// A piece may end anywhere, even inside a sequence or between a letter and its mark.
TEST_P(MarkCase, SplitAtEveryByteIsTheSame) {
  const Outcome whole = Strike(example.input, {}, pass);
  for (std::size_t cut = 0; cut <= example.input.size(); ++cut) {
    EXPECT_EQ(Strike(example.input, {cut}, pass), whole) << "cut at " << cut;
    for (std::size_t second = cut; second <= example.input.size(); ++second) {
      EXPECT_EQ(Strike(example.input, {cut, second}, pass), whole) << cut << ", " << second;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, MarkCase,
                         ::testing::Combine(::testing::ValuesIn(MarkCases),
                                            ::testing::ValuesIn(AllMarkPasses)),
                         [](const auto& row) {
                           return std::string(std::get<0>(row.param).name) + "_" +
                                  quillora::testing::PathTestName(
                                      MarkPassName(std::get<1>(row.param)));
                         });

TEST(MarkPasses, TheChoiceIsTheFirstThatRuns) {
  for (const MarkPass pass : AllMarkPasses) {
    if (CanRun(pass)) {
      EXPECT_EQ(ChooseMarkPass(), pass) << MarkPassName(pass);
      break;
    }
  }
  EXPECT_TRUE(CanRun(MarkPass::Scalar));
}

TEST(MarkRestyler, WritesItsOwnMark) {
  auto restyler = MakeMarkRestyler(FindStyle("double-overline")->mark);
  EXPECT_EQ(Feed(*restyler, "a\n").bytes, "a\xCC\xBF\n");
}

// The output bound counts two bytes a mark.
TEST(MarkRestyler, TakesOnlyMarksOfTwoBytes) {
  EXPECT_EQ(MakeMarkRestyler(U'x'), nullptr);
  EXPECT_EQ(MakeMarkRestyler(U'\u20DD'), nullptr);  // COMBINING ENCLOSING CIRCLE
  EXPECT_NE(MakeMarkRestyler(U'\u0300'), nullptr);
}

struct BadCase {
  const char* name;
  std::string_view input;
  std::string_view struck;  // the outcome of what comes before the bad byte
  std::uint64_t offset;
  unsigned byte;
};

void PrintTo(const BadCase& row, std::ostream* out) { *out << row.name; }

const BadCase BadCases[] = {
    {.name = "StrayContinuation",
     .input = "ab\x80"
              "c",
     .struck = "a" S "b" S,
     .offset = 2,
     .byte = 0x80},
    {.name = "CutAtTheEnd", .input = "e\xCC", .struck = "e" S, .offset = 1, .byte = 0xCC},
    {.name = "MarkThenBadByte",
     .input = "e\xCC\x81\xFF",
     .struck = "e\xCC\x81" S,
     .offset = 3,
     .byte = 0xFF},
    {.name = "Overlong", .input = "x\xC0\xAF", .struck = "x" S, .offset = 1, .byte = 0xC0},
    {.name = "Surrogate", .input = "x\xED\xA0\x80", .struck = "x" S, .offset = 1, .byte = 0xED},
    {.name = "BadSecondOfFour",
     .input = "\xF0\x9F"
              "a",
     .struck = "",
     .offset = 0,
     .byte = 0xF0},
    {.name = "AboveU10FFFF",
     .input = "\n\xF4\x90\x80\x80",
     .struck = "\n",
     .offset = 1,
     .byte = 0xF4},
};

class BadUtf8 : public ::testing::TestWithParam<std::tuple<BadCase, MarkPass>> {};

TEST_P(BadUtf8, StopsWithTheOutcomeBeforeTheBadByteWhereverThePiecesEnd) {
  const auto& [bad, pass] = GetParam();
  QUILLORA_SKIP_UNLESS_RUNNABLE(CanRun(pass), MarkPassName(pass));
  const Outcome expected{.bytes = std::string(bad.struck),
                         .failed = true,
                         .errorOffset = bad.offset,
                         .errorByte = bad.byte};
  for (std::size_t cut = 0; cut <= bad.input.size(); ++cut) {
    EXPECT_EQ(Strike(bad.input, {cut}, pass), expected) << "cut at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadUtf8,
                         ::testing::Combine(::testing::ValuesIn(BadCases),
                                            ::testing::ValuesIn(AllMarkPasses)),
                         [](const auto& row) {
                           return std::string(std::get<0>(row.param).name) + "_" +
                                  quillora::testing::PathTestName(
                                      MarkPassName(std::get<1>(row.param)));
                         });

TEST(MarkRestyler, WritesNothingMoreAfterAFailure) {
  auto restyler = MakeMarkRestyler(FindStyle("strike")->mark);
  std::vector<char> out(restyler->MaxOutputBytes(4));
  EXPECT_EQ(restyler->Restyle("a\xFF", 2, out.data()), 3U);
  EXPECT_EQ(restyler->Restyle("bc", 2, out.data()), 0U);
  EXPECT_EQ(restyler->Finish(out.data()), 0U);
  EXPECT_EQ(restyler->ErrorOffset(), 1U);
}

class MarkPassTest : public ::testing::TestWithParam<MarkPass> {
 protected:
  void SetUp() override { QUILLORA_SKIP_UNLESS_RUNNABLE(CanRun(pass), MarkPassName(pass)); }

  const MarkPass pass = GetParam();
};

// ASCII runs take the fast path; long ones must still end right at their edges.
TEST_P(MarkPassTest, LongTextMatchesClusterByCluster) {
  std::string input;
  std::string struck;
  for (int k = 0; k < 3000; ++k) {
    input += "word \xC3\xA9t\xC3\xA9 e\xCC\x81\r\n\t";
    struck +=
        "w" S "o" S "r" S "d" S " " S "\xC3\xA9" S "t" S "\xC3\xA9" S " " S "e\xCC\x81" S "\r\n\t";
    // Lines of every length from 0 to 99, some ending in a mark that joins the last letter.
    const int length = k % 100;
    for (int j = 0; j < length; ++j) {
      input += static_cast<char>('a' + j % 26);
      struck += static_cast<char>('a' + j % 26);
      if (j + 1 < length || k % 3 != 0) struck += S;
    }
    if (k % 3 == 0) {
      input += "\xCC\x81";
      struck += "\xCC\x81" S;
    }
    input += "\n";
    struck += "\n";
  }
  // Compared whole, not printed: a failure would print megabytes.
  ASSERT_TRUE(Strike(input, {}, pass) == Outcome{.bytes = struck});
  for (const std::size_t cut :
       std::vector<std::size_t>{1, 7, 8, 15, 16, 17, 4096, 4097, 30000, 30001}) {
    EXPECT_TRUE(Strike(input, {cut, cut + 16, cut + 40}, pass) == Outcome{.bytes = struck}) << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(Passes, MarkPassTest, ::testing::ValuesIn(AllMarkPasses),
                         [](const auto& row) {
                           return quillora::testing::PathTestName(MarkPassName(row.param));
                         });

#undef S

struct UpsideDownCase {
  const char* name;
  std::string_view input;
  std::string_view turned;
};

const UpsideDownCase UpsideDownCases[] = {
    {.name = "Empty", .input = "", .turned = ""},
    // LATIN SMALL LETTER TURNED E, TURNED H, TURNED A ...
    {.name = "Word", .input = "hat\n", .turned = "\xCA\x87\xC9\x90\xC9\xA5\n"},
    {.name = "ConventionalPairs", .input = "bdnu(6)", .turned = "(9)nupq"},
    {.name = "DigitsAndPunctuation",
     .input = "2!3?",
     .turned = "\xC2\xBF\xE2\x86\x8B\xC2\xA1\xE2\x86\x8A"},
    {.name = "LastLineWithoutLineEnd", .input = "ab\nxo", .turned = "q\xC9\x90\nox"},
    {.name = "CrLfLineEnds", .input = "ox\r\nxz\r\n", .turned = "xo\r\nzx\r\n"},
    {.name = "LoneCrEndsALine", .input = "ox\rxz", .turned = "xo\rzx"},
    {.name = "CombiningMarkStaysOnItsLetter",
     .input = "xe\xCC\x81o",
     .turned = "o\xC7\x9D\xCC\x81x"},
    {.name = "FlagsStayWhole",
     .input = "x\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9\xF0\x9F\x87\xAAo",
     .turned = "o\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7x"},
    {.name = "EmojiSequencesStayWhole",
     .input = "x\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9o",
     .turned = "o\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDx"},
    {.name = "TurnedFormsTurnBack", .input = "\xC9\x90\xC7\x9D", .turned = "ea"},
    {.name = "TabStaysInTheLine", .input = "o\tx\n", .turned = "x\to\n"},
    {.name = "EmptyLines", .input = "\n\n\r\n", .turned = "\n\n\r\n"},
    {.name = "ConjunctStaysWhole",
     .input = "o\xE0\xA6\x95\xE0\xA7\x8D\xE0\xA6\xB7x",
     .turned = "x\xE0\xA6\x95\xE0\xA7\x8D\xE0\xA6\xB7o"},
    {.name = "SymmetricLettersStay", .input = "HIOX08", .turned = "80XOIH"},
    // An apostrophe turned is a comma and back: twice is the text again.
    {.name = "ApostropheAndCommaSwap", .input = "',\"", .turned = "\xE2\x80\x9E',"},
    {.name = "NextLineAndSeparatorsEndLines",
     .input = "ab\xC2\x85xo\xE2\x80\xA8ox\xE2\x80\xA9zx",
     .turned = "q\xC9\x90\xC2\x85ox\xE2\x80\xA8xo\xE2\x80\xA9xz"},
    {.name = "ControlSequencesStayWhereTheyStand",
     .input = "ab\x1B[1;31mox\x1B[0mzx",
     .turned = "q\xC9\x90\x1B[1;31mxo\x1B[0mxz"},
    {.name = "LoneEscapeIsAClusterOfTheLine", .input = "a\x1Bx", .turned = "x\x1B\xC9\x90"},
    {.name = "SequenceCutShortIsFollowedByText",
     .input = "\x1B[1\xCC\x81xo",
     .turned = "\x1B[1ox\xCC\x81"},
    {.name = "EscapeAtTheEnd", .input = "ox\x1B", .turned = "\x1Bxo"},
    // U+FE0F VARIATION SELECTOR-16, U+20E3 COMBINING ENCLOSING KEYCAP
    // U+0600 ARABIC NUMBER SIGN: a prepended sign and a digit are no keycap.
    {.name = "NoKeycapAfterAPrependedSign",
     .input = "\xD8\x80"
              "3\xE2\x83\xA3",
     .turned = "\xD8\x80\xE2\x86\x8B\xE2\x83\xA3"},
    {.name = "KeycapsStayKeycaps",
     .input = "3\xEF\xB8\x8F\xE2\x83\xA3#\xE2\x83\xA3o",
     .turned = "o#\xE2\x83\xA3"
               "3\xEF\xB8\x8F\xE2\x83\xA3"},
};

class UpsideDownExample : public ::testing::TestWithParam<UpsideDownCase> {};

TEST_P(UpsideDownExample, TurnsAndReversesEachLine) {
  EXPECT_EQ(UpsideDown(GetParam().input), Outcome{.bytes = std::string(GetParam().turned)});
}

TEST_P(UpsideDownExample, SplitAtEveryByteIsTheSame) {
  const Outcome whole = UpsideDown(GetParam().input);
  for (std::size_t cut = 0; cut <= GetParam().input.size(); ++cut) {
    for (std::size_t second = cut; second <= GetParam().input.size(); ++second) {
      EXPECT_EQ(UpsideDown(GetParam().input, {cut, second}), whole) << cut << ", " << second;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, UpsideDownExample, ::testing::ValuesIn(UpsideDownCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Every keycap, with and without the variation selector, stays as it is; its base alone turns.
TEST(UpsideDown, EveryKeycapStays) {
  for (const char base : std::string_view("0123456789#*")) {
    for (const std::string_view selector : {"", "\xEF\xB8\x8F"}) {
      const std::string keycap = base + std::string(selector) + "\xE2\x83\xA3";
      EXPECT_EQ(UpsideDown("o" + keycap).bytes, keycap + "o") << base;
    }
  }
  EXPECT_NE(UpsideDown("9").bytes, "9");
}

TEST(UpsideDown, BadByteEndsTheLineThere) {
  const Outcome expected{.bytes = "xo", .failed = true, .errorOffset = 2, .errorByte = 0xFF};
  for (std::size_t cut = 0; cut <= 4; ++cut) {
    EXPECT_EQ(UpsideDown("ox\xFFzz", {cut}), expected) << "cut at " << cut;
  }
}

// Long ASCII lines take a path of their own: wherever the pieces end, the outcome is the same,
// and turned back it holds every character of the line.
TEST(UpsideDown, LongAsciiLineIsTheSameWhereverThePiecesEnd) {
  std::string input;
  while (input.size() < 3 * UpsideDownHeldBytes) input += "hello world, bdpq! ";
  input += "\r\nlast";
  const Outcome whole = UpsideDown(input);
  ASSERT_FALSE(whole.failed);
  for (const std::size_t cut : std::vector<std::size_t>{1, 17, 65535, 65536, 65537, 131071}) {
    EXPECT_TRUE(UpsideDown(input, {cut, cut + 1, cut + 30}) == whole) << cut;
  }
  std::multiset<char32_t> before;
  for (const char c : input) before.insert(static_cast<char32_t>(c));
  std::multiset<char32_t> after;
  for (std::size_t at = 0; at < whole.bytes.size();) {
    const auto lead = static_cast<unsigned char>(whole.bytes[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
      point = (point << 6) | (static_cast<unsigned char>(whole.bytes[at + k]) & 0x3F);
    }
    after.insert(TurnCodePoint(point));
    at += length;
  }
  EXPECT_TRUE(before == after);
  // LATIN SMALL LETTER TURNED T, s, TURNED A, TURNED L
  EXPECT_TRUE(whole.bytes.ends_with("\r\n\xCA\x87s\xC9\x90\xEA\x9E\x81"));
}

// The clusters the rules find code point by code point, with no path of their own for ASCII.
struct ReferenceCluster {
  std::string bytes;
  std::vector<char32_t> points;
};

std::vector<ReferenceCluster> ReferenceClusters(std::string_view utf8) {
  std::vector<ReferenceCluster> clusters;
  text::GraphemeBreaker breaker;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data() + at);
    const std::size_t length = text::Utf8SequenceLength(bytes[0]);
    const char32_t point = text::DecodeUtf8Sequence(bytes, length);
    if (breaker.Next(point)) clusters.emplace_back();
    clusters.back().bytes.append(utf8.substr(at, length));
    clusters.back().points.push_back(point);
    at += length;
  }
  return clusters;
}

text::GraphemeBreak FirstProperty(const ReferenceCluster& cluster) {
  return text::LookUpGraphemeProperties(cluster.points.front()).property;
}

std::string ReferenceStrike(std::string_view input) {
  std::string struck;
  for (const ReferenceCluster& cluster : ReferenceClusters(input)) {
    struck += cluster.bytes;
    const text::GraphemeBreak first = FirstProperty(cluster);
    if (first != text::GraphemeBreak::Control && first != text::GraphemeBreak::CR &&
        first != text::GraphemeBreak::LF) {
      struck += "\xCC\xB6";
    }
  }
  return struck;
}

// A cluster that begins with a pictograph, or a keycap.
bool IsEmoji(const ReferenceCluster& cluster) {
  const char32_t first = cluster.points.front();
  const bool keycapBase = (first >= U'0' && first <= U'9') || first == U'#' || first == U'*';
  return text::LookUpGraphemeProperties(first).extendedPictographic ||
         (keycapBase && std::ranges::find(cluster.points, 0x20E3) != cluster.points.end());
}

bool EndsLine(const ReferenceCluster& cluster) {
  const char32_t first = cluster.points.front();
  const text::GraphemeBreak property = FirstProperty(cluster);
  return property == text::GraphemeBreak::CR || property == text::GraphemeBreak::LF ||
         first == 0x85 || first == 0x2028 || first == 0x2029;
}

// Text between control sequences: each line's clusters last first.
std::string ReferenceTurnText(std::string_view input) {
  std::string turned;
  std::vector<std::string> line;
  const auto endLine = [&] {
    for (auto cluster = line.rbegin(); cluster != line.rend(); ++cluster) turned += *cluster;
    line.clear();
  };
  for (const ReferenceCluster& cluster : ReferenceClusters(input)) {
    if (EndsLine(cluster)) {
      endLine();
      turned += cluster.bytes;
      continue;
    }
    if (IsEmoji(cluster)) {
      line.push_back(cluster.bytes);
      continue;
    }
    std::string points;
    for (const char32_t point : cluster.points) {
      char bytes[4];
      points.append(bytes, text::PutUtf8(TurnCodePoint(point), bytes));
    }
    line.push_back(points);
  }
  endLine();
  return turned;
}

// Control sequences (ESC [, bytes 0x20 to 0x3F, a final byte 0x40 to 0x7E, or cut short by
// anything else) as they stand, and the text between them turned.
std::string ReferenceUpsideDown(std::string_view input) {
  std::string turned;
  std::size_t textStart = 0;
  for (std::size_t at = 0; at + 1 < input.size();) {
    if (input[at] != '\x1B' || input[at + 1] != '[') {
      ++at;
      continue;
    }
    std::size_t end = at + 2;
    while (end < input.size() && input[end] >= 0x20 && input[end] <= 0x3F) ++end;
    if (end < input.size() && input[end] >= 0x40 && input[end] <= 0x7E) ++end;
    turned += ReferenceTurnText(input.substr(textStart, at - textStart));
    turned += input.substr(at, end - at);
    textStart = at = end;
  }
  return turned + ReferenceTurnText(input.substr(textStart));
}

// Text whose lines and clusters outgrow a tiny bound in memory, so that the spill takes part.
struct SpilledCase {
  const char* name;
};

void PrintTo(const SpilledCase& row, std::ostream* out) { *out << row.name; }

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t k = 0; k < times; ++k) text += piece;
  return text;
}

std::string SpilledInput(std::string_view name) {
  const std::string acute = "\xCC\x81";
  const std::string prepend = "\xD8\x80";  // ARABIC NUMBER SIGN, which joins what follows it
  if (name == "AsciiLines")
    return Repeat("hello world, bdpq! ", 12) + "\r\nlast\n" + Repeat("xy", 40);
  if (name == "ClusterLongerThanTheBound")
    return "ox"
           "e" +
           Repeat(acute, 60) + "ox\n";
  // The ASCII run after a long cluster once started without closing it, so the mark after the
  // run went onto the letter before it.
  if (name == "AsciiRunAfterALongCluster") return Repeat(prepend, 40) + "ab" + acute + "\n";
  if (name == "LongClustersInARow") {
    return Repeat("e" + Repeat(acute, 25), 5) + "z" + Repeat(prepend, 30) + "q\n";
  }
  if (name == "FourByteIdeographs") {
    std::string text;
    for (char32_t point = 0x20000; point < 0x20000 + 90; ++point) {
      char bytes[4];
      text.append(bytes, text::PutUtf8(point, bytes));
    }
    return text + "\n" + text;
  }
  if (name == "EscapesAndLineEnds") {
    return "ab\x1B[1;31m" + Repeat("red ", 20) + "\x1B[0m" + Repeat("xo", 15) + "\xC2\x85" +
           Repeat("nel", 10) + "\xE2\x80\xA8" + "ls\xE2\x80\xA9" + Repeat("d", 50);
  }
  if (name == "EmojiAmongLongText") {
    return Repeat("3\xEF\xB8\x8F\xE2\x83\xA3 ab ", 8) + "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7" +
           Repeat("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 9);
  }
  return {};
}

class SpilledLine : public ::testing::TestWithParam<std::tuple<SpilledCase, std::size_t>> {};

TEST_P(SpilledLine, IsTheReferenceWhereverThePiecesEnd) {
  const auto& [row, heldBytes] = GetParam();
  const std::string input = SpilledInput(row.name);
  ASSERT_FALSE(input.empty());
  const Outcome expected{.bytes = ReferenceUpsideDown(input)};
  MemorySpill spill;
  EXPECT_TRUE(FeedUpsideDown(spill, heldBytes, input) == expected)
      << FeedUpsideDown(heldBytes, input).bytes << "\n"
      << expected.bytes;
  EXPECT_GT(spill.KeptBytes(), 0U);
  for (std::size_t cut = 0; cut <= input.size(); cut += 7) {
    ASSERT_EQ(FeedUpsideDown(heldBytes, input, {cut, cut + 1, cut + 5}), expected) << cut;
  }
}

// What a tiny bound holds comes out the same as with the whole line in memory.
TEST_P(SpilledLine, IsWhatTheDefaultBoundWrites) {
  const auto& [row, heldBytes] = GetParam();
  const std::string input = SpilledInput(row.name);
  EXPECT_EQ(FeedUpsideDown(heldBytes, input), UpsideDown(input));
}

constexpr SpilledCase SpilledCases[] = {
    {"AsciiLines"},         {"ClusterLongerThanTheBound"}, {"AsciiRunAfterALongCluster"},
    {"LongClustersInARow"}, {"FourByteIdeographs"},        {"EscapesAndLineEnds"},
    {"EmojiAmongLongText"},
};

INSTANTIATE_TEST_SUITE_P(Shapes, SpilledLine,
                         ::testing::Combine(::testing::ValuesIn(SpilledCases),
                                            ::testing::Values(16U, 17U, 61U)),
                         [](const auto& row) {
                           return std::string(std::get<0>(row.param).name) + "_" +
                                  std::to_string(std::get<1>(row.param));
                         });

// A spill that cannot take the line stops the restyler: what came before stays written, and
// nothing after it is.
TEST(UpsideDown, SpillThatFailsStopsIt) {
  for (const std::uint64_t writable : {0U, 20U, 100U}) {
    MemorySpill spill(writable);
    const std::string input = "ox\n" + Repeat("ab", 200) + "\nzz\n";
    const Outcome outcome = FeedUpsideDown(spill, 16, input, {5, 100});
    EXPECT_TRUE(outcome.failed) << writable;
    EXPECT_EQ(outcome.bytes, "xo\n") << writable;
  }
}

TEST(UpsideDown, WithoutASpillALongLineStopsIt) {
  auto restyler = MakeUpsideDownRestyler();
  const std::string input = "ox\n" + Repeat("ab", UpsideDownHeldBytes) + "\n";
  const Outcome outcome = Feed(*restyler, input);
  EXPECT_TRUE(outcome.failed);
  EXPECT_TRUE(outcome.bytes == "xo\n");
}

// A state the rules can be in where a run of printable ASCII begins, and text that leaves them
// in it.
struct RunState {
  const char* name;
  std::string_view before;
};

void PrintTo(const RunState& row, std::ostream* out) { *out << row.name; }

constexpr RunState RunStates[] = {
    {.name = "TextStart", .before = ""},
    {.name = "Ascii", .before = "x"},
    {.name = "OtherLetter", .before = "\xC3\xA9"},
    {.name = "Pictograph", .before = "\xF0\x9F\x98\x80"},
    {.name = "PictographOfTwoBytes", .before = "\xC2\xA9"},
    {.name = "PictographAndExtend", .before = "\xF0\x9F\x98\x80\xCC\x81"},
    {.name = "PictographAndModifier", .before = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
    {.name = "PictographAndZwj", .before = "\xF0\x9F\x98\x80\xE2\x80\x8D"},
    {.name = "ZwjAfterALetter", .before = "a\xE2\x80\x8D"},
    {.name = "Extend", .before = "e\xCC\x81"},
    {.name = "OneIndicator", .before = "\xF0\x9F\x87\xAB"},
    {.name = "TwoIndicators", .before = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"},
    {.name = "ThreeIndicators", .before = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9"},
    {.name = "Prepend", .before = "\xD8\x80"},
    {.name = "SpacingMark", .before = "\xE0\xA4\x95\xE0\xA4\xBF"},
    {.name = "LeadingJamo", .before = "\xE1\x84\x80"},
    {.name = "VowelJamo", .before = "\xE1\x85\xA1"},
    {.name = "TrailingJamo", .before = "\xE1\x86\xA8"},
    {.name = "SyllableLV", .before = "\xEA\xB0\x80"},
    {.name = "SyllableLVT", .before = "\xEA\xB0\x81"},
    {.name = "Cr", .before = "\r"},
    {.name = "Lf", .before = "\n"},
    {.name = "CrLf", .before = "\r\n"},
    {.name = "Control", .before = "\t"},
    {.name = "Delete", .before = "\x7F"},
    {.name = "NextLine", .before = "\xC2\x85"},
};

// The state, runs of printable ASCII of several lengths (up to the vector paths' rounds and
// past them), then each kind of code point the state after the run tells apart, then a run long
// enough for a vector round to meet that code point wherever the pieces end.
std::vector<std::string> RunInputs(std::string_view before) {
  static constexpr std::string_view Followers[] = {
      "",
      "\xE2\x80\x8D\xF0\x9F\x98\x80y",  // ZWJ, a pictograph: joined only after a pictograph
      "\xF0\x9F\x98\x80y",
      "\xE2\x80\x8Dy",
      "\xCC\x81y",
      "\xF0\x9F\x87\xABy",
      "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7y",
      "\xE1\x84\x80y",
      "\xE1\x85\xA1y",
      "\xE1\x86\xA8y",
      "\xEA\xB0\x80y",
      "\xE0\xA4\xBFy",
      "\xD8\x80y",
      "\r\ny",
      "\ny",
      "\ty",
      "\x7Fy",
  };
  // The edges of printable ASCII among letters.
  constexpr std::string_view RunBytes = " ab~cd!09";
  std::vector<std::string> inputs;
  for (const std::size_t length : {1U, 2U, 16U, 17U, 40U}) {
    std::string run;
    for (std::size_t k = 0; k < length; ++k) run += RunBytes[k % RunBytes.size()];
    for (const std::string_view follower : Followers) {
      inputs.push_back(std::string(before) + run + std::string(follower) +
                       (follower.empty() ? "" : "0123456789abcdef"));
    }
  }
  return inputs;
}

std::string RunStateName(const RunState& state) { return state.name; }

// The ASCII run paths skip the rules while they run: from every state a run can begin in, they
// must leave the rules as the run's characters would, wherever the pieces end.
class MarkAsciiRunAfter : public ::testing::TestWithParam<std::tuple<RunState, MarkPass>> {};

TEST_P(MarkAsciiRunAfter, MarksTheClustersOfTheRules) {
  const auto& [state, pass] = GetParam();
  QUILLORA_SKIP_UNLESS_RUNNABLE(CanRun(pass), MarkPassName(pass));
  for (const std::string& input : RunInputs(state.before)) {
    const Outcome expected{.bytes = ReferenceStrike(input)};
    for (std::size_t cut = 0; cut <= input.size(); ++cut) {
      ASSERT_EQ(Strike(input, {cut}, pass), expected) << "cut at " << cut << " of " << input;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(States, MarkAsciiRunAfter,
                         ::testing::Combine(::testing::ValuesIn(RunStates),
                                            ::testing::ValuesIn(AllMarkPasses)),
                         [](const auto& row) {
                           return RunStateName(std::get<0>(row.param)) + "_" +
                                  quillora::testing::PathTestName(
                                      MarkPassName(std::get<1>(row.param)));
                         });

class UpsideDownAsciiRunAfter : public ::testing::TestWithParam<RunState> {};

TEST_P(UpsideDownAsciiRunAfter, TurnsTheClustersOfTheRules) {
  for (const std::string& input : RunInputs(GetParam().before)) {
    const Outcome expected{.bytes = ReferenceUpsideDown(input)};
    for (std::size_t cut = 0; cut <= input.size(); ++cut) {
      ASSERT_EQ(UpsideDown(input, {cut}), expected) << "cut at " << cut << " of " << input;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(States, UpsideDownAsciiRunAfter, ::testing::ValuesIn(RunStates),
                         [](const auto& row) { return RunStateName(row.param); });

TEST(TurnedForms, AreInCodeOrderAndLookedUp) {
  const auto forms = TurnedForms();
  ASSERT_FALSE(forms.empty());
  for (std::size_t k = 0; k < forms.size(); ++k) {
    if (k > 0) {
      EXPECT_LT(forms[k - 1].from, forms[k].from);
    }
    EXPECT_EQ(TurnCodePoint(forms[k].from), forms[k].to);
    EXPECT_NE(forms[k].from, forms[k].to);
  }
  EXPECT_EQ(TurnCodePoint(U'x'), U'x');
  EXPECT_EQ(TurnCodePoint(0x1F600), char32_t{0x1F600});
}

TEST(TurnedForms, EachTurnsBack) {
  for (const TurnedForm& form : TurnedForms()) {
    EXPECT_EQ(TurnCodePoint(form.to), form.from)
        << std::hex << static_cast<std::uint32_t>(form.from);
    // Neither side may change the clusters around it, or twice would not give the text back.
    const text::GraphemeProperties from = text::LookUpGraphemeProperties(form.from);
    const text::GraphemeProperties to = text::LookUpGraphemeProperties(form.to);
    // Other, too: an emoji's other code points are never turned, so it needs none kept.
    EXPECT_EQ(from.property, text::GraphemeBreak::Other)
        << std::hex << static_cast<std::uint32_t>(form.from);
    EXPECT_EQ(from.property, to.property) << std::hex << static_cast<std::uint32_t>(form.from);
    EXPECT_FALSE(from.extendedPictographic || to.extendedPictographic)
        << std::hex << static_cast<std::uint32_t>(form.from);
  }
}

// Every letter and digit that a half turn changes is turned; those it leaves alike stay.
TEST(TurnedForms, CoverTheLettersAndDigits) {
  constexpr std::string_view Symmetric = "HINOSXZosxz08";
  for (char32_t c = 0x21; c < 0x7F; ++c) {
    const bool alnum =
        (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
    if (Symmetric.find(static_cast<char>(c)) != std::string_view::npos) {
      EXPECT_EQ(TurnCodePoint(c), c) << static_cast<char>(c);
    } else if (alnum) {
      EXPECT_NE(TurnCodePoint(c), c) << static_cast<char>(c);
    }
  }
}

// Upside-down twice gives the text back: every printable ASCII character, and random text of
// every kind the restyler tells apart, in memory and through the spill.
TEST(UpsideDown, TwiceIsTheText) {
  std::string ascii;
  for (char c = 0x20; c < 0x7F; ++c) ascii += c;
  EXPECT_EQ(UpsideDown(UpsideDown(ascii).bytes).bytes, ascii);
  EXPECT_EQ(UpsideDown(UpsideDown(ascii + "\n" + ascii).bytes).bytes, ascii + "\n" + ascii);

  // Whole clusters only: a mark or a prepended sign alone at a line's start or end would join
  // another cluster once reversed, and so would a control sequence cut short.
  static constexpr std::string_view Pieces[] = {"a",
                                                "b",
                                                "H",
                                                "W",
                                                "7",
                                                "'",
                                                ",",
                                                " ",
                                                "\xC3\xA9",
                                                "e\xCC\x81",
                                                "\xD8\x80"
                                                "1",
                                                "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7",
                                                "\xE4\xB8\xAD",
                                                "\xC9\x90",
                                                "\xF0\x9F\x98\x80",
                                                "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9",
                                                "\xF0\x9F\x87\xAB",
                                                "3\xEF\xB8\x8F\xE2\x83\xA3",
                                                "\n",
                                                "\r\n",
                                                "\r",
                                                "\xC2\x85",
                                                "\xE2\x80\xA8",
                                                "\x1B[0m",
                                                "\x1B[1;31m",
                                                "\t",
                                                "\xEA\xB0\x80"};
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    std::uint32_t state = seed;
    std::string text;
    for (int k = 0; k < 120; ++k) {
      state = state * 1664525 + 1013904223;
      text += Pieces[(state >> 16) % std::size(Pieces)];
    }
    EXPECT_EQ(UpsideDown(UpsideDown(text).bytes).bytes, text) << seed;
    EXPECT_EQ(FeedUpsideDown(16, FeedUpsideDown(17, text).bytes).bytes, text) << seed;
  }
}

#ifdef QUILLORA_UNICODE_DATA
std::map<char32_t, std::string> ReadNames() {
  std::map<char32_t, std::string> names;
  std::ifstream file(QUILLORA_UNICODE_DATA);
  std::string line;
  while (std::getline(file, line)) {
    const std::size_t semicolon = line.find(';');
    const std::size_t end = line.find(';', semicolon + 1);
    names[static_cast<char32_t>(std::stoul(line.substr(0, semicolon), nullptr, 16))] =
        line.substr(semicolon + 1, end - semicolon - 1);
  }
  return names;
}

// Whether `turned` names the turned (or inverted) form of `plain`: the same name with TURNED or
// INVERTED added before the letter, as LATIN SMALL LETTER TURNED A is to LATIN SMALL LETTER A.
// "TURNED CAPITAL F" and "TURNED SANS-SERIF CAPITAL G" stand for the Latin letters.
bool NamesTurnedForm(std::string turned, const std::string& plain) {
  for (const std::string word : {"TURNED ", "INVERTED "}) {
    const std::size_t at = turned.find(word);
    if (at == std::string::npos) continue;
    std::string rest = turned;
    rest.erase(at, word.size());
    if (rest == plain) return true;
    for (const std::string style : {"", "SANS-SERIF "}) {
      for (const std::string size : {"CAPITAL", "SMALL"}) {
        const std::string short_ = style + size + " ";
        if (rest.size() == short_.size() + 1 && rest.starts_with(short_) &&
            plain == "LATIN " + size + " LETTER " + rest.back()) {
          return true;
        }
      }
    }
  }
  return false;
}

// Each output is what it claims: a form Unicode names as turned (either way round), or one of
// the few conventional pairs, which go both ways between assigned characters.
TEST(TurnedForms, AreWhatTheirUnicodeNamesSay) {
  const std::map<char32_t, std::string> names = ReadNames();
  ASSERT_GT(names.size(), 30000U);
  std::size_t conventional = 0;
  for (const TurnedForm& form : TurnedForms()) {
    ASSERT_TRUE(names.contains(form.from));
    ASSERT_TRUE(names.contains(form.to));
    const std::string& from = names.at(form.from);
    const std::string& to = names.at(form.to);
    if (form.conventional) {
      ++conventional;
      EXPECT_FALSE(NamesTurnedForm(to, from) || NamesTurnedForm(from, to)) << from;
      // Back the other way, a pair of the same list.
      const auto back = std::find_if(TurnedForms().begin(), TurnedForms().end(),
                                     [&](const TurnedForm& f) { return f.from == form.to; });
      ASSERT_NE(back, TurnedForms().end()) << to;
      EXPECT_TRUE(back->conventional) << from;
    } else {
      EXPECT_TRUE(NamesTurnedForm(to, from) || NamesTurnedForm(from, to)) << from << " -> " << to;
    }
  }
  // A short list, not a second table.
  EXPECT_LE(conventional, 64U);
  EXPECT_EQ(names.at(TurnCodePoint(U'a')), "LATIN SMALL LETTER TURNED A");
  EXPECT_EQ(names.at(TurnCodePoint(U'2')), "TURNED DIGIT TWO");
  EXPECT_EQ(names.at(TurnCodePoint(U'!')), "INVERTED EXCLAMATION MARK");
  // The mark of "A WITH INVERTED BREVE" is inverted, not the letter.
  EXPECT_EQ(TurnCodePoint(0x0103), char32_t{0x0103});
}
#endif

// The cache answers what the library answers, before it grows, as it grows and after, also for
// what it kept from before and for code points that share a slot.
TEST(PropertyCache, AnswersWhatTheLibraryAnswers) {
  std::vector<char32_t> points;
  // Controls, marks, Hangul, Indic, pictographs, regional indicators and letters: every property.
  for (const char32_t first :
       {U'\u0000', U'\u0300', U'\u1100', U'\u1160', U'\u11A8', U'\uAC00', U'\u0915', U'\u094D',
        U'\u200D', U'\U0001F600', U'\U0001F1E6', U'a', U'\u0600', U'\u0903'}) {
    for (char32_t point = first; point < first + 6; ++point) points.push_back(point);
  }
  // The same slots, first and full, as those above.
  for (const char32_t point : std::vector<char32_t>(points)) {
    points.push_back(point + PropertyCache::FullSlots);
  }
  PropertyCache cache;
  const auto same = [](text::GraphemeProperties one, text::GraphemeProperties two) {
    return one.property == two.property && one.extendedPictographic == two.extendedPictographic &&
           one.conjunct == two.conjunct;
  };
  for (int round = 0; round < 3; ++round) {
    for (const char32_t point : points) {
      EXPECT_TRUE(same(cache(point), text::LookUpGraphemeProperties(point)))
          << std::hex << static_cast<std::uint32_t>(point) << " round " << round;
    }
  }
  EXPECT_EQ(cache.Slots(), PropertyCache::FullSlots);
}

// A short text of few characters keeps to the first slots.
TEST(PropertyCache, FewCharactersKeepTheFirstSlots) {
  PropertyCache cache;
  for (int round = 0; round < 100; ++round) {
    for (const char32_t point : {U'\u00E9', U'\u0301', U'\U0001F600'}) cache(point);
  }
  EXPECT_EQ(cache.Slots(), PropertyCache::FirstSlots);
}

}  // namespace
}  // namespace quillora::styles
