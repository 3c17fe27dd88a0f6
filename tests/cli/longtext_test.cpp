#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/clitestsupport.h"
#include "tests/cli/runprocess.h"

// A TEXT longer than the pieces it is restyled in gives what the same text gives on standard
// input: pairs, clusters, flags and letters the plain way back reads two at a time all meet
// piece boundaries somewhere.
namespace quillora::testing {
namespace {

const std::string Program = QUILLORA_RESTYLE_PATH;

struct LongTextCase {
  const char* name;
  std::vector<std::string> options;
};

void PrintTo(const LongTextCase& row, std::ostream* out) { *out << row.name; }

// Arguments of a few KiB each, far below the system's bound on one argument, that together
// run past several pieces. First characters above U+FFFF after one letter: every argument and
// its space take an even count of units, so any piece of an even size ends in the middle of a
// pair unless it ends at an argument's start. Then mixed runs whose phases move with each
// argument.
std::vector<std::string> MakeArguments() {
  std::vector<std::string> arguments;
  // A letter style's form, which the plain way back reads, and an emoji, which stays.
  for (const char* pair : {"\xF0\x9D\x90\x80", "\xF0\x9F\x98\x80"}) {
    std::string pairs = "x";
    for (int k = 0; k < 1500; ++k) pairs += pair;
    for (int k = 0; k < 15; ++k) arguments.push_back(pairs);
  }
  const std::string pieces[] = {
      "xAB",                               // letters the alphabet makes a surrogate pair of
      "e\xCC\x81\xCC\x82",                 // a cluster of two marks
      "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",  // a flag
      "\xF0\x9D\x90\x80",                  // a character above U+FFFF
      "Zz9 ",
      "abcde",
  };
  for (std::size_t k = 0; k < 40; ++k) {
    std::string argument;
    for (std::size_t n = 0; argument.size() < 3000; ++n)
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
