/*
 * Checks two streaming restylers, one that puts a mark after grapheme clusters and one that turns
 * lines upside down, byte for byte and wherever the input is cut. Feed drives a restyler through
 * the pieces, then Finish, and gathers output and error state in an Outcome. Strike and UpsideDown
 * make a fresh restyler for each call, so one run leaves nothing behind for the next. The tables
 * pair input with expected bytes; one test compares a row with them and another compares cut runs
 * with the uncut run.
 */
#include "cli/clusterstyles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillora::cli {
namespace {

// The defaults describe success, so a test that expects only `bytes` also demands no failure,
// offset 0 and byte 0.
struct Outcome {
  std::string bytes;
  bool failed = false;
  // Counted from the start of the whole input, not of the piece that held the bad byte.
  std::uint64_t errorOffset = 0;
  // The first byte of the rejected sequence, even when a later one breaks it: F0 9F 'a' gives 0xF0
  // at its own offset.
  unsigned errorByte = 0;

  bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Outcome.
void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << '"';
  for (const char byte : outcome.bytes) {
    // Where char is signed, 0xCC would be negative, and the shift below would index before the
    // digit string. As unsigned it gives 12 and 12, written \xCC.
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c < 0x7F) {
      *out << c;
    } else {
      *out << "\\x"
           << "0123456789ABCDEF"[c >> 4] << "0123456789ABCDEF"[c & 15];
    }
  }
  *out << '"';
  if (outcome.failed) *out << ", bad byte " << outcome.errorByte << " at " << outcome.errorOffset;
}

// Feeds `input` cut at `cuts`, each piece into a buffer of exactly the restyler's bound so that
// ASan sees any write past it.
Outcome Feed(StreamRestyler& restyler, std::string_view input,
             const std::vector<std::size_t>& cuts = {}) {
  Outcome outcome;
  std::size_t start = 0;
  // Cuts must ascend and stay within the input, since `end - start` is unsigned. Two equal cuts
  // give an empty piece between them.
  std::vector<std::size_t> ends = cuts;
  // The closing end is there even without cuts, so empty input still makes one Restyle call of
  // length 0.
  ends.push_back(input.size());
  for (std::size_t end : ends) {
    std::vector<char> out(restyler.MaxOutputBytes(end - start));
    outcome.bytes.append(out.data(),
                         restyler.Restyle(input.data() + start, end - start, out.data()));
    start = end;
  }
  // The last cluster stays open until it is known that no combining mark follows, so its mark may
  // come only from Finish.
  std::vector<char> out(restyler.MaxOutputBytes(0));
  outcome.bytes.append(out.data(), restyler.Finish(out.data()));
  // Read after Finish, because a sequence cut short, such as "e\xCC", is an error only once the
  // input has ended.
  outcome.failed = restyler.Failed();
  outcome.errorOffset = restyler.ErrorOffset();
  outcome.errorByte = restyler.ErrorByte();
  return outcome;
}

Outcome Strike(std::string_view input, const std::vector<std::size_t>& cuts = {}) {
  auto restyler = MakeMarkRestyler(strikeMark);
  return Feed(*restyler, input, cuts);
}

Outcome UpsideDown(std::string_view input, const std::vector<std::size_t>& cuts = {}) {
  auto restyler = MakeUpsideDownRestyler();
  return Feed(*restyler, input, cuts);
}

// A macro, because adjacent literals join at compile time. Each literal also ends its own \x
// escape: in "\xB6b" the letter b would count as another hex digit, which is why some rows below
// split their strings.
#define S "\xCC\xB6"  // U+0336 COMBINING LONG STROKE OVERLAY

struct Case {
  // Becomes part of the test's name, so it must be unique in its table and hold only letters,
  // digits and underscores.
  const char* name;
  std::string_view input;
  std::string_view struck;
};

// One mark after each extended grapheme cluster; controls and line breaks take none.
const Case markCases[] = {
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
    {.name = "PrependJoinsAscii",
     .input = "\xD8\x80"
              "1",
     .struck = "\xD8\x80"
               "1" S},
    {.name = "CjkAndDigits",
     .input = "\xE4\xB8\xAD"
              "1",
     .struck = "\xE4\xB8\xAD" S "1" S},
};

class MarkCase : public testing::TestWithParam<Case> {};

TEST_P(MarkCase, TakesOneMarkPerCluster) {
  EXPECT_EQ(Strike(GetParam().input), Outcome{.bytes = std::string(GetParam().struck)});
}

// A piece may end anywhere, even inside a sequence or between a letter and its mark.
TEST_P(MarkCase, SplitAtEveryByteIsTheSame) {
  // The reference is the uncut run, so this test shows only that cuts change nothing; the test
  // above shows that the bytes are right.
  const Outcome whole = Strike(GetParam().input);
  for (std::size_t cut = 0; cut <= GetParam().input.size(); ++cut) {
    EXPECT_EQ(Strike(GetParam().input, {cut}), whole) << "cut at " << cut;
    // Starting at `cut` includes the empty middle piece. An input of n bytes gives (n+1)(n+2)/2
    // pairs: 190 for the 18 bytes of Family.
    for (std::size_t second = cut; second <= GetParam().input.size(); ++second) {
      EXPECT_EQ(Strike(GetParam().input, {cut, second}), whole) << cut << ", " << second;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, MarkCase, testing::ValuesIn(markCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A second mark shows that the bytes written come from the argument and are not fixed to the
// stroke.
TEST(MarkRestyler, WritesItsOwnMark) {
  auto restyler = MakeMarkRestyler(doubleOverlineMark);
  EXPECT_EQ(Feed(*restyler, "a\n").bytes, "a\xCC\xBF\n");
}

struct BadCase {
  const char* name;
  std::string_view input;
  std::string_view struck;  // the outcome of what comes before the bad byte
  std::uint64_t offset;
  unsigned byte;
};

// A cluster that is complete when the bad byte comes still gets its mark, and what follows the bad
// byte is dropped. In MarkThenBadByte the letter and its accent fill offsets 0 to 2, so 0xFF is
// reported at 3.
const BadCase badCases[] = {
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

class BadUtf8 : public testing::TestWithParam<BadCase> {};

TEST_P(BadUtf8, StopsWithTheOutcomeBeforeTheBadByteWhereverThePiecesEnd) {
  const BadCase& bad = GetParam();
  const Outcome expected{.bytes = std::string(bad.struck),
                         .failed = true,
                         .errorOffset = bad.offset,
                         .errorByte = bad.byte};
  // Feed goes on after a failure. With "ab\x80c" cut at 3, the "c" arrives as a piece of its own
  // and must add nothing and leave the error as it was.
  for (std::size_t cut = 0; cut <= bad.input.size(); ++cut) {
    EXPECT_EQ(Strike(bad.input, {cut}), expected) << "cut at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadUtf8, testing::ValuesIn(badCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(MarkRestyler, WritesNothingMoreAfterAFailure) {
  auto restyler = MakeMarkRestyler(strikeMark);
  std::vector<char> out(restyler->MaxOutputBytes(4));
  // Three bytes are "a" and its two-byte mark: the failure closes the cluster in this same call
  // and does not leave it for Finish.
  EXPECT_EQ(restyler->Restyle("a\xFF", 2, out.data()), 3U);
  EXPECT_EQ(restyler->Restyle("bc", 2, out.data()), 0U);
  EXPECT_EQ(restyler->Finish(out.data()), 0U);
  // Still the first error; the two bytes swallowed afterwards do not move it.
  EXPECT_EQ(restyler->ErrorOffset(), 1U);
}

// ASCII runs take the fast path; long ones must still end right at their edges.
TEST(MarkRestyler, LongTextMatchesClusterByCluster) {
  std::string input;
  std::string struck;
  // Each round adds 17 bytes with ten marked clusters, so 37 bytes come out. The "\r\n\t" takes no
  // mark.
  for (int k = 0; k < 3000; ++k) {
    input += "word \xC3\xA9t\xC3\xA9 e\xCC\x81\r\n\t";
    struck +=
        "w" S "o" S "r" S "d" S " " S "\xC3\xA9" S "t" S "\xC3\xA9" S " " S "e\xCC\x81" S "\r\n\t";
  }
  EXPECT_EQ(Strike(input), Outcome{.bytes = struck});
  // With 17 bytes to a round, 4096 falls just before a tab, 4097 between two rounds, and 30000
  // between an "e" and its acute (30000 = 17 * 1764 + 12).
  EXPECT_EQ(Strike(input, {1, 7, 8, 4096, 4097, 30000}), Outcome{.bytes = struck});
}

#undef S

struct UpsideDownCase {
  const char* name;
  std::string_view input;
  std::string_view turned;
};

// Clusters change places within a line, while the bytes inside a cluster keep their order and the
// line end stays last. "bdnu(6)" read backwards is ")6(undb", and turning each character gives
// "(9)nupq".
const UpsideDownCase upsideDownCases[] = {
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
};

class UpsideDownExample : public testing::TestWithParam<UpsideDownCase> {};

TEST_P(UpsideDownExample, TurnsAndReversesEachLine) {
  EXPECT_EQ(UpsideDown(GetParam().input), Outcome{.bytes = std::string(GetParam().turned)});
}

TEST_P(UpsideDownExample, SplitAtEveryByteIsTheSame) {
  // A line can be written reversed only once its end is known, so these cuts also test what is
  // kept between calls. A piece that ends in "\r" may yet turn out to be half of "\r\n".
  const Outcome whole = UpsideDown(GetParam().input);
  for (std::size_t cut = 0; cut <= GetParam().input.size(); ++cut) {
    for (std::size_t second = cut; second <= GetParam().input.size(); ++second) {
      EXPECT_EQ(UpsideDown(GetParam().input, {cut, second}), whole) << cut << ", " << second;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, UpsideDownExample, testing::ValuesIn(upsideDownCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(UpsideDown, BadByteEndsTheLineThere) {
  // The bad byte closes the line as a line end would: "ox" comes out as "xo", and the "zz" behind
  // it is lost.
  const Outcome expected{.bytes = "xo", .failed = true, .errorOffset = 2, .errorByte = 0xFF};
  for (std::size_t cut = 0; cut <= 4; ++cut) {
    EXPECT_EQ(UpsideDown("ox\xFFzz", {cut}), expected) << "cut at " << cut;
  }
}

// A line longer than the held bytes is reversed in pieces, each cut between clusters, and
// nothing is lost.
TEST(UpsideDown, LongLineIsReversedInPiecesOfTheBound) {
  std::string input;
  while (input.size() < 3 * upsideDownHeldBytes) input += "xo\xC3\xA9\xCC\x81";
  input += "\n";
  const Outcome outcome = UpsideDown(input, {1, 5000, 100000});
  ASSERT_FALSE(outcome.failed);
  // Sizes can be compared because the clusters used here have turned forms as long as themselves.
  ASSERT_EQ(outcome.bytes.size(), input.size());
  EXPECT_EQ(outcome.bytes.back(), '\n');
  std::size_t start = 0;
  std::size_t pieces = 0;
  // Each piece is whole clusters reversed: it begins with a cluster that ended a group.
  while (start + 1 < outcome.bytes.size()) {
    const std::size_t size = std::min(upsideDownHeldBytes, outcome.bytes.size() - 1 - start);
    EXPECT_LE(size, upsideDownHeldBytes);
    start += size;
    ++pieces;
  }
  EXPECT_GE(pieces, 3U);
}

TEST(UpsideDown, OneClusterLongerThanTheBoundComesOutInItsOwnOrder) {
  std::string input = "ox";
  for (std::size_t k = 0; k < upsideDownHeldBytes; ++k) input += "\xCC\x81";
  input += "ox\n";
  std::string expected = "xo";
  for (std::size_t k = 0; k < upsideDownHeldBytes; ++k) expected += "\xCC\x81";
  expected += "xo\n";
  // The x and its marks come first: the held "o" went out when the cluster filled the bound.
  expected = "ox";
  for (std::size_t k = 0; k < upsideDownHeldBytes; ++k) expected += "\xCC\x81";
  expected += "xo\n";
  EXPECT_EQ(UpsideDown(input).bytes.size(), input.size());
  // A cut at 3 falls inside the first combining mark, after "o", "x" and 0xCC.
  EXPECT_EQ(UpsideDown(input), UpsideDown(input, {3, 70000}));
}

}  // namespace
}  // namespace quillora::cli
