#include "alphabets/templateformat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alphabets/loadalphabets.h"
#include "tests/alphabets/templatefiles.h"

namespace quillora {
namespace {

using testing::Bom;
using testing::Hex;
using testing::Le;

TEST(TemplateFormatTest, NameAndMark) {
  EXPECT_EQ(TemplateFileName, u"template.txt");
  EXPECT_EQ(TemplateMark, "\xFF\xFE");
}

struct WriterCase {
  const char* name;
  /// The text, in the pieces it is handed over in.
  std::vector<std::u16string> pieces;
  std::string bytes;
  std::vector<std::u16string> lines;
};

void PrintTo(const WriterCase& row, std::ostream* out) { *out << row.name; }

class TemplateWriterTest : public ::testing::TestWithParam<WriterCase> {};

// What the writer makes, the reader reads back as the same lines.
TEST_P(TemplateWriterTest, WritesLinesTheReaderReadsBack) {
  const WriterCase& row = GetParam();
  TemplateWriter writer;
  std::string bytes;
  for (const std::u16string& piece : row.pieces) writer.Write(piece, bytes);
  writer.Finish(bytes);
  EXPECT_EQ(bytes, row.bytes);

  testing::TempFolder folder;
  testing::WriteBytes(folder / "template.txt", bytes);
  const TemplateResult read = ReadTemplate(folder / "template.txt");
  ASSERT_TRUE(read.opened) << read.failure;
  EXPECT_EQ(Hex(read.alphabets), Hex(row.lines));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TemplateWriterTest,
    ::testing::Values(
        WriterCase{"Nothing", {}, Bom, {}}, WriterCase{"EmptyPiece", {u""}, Bom, {}},
        WriterCase{"OneLineWithoutEnd", {u"abc"}, Bom + Le(u"abc\r\n"), {u"abc"}},
        WriterCase{"LfEnds", {u"ab\ncd\n"}, Bom + Le(u"ab\r\ncd\r\n"), {u"ab", u"cd"}},
        WriterCase{"CrAndNulEnd",
                   {std::u16string(u"a\rb\0c", 5)},
                   Bom + Le(u"a\r\nb\r\nc\r\n"),
                   {u"a", u"b", u"c"}},
        WriterCase{"CrLfIsOneEnd", {u"a\r\nb"}, Bom + Le(u"a\r\nb\r\n"), {u"a", u"b"}},
        WriterCase{
            "CrLfSplitBetweenPieces", {u"a\r", u"\nb"}, Bom + Le(u"a\r\nb\r\n"), {u"a", u"b"}},
        WriterCase{"CrThenLfAfterEmptyPiece",
                   {u"a\r", u"", u"\nb"},
                   Bom + Le(u"a\r\nb\r\n"),
                   {u"a", u"b"}},
        WriterCase{"LfCrIsTwoEnds", {u"a\n\rb"}, Bom + Le(u"a\r\n\r\nb\r\n"), {u"a", u"", u"b"}},
        WriterCase{"EmptyLinesKept", {u"\n\nx"}, Bom + Le(u"\r\n\r\nx\r\n"), {u"", u"", u"x"}},
        // A signature in front of the text is not part of the first alphabet; later ones are.
        WriterCase{"LeadingSignatureDropped",
                   {u"",
                    u"\xFEFF"
                    u"a\n\xFEFF"
                    u"b"},
                   Bom + Le(u"a\r\n\xFEFF"
                            u"b\r\n"),
                   {u"a",
                    u"\xFEFF"
                    u"b"}},
        WriterCase{"SurrogatesAsTheyCome",
                   {u"\xD835", u"\xDC00\xDC01"},
                   Bom + Le(u"\xD835\xDC00\xDC01\r\n"),
                   {u"\xD835\xDC00\xDC01"}}),
    [](const ::testing::TestParamInfo<WriterCase>& test) { return test.param.name; });

}  // namespace
}  // namespace quillora
