#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/clitestsupport.h"
#include "tests/cli/runprocess.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

namespace quillora::testing {
namespace {

const std::string Program = QUILLORA_RESTYLE_PATH;

// A line and a cluster each several times what upside-down holds in memory, so that both go
// through its temporary file, then a short line.
std::string LongLines() {
  std::string text;
  std::u16string unused;
  const char32_t points[] = {U'b', U'H', 0x0301, U'7', 0x4E2D, U' ', U'e', 0x1F600, U','};
  for (std::size_t k = 0; text.size() < 300000; ++k) {
    AppendCodePoint(points[k % std::size(points)], text, unused);
  }
  text += "e";
  for (int k = 0; k < 60000; ++k) AppendCodePoint(0x0301, text, unused);
  return text + "x\nok\n";
}

TEST(UpsideDownProgram, LongLinesComeBackWhenTurnedTwice) {
  TempFolder folder;
  const std::string input = LongLines();
  const ProcessResult once = RunProcess(Program, {"-s", "upside-down"}, folder.path, input);
  ASSERT_EQ(once.exitCode, 0) << once.error;
  // The long cluster, turned, comes first: its mark is still on its letter.
  EXPECT_EQ(once.output.substr(0, 3), "x\xC7\x9D");
  EXPECT_TRUE(once.output.ends_with("\n\xCA\x9Eo\n"));
  const ProcessResult twice = RunProcess(Program, {"-s", "upside-down"}, folder.path, once.output);
  ASSERT_EQ(twice.exitCode, 0) << twice.error;
  EXPECT_TRUE(twice.output == input);
}

// --plain -s upside-down turns a long line back whole too.
TEST(UpsideDownProgram, PlainOfANamedUpsideDownGivesLongLinesBack) {
  TempFolder folder;
  const std::string input = LongLines();
  const ProcessResult once = RunProcess(Program, {"-s", "upside-down"}, folder.path, input);
  ASSERT_EQ(once.exitCode, 0) << once.error;
  const ProcessResult back =
      RunProcess(Program, {"--plain", "-s", "upside-down"}, folder.path, once.output);
  ASSERT_EQ(back.exitCode, 0) << back.error;
  EXPECT_TRUE(back.output == input);
}

// --all-styles names each line of upside-down's outcome once, the long ones that went through
// the temporary file too.
TEST(UpsideDownProgram, AllStylesNamesTheLongLinesOnce) {
  TempFolder folder;
  const std::string input = LongLines();
  const ProcessResult once = RunProcess(Program, {"-s", "upside-down"}, folder.path, input);
  ASSERT_EQ(once.exitCode, 0) << once.error;
  const ProcessResult all = RunProcess(Program, {"--all-styles"}, folder.path, input);
  ASSERT_EQ(all.exitCode, 0) << all.error;
  std::string expected;
  for (std::size_t begin = 0; begin < once.output.size();) {
    const std::size_t end = once.output.find('\n', begin) + 1;
    expected += "upside-down\t" + once.output.substr(begin, end - begin);
    begin = end;
  }
  const std::size_t at = all.output.find("upside-down\t");
  ASSERT_NE(at, std::string::npos);
  EXPECT_TRUE(all.output.substr(at) == expected);
}

#ifndef _WIN32
// No room for the temporary file: a clear message and 74, with the lines before it written.
TEST(UpsideDownProgram, NoRoomForALongLineExitsWith74) {
  // Writes past the limit fail with EFBIG instead of ending the process; the program inherits
  // both.
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{.rlim_cur = 100000, .rlim_max = RLIM_INFINITY};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  TempFolder folder;
  const ProcessResult result =
      RunProcess(Program, {"-s", "upside-down"}, folder.path, "ox\n" + LongLines());
  EXPECT_EQ(result.exitCode, 74);
  EXPECT_EQ(result.output, "xo\n");
  EXPECT_NE(result.error.find("cannot keep a long line in a temporary file: File too large"),
            std::string::npos)
      << result.error;
}
#endif

}  // namespace
}  // namespace quillora::testing
