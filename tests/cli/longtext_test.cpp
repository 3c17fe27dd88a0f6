#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/clitestsupport.h"
#include "tests/cli/runprocess.h"

// A TEXT longer than the pieces it is restyled in gives what the same text gives on standard
// input, a pair split by a piece's end included.
namespace quillora::testing {
namespace {

const std::string Program = QUILLORA_RESTYLE_PATH;

struct LongTextCase {
  const char* name;
  std::vector<std::string> options;
};

void PrintTo(const LongTextCase& row, std::ostream* out) { *out << row.name; }

// Past one piece, but within the 32,767 characters of a Windows command line. First
// characters above U+FFFF after one letter: every such argument and its space take an even
// count of units, so a piece of any even size that ends among them ends in the middle of a
// pair. Then mixed runs.
std::vector<std::string> MakeArguments() {
  std::vector<std::string> arguments;
  for (int k = 0; k < 6; ++k) {
    // A letter style's form, which the plain way back reads, and an emoji, which stays.
    const char* pair = k % 2 == 0 ? "\xF0\x9D\x90\x80" : "\xF0\x9F\x98\x80";
    std::string pairs = "x";
    for (int n = 0; n < 1500; ++n) pairs += pair;
    arguments.push_back(pairs);
  }
  const std::string pieces[] = {
      "xAB",                               // letters the alphabet makes a surrogate pair of
      "e\xCC\x81\xCC\x82",                 // a cluster of two marks
      "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",  // a flag
      "Zz9 ",
      "abcde",
  };
  for (std::size_t k = 0; k < 2; ++k) {
    std::string argument;
    for (std::size_t n = 0; argument.size() < 2000; ++n)
      argument += pieces[(n + k) % std::size(pieces)];
    arguments.push_back(argument);
  }
  return arguments;
}

class LongTextTest : public ::testing::TestWithParam<LongTextCase> {};

TEST_P(LongTextTest, GivesWhatTheSameTextGivesOnStandardInput) {
  const LongTextCase& row = GetParam();
  const std::vector<std::string> text = MakeArguments();
  std::string joined;
  for (const std::string& argument : text) joined += (joined.empty() ? "" : " ") + argument;
  TempFolder folder;
  const ProcessResult piped = RunProcess(Program, row.options, folder.path, joined);
  ASSERT_EQ(piped.exitCode, 0) << piped.error;
  std::vector<std::string> arguments = row.options;
  arguments.push_back("-n");
  arguments.push_back("--");
  arguments.insert(arguments.end(), text.begin(), text.end());
  const ProcessResult given = RunProcess(Program, arguments, folder.path, "");
  ASSERT_EQ(given.exitCode, 0) << given.error;
  EXPECT_EQ(given.error, piped.error);
  ASSERT_EQ(given.output.size(), piped.output.size());
  EXPECT_TRUE(given.output == piped.output);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LongTextTest,
    ::testing::Values(LongTextCase{"AlphabetMakingPairs", {"-A", "\xF0\x9D\x90\x80"}},
                      LongTextCase{"LongAlphabet", {"-i", "-a", "10"}},
                      LongTextCase{"LetterStyle", {"-s", "bold"}},
                      LongTextCase{"RegionalStyle", {"-s", "regional-indicator"}},
                      LongTextCase{"MarkStyle", {"-s", "underline"}},
                      LongTextCase{"UpsideDown", {"-s", "upside-down"}},
                      LongTextCase{"Plain", {"--plain"}},
                      LongTextCase{"PlainWithAlphabet", {"--plain", "-a", "10"}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quillora::testing
