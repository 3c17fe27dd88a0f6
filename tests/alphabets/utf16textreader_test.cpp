/*
 * Drives Utf16TextReader directly through small files, mostly once with its block and once
 * without. One suite plays scripted steps against a single reader, so a step also shows where the
 * one before it left the position. Others cover opening, moving, closing, the limit on a line's
 * length, and NextLines stopping at a count. The reader hands out a BOM like any other unit, so
 * tests that want it gone read one unit first.
 */
#include "alphabets/utf16textreader.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "tests/alphabets/templatefiles.h"
#include "tests/common/pathtestname.h"
#include "tests/common/requiredpaths.h"

namespace quillora {
namespace {

using testing::Bom;
using testing::Hex;
using testing::Le;

// The three step types name the call to make and hold the result it must give.
struct AtEndIs {
  bool end;
};
struct ReadUnitIs {
  char16_t unit;
};
struct NextLineIs {
  std::u16string line;
};
using Step = std::variant<AtEndIs, ReadUnitIs, NextLineIs>;

// The steps run in order on one reader, and its position carries over from step to step.
struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<Step> steps;
};

void PrintTo(const ReaderCase& row, std::ostream* out) { *out << row.name; }

const std::vector<ReaderCase>& Cases() {
  // At the end of the file ReadUnit gives 0 and NextLine an empty line, neither of them an error.
  // A lone last byte is read as the low half of a unit, so F0 gives 0x00F0. After "a" and CR the
  // reader looks for an LF, finds half a unit and leaves it: AtEnd is still false and ReadUnit
  // gives Q.
  static const std::vector<ReaderCase> cases = {
      {"EmptyFileAtEndAtOnceAndAgain",
       "",
       {AtEndIs{true}, AtEndIs{true}, ReadUnitIs{0}, AtEndIs{true}, NextLineIs{u""}}},
      {"OneByteIsTheLowByte", "A", {AtEndIs{false}, ReadUnitIs{0x0041}, AtEndIs{true}}},
      {"OneByteHighValue", "\xF0", {ReadUnitIs{0x00F0}, AtEndIs{true}, ReadUnitIs{0}}},
      {"AtEndMovesNothing",
       Bom + Le(u"ab"),
       {AtEndIs{false}, AtEndIs{false}, AtEndIs{false}, ReadUnitIs{0xFEFF}, AtEndIs{false},
        AtEndIs{false}, ReadUnitIs{u'a'}, ReadUnitIs{u'b'}, AtEndIs{true}, AtEndIs{true}}},
      {"NextLineAfterTheEndIsEmpty",
       Le(u"ab"),
       {NextLineIs{u"ab"}, AtEndIs{true}, NextLineIs{u""}, NextLineIs{u""}}},
      {"UnitsAndLinesInterleaved",
       Le(u"ab\r\ncd\ref"),
       {ReadUnitIs{u'a'}, NextLineIs{u"b"}, ReadUnitIs{u'c'}, NextLineIs{u"d"}, AtEndIs{false},
        NextLineIs{u"ef"}, AtEndIs{true}}},
      {"ReadUnitAfterCrLooksAhead", Le(u"\rx"), {NextLineIs{u""}, ReadUnitIs{u'x'}}},
      {"OddByteAfterCrStays",
       Le(u"a\r") + "Q",
       {NextLineIs{u"a"}, AtEndIs{false}, ReadUnitIs{u'Q'}}},
  };
  return cases;
}

class ReaderStepsTest : public ::testing::TestWithParam<std::tuple<ReaderCase, BlockMode>> {};

TEST_P(ReaderStepsTest, EachStepGivesItsResult) {
  const auto& [readerCase, blockMode] = GetParam();
  testing::TempFolder folder;
  testing::WriteBytes(folder / "file", readerCase.bytes);
  Utf16TextReader reader;
  ASSERT_TRUE(reader.OpenForReading(folder / "file", {.blockMode = blockMode}));

  for (std::size_t i = 0; i < readerCase.steps.size(); ++i) {
    // Steps are counted from 1 in failure messages.
    SCOPED_TRACE("step " + std::to_string(i + 1));
    const Step& step = readerCase.steps[i];
    if (const auto* atEnd = std::get_if<AtEndIs>(&step)) {
      EXPECT_EQ(reader.AtEnd(), atEnd->end);
    } else if (const auto* unit = std::get_if<ReadUnitIs>(&step)) {
      EXPECT_EQ(Hex(std::u16string(1, reader.ReadUnit())), Hex(std::u16string(1, unit->unit)));
    } else {
      // The string starts out filled to show that NextLine replaces its content instead of
      // appending to it. std::get throws if a new step type is added without a branch of its own
      // here.
      std::u16string line = u"left over";
      ASSERT_TRUE(reader.NextLine(line));
      EXPECT_EQ(Hex(line), Hex(std::get<NextLineIs>(step).line));
    }
  }
}

std::string ModeName(BlockMode mode) {
  return mode == BlockMode::WithBlock ? "WithBlock" : "WithoutBlock";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ReaderStepsTest,
    ::testing::Combine(::testing::ValuesIn(Cases()),
                       ::testing::Values(BlockMode::WithBlock, BlockMode::WithoutBlock)),
    [](const ::testing::TestParamInfo<std::tuple<ReaderCase, BlockMode>>& row) {
      return std::string(std::get<0>(row.param).name) + "_" + ModeName(std::get<1>(row.param));
    });

// GoogleTest makes a new fixture for each test, so the files of one are not seen by another.
class ReaderTest : public ::testing::TestWithParam<BlockMode> {
 protected:
  testing::TempFolder folder;
};

// After a failed open the reader must be harmless to use: it reports the end, so a loop over its
// lines does not start, and it can be closed.
TEST_P(ReaderTest, MissingFileDoesNotOpen) {
  Utf16TextReader reader;
  EXPECT_FALSE(reader.OpenForReading(folder / "absent", {.blockMode = GetParam()}));
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_FALSE(reader.OpenFailure().empty());
  EXPECT_TRUE(reader.AtEnd());
  reader.Close();
}

TEST_P(ReaderTest, MovedReaderGoesOnWhereItStood) {
  testing::WriteBytes(folder / "file", Le(u"one\ntwo\nthree"));
  const int freeBefore = testing::LowestFreeDescriptor();
  {
    // The inner block ends the lives of all three readers before the descriptors are compared.
    // None is closed by hand, so the destructors have to do it.
    Utf16TextReader first;
    ASSERT_TRUE(first.OpenForReading(folder / "file", {.blockMode = GetParam()}));
    std::u16string line;
    ASSERT_TRUE(first.NextLine(line));
    Utf16TextReader second(std::move(first));
    // The file and the position have gone to second, and first now reports the end. The next line
    // read is "two", so nothing was skipped or read twice on the way.
    EXPECT_TRUE(first.AtEnd());
    ASSERT_TRUE(second.NextLine(line));
    EXPECT_EQ(Hex(line), Hex(u"two"));
    Utf16TextReader third;
    third = std::move(second);
    ASSERT_TRUE(third.NextLine(line));
    EXPECT_EQ(Hex(line), Hex(u"three"));
  }
  EXPECT_EQ(testing::LowestFreeDescriptor(), freeBefore) << "the destructor left the file open";
}

TEST_P(ReaderTest, CloseReleasesTheFileAndReopenStartsOver) {
  testing::WriteBytes(folder / "file", Le(u"ab"));
  const int freeBefore = testing::LowestFreeDescriptor();
  Utf16TextReader reader;
  ASSERT_TRUE(reader.OpenForReading(folder / "file", {.blockMode = GetParam()}));
  EXPECT_EQ(reader.ReadUnit(), u'a');
  // Opened again without a Close in between. The next unit is "a", not "b", and since there is a
  // single Close below, the final check also shows that the first opening was released.
  ASSERT_TRUE(reader.OpenForReading(folder / "file", {.blockMode = GetParam()}));
  EXPECT_EQ(reader.ReadUnit(), u'a');
  reader.Close();
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(testing::LowestFreeDescriptor(), freeBefore);
}

// The limit is inclusive: 5000 units pass under a limit of 5000 and 5001 fail.
struct LimitCase {
  const char* name;
  std::size_t lineUnits;
  std::size_t limit;
  bool fits;
};

void PrintTo(const LimitCase& row, std::ostream* out) { *out << row.name; }

class LineLimitTest : public ::testing::TestWithParam<std::tuple<LimitCase, BlockMode>> {};

TEST_P(LineLimitTest, LineBeyondTheMemoryAtHandFails) {
  const auto& [limitCase, blockMode] = GetParam();
  testing::TempFolder folder;
  const std::u16string longLine(limitCase.lineUnits, u'w');
  // The long line ends in an LF with text after it, so its length is settled by a line end and not
  // by the end of the file.
  testing::WriteBytes(folder / "file", Le(longLine + u"\nnext"));
  Utf16TextReader reader;
  ASSERT_TRUE(reader.OpenForReading(folder / "file",
                                    {.blockMode = blockMode, .lineUnitLimit = limitCase.limit}));
  std::u16string line;
  ASSERT_EQ(reader.NextLine(line), limitCase.fits);
  // After a failure the content of line is left unchecked.
  if (limitCase.fits) {
    EXPECT_EQ(line.size(), longLine.size());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, LineLimitTest,
    ::testing::Combine(::testing::Values(LimitCase{"FillsFirstBuffer", 2048, 2048, true},
                                         LimitCase{"OneBeyondFirstBuffer", 2049, 2048, false},
                                         LimitCase{"GrowsUpToTheLimit", 5000, 5000, true},
                                         LimitCase{"OneBeyondTheLimit", 5001, 5000, false},
                                         LimitCase{"EmptyLineUnderTinyLimit", 0, 100, true},
                                         LimitCase{"BeyondTinyLimit", 101, 100, false}),
                       ::testing::Values(BlockMode::WithBlock, BlockMode::WithoutBlock)),
    [](const ::testing::TestParamInfo<std::tuple<LimitCase, BlockMode>>& row) {
      return std::string(std::get<0>(row.param).name) + "_" + ModeName(std::get<1>(row.param));
    });

// NextLines that stops at its count leaves the reader right after the last line it took,
// wherever that falls: what follows reads on line by line as if no line had been taken at
// once.
struct CountCase {
  const char* name;
  std::string bytes;
  std::size_t count;
};

void PrintTo(const CountCase& row, std::ostream* out) { *out << row.name; }

std::string ShortLinesOver(std::size_t bytes) {
  std::string file = Bom;
  for (std::size_t i = 0; file.size() < bytes; ++i) {
    file += Le(std::u16string(i % 5, u'k') + (i % 3 == 0 ? u"\r\n" : u"\n"));
  }
  return file;
}

const std::vector<CountCase>& CountCases() {
  // At 100 bytes for 15 lines, 22000 lines end near byte 146700 and 190000 near byte 1266700.
  // Which read those places fall in depends on LoadSize and ReadSize, so the counts go with them.
  constexpr auto ReadEnd =
      static_cast<std::size_t>(Utf16TextReader::LoadSize + Utf16TextReader::ReadSize);
  static const std::vector<CountCase> cases = {
      {"CountInTheFirstLoad", Bom + Le(u"a\nb\r\nc\rd"), 2},
      {"CountBeforeCrLf", Bom + Le(u"a\nb\r\n\r\nc"), 2},
      {"CountBeforeLoneByte", Bom + Le(u"a\nb\n") + "Q", 2},
      {"CountBeforeLastLineWithoutEnd", Bom + Le(u"a\nb\nlast"), 2},
      {"CountIsEveryLine", Bom + Le(u"a\nb\nc"), 3},
      {"CountOfOne", Bom + Le(std::u16string(u"\0\0\0", 3)), 1},
      {"CountInTheFirstRead", ShortLinesOver(200000), 22000},
      {"CountInTheSecondRead", ShortLinesOver(ReadEnd + 300000), 190000},
  };
  return cases;
}

class NextLinesCountTest : public ::testing::TestWithParam<std::tuple<CountCase, LineScan>> {};

TEST_P(NextLinesCountTest, RestReadsOnAfterTheLastLineTaken) {
  const auto& [countCase, scan] = GetParam();
  QUILLORA_SKIP_UNLESS_RUNNABLE(CanRun(scan), LineScanName(scan));
  testing::TempFolder folder;
  testing::WriteBytes(folder / "file", countCase.bytes);
  std::vector<std::u16string> oneByOne;
  Utf16TextReader plain;
  ASSERT_TRUE(plain.OpenForReading(folder / "file", {.blockMode = BlockMode::WithoutBlock}));
  // Drops the BOM, which would otherwise be the first unit of the first line. The other reader
  // does the same below.
  plain.ReadUnit();
  for (std::u16string line; !plain.AtEnd();) {
    ASSERT_TRUE(plain.NextLine(line));
    oneByOne.push_back(line);
  }
  ASSERT_GE(oneByOne.size(), countCase.count);

  Utf16TextReader reader;
  ASSERT_TRUE(reader.OpenForReading(folder / "file", {.lineScan = scan}));
  reader.ReadUnit();
  AlphabetList list;
  ASSERT_TRUE(reader.NextLines(list, countCase.count));
  ASSERT_EQ(list.size(), countCase.count);
  // The lines taken at once and those read singly afterwards are joined and compared as one list.
  // If NextLines stopped between a CR and its LF, or went a line too far, an extra or missing line
  // would show here.
  std::vector<std::u16string> lines = testing::Strings(list);
  for (std::u16string line; !reader.AtEnd();) {
    ASSERT_TRUE(reader.NextLine(line));
    lines.push_back(line);
  }
  EXPECT_EQ(Hex(lines), Hex(oneByOne));
}

// The scan's name goes through PathTestName to become part of the test name.
INSTANTIATE_TEST_SUITE_P(Counts, NextLinesCountTest,
                         ::testing::Combine(::testing::ValuesIn(CountCases()),
                                            ::testing::ValuesIn(AllLineScans)),
                         [](const ::testing::TestParamInfo<std::tuple<CountCase, LineScan>>& row) {
                           return std::string(std::get<0>(row.param).name) + "_" +
                                  testing::PathTestName(LineScanName(std::get<1>(row.param)));
                         });

INSTANTIATE_TEST_SUITE_P(Modes, ReaderTest,
                         ::testing::Values(BlockMode::WithBlock, BlockMode::WithoutBlock),
                         [](const ::testing::TestParamInfo<BlockMode>& row) {
                           return ModeName(row.param);
                         });

}  // namespace
}  // namespace quillora
