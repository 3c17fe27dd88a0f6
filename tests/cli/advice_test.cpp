// What --check-template tells the user to run, run as it is printed, in the platform's shell
// (sh, or cmd under Wine), on each kind of template it warns of: the user's lines must come
// out as a template, or stay as they were where they cannot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/cli/clitestsupport.h"
#include "tests/cli/runprocess.h"

namespace quillora::testing {
namespace {

const std::string Program = QUILLORA_RESTYLE_PATH;

std::string Be(std::u16string_view units) {
  std::string bytes;
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit >> 8));
    bytes.push_back(static_cast<char>(unit & 0xFF));
  }
  return bytes;
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct AdviceCase {
  const char* name;
  /// The file as the user saved it, under `fileName`.
  std::string bytes;
  std::string fileName = "template.txt";
  /// The template the advice makes of it; unset where no command can, and the file must
  /// stay as it was.
  std::optional<std::u16string> lines = std::nullopt;
};

void PrintTo(const AdviceCase& row, std::ostream* out) { *out << row.name; }

// The command the report gives, as printed: from the program's name to the end of the line or
// to the remark in brackets after it.
std::string SuggestedCommand(const std::string& report) {
  const std::size_t start = report.find("quillora-restyle --make-template");
  if (start == std::string::npos) return {};
  const std::size_t end = report.find_first_of("\n)", start);
  std::string command = report.substr(start, end - start);
  if (const std::size_t remark = command.find(" (or "); remark != std::string::npos)
    command.resize(remark);
  return command;
}

// Runs `command` in the shell std::system uses, in `folder`, with the program found by name.
int RunInShell(const std::string& command, const std::filesystem::path& folder) {
#ifdef _WIN32
  const std::wstring programFolder =
      std::filesystem::path(WindowsProgramPath(Program)).parent_path().wstring();
  const wchar_t* oldPath = ::_wgetenv(L"PATH");
  ::_wputenv_s(L"PATH", (programFolder + L";" + (oldPath ? oldPath : L"")).c_str());
  return std::system(("cd /d \"" + folder.string() + "\" && " + command).c_str());
#else
  const char* oldPath = std::getenv("PATH");
  ::setenv("PATH",
           (std::filesystem::path(Program).parent_path().string() + ":" + (oldPath ? oldPath : ""))
               .c_str(),
           1);
  const std::string quotedFolder = "'" + folder.string() + "'";
  return std::system(("cd " + quotedFolder + " && " + command).c_str());
#endif
}

class AdviceTest : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(AdviceTest, FollowedAsPrintedKeepsTheLines) {
  const AdviceCase& row = GetParam();
  const TempFolder folder;
  const std::filesystem::path file = folder / row.fileName;
  WriteBytes(file, row.bytes);

  const ProcessResult report =
      RunProcess(Program, {"--check-template=" + row.fileName}, folder.path, "");
  const std::string command = SuggestedCommand(report.output);
  ASSERT_FALSE(command.empty()) << report.output << report.error;
  EXPECT_EQ(command.find("iconv"), std::string::npos) << command;

  const int status = RunInShell(command, folder.path);
  if (!row.lines) {
    EXPECT_NE(status, 0) << command;
    EXPECT_EQ(ReadWhole(file), row.bytes) << command;
  } else {
    EXPECT_EQ(status, 0) << command;
    EXPECT_EQ(ReadWhole(file), Template(*row.lines)) << command;
    const ProcessResult again =
        RunProcess(Program, {"--check-template=" + row.fileName}, folder.path, "");
    EXPECT_EQ(again.output.find("warning"), std::string::npos) << again.output;
  }
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path),
                          std::filesystem::directory_iterator()),
            1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AdviceTest,
    ::testing::Values(
        // The advice used to redirect the file into itself, which emptied it first.
        AdviceCase{.name = "Utf8", .bytes = "ABC\nxyz\n", .lines = u"ABC\r\nxyz\r\n"},
        AdviceCase{.name = "Utf8WithSignature",
                   .bytes = "\xEF\xBB\xBF"
                            "ABC\r\n\xC3\xA9",
                   .lines = u"ABC\r\n\u00e9\r\n"},
        AdviceCase{.name = "Utf16BigEndianMarked",
                   .bytes = "\xFE\xFF" + Be(u"ABC\r\n\U0001D400"),
                   .lines = u"ABC\r\n\U0001D400\r\n"},
        AdviceCase{.name = "Utf16BigEndianUnmarked",
                   .bytes = Be(u"ABCD\nxy\n"),
                   .lines = u"ABCD\r\nxy\r\n"},
        AdviceCase{.name = "Utf16LittleEndianUnmarked",
                   .bytes = Le(u"ABCD\r\nxy"),
                   .lines = u"ABCD\r\nxy\r\n"},
        AdviceCase{.name = "NameWithSpace",
                   .bytes = "ABC\n",
                   .fileName = "my template.txt",
                   .lines = u"ABC\r\n"},
        AdviceCase{.name = "NameLikeAnOption",
                   .bytes = "ABC\n",
                   .fileName = "-t.txt",
                   .lines = u"ABC\r\n"},
        // No command can read it; the one given must fail and leave it alone.
        AdviceCase{.name = "AnsiCodePage", .bytes = "caf\xE9\r\nxyz\r\n"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quillora::testing
