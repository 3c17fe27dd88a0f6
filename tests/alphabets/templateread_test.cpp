#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "alphabets/loadalphabets.h"
#include "tests/alphabets/templatefiles.h"

namespace quillora {
namespace {

using testing::Bom;
using testing::Hex;
using testing::Le;

struct TemplateCase {
  const char* name;
  std::string bytes;
  std::vector<std::u16string> expected;
};

void PrintTo(const TemplateCase& row, std::ostream* out) { *out << row.name; }

std::u16string Run(char16_t unit, std::size_t count) { return std::u16string(count, unit); }

// Offset 4094 holds the last unit of the first 4096-byte load: a BOM and 2046 units lead up
// to it.
const std::u16string BeforeLoadEnd = Run(u'x', 2046);

std::vector<std::u16string> ShortLines(std::size_t count) {
  std::vector<std::u16string> lines;
  for (std::size_t i = 0; i < count; ++i)
    lines.push_back(u"line" + Run(static_cast<char16_t>(u'0' + i % 10), i % 7));
  return lines;
}

std::string CrLfJoined(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (const auto& line : lines) text += line + u"\r\n";
  return Le(text);
}

// The same file shapes at the end of the reader's first load, where the block refills.
const std::u16string BeforeBigLoadEnd = Run(u'x', Utf16TextReader::LoadSize / 2 - 2);

std::vector<TemplateCase> LoadEndCases() {
  const std::u16string& x = BeforeBigLoadEnd;
  return {
      {"CrEndsBigLoadLfStartsNext", Bom + Le(x + u"\r\ny"), {x, u"y"}},
      {"CrEndsBigLoadUnitStartsNext", Bom + Le(x + u"\ryz"), {x, u"yz"}},
      {"CrEndsBigLoadCrStartsNext", Bom + Le(x + u"\r\ry"), {x, u"", u"y"}},
      {"CrEndsBigLoadNulStartsNext", Bom + Le(x + std::u16string(u"\r\0y", 3)), {x, u"", u"y"}},
      {"CrEndsBigLoadOddByteStartsNext", Bom + Le(x + u"\r") + "Q", {x, u""}},
      {"LfEndsBigLoad", Bom + Le(x + u"\ny"), {x, u"y"}},
      {"LineEndsWithBigLoadOddByteAfter", Bom + Le(x + u"x") + "Q", {x + u"x"}},
      {"LineCrossesBigLoadEnd", Bom + Le(Run(u'a', 10) + u"\n" + x + u"\n"), {Run(u'a', 10), x}},
      {"ShortLinesAcrossBigLoads", Bom + CrLfJoined(ShortLines(20000)), ShortLines(20000)},
  };
}

// The reads past the first load end at LoadSize + k * ReadSize bytes; the same shapes there,
// among short lines and at the end of one long line.
const std::u16string BeforeReadEnd =
    Run(u'x', (Utf16TextReader::LoadSize + Utf16TextReader::ReadSize) / 2 - 2);

std::vector<TemplateCase> ReadEndCases() {
  const std::u16string& x = BeforeReadEnd;
  // Short lines of 7 units and a CR LF each, up to the unit before a read's end.
  const std::vector<std::u16string> lines(x.size() / 9, u"abcdefg");
  const std::u16string run(x.size() - 9 * lines.size(), u'y');
  std::u16string shortText;
  for (const auto& line : lines) shortText += line + u"\r\n";
  const auto with = [&](std::u16string last, std::vector<std::u16string> more) {
    std::vector<std::u16string> all = lines;
    all.push_back(last);
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  return {
      {"CrEndsReadLfStartsNext", Bom + Le(x + u"\r\ny"), {x, u"y"}},
      {"CrEndsReadUnitStartsNext", Bom + Le(x + u"\ryz"), {x, u"yz"}},
      {"CrEndsReadCrStartsNext", Bom + Le(x + u"\r\ry"), {x, u"", u"y"}},
      {"CrEndsReadOddByteAfter", Bom + Le(x + u"\r") + "Q", {x, u""}},
      {"LfEndsRead", Bom + Le(x + u"\n\n"), {x, u""}},
      {"ReadEndsWithOddByte", Bom + Le(x + u"x") + "Q", {x + u"x"}},
      {"ShortLinesCrEndsReadLfStartsNext", Bom + Le(shortText + run + u"\r\nz"), with(run, {u"z"})},
      {"ShortLinesCrEndsReadNulStartsNext", Bom + Le(shortText + run + std::u16string(u"\r\0z", 3)),
       with(run, {u"", u"z"})},
      {"ShortLinesLineCrossesRead", Bom + Le(shortText + run + u"w\nz"), with(run + u"w", {u"z"})},
  };
}

// A line longer than two loads goes on straight from the file into its storage, a load at a
// time; the third load's last unit sits at unit 98302 of the first line.
std::vector<TemplateCase> LongLineCases() {
  const std::u16string x = Run(u'x', 98302);
  return {
      {"CrEndsStraightReadLfStartsNext", Bom + Le(x + u"\r\ny"), {x, u"y"}},
      {"CrEndsStraightReadUnitStartsNext", Bom + Le(x + u"\ryz"), {x, u"yz"}},
      {"CrEndsStraightReadOddByteAfter", Bom + Le(x + u"\r") + "Q", {x, u""}},
      {"LfEndsStraightRead", Bom + Le(x + u"\n\n"), {x, u""}},
      {"StraightReadEndsWithOddByte", Bom + Le(x + u"x") + "Q", {x + u"x"}},
      {"LongLineThenShortLines",
       Bom + Le(Run(u'y', 100000) + std::u16string(u"\r\na\nb\r\n\0c", 10)),
       {Run(u'y', 100000), u"a", u"b", u"", u"c"}},
      {"LineOfManyStraightReads", Bom + Le(Run(u'z', 300001)), {Run(u'z', 300001)}},
  };
}

const std::vector<TemplateCase>& Cases() {
  static const std::vector<TemplateCase> cases = [] {
    std::vector<TemplateCase> rows = {
        {"EmptyFile", "", {}},
        {"OneByte", "a", {}},
        {"BomOnly", Bom, {}},
        {"BomAndOneByte", Bom + "a", {u""}},
        {"Abc", Bom + Le(u"abc"), {u"abc"}},
        {"CrLfAfterLastLine", Bom + Le(u"abc\r\n"), {u"abc"}},
        {"TwoCrLf", Bom + Le(u"abc\r\n\r\n"), {u"abc", u""}},
        {"OnlyCrLf", Bom + Le(u"\r\n"), {u""}},
        {"OnlyLf", Bom + Le(u"\n"), {u""}},
        {"LfCrAndCrLfMixed", Bom + Le(u"a\nb\rc\r\nd"), {u"a", u"b", u"c", u"d"}},
        {"CrThenCrLf", Bom + Le(u"ab\r\r\nc"), {u"ab", u"", u"c"}},
        {"LfThenCr", Bom + Le(u"ab\n\rc"), {u"ab", u"", u"c"}},
        {"NulEndsLine", Bom + Le(std::u16string(u"ab\0cd", 5)), {u"ab", u"cd"}},
        {"TwoNuls", Bom + Le(std::u16string(u"ab\0\0cd", 6)), {u"ab", u"", u"cd"}},
        {"CrThenNul", Bom + Le(std::u16string(u"ab\r\0cd", 6)), {u"ab", u"", u"cd"}},
        {"CrAtEnd", Bom + Le(u"abc\r"), {u"abc"}},
        {"NoBomLosesFirstUnit", Le(u"abc\r\ndef"), {u"bc", u"def"}},
        // Read little-endian all the same: every unit comes out byte-swapped, line ends too.
        {"BigEndianFile",
         "\xFE\xFF" + std::string("\0a\0b\0\r\0\n\0c\0d\0\r\0\n", 16),
         {u"\u6100\u6200\u0D00\u0A00\u6300\u6400\u0D00\u0A00"}},
        {"OddFinalByteLetter", Bom + Le(u"abc") + "Q", {u"abc"}},
        {"OddFinalByteLf", Bom + Le(u"abc") + "\n", {u"abc"}},
        {"OddFinalByteCr", Bom + Le(u"abc") + "\r", {u"abc"}},
        {"OddFinalByteNul", Bom + Le(u"abc") + std::string(1, '\0'), {u"abc"}},
        {"CrLfThenOddByte", Bom + Le(u"abc\r\n") + "Q", {u"abc", u""}},
        {"LfThenOddByte", Bom + Le(u"abc\n") + "Q", {u"abc", u""}},
        // A lone byte after a carriage return is not part of the line end: it ends one more,
        // empty, line, as it does after a line feed.
        {"CrThenOddByte", Bom + Le(u"abc\r") + "Q", {u"abc", u""}},
        {"IdenticalLines", Bom + Le(u"abc\nabc"), {u"abc", u"abc"}},
        {"SpacesKept", Bom + Le(u"  a b  \r\n\t"), {u"  a b  ", u"\t"}},
        {"SurrogatesAndInnerBomPassThrough",
         Bom + Le(u"\xD83D\xDE00\xFEFF\xDC00\n\xD800"),
         {u"\xD83D\xDE00\xFEFF\xDC00", u"\xD800"}},
        {"Line2047Units", Bom + Le(Run(u'q', 2047) + u"\r\nz"), {Run(u'q', 2047), u"z"}},
        {"Line2048Units", Bom + Le(Run(u'q', 2048) + u"\r\nz"), {Run(u'q', 2048), u"z"}},
        {"Line2049Units", Bom + Le(Run(u'q', 2049) + u"\r\nz"), {Run(u'q', 2049), u"z"}},
        {"Line4096Units", Bom + Le(Run(u'q', 4096) + u"\nz"), {Run(u'q', 4096), u"z"}},
        {"LineOf9000Units", Bom + Le(Run(u'\x0416', 9000)), {Run(u'\x0416', 9000)}},
        {"CrEndsLoadLfStartsNext", Bom + Le(BeforeLoadEnd + u"\r\ny"), {BeforeLoadEnd, u"y"}},
        {"CrEndsLoadUnitStartsNext", Bom + Le(BeforeLoadEnd + u"\ryz"), {BeforeLoadEnd, u"yz"}},
        {"CrEndsLoadCrStartsNext", Bom + Le(BeforeLoadEnd + u"\r\ry"), {BeforeLoadEnd, u"", u"y"}},
        {"CrEndsLoadNulStartsNext",
         Bom + Le(BeforeLoadEnd + std::u16string(u"\r\0y", 3)),
         {BeforeLoadEnd, u"", u"y"}},
        {"CrEndsLoadOddByteStartsNext",
         Bom + Le(BeforeLoadEnd + u"\r") + "Q",
         {BeforeLoadEnd, u""}},
        {"LfEndsLoad", Bom + Le(BeforeLoadEnd + u"\ny"), {BeforeLoadEnd, u"y"}},
        {"LineEndsWithLoadOddByteAfter", Bom + Le(Run(u'x', 2047)) + "Q", {Run(u'x', 2047)}},
        {"LineCrossesLoadEnd",
         Bom + Le(Run(u'x', 2040) + u"\n" + Run(u'y', 20) + u"\n"),
         {Run(u'x', 2040), Run(u'y', 20)}},
        {"ManyShortLinesOverSeveralLoads", Bom + CrLfJoined(ShortLines(3000)), ShortLines(3000)},
    };
    for (TemplateCase& row : LoadEndCases()) rows.push_back(std::move(row));
    for (TemplateCase& row : LongLineCases()) rows.push_back(std::move(row));
    for (TemplateCase& row : ReadEndCases()) rows.push_back(std::move(row));
    return rows;
  }();
  return cases;
}

// Every way the reader can take a file: each must give the same lines.
struct ReadWay {
  const char* name;
  BlockMode blockMode;
  LineScan lineScan;
};

void PrintTo(const ReadWay& way, std::ostream* out) { *out << way.name; }

const ReadWay Ways[] = {
    {"WithBlock", BlockMode::WithBlock, LineScan::Sse2},
    {"WithBlockPortableScan", BlockMode::WithBlock, LineScan::Portable},
    {"WithoutBlock", BlockMode::WithoutBlock, ChooseLineScan()},
};

class TemplateReadTest : public ::testing::TestWithParam<std::tuple<TemplateCase, ReadWay>> {};

TEST_P(TemplateReadTest, GivesTheLinesAndClosesTheFile) {
  const auto& [templateCase, way] = GetParam();
  if (!CanRun(way.lineScan))
    GTEST_SKIP() << LineScanName(way.lineScan) << ": this build cannot run it";
  testing::TempFolder folder;
  const auto path = folder / "template.txt";
  testing::WriteBytes(path, templateCase.bytes);
  const int freeBefore = testing::LowestFreeDescriptor();

  const TemplateResult result =
      ReadTemplate(path, ReaderOptions{.blockMode = way.blockMode, .lineScan = way.lineScan});

  EXPECT_TRUE(result.opened) << result.failure;
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(Hex(result.alphabets), Hex(templateCase.expected));
  EXPECT_EQ(testing::LowestFreeDescriptor(), freeBefore) << "the file was left open";
}

INSTANTIATE_TEST_SUITE_P(
    Files, TemplateReadTest,
    ::testing::Combine(::testing::ValuesIn(Cases()), ::testing::ValuesIn(Ways)),
    [](const ::testing::TestParamInfo<std::tuple<TemplateCase, ReadWay>>& row) {
      return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
    });

// The line rules, unit by unit, as plainly as they can be written.
std::vector<std::u16string> ReferenceLines(const std::string& bytes) {
  const auto unitAt = [&](std::size_t at) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  std::vector<std::u16string> lines;
  std::size_t at = std::min<std::size_t>(bytes.size(), 2);
  while (at < bytes.size()) {
    std::u16string line;
    for (;;) {
      if (bytes.size() - at < 2) {
        at = bytes.size();
        break;
      }
      const char16_t unit = unitAt(at);
      at += 2;
      if (unit == 0x0000 || unit == 0x000A) break;
      if (unit == 0x000D) {
        if (bytes.size() - at >= 2 && unitAt(at) == 0x000A) at += 2;
        break;
      }
      line.push_back(unit);
    }
    lines.push_back(line);
  }
  return lines;
}

// Files of random lines and line ends, long enough to span several loads of the block (and
// some several reads past it), so that every kind of line end meets a load's end somewhere.
TEST(TemplateReadTest, RandomFilesGiveTheReferenceLines) {
  std::mt19937 random(20261222);
  const char16_t pieces[] = {u'a', u'\x0416', u'\r', u'\n', u'\0', u'\xD83D', u'\x0D0A'};
  for (int file = 0; file < 24; ++file) {
    std::string bytes = Bom;
    const std::size_t units = 40000 + random() % 200000 + (file % 6 == 0 ? 1200000 : 0);
    std::u16string text;
    while (text.size() < units) {
      const char16_t unit = pieces[random() % std::size(pieces)];
      // Now and then a line longer than two loads.
      const std::size_t repeat = random() % 50 == 0  ? 70000 + random() % 40000
                                 : random() % 4 == 0 ? 1 + random() % 300
                                                     : 1;
      text.append(repeat, random() % 50 == 0 ? u'a' : unit);
    }
    bytes += Le(text);
    if (random() % 2 == 0) bytes += "Q";
    testing::TempFolder folder;
    testing::WriteBytes(folder / "template.txt", bytes);
    const std::vector<std::string> expected = Hex(ReferenceLines(bytes));
    // Without the block the reader makes a call per unit; the table above holds it to the rest.
    for (const ReadWay& way : Ways) {
      if (way.blockMode == BlockMode::WithoutBlock || !CanRun(way.lineScan)) continue;
      // Runs of line ends can make more lines than a template may keep.
      const TemplateResult result = ReadTemplate(
          folder / "template.txt", {.blockMode = way.blockMode,
                                    .lineBudget = std::numeric_limits<std::size_t>::max(),
                                    .lineScan = way.lineScan});
      ASSERT_TRUE(result.complete);
      ASSERT_EQ(Hex(result.alphabets), expected) << "file " << file << " " << way.name;
    }
  }
}

}  // namespace
}  // namespace quillora
