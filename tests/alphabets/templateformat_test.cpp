/*
 * Feeds text in pieces to TemplateWriter, compares the output with the exact bytes expected, then
 * saves it and reads it back with ReadTemplate. Each row thus pins both the byte format and the
 * agreement of writer and reader on where lines end.
 */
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
  // The byte order mark of little-endian UTF-16: in the units after it the low byte comes first.
  EXPECT_EQ(TemplateMark, "\xFF\xFE");
}

struct WriterCase {
  const char* name;
  /// The text, in the pieces it is handed over in.
  std::vector<std::u16string> pieces;
  // Holds the mark and a CR LF after each line, whichever line end the text used.
  std::string bytes;
  std::vector<std::u16string> lines;
};

void PrintTo(const WriterCase& row, std::ostream* out) { *out << row.name; }

class TemplateWriterTest : public ::testing::TestWithParam<WriterCase> {};

// What the writer makes, the reader reads back as the same lines.
TEST_P(TemplateWriterTest, WritesLinesTheReaderReadsBack) {
  const WriterCase& row = GetParam();
  // One writer serves the whole text because it carries state between pieces: a CR ending one and
  // an LF starting the next are a single line end, even with an empty piece between.
  TemplateWriter writer;
  std::string bytes;
  for (const std::u16string& piece : row.pieces) writer.Write(piece, bytes);
  // Needed even without pieces, since the mark must still come out. It also ends an open last
  // line: "abc" gains CR LF, "ab\ncd\n" gains nothing.
  writer.Finish(bytes);
  EXPECT_EQ(bytes, row.bytes);

  testing::TempFolder folder;
  testing::WriteBytes(folder / "template.txt", bytes);
  const TemplateResult read = ReadTemplate(folder / "template.txt");
  ASSERT_TRUE(read.opened) << read.failure;
  EXPECT_EQ(Hex(read.alphabets), Hex(row.lines));
}

// In "a\n\rb" the LF ends "a" and the CR ends an empty line, so three lines result, against two
// for "a\r\nb". The length 5 in CrAndNulEnd keeps the text from stopping at its NUL. "\xFEFF" has
// a literal of its own because the escape would take a following "a" or "b" as a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, TemplateWriterTest,
    ::testing::Values(
        WriterCase{.name = "Nothing", .pieces = {}, .bytes = Bom, .lines = {}},
        WriterCase{.name = "EmptyPiece", .pieces = {u""}, .bytes = Bom, .lines = {}},
        WriterCase{.name = "OneLineWithoutEnd",
                   .pieces = {u"abc"},
                   .bytes = Bom + Le(u"abc\r\n"),
                   .lines = {u"abc"}},
        WriterCase{.name = "LfEnds",
                   .pieces = {u"ab\ncd\n"},
                   .bytes = Bom + Le(u"ab\r\ncd\r\n"),
                   .lines = {u"ab", u"cd"}},
        WriterCase{.name = "CrAndNulEnd",
                   .pieces = {std::u16string(u"a\rb\0c", 5)},
                   .bytes = Bom + Le(u"a\r\nb\r\nc\r\n"),
                   .lines = {u"a", u"b", u"c"}},
        WriterCase{.name = "CrLfIsOneEnd",
                   .pieces = {u"a\r\nb"},
                   .bytes = Bom + Le(u"a\r\nb\r\n"),
                   .lines = {u"a", u"b"}},
        WriterCase{.name = "CrLfSplitBetweenPieces",
                   .pieces = {u"a\r", u"\nb"},
                   .bytes = Bom + Le(u"a\r\nb\r\n"),
                   .lines = {u"a", u"b"}},
        WriterCase{.name = "CrThenLfAfterEmptyPiece",
                   .pieces = {u"a\r", u"", u"\nb"},
                   .bytes = Bom + Le(u"a\r\nb\r\n"),
                   .lines = {u"a", u"b"}},
        WriterCase{.name = "LfCrIsTwoEnds",
                   .pieces = {u"a\n\rb"},
                   .bytes = Bom + Le(u"a\r\n\r\nb\r\n"),
                   .lines = {u"a", u"", u"b"}},
        WriterCase{.name = "EmptyLinesKept",
                   .pieces = {u"\n\nx"},
                   .bytes = Bom + Le(u"\r\n\r\nx\r\n"),
                   .lines = {u"", u"", u"x"}},
        // A signature in front of the text is not part of the first alphabet; later ones are.
        WriterCase{.name = "LeadingSignatureDropped",
                   .pieces = {u"",
                              u"\xFEFF"
                              u"a\n\xFEFF"
                              u"b"},
                   .bytes = Bom + Le(u"a\r\n\xFEFF"
                                     u"b\r\n"),
                   .lines = {u"a",
                             u"\xFEFF"
                             u"b"}},
        WriterCase{.name = "SurrogatesAsTheyCome",
                   .pieces = {u"\xD835", u"\xDC00\xDC01"},
                   .bytes = Bom + Le(u"\xD835\xDC00\xDC01\r\n"),
                   .lines = {u"\xD835\xDC00\xDC01"}}),
    [](const ::testing::TestParamInfo<WriterCase>& test) { return test.param.name; });

}  // namespace
}  // namespace quillora
