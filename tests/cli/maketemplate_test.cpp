#include "cli/maketemplate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/cli/clitestsupport.h"
#include "tests/styles/restyleinpieces.h"

namespace quillora::testing {
namespace {

struct MakeTemplateCase {
  const char* name;
  std::string input;
  std::u16string lines;
  std::optional<std::uint64_t> badByteAt = std::nullopt;
  unsigned badByte = 0;
};

void PrintTo(const MakeTemplateCase& row, std::ostream* out) { *out << row.name; }

styles::Outcome MakeInPieces(std::string_view input, const std::vector<std::size_t>& cuts) {
  cli::TemplateMaker maker;
  return styles::Feed(maker, input, cuts);
}

class TemplateMakerTest : public ::testing::TestWithParam<MakeTemplateCase> {};

TEST_P(TemplateMakerTest, GivesTheTemplateInOneCall) {
  const MakeTemplateCase& row = GetParam();
  const styles::Outcome outcome = MakeInPieces(row.input, {});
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
  for (std::size_t cut = 0; cut <= row.input.size(); ++cut) {
    EXPECT_EQ(MakeInPieces(row.input, {cut}), whole) << "cut at " << cut;
    if (cut > 0 && cut < row.input.size()) everyByte.push_back(cut);
  }
  EXPECT_EQ(MakeInPieces(row.input, everyByte), whole) << "one byte at a time";
}

INSTANTIATE_TEST_SUITE_P(
    Table, TemplateMakerTest,
    ::testing::Values(MakeTemplateCase{.name = "Nothing", .input = "", .lines = u""},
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
                      MakeTemplateCase{
                          .name = "CharactersAboveFfffKept", .input = "é𝐀\n", .lines = u"é𝐀\r\n"},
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
                                       .badByte = 0xF0}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quillora::testing
