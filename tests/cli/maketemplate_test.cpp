/*
 * Checks the making of a template at three levels, each driven by its own table of cases. The
 * converter is fed bytes in memory, first whole and then cut into pieces, and each way must end in
 * the same outcome. The run from file to file works in a temporary folder and is judged by its
 * exit code and by what the folder holds afterwards. The guess of an encoding is tested alone, on
 * a few leading bytes. Each case builds its own converter or folder, so none depends on another
 * having run.
 */
#include "cli/maketemplate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/cli/clitestsupport.h"
#include "tests/styles/restyleinpieces.h"

namespace quillora::testing {
namespace {

struct MakeTemplateCase {
  const char* name;
  // Raw bytes. A case with a zero byte inside must pass its length, as "a\rb\0c\r" does with 6, or
  // the string would end at the zero.
  std::string input;
  // The expected text, with its line ends written out. UTF-16 units let a case hold half a
  // surrogate pair, such as 0xDC00 alone.
  std::u16string lines;
  // Offset in bytes from the start of the input; without a value the conversion must succeed. For
  // a sequence cut off by the end of input it is where the sequence starts: "ab" and three bytes
  // of an emoji give 2, not 5.
  std::optional<std::uint64_t> badByteAt = std::nullopt;
  // Compared only when badByteAt is set, so the 0 of the other cases is never checked.
  unsigned badByte = 0;
};

// GoogleTest finds this by the argument's namespace and shows the case's name in place of a dump
// of its bytes.
void PrintTo(const MakeTemplateCase& row, std::ostream* out) { *out << row.name; }

// Writes the high byte of each unit first: u"ab" becomes 00 61 00 62. It adds no byte order mark,
// so a marked case puts FE FF in front itself.
std::string Be(std::u16string_view units) {
  std::string bytes;
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit >> 8));
    bytes.push_back(static_cast<char>(unit & 0xFF));
  }
  return bytes;
}

// Makes a new converter for each call, so nothing kept from one way of cutting reaches the next.
// Empty cuts give the input in one call.
styles::Outcome MakeInPieces(std::string_view input, const std::vector<std::size_t>& cuts) {
  cli::TemplateMaker maker;
  return styles::Feed(maker, input, cuts);
}

// Both tests below use this fixture, so one table runs each case through the two of them.
class TemplateMakerTest : public ::testing::TestWithParam<MakeTemplateCase> {};

TEST_P(TemplateMakerTest, GivesTheTemplateInOneCall) {
  const MakeTemplateCase& row = GetParam();
  const styles::Outcome outcome = MakeInPieces(row.input, {});
  // Checked for failing cases too: the lines before the bad byte must still come out, the last
  // with its line end.
  EXPECT_EQ(outcome.bytes, Template(row.lines));
  EXPECT_EQ(outcome.failed, row.badByteAt.has_value());
  if (row.badByteAt) {
    EXPECT_EQ(outcome.errorOffset, *row.badByteAt);
    EXPECT_EQ(outcome.errorByte, row.badByte);
  }
}

TEST_P(TemplateMakerTest, PiecesGiveWhatOneCallGives) {
  const MakeTemplateCase& row = GetParam();
  const styles::Outcome whole = MakeInPieces(row.input, {});
  std::vector<std::size_t> everyByte;
  // Both ends count as cuts, which leaves one side empty; an empty input is still tried once, with
  // a cut at 0.
  for (std::size_t cut = 0; cut <= row.input.size(); ++cut) {
    EXPECT_EQ(MakeInPieces(row.input, {cut}), whole) << "cut at " << cut;
    // Only inner offsets go in: five bytes give the cuts 1, 2, 3 and 4.
    if (cut > 0 && cut < row.input.size()) everyByte.push_back(cut);
  }
  EXPECT_EQ(MakeInPieces(row.input, everyByte), whole) << "one byte at a time";
}

// A line feed, a carriage return, the two together or a zero byte ends one line, so "cd\n\nef" has
// an empty line in the middle. A last line with no end gains one, but empty input gives no line.
// Only the first signature is dropped: the second comes out as the character U+FEFF.
INSTANTIATE_TEST_SUITE_P(
    Table, TemplateMakerTest,
    ::testing::Values(
        MakeTemplateCase{.name = "Nothing", .input = "", .lines = u""},
        MakeTemplateCase{.name = "EveryLineEndsInCrLf",
                         .input = "ab\r\ncd\n\nef",
                         .lines = u"ab\r\ncd\r\n\r\nef\r\n"},
        MakeTemplateCase{.name = "LinesEndWhereTheReaderEndsThem",
                         .input = std::string("a\rb\0c\r", 6),
                         .lines = u"a\r\nb\r\nc\r\n"},
        MakeTemplateCase{.name = "SignatureDropped",
                         .input = "\xEF\xBB\xBF"
                                  "\xEF\xBB\xBF\n",
                         .lines = u"\uFEFF\r\n"},
        MakeTemplateCase{.name = "CharactersAboveFfffKept", .input = "é𝐀\n", .lines = u"é𝐀\r\n"},
        // The last line before the bad byte used to be left without its line end.
        MakeTemplateCase{.name = "LastLineEndsAtBadByte",
                         .input = "ok\nab\xFF"
                                  "cd\n",
                         .lines = u"ok\r\nab\r\n",
                         .badByteAt = 5,
                         .badByte = 0xFF},
        MakeTemplateCase{.name = "CutOffAtEnd",
                         .input = "ab\xF0\x9F\x98",
                         .lines = u"ab\r\n",
                         .badByteAt = 2,
                         .badByte = 0xF0},
        // A template already made comes out as it went in.
        MakeTemplateCase{.name = "Utf16LittleEndianMarked",
                         .input = "\xFF\xFE" + Le(u"ab\r\n\U0001D400\xDC00"),
                         .lines = u"ab\r\n\U0001D400\xDC00\r\n"},
        MakeTemplateCase{.name = "Utf16BigEndianMarked",
                         .input = "\xFE\xFF" + Be(u"ab\n\u00e9"),
                         .lines = u"ab\r\n\u00e9\r\n"},
        MakeTemplateCase{
            .name = "Utf16BigEndianUnmarked", .input = Be(u"ABC\rxy"), .lines = u"ABC\r\nxy\r\n"},
        MakeTemplateCase{.name = "Utf16LittleEndianUnmarked",
                         .input = Le(u"ABC\nxy\n"),
                         .lines = u"ABC\r\nxy\r\n"},
        // The window drops a last odd byte too.
        MakeTemplateCase{.name = "Utf16OddByteDropped",
                         .input = "\xFF\xFE" + Le(u"ab") + "c",
                         .lines = u"ab\r\n"}),
    [](const auto& row) { return std::string(row.param.name); });

// A run with a FILE to read and -o FILE, in a folder of its own holding `files`.
struct FileRunCase {
  const char* name;
  // Names and contents before the run. The content "<folder>" stands for a folder of that name.
  std::map<std::string, std::string> files;
  const char* input;
  const char* output;
  cli::ExitCode exitCode = cli::ExitCode::Success;
  /// What `output` holds afterwards, where the run made it.
  std::optional<std::u16string> lines = std::nullopt;
};

void PrintTo(const FileRunCase& row, std::ostream* out) { *out << row.name; }

// Looks at the top level only. Binary mode keeps line ends as they are on disk, and the map makes
// the order of listing irrelevant.
std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] =
        entry.is_directory() ? "<folder>" : std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

class MakeTemplateFileTest : public ::testing::TestWithParam<FileRunCase> {};

TEST_P(MakeTemplateFileTest, WritesTheOutputWholeOrNotAtAll) {
  const FileRunCase& row = GetParam();
  const TempFolder folder;
  for (const auto& [name, bytes] : row.files) {
    // The same marker that FilesIn reports, so an untouched folder compares equal.
    if (bytes == "<folder>") {
      std::filesystem::create_directory(folder / name);
    } else {
      WriteBytes(folder / name, bytes);
    }
  }
  cli::Options options;
  options.mode = cli::Mode::MakeTemplate;
  options.inputPath = folder / row.input;
  options.inputName = u"in";
  options.outputPath = folder / row.output;
  options.outputName = u"out";

  // Does not stop the test on a mismatch, so the folder is compared even after a wrong exit code.
  EXPECT_EQ(cli::MakeTemplate(options), row.exitCode);

  // Starts from the files put there, so a case without lines demands an unchanged folder.
  std::map<std::string, std::string> expected = row.files;
  // Replaces the old content or adds a new entry. The key must be a plain file name, as FilesIn
  // gives no folder part.
  if (row.lines) expected[row.output] = Template(*row.lines);
  // Nothing else is left in the folder, the file written on the way least of all.
  EXPECT_EQ(FilesIn(folder.path), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MakeTemplateFileTest,
    ::testing::Values(
        FileRunCase{.name = "InPlace",
                    .files = {{"t.txt", "ab\ncd"}},
                    .input = "t.txt",
                    .output = "t.txt",
                    .lines = u"ab\r\ncd\r\n"},
        FileRunCase{.name = "OverAnotherFile",
                    .files = {{"in.txt", "ab\n"}, {"t.txt", "old"}},
                    .input = "in.txt",
                    .output = "t.txt",
                    .lines = u"ab\r\n"},
        FileRunCase{.name = "NewFile",
                    .files = {{"in.txt", "ab\n"}},
                    .input = "in.txt",
                    .output = "t.txt",
                    .lines = u"ab\r\n"},
        FileRunCase{.name = "MissingInput",
                    .files = {{"t.txt", "old"}},
                    .input = "in.txt",
                    .output = "t.txt",
                    .exitCode = cli::ExitCode::NoInput},
        // Standard output keeps the lines before a bad byte; a named file keeps what it had.
        FileRunCase{.name = "BadByteKeepsTheFile",
                    .files = {{"t.txt", "ok\n\xFF"}},
                    .input = "t.txt",
                    .output = "t.txt",
                    .exitCode = cli::ExitCode::DataError},
        FileRunCase{.name = "RenameOverAFolderFails",
                    .files = {{"in.txt", "ab\n"}, {"t.txt", "<folder>"}},
                    .input = "in.txt",
                    .output = "t.txt",
                    .exitCode = cli::ExitCode::IoError},
        FileRunCase{.name = "FolderOfOutputMissing",
                    .files = {{"in.txt", "ab\n"}},
                    .input = "in.txt",
                    .output = "no/t.txt",
                    .exitCode = cli::ExitCode::IoError}),
    [](const auto& row) { return std::string(row.param.name); });

struct GuessCase {
  const char* name;
  std::string head;
  cli::InputEncoding encoding;
};

void PrintTo(const GuessCase& row, std::ostream* out) { *out << row.name; }

class GuessEncodingTest : public ::testing::TestWithParam<GuessCase> {};

TEST_P(GuessEncodingTest, TellsTheEncodingByTheStart) {
  EXPECT_EQ(cli::GuessEncoding(GetParam().head), GetParam().encoding);
}

using cli::InputEncoding;

INSTANTIATE_TEST_SUITE_P(
    Table, GuessEncodingTest,
    ::testing::Values(GuessCase{"Empty", "", InputEncoding::Utf8},
                      GuessCase{"OneByte", std::string(1, '\0'), InputEncoding::Utf8},
                      GuessCase{"Utf8Signature", "\xEF\xBB\xBF", InputEncoding::Utf8},
                      GuessCase{"LittleEndianMark",
                                "\xFF\xFE"
                                "A",
                                InputEncoding::Utf16Le},
                      GuessCase{"BigEndianMark", "\xFE\xFF", InputEncoding::Utf16Be},
                      GuessCase{"ZerosAfter", Le(u"\u00e9ab"), InputEncoding::Utf16Le},
                      GuessCase{"ZerosBefore", Be(u"ab\u0101c"), InputEncoding::Utf16Be},
                      // A zero byte ends a line of UTF-8: a few of them are no UTF-16.
                      GuessCase{"LineEndingZerosOfUtf8", std::string("ab\0cd\0ef", 8),
                                InputEncoding::Utf8},
                      GuessCase{"ZerosOnBothSides", std::string(8, '\0'), InputEncoding::Utf8},
                      GuessCase{"Utf8Text", "caf\xC3\xA9", InputEncoding::Utf8}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quillora::testing
