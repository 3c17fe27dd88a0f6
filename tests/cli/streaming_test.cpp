#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "alphabets/builtinalphabets.h"
#include "alphabets/loadalphabets.h"
#include "engine/applyalphabet.h"
#include "tests/cli/clitestsupport.h"
#include "tests/cli/conversation.h"
#include "tests/cli/runprocess.h"

namespace quillora::testing {
namespace {

const std::string Program = QUILLORA_RESTYLE_PATH;

// Mixed text: mostly ASCII letters and spaces, with accented Latin, Greek, CJK, line breaks
// and characters above U+FFFF, in both encodings at once.
void MakeMixedText(std::size_t utf8Bytes, std::string& utf8, std::u16string& utf16) {
  // The fixed seed gives the same text on every run, so a failure at some offset can be
  // reproduced.
  std::mt19937 random(20261222);
  // Four characters each of two, three and four UTF-8 bytes, so cuts can fall after the first,
  // second or third byte of a sequence.
  static constexpr char32_t Rare[] = {0x00E9, 0x00DF, 0x03A9,  0x0416,  0x4E2D,  0x3042,
                                      0x20AC, 0xFFFD, 0x1F600, 0x1D400, 0x10000, 0x10FFFF};
  // The size is a lower bound: the last character is added whole, so the text can end up to three
  // bytes past utf8Bytes.
  while (utf8.size() < utf8Bytes) {
    // Out of 100 picks, 40 give a capital, 35 a small letter, 10 a space, 3 a line break and 12 a
    // character from Rare.
    const auto pick = static_cast<unsigned>(random() % 100);
    char32_t point;
    if (pick < 40) {
      point = static_cast<char32_t>(U'A' + random() % 26);
    } else if (pick < 75) {
      point = static_cast<char32_t>(U'a' + random() % 26);
    } else if (pick < 85) {
      point = U' ';
    } else if (pick < 88) {
      point = U'\n';
    } else {
      point = Rare[random() % std::size(Rare)];
    }
    AppendCodePoint(point, utf8, utf16);
  }
}

class StreamingTest : public ::testing::TestWithParam<InputKind> {};

// 20 MB is several times the memory a pipe's input is kept in, and hundreds of read pieces:
// sequences cut by piece boundaries, the temporary copy and the second read all take part.
TEST_P(StreamingTest, LargeInputMatchesApplyAlphabetInOnePiece) {
  std::string utf8;
  std::u16string utf16;
  MakeMixedText(20 << 20, utf8, utf16);
  TempFolder folder;
  const ProcessResult result =
      RunProcess(Program, {"-i", "-a", "10"}, folder.path, utf8, GetParam());
  ASSERT_EQ(result.exitCode, 0) << result.error;
  EXPECT_EQ(result.error, "");
  // The command line counts alphabets from one and the array from zero, so "-a 10" is element 9.
  // The last argument, true, stands for the "-i" given above; the test for --all passes neither.
  const std::string expected = Utf8Of(ApplyAlphabet(BuiltInAlphabets[9], utf16, true));
  ASSERT_EQ(result.output.size(), expected.size());
  // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both texts of 20 MB on a failure. The
  // size check above still gives a first hint.
  EXPECT_TRUE(result.output == expected);
}

// A surrogate pair that the alphabet makes from two letters must come out whole even where
// a read piece ends between the two letters; the period of 3 bytes puts every phase at a
// piece boundary.
TEST_P(StreamingTest, PairMadeAcrossPieceBoundariesComesOutWhole) {
  std::string input;
  std::string expected;
  // The alphabet U+1D400 is two units, D835 and DC00, so A becomes the high half and B the low
  // half. Each "xAB" therefore gives x and the four bytes F0 9D 90 80; halves encoded apart would
  // give two U+FFFD instead.
  for (int k = 0; k < 300000; ++k) {
    input += "xAB";
    expected += "x\xF0\x9D\x90\x80";
  }
  TempFolder folder;
  const ProcessResult result = RunProcess(Program, {"-A", "𝐀"}, folder.path, input, GetParam());
  ASSERT_EQ(result.exitCode, 0) << result.error;
  EXPECT_EQ(result.error, "");
  EXPECT_TRUE(result.output == expected);
}

// The outcome of everything before a bad byte comes out, then the error, even when the bad
// byte comes after many pieces and, for --all, after the in-memory limit.
struct LateText {
  std::string before;
  std::string expectedBefore;
};

// The texts run to megabytes: a case names a maker, and the test body makes them.
struct LateError {
  const char* name;
  std::vector<std::string> arguments;
  LateText (*make)();
};

void PrintTo(const LateError& row, std::ostream* out) { *out << row.name; }

// Combined with both kinds of input, so each LateError runs once from a pipe and once from a file.
class LateInvalidByteTest : public ::testing::TestWithParam<std::tuple<LateError, InputKind>> {};

TEST_P(LateInvalidByteTest, WritesTheOutcomeBeforeItThenNamesIt) {
  const auto& [late, inputKind] = GetParam();
  const LateText text = late.make();
  const std::string input = text.before + "\xFF tail";
  TempFolder folder;
  const ProcessResult result = RunProcess(Program, late.arguments, folder.path, input, inputKind);
  EXPECT_EQ(result.exitCode, 65);
  ASSERT_EQ(result.output.size(), text.expectedBefore.size());
  EXPECT_TRUE(result.output == text.expectedBefore);
  const std::string named =
      "quillora-restyle: standard input is not valid UTF-8: byte 0xFF at "
      "offset " +
      std::to_string(text.before.size());
#ifdef _WIN32
  // Windows adds the likely cause (a console's code page, or ANSI) on the same line.
  EXPECT_TRUE(result.error.starts_with(named + "; ") &&
              result.error.find("UTF-8", named.size()) != std::string::npos &&
              result.error.find('\n') == result.error.size() - 1)
      << result.error;
#else
  EXPECT_EQ(result.error, named + "\n");
#endif
}

std::string Repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t k = 0; k < times; ++k) text += piece;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LateInvalidByteTest,
    ::testing::Combine(
        ::testing::Values(
            LateError{"AsciiTable",
                      {"-a", "2"},
                      [] {
                        return LateText{std::string(9 << 20, 'A'), std::string(9 << 20, 'a')};
                      }},
            LateError{"Utf16Path",
                      {"--code-units", "-a", "2"},
                      [] {
                        return LateText{"AB", "0061 0062"};
                      }},
            // The high half waits for a partner the bad byte denies it.
            LateError{"HeldHighHalf",
                      {"-A", "\xF0\x9D\x90\x80"},
                      [] {
                        return LateText{Repeated("AB", 100000) + "A",
                                        Repeated("\xF0\x9D\x90\x80", 100000) + "\xEF\xBF\xBD"};
                      }},
            LateError{
                "All",
                {"--all", "-b"},
                [] {
                  return LateText{std::string(5 << 20, 'A'), "1\t" + std::string(5 << 20, 'A')};
                }}),
        ::testing::Values(InputKind::Pipe, InputKind::File)),
    [](const auto& row) {
      return std::string(std::get<0>(row.param).name) +
             (std::get<1>(row.param) == InputKind::Pipe ? "_FromPipe" : "_FromFile");
    });

TEST_P(StreamingTest, AllRestylesLargeInputOncePerAlphabet) {
  std::string input;
  std::u16string units;
  MakeMixedText(6 << 20, input, units);
  TempFolder folder;
  // "BA" swaps two letters, so its line is right only if it starts from the original input, not
  // from the outcome of "xy", and maps each letter once. The third alphabet mixes units of three
  // and two UTF-8 bytes, so outcomes differ in length.
  const std::u16string alphabets[] = {u"xy", u"BA", u"\u24D0\u24D1\u00A9"};
  WriteBytes(folder / "mine.txt",
             Template(alphabets[0] + u"\n" + alphabets[1] + u"\n" + alphabets[2]));
  const ProcessResult result =
      RunProcess(Program, {"--all", "-t", "mine.txt"}, folder.path, input, GetParam());
  ASSERT_EQ(result.exitCode, 0) << result.error;
  std::string expected;
  for (std::size_t k = 0; k < std::size(alphabets); ++k) {
    // Each outcome is its number from one, a tab, the whole restyled text and one line break. The
    // text has line breaks of its own, so an outcome spans many lines.
    expected +=
        std::to_string(k + 1) + "\t" + Utf8Of(ApplyAlphabet(alphabets[k], units, false)) + "\n";
  }
  ASSERT_EQ(result.output.size(), expected.size());
  EXPECT_TRUE(result.output == expected);
}

INSTANTIATE_TEST_SUITE_P(Input, StreamingTest, ::testing::Values(InputKind::Pipe, InputKind::File),
                         [](const ::testing::TestParamInfo<InputKind>& row) {
                           return row.param == InputKind::Pipe ? "FromPipe" : "FromFile";
                         });

struct Interactive {
  const char* name;
  std::vector<std::string> arguments;
  // Each is sent in turn, and its outcome must come back while the input stays open.
  std::vector<std::pair<std::string, std::string>> exchanges;
  // What comes out only after the input is closed, such as the line break that ends an --all
  // outcome.
  std::string afterEnd;
  int exitCode;
};

class InteractiveTest : public ::testing::TestWithParam<Interactive> {};

// The expected text grows with each exchange and is compared whole: in the Lines case first "a\n",
// then "a\nb\n". An answer held back until more input arrives fails at its own exchange, because
// the next piece is sent only after the check.
TEST_P(InteractiveTest, EachPieceComesOutBeforeTheNext) {
  const Interactive& c = GetParam();
  Conversation program(Program, c.arguments);
  std::string expected;
  for (const auto& [sent, outcome] : c.exchanges) {
    program.Send(sent);
    expected += outcome;
    ASSERT_EQ(program.ReadUntil(expected.size()), expected);
  }
  program.CloseInput();
  expected += c.afterEnd;
  // With npos as the length no count of bytes ends the read, so anything written beyond the
  // expected text shows up as a difference.
  EXPECT_EQ(program.ReadUntil(std::string::npos), expected);
  EXPECT_EQ(program.Wait(), c.exitCode);
}

// In LongAlphabet only the B changes: U+00E9 lies beyond the 64 positions that start at A.
// MakeTemplate expects UTF-16 with the low byte first, a leading FF FE and CR LF for the line
// break; its length of 10 is spelled out because the literal holds zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, InteractiveTest,
    ::testing::Values(
        Interactive{"Lines", {"-a", "2"}, {{"A\n", "a\n"}, {"B\n", "b\n"}}, "", 0},
        Interactive{"LongAlphabet",
                    {"-A", std::string(64, 'x')},
                    {{"A\n", "x\n"},
                     {"\xC3\xA9"
                      "B\n",
                      "\xC3\xA9"
                      "x\n"}},
                    "",
                    0},
        // A character cut between two writes waits for its last byte, then comes out whole.
        Interactive{"CutCharacter", {}, {{"a\xE2\x82", "a"}, {"\xAC\n", "\xE2\x82\xAC\n"}}, "", 0},
        Interactive{"All", {"--all", "-A", "xy"}, {{"A\n", "1\tx\n"}}, "\n", 0},
        Interactive{"BadByteAfterAnswer", {"-a", "2"}, {{"A\n", "a\n"}, {"B\xFF", "b"}}, "", 65},
        Interactive{"MakeTemplate",
                    {"--make-template"},
                    {{"ab\n", std::string("\xFF\xFE"
                                          "a\0b\0\r\0\n\0",
                                          10)}},
                    "",
                    0}),
    [](const auto& row) { return row.param.name; });

// A bad byte ends the run at once, though more input may follow it and the input stays open:
// nothing waits for the rest of a stream that may never end.
struct OpenEnded {
  const char* name;
  std::vector<std::string> arguments;
  std::string answer;
  // The outcome of the B sent just ahead of the bad byte; for code units it starts with the space
  // that separates it from the answer.
  std::string beforeBadByte;
};

class BadByteInOpenInputTest : public ::testing::TestWithParam<OpenEnded> {};

TEST_P(BadByteInOpenInputTest, EndsWith65BeforeTheInputEnds) {
  const OpenEnded& c = GetParam();
  Conversation program(Program, c.arguments);
  program.Send("A\n");
  ASSERT_EQ(program.ReadUntil(c.answer.size()), c.answer);
  program.Send("B\xFF and more after it\n");
  EXPECT_EQ(program.ReadUntil(std::string::npos), c.answer + c.beforeBadByte);
  // CloseInput is not called before this check, so the end of the output must come from the
  // program itself. ASSERT keeps Wait from being called when the output has not ended.
  ASSERT_TRUE(program.OutputEnded());
  EXPECT_EQ(program.Wait(), 65);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadByteInOpenInputTest,
    ::testing::Values(OpenEnded{"AsciiTable", {"-a", "2"}, "a\n", "b"},
                      OpenEnded{"LongAlphabet", {"-A", std::string(64, 'x')}, "x\n", "x"},
                      OpenEnded{"CodeUnits", {"--code-units", "-a", "2"}, "0061 000A", " 0062"},
                      OpenEnded{"All", {"--all", "-A", "xy"}, "1\tx\n", "y"}),
    [](const auto& row) { return row.param.name; });

TEST(RoundTripTest, MadeTemplateListsTheSameLines) {
  const std::string lines =
      "ⓐⓑ©ⓓⓔⓕⓖⓗⓘⓙⓚⓛⓜⓝⓞⓟⓠⓡⓢⓣⓤⓥⓦⓧ㋡ⓩ\n"
      "  spaces kept  \n"
      "\n"
      "ＡＢＣ\tｄｅｆ\n"
      "𝐀𝐁 above U+FFFF\n"
      "ΔБᄃDΣFGｻIJКᄂMПӨPQЯƧƬЦVЩXΥZ";
  TempFolder folder;
  const ProcessResult made = RunProcess(Program, {"--make-template"}, folder.path, lines);
  ASSERT_EQ(made.exitCode, 0) << made.error;
  WriteBytes(folder / "template.txt", made.output);

  const ProcessResult listed = RunProcess(Program, {"--list"}, folder.path, "");
  ASSERT_EQ(listed.exitCode, 0) << listed.error;
  std::string expected;
  std::size_t number = 1;
  std::size_t start = 0;
  // The bound includes lines.size(), so a text ending in a line break would count one more, empty
  // line. Here the last line has none: end becomes the size, start goes one past it and the loop
  // ends after six lines. The empty third line gives "3\t\n".
  while (start <= lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    expected += std::to_string(number++) + "\t" + lines.substr(start, end - start) + "\n";
    start = end + 1;
  }
  EXPECT_EQ(listed.output, expected);

  // The window's own loader reads the same alphabets from it.
  const TemplateResult read = ReadTemplate(folder / "template.txt");
  ASSERT_TRUE(read.opened);
  EXPECT_EQ(read.alphabets.size(), 6u);
  // Element 4 is the fifth line; its first two characters lie above U+FFFF and take two units
  // each.
  EXPECT_EQ(read.alphabets[4], u"\xD835\xDC00\xD835\xDC01 above U+FFFF");
}

struct WriteFailure {
  const char* name;
  OutputKind output;
  // Must occur somewhere in the error text; when empty, the error text itself must be empty.
  std::string errorPattern;
};

class WriteFailureTest : public ::testing::TestWithParam<WriteFailure> {};

// Both failures must end in exit code 74, but only the full device is reported. On Linux a write
// to a pipe without a reader raises SIGPIPE, which kills a process by default, so the closed pipe
// also checks that the program lives on to choose its exit code.
TEST_P(WriteFailureTest, ExitsWith74) {
  const WriteFailure& failure = GetParam();
  TempFolder folder;
  const ProcessResult result =
      RunProcess(Program, {"-a", "2"}, folder.path, std::string(1 << 20, 'A'), InputKind::File,
                 failure.output);
  EXPECT_EQ(result.exitCode, 74);
  if (failure.errorPattern.empty()) {
    EXPECT_EQ(result.error, "");
  } else {
    EXPECT_NE(result.error.find(failure.errorPattern), std::string::npos) << result.error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, WriteFailureTest,
    ::testing::Values(WriteFailure{"ClosedPipeIsQuiet", OutputKind::ClosedPipe, ""},
                      WriteFailure{"FullDeviceIsReported", OutputKind::DevFull,
                                   "cannot write standard output: No space left on device"}),
    [](const ::testing::TestParamInfo<WriteFailure>& row) { return row.param.name; });

}  // namespace
}  // namespace quillora::testing
