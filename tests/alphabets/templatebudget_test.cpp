/*
 * Stops template reading with small byte and line budgets and checks which lines survive and which
 * shortfall is reported. Each row of the table runs in both block modes, first through
 * ReadTemplate and then through LoadAlphabets, with the same lines expected from both. A last test
 * pins the full-size limits and the texts that describe them.
 */
#include <gtest/gtest.h>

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

struct BudgetCase {
  const char* name;
  std::string bytes;
  // Counted with the mark: "ab\ncd" takes 2 + 5 × 2 = 12 bytes and just fits a budget of 12.
  std::uint64_t byteBudget;
  // A line end after the third line opens no fourth, but empty lines count: 20 zero bytes are 10
  // NUL units, each ending an empty line, so a budget of 4 keeps four.
  std::size_t lineBudget;
  std::vector<std::u16string> expected;
  // None if the file ended first. LineBudgetBeforeByteBudget overruns both budgets, but its third
  // line starts at byte 10, within the 12 allowed, so LineBudget is reported.
  ReadShortfall shortfall;
};

void PrintTo(const BudgetCase& row, std::ostream* out) { *out << row.name; }

// The same rule at small budgets, so every edge is cheap to reach.
const std::vector<BudgetCase>& BudgetCases() {
  // In "ab\ncd\nef" the mark takes 2 bytes, "ab" with its end 6 and "cd" 4. A budget of 12 stops
  // before the end of "cd", which is dropped; 14 takes in the LF and keeps it; 15 adds half of
  // "e", which is ignored. A CR alone is enough: 8 bytes of "ab\r\ncd" lose the LF but keep "ab".
  static const std::vector<BudgetCase> cases = {
      {.name = "LinesExactlyAtLineBudget",
       .bytes = Bom + Le(u"ab\ncd\nef"),
       .byteBudget = 1000,
       .lineBudget = 3,
       .expected = {u"ab", u"cd", u"ef"},
       .shortfall = ReadShortfall::None},
      {.name = "LineEndAfterLastLineAtLineBudget",
       .bytes = Bom + Le(u"ab\ncd\nef\r\n"),
       .byteBudget = 1000,
       .lineBudget = 3,
       .expected = {u"ab", u"cd", u"ef"},
       .shortfall = ReadShortfall::None},
      {.name = "OneLineOverLineBudget",
       .bytes = Bom + Le(u"ab\ncd\nef\ngh"),
       .byteBudget = 1000,
       .lineBudget = 3,
       .expected = {u"ab", u"cd", u"ef"},
       .shortfall = ReadShortfall::LineBudget},
      {.name = "EmptyLinesCountToo",
       .bytes = Bom + std::string(20, '\0'),
       .byteBudget = 1000,
       .lineBudget = 4,
       .expected = {u"", u"", u"", u""},
       .shortfall = ReadShortfall::LineBudget},
      {.name = "FileExactlyAtByteBudget",
       .bytes = Bom + Le(u"ab\ncd"),
       .byteBudget = 12,
       .lineBudget = 100,
       .expected = {u"ab", u"cd"},
       .shortfall = ReadShortfall::None},
      // The budget ends "cd" and not the file: that piece of a line is dropped.
      {.name = "ByteBudgetCutsALine",
       .bytes = Bom + Le(u"ab\ncd\nef"),
       .byteBudget = 12,
       .lineBudget = 100,
       .expected = {u"ab"},
       .shortfall = ReadShortfall::ByteBudget},
      {.name = "ByteBudgetRightAfterALineEnd",
       .bytes = Bom + Le(u"ab\ncd\nef"),
       .byteBudget = 14,
       .lineBudget = 100,
       .expected = {u"ab", u"cd"},
       .shortfall = ReadShortfall::ByteBudget},
      {.name = "ByteBudgetBetweenCrAndLf",
       .bytes = Bom + Le(u"ab\r\ncd"),
       .byteBudget = 8,
       .lineBudget = 100,
       .expected = {u"ab"},
       .shortfall = ReadShortfall::ByteBudget},
      {.name = "OddByteBudgetKeepsWholeUnits",
       .bytes = Bom + Le(u"ab\ncd\nef"),
       .byteBudget = 15,
       .lineBudget = 100,
       .expected = {u"ab", u"cd"},
       .shortfall = ReadShortfall::ByteBudget},
      {.name = "ByteBudgetInsideTheFirstLine",
       .bytes = Bom + Le(u"abcdef"),
       .byteBudget = 8,
       .lineBudget = 100,
       .expected = {},
       .shortfall = ReadShortfall::ByteBudget},
      {.name = "ByteBudgetAtTheMark",
       .bytes = Bom + Le(u"abc"),
       .byteBudget = 2,
       .lineBudget = 100,
       .expected = {},
       .shortfall = ReadShortfall::ByteBudget},
      {.name = "OddFileWithinByteBudget",
       .bytes = Bom + Le(u"ab") + "Q",
       .byteBudget = 8,
       .lineBudget = 100,
       .expected = {u"ab"},
       .shortfall = ReadShortfall::None},
      {.name = "LineBudgetBeforeByteBudget",
       .bytes = Bom + Le(u"a\nb\nc\nd"),
       .byteBudget = 12,
       .lineBudget = 2,
       .expected = {u"a", u"b"},
       .shortfall = ReadShortfall::LineBudget},
  };
  return cases;
}

class TemplateBudgetTest : public ::testing::TestWithParam<std::tuple<BudgetCase, BlockMode>> {};

TEST_P(TemplateBudgetTest, KeepsTheLinesBeforeTheBudgetAndSaysSo) {
  const auto& [row, blockMode] = GetParam();
  testing::TempFolder folder;
  const auto path = folder / "template.txt";
  testing::WriteBytes(path, row.bytes);
  const int freeBefore = testing::LowestFreeDescriptor();

  const ReaderOptions options{
      .blockMode = blockMode, .byteBudget = row.byteBudget, .lineBudget = row.lineBudget};
  const TemplateResult result = ReadTemplate(path, options);
  EXPECT_TRUE(result.opened) << result.failure;
  EXPECT_EQ(Hex(result.alphabets), Hex(row.expected));
  EXPECT_EQ(result.shortfall, row.shortfall);
  // A budget can stop the reader before the end of the file, and the descriptor has to be given
  // back on that path too.
  EXPECT_EQ(testing::LowestFreeDescriptor(), freeBefore) << "the file was left open";

  const LoadedAlphabets loaded = LoadAlphabets(path, options);
  // A budget that leaves no line at all still does not bring in the built-in alphabets.
  EXPECT_EQ(loaded.source, AlphabetSource::TemplateFile);
  EXPECT_EQ(Hex(loaded.alphabets), Hex(row.expected));
  EXPECT_EQ(loaded.shortfall, row.shortfall);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TemplateBudgetTest,
    ::testing::Combine(::testing::ValuesIn(BudgetCases()),
                       ::testing::Values(BlockMode::WithBlock, BlockMode::WithoutBlock)),
    [](const ::testing::TestParamInfo<std::tuple<BudgetCase, BlockMode>>& test) {
      // The mode is added because each row name occurs twice and GoogleTest wants unique test
      // names.
      return std::string(std::get<0>(test.param).name) +
             (std::get<1>(test.param) == BlockMode::WithBlock ? "_WithBlock" : "_WithoutBlock");
    });

TEST(TemplateBudgetTest, BudgetsAreWrittenDown) {
  // This is 64 × 1024 × 1024. The texts below spell out both limits, so a changed constant has to
  // reach them as well.
  EXPECT_EQ(TemplateByteBudget, 67108864u);
  EXPECT_EQ(TemplateLineBudget, 65536u);
  EXPECT_EQ(DescribeShortfall(ReadShortfall::None), "");
  EXPECT_EQ(DescribeShortfall(ReadShortfall::OutOfMemory), "out of memory");
  EXPECT_EQ(DescribeShortfall(ReadShortfall::ByteBudget),
            "it is longer than the 67108864 bytes a template may have");
  EXPECT_EQ(DescribeShortfall(ReadShortfall::LineBudget),
            "it holds more than the 65536 lines a template may have");
}

}  // namespace
}  // namespace quillora
