// --check-template over templates whose lines hold many of what it reports, each explained
// under a memory limit: the report lists the first few of each kind and counts the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string>

#include "alphabets/templateformat.h"
#include "cli/checktemplate.h"
#include "tests/common/memorylimit.h"
#include "tests/common/testsupport.h"

namespace quillora::cli {
namespace {

using testing::Bom;
using testing::Le;

constexpr std::size_t MiB = std::size_t{1} << 20;

// The file itself is read whole; the report may add little to it.
constexpr std::size_t MemoryLimit = TemplateByteBudget + 8 * MiB;

// One row of the table below. The test turns `piece` and `units` into a one-line template file and
// compares the report's line for it, including its line end, with `expectedLine`.
struct ReportCase {
  // Also the suffix of the generated test's name, so it keeps to characters GoogleTest accepts
  // there: letters, digits and underscores.
  const char* name;
  /// Repeated to fill the line; `units` 0 takes it once.
  std::u16string piece;
  // Counted in UTF-16 code units, not in repetitions of `piece`, so the last repetition may be cut
  // short.
  std::size_t units = 0;
  /// The report's line for the template's one line, whole.
  std::string expectedLine;
};

// GoogleTest prints a failing row through this operator, which keeps the message to the row's
// name.
std::ostream& operator<<(std::ostream& out, const ReportCase& row) { return out << row.name; }

struct WholeCheck {
  TemplateCheck check;
  std::string report;
};

// Joins the report's pieces into one string. That string counts towards the peak when this runs
// inside `PeakWithin`, so a report that listed every finding of a long line would break the limit.
WholeCheck CheckWhole(const std::filesystem::path& path) {
  WholeCheck whole;
  whole.check =
      CheckTemplate(path, u"t.txt", true, [&](std::string_view piece) { whole.report += piece; });
  return whole;
}

class CheckTemplateReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(CheckTemplateReportTest, ListsTheFirstFewAndCountsTheRest) {
  const ReportCase& row = GetParam();
  testing::TempFolder folder;
  const auto path = folder / "template.txt";
  {
    // The bytes live only in this block. They can reach the whole template budget, so they are
    // freed before the measured check starts.
    std::string bytes = Bom;
    const std::string piece = Le(row.piece);
    const std::size_t units = row.units == 0 ? row.piece.size() : row.units;
    bytes.reserve(2 + 2 * units);
    while (bytes.size() < 2 + 2 * units) bytes += piece;
    // Cuts the overshoot of the last repetition. With a surrogate pair as the piece and 33554431
    // units, 16777216 pairs are appended and the last one loses its second half, which is the lone
    // surrogate that row expects.
    bytes.resize(2 + 2 * units);
    testing::WriteBytes(path, bytes);
  }

  WholeCheck whole;
  const std::size_t peak = testing::PeakWithin(MemoryLimit, [&] { whole = CheckWhole(path); });

  EXPECT_EQ(whole.check.exitCode, ExitCode::Success);
  EXPECT_EQ(whole.check.error, "");
  const std::string& report = whole.report;
  // The leading line end ties the match to the start of a line; the report has a line of its own
  // before this one.
  const std::size_t lineStart = report.find("\nline 1: ");
  // Stops here when nothing was found, because `npos + 1` wraps to 0 and the comparison below
  // would read from the report's start.
  ASSERT_NE(lineStart, std::string::npos) << report;
  const std::size_t lineEnd = report.find('\n', lineStart + 1);
  // The length runs one past the text, so the line end is compared too and nothing may follow the
  // last expected remark.
  EXPECT_EQ(report.substr(lineStart + 1, lineEnd - lineStart), row.expectedLine);
  EXPECT_LE(peak, MemoryLimit);
}

// Half the budget in code units, less one for the two bytes of the byte order mark: 2 + 2 *
// 33554431 = 67108864 bytes. The line has no line end, so it fills the file exactly.
constexpr std::size_t LongestLine = TemplateByteBudget / 2 - 1;
// Position p stands for code unit 64 + p: 1 is 'A' (65), 58 is 'z' (122) and 59 is '{' (123).
const std::string Reaches59 =
    "reaches A-Z, a-z and further (positions 59 and on stand for '{' and the code units after "
    "it)";
const std::string PairsNote =
    ": each takes two positions, comes out whole only where its two letters stand side by side "
    "in that order, and shifts every later letter by one";

// The chaining numbers follow from position p standing for code unit 64 + p, modulo 65,536. U+24B6
// is 9398, hence position 9334 and every 65,536th after it, the last within the line being 9334 +
// 511 * 65536 = 33498230. Each of the 33498229 positions before that one is replaced again; four
// are listed, which leaves 33498225.
INSTANTIATE_TEST_SUITE_P(
    Lines, CheckTemplateReportTest,
    ::testing::Values(
        ReportCase{.name = "FourLoneSurrogatesAllListed",
                   .piece = u"\xD800\xD800\xD800\xD800",
                   .expectedLine = "line 1: 4 code units; reaches A-D only; 4 lone surrogates at "
                                   "positions 1, 2, 3, 4\n"},
        ReportCase{.name = "FiveLoneSurrogatesOneCounted",
                   .piece = u"\xDC00\xDC00\xDC00\xDC00\xDC00",
                   .expectedLine = "line 1: 5 code units; reaches A-E only; 5 lone surrogates at "
                                   "positions 1, 2, 3, 4 and 1 more\n"},
        ReportCase{.name = "FivePairsOneCounted",
                   .piece = u"\U0001D400\U0001D400\U0001D400\U0001D400\U0001D400",
                   .expectedLine = "line 1: 10 code units; reaches A-J only; 5 characters above "
                                   "U+FFFF at positions 1-2, 3-4, 5-6, 7-8 and 1 more" +
                                   PairsNote + "\n"},
        ReportCase{.name = "FiveChainsOneCounted",
                   .piece = u"BCDEFG",
                   .expectedLine =
                       "line 1: 6 code units; reaches A-F only; chaining: position 1 ('A') puts "
                       "in 'B', which position 2 replaces again; chaining: position 2 ('B') puts "
                       "in 'C', which position 3 replaces again; chaining: position 3 ('C') puts "
                       "in 'D', which position 4 replaces again; chaining: position 4 ('D') puts "
                       "in 'E', which position 5 replaces again; 1 more letters are replaced "
                       "again\n"},
        // The longest line a template holds; past the wrap-around at 65,536 positions nearly
        // every unit is replaced again.
        ReportCase{.name = "LongestLineOfOneLetterChainsNearlyEverywhere",
                   .piece = u"\x24B6",
                   .units = LongestLine,
                   .expectedLine =
                       "line 1: 33554431 code units; " + Reaches59 +
                       "; chaining: position 1 ('A') puts in U+24B6, which position 9334 "
                       "replaces again; chaining: position 2 ('B') puts in U+24B6, which "
                       "position 9334 replaces again; chaining: position 3 ('C') puts in "
                       "U+24B6, which position 9334 replaces again; chaining: position 4 ('D') "
                       "puts in U+24B6, which position 9334 replaces again; 33498225 more "
                       "letters are replaced again\n"},
        ReportCase{.name = "LongestLineOfLoneSurrogates",
                   .piece = u"\xD800",
                   .units = LongestLine,
                   .expectedLine =
                       "line 1: 33554431 code units; " + Reaches59 +
                       "; 33554431 lone surrogates at positions 1, 2, 3, 4 and 33554427 more; "
                       "chaining: position 1 ('A') puts in U+D800, which position 55232 "
                       "replaces again; chaining: position 2 ('B') puts in U+D800, which "
                       "position 55232 replaces again; chaining: position 3 ('C') puts in "
                       "U+D800, which position 55232 replaces again; chaining: position 4 ('D') "
                       "puts in U+D800, which position 55232 replaces again; 33544123 more "
                       "letters are replaced again\n"},
        ReportCase{.name = "LongestLineOfSurrogatePairs",
                   .piece = u"\U0001D400",
                   .units = LongestLine,
                   .expectedLine =
                       "line 1: 33554431 code units; " + Reaches59 +
                       "; 16777215 characters above U+FFFF at positions 1-2, 3-4, 5-6, 7-8 and "
                       "16777211 more" +
                       PairsNote + "; 1 lone surrogate at position 33554431" +
                       "; chaining: position 1 ('A') puts in U+D835, which position 55285 "
                       "replaces again; chaining: position 2 ('B') puts in U+DC00, which "
                       "position 56256 replaces again; chaining: position 3 ('C') puts in "
                       "U+D835, which position 55285 replaces again; chaining: position 4 ('D') "
                       "puts in U+DC00, which position 56256 replaces again; 33544661 more "
                       "letters are replaced again\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// A template of many short lines makes a report many times its size; written out as it is
// made, the report is never held whole.
TEST(CheckTemplateReportWriterTest, ReportOfManyLinesIsNotHeldWhole) {
  testing::TempFolder folder;
  const auto path = folder / "template.txt";
  // Sets off three kinds of remark, each with five findings, so each lists four and counts one.
  // The lone low surrogates stand before the pairs: a low surrogate followed by a high one joins
  // nothing.
  const std::u16string line =
      u"BCDEFG\xDC00\xDC00\xDC00\xDC00\xDC00\U0001D400\U0001D400"
      u"\U0001D400\U0001D400\U0001D400";
  {
    std::string bytes = Bom;
    for (std::size_t k = 0; k < TemplateLineBudget; ++k) bytes += Le(line + u"\r\n");
    testing::WriteBytes(path, bytes);
  }
  // The mark's two bytes, then 21 units and the two of the line end for each line, at two bytes a
  // unit.
  const std::size_t fileSize = 2 + TemplateLineBudget * 2 * (line.size() + 2);

  std::size_t reportSize = 0;
  std::size_t linesWritten = 0;
  TemplateCheck check;
  const std::size_t peak = testing::PeakWithin(fileSize + 8 * MiB, [&] {
    // Only sizes are kept and each piece is dropped, so the measured peak is the checker's own and
    // not that of a collected report.
    check = CheckTemplate(path, u"t.txt", true, [&](std::string_view piece) {
      reportSize += piece.size();
      linesWritten += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
    });
  });
  EXPECT_EQ(check.exitCode, ExitCode::Success);
  EXPECT_LE(peak, fileSize + 8 * MiB);

  // Collects the same report whole, outside the measured run since it would count against the
  // limit there.
  EXPECT_EQ(reportSize, CheckWhole(path).report.size());
  // Keeps the memory check meaningful, as a report small beside the file could be held whole
  // without showing. Each template line takes 46 bytes, so its report must average more than 368.
  EXPECT_GT(reportSize, 8 * fileSize);
  // One line end for each template line and one for the line before them.
  EXPECT_EQ(linesWritten, 1 + TemplateLineBudget);
}

}  // namespace
}  // namespace quillora::cli
