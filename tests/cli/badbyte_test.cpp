#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "styles/styles.h"
#include "tests/cli/clitestsupport.h"
#include "tests/cli/runprocess.h"

// Whatever a mode holds back for what may follow (a regional indicator waiting for its pair, a
// cluster that a mark may still join, a line without its end, a cut sequence) is written when a
// bad byte comes instead, just as when the input ends there.
namespace quillora::testing {
namespace {

const std::string Program = QUILLORA_RESTYLE_PATH;

// What a mode writes around the outcome of its one pass before the bad byte stops it.
enum class Frame {
  // The outcome alone, as the same text without the bad byte gives it.
  Whole,
  // That outcome without the line end the mode writes after a pass that went through.
  WithoutLastLineEnd,
  // The first pass's label and tab, then the outcome of that pass alone.
  FirstAlphabet,
  FirstStyle,
};

struct ModeCase {
  const char* name;
  std::vector<std::string> arguments;
  Frame frame = Frame::Whole;
};

void PrintTo(const ModeCase& mode, std::ostream* out) { *out << mode.name; }

struct PendingText {
  const char* name;
  std::string bytes;
  // Bytes at the end that are bad input by themselves: the text the outcome is held to ends
  // before them.
  std::size_t cut = 0;
};

void PrintTo(const PendingText& text, std::ostream* out) { *out << text.name; }

// 64 units or more go through the decoding restyler rather than the table over ASCII.
const std::string LongAlphabet = [] {
  std::string alphabet;
  for (char32_t point = 0x1D400; point < 0x1D434; ++point) AppendUtf8(point, alphabet);
  return alphabet;
}();

// The first style --all-styles goes through.
std::string FirstStyleName() { return std::string(styles::Styles().front().name); }

ProcessResult RunIn(const std::vector<std::string>& arguments, const std::string& input,
                    InputKind inputKind) {
  TempFolder folder;
  return RunProcess(Program, arguments, folder.path, input, inputKind);
}

// The stdout the mode owes for `text` when a bad byte follows it.
std::string Expected(const ModeCase& mode, const std::string& text, InputKind inputKind) {
  std::vector<std::string> arguments = mode.arguments;
  std::string label;
  if (mode.frame == Frame::FirstAlphabet) {
    arguments = {"-a", "1"};
    label = "1\t";
  } else if (mode.frame == Frame::FirstStyle) {
    arguments = {"-s", FirstStyleName()};
  }
  const ProcessResult reference = RunIn(arguments, text, inputKind);
  EXPECT_EQ(reference.exitCode, 0) << reference.error;
  std::string output = reference.output;
  if (mode.frame == Frame::WithoutLastLineEnd) {
    EXPECT_TRUE(output.ends_with("\n")) << output;
    if (output.ends_with("\n")) output.pop_back();
  }
  if (mode.frame != Frame::FirstStyle) return label + output;
  // --all-styles names every line of a style's outcome.
  std::string named;
  for (std::size_t begin = 0; begin < output.size();) {
    const std::size_t end = std::min(output.find('\n', begin), output.size() - 1) + 1;
    named += FirstStyleName() + "\t" + output.substr(begin, end - begin);
    begin = end;
  }
  return named;
}

class PendingBeforeBadByteTest
    : public ::testing::TestWithParam<std::tuple<ModeCase, PendingText, InputKind>> {};

TEST_P(PendingBeforeBadByteTest, WritesWhatTheTextBeforeItGives) {
  const auto& [mode, text, inputKind] = GetParam();
  const std::string expected =
      Expected(mode, text.bytes.substr(0, text.bytes.size() - text.cut), inputKind);
  const ProcessResult result = RunIn(mode.arguments, text.bytes + "\xFF and after", inputKind);
  EXPECT_EQ(result.exitCode, 65);
  EXPECT_EQ(result.output, expected);
  EXPECT_TRUE(result.error.starts_with("quillora-restyle: standard input is not valid UTF-8"))
      << result.error;
  EXPECT_EQ(result.error.find('\n'), result.error.size() - 1) << result.error;
}

const ModeCase Modes[] = {
    {"AlphabetNumber", {"-a", "10"}},
    {"AlphabetText", {"-A", "𝐀𝐁𝐂𝐃𝐄𝐅𝐆𝐇𝐈𝐉𝐊𝐋𝐌𝐍𝐎𝐏𝐐𝐑𝐒𝐓𝐔𝐕𝐖𝐗𝐘𝐙"}},
    {"LongAlphabetText", {"-i", "-A", LongAlphabet}},
    {"LetterStyle", {"-s", "bold"}},
    {"RegionalStyle", {"-s", "regional-indicator"}},
    {"MarkStyle", {"-s", "underline"}},
    {"UpsideDown", {"-s", "upside-down"}},
    {"StyleText", {"--style-text", "ⒶⒷⒸⒹⒺⒻⒼⒽⒾⒿⓀⓁⓂⓃⓄⓅⓆⓇⓈⓉⓊⓋⓌⓍⓎⓏ"}},
    {"Plain", {"--plain"}},
    {"PlainWithAlphabet", {"--plain", "-a", "10"}},
    {"MakeTemplate", {"--make-template"}},
    {"CodeUnits", {"--code-units"}, Frame::WithoutLastLineEnd},
    {"All", {"--all"}, Frame::FirstAlphabet},
    {"AllStyles", {"--all-styles"}, Frame::FirstStyle},
};

const PendingText Texts[] = {
    // Plain waits to see whether a second indicator makes a flag.
    {"RegionalIndicator", "Go \xF0\x9F\x87\xAB"},
    // A cluster that another mark may still join.
    {"ClusterWithMarkToCome", "Cafe\xCC\x81"},
    {"LineWithoutItsEnd", "one\ntwo"},
    {"CutSequence", "ab\xE2\x82", 2},
    {"NothingBefore", ""},
};

INSTANTIATE_TEST_SUITE_P(EveryMode, PendingBeforeBadByteTest,
                         ::testing::Combine(::testing::ValuesIn(Modes), ::testing::ValuesIn(Texts),
                                            ::testing::Values(InputKind::Pipe, InputKind::File)),
                         [](const auto& row) {
                           return std::string(std::get<0>(row.param).name) + "_" +
                                  std::get<1>(row.param).name +
                                  (std::get<2>(row.param) == InputKind::Pipe ? "_Pipe" : "_File");
                         });

}  // namespace
}  // namespace quillora::testing
