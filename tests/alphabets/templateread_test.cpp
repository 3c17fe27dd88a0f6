/*
 * Writes files of chosen UTF-16 bytes into a temporary folder, reads them with ReadTemplate and
 * compares the lines that come back. One suite crosses a table of small, named files with the ways
 * of reading in Ways, and also checks that the file was closed again. The other builds random
 * files from a fixed seed and takes its expected lines from ReferenceLines, a plain unit-by-unit
 * decoder. Many rows put a line end on the last unit before the reader refills, so their lengths
 * hang on the sizes of its loads and reads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "alphabets/loadalphabets.h"
#include "tests/alphabets/templatefiles.h"
#include "tests/common/requiredpaths.h"

namespace quillora {
namespace {

using testing::Bom;
using testing::Hex;
using testing::Le;

// The bytes go to disk as they stand, so a row that wants a byte order mark puts Bom in front
// itself. The expected lines are in file order, without their line ends: {u""} is one empty line,
// while {} means the file gives no line at all.
struct TemplateFile {
  std::string bytes;
  std::vector<std::u16string> expected;
};

// Some files run to megabytes: a case names its file and the test makes it, so that
// registering the cases stays cheap.
struct TemplateCase {
  // Becomes the first half of a test name, so it is made of letters and digits and must differ
  // from the names in the other tables too, which end up in the same suite.
  const char* name;
  // A plain function pointer, which a lambda converts to only when it captures nothing. That is
  // why the rows build their long strings inside the lambda instead of sharing one from the
  // function around it.
  TemplateFile (*make)();
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same one as the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const TemplateCase& row, std::ostream* out) { *out << row.name; }

// The parentheses matter: in braces the two values would be taken as a list of units, not as a
// count and a unit.
std::u16string Run(char16_t unit, std::size_t count) { return std::u16string(count, unit); }

// Offset 4094 holds the last unit of the first 4096-byte load: a BOM and 2046 units lead up
// to it.
std::u16string BeforeLoadEnd() { return Run(u'x', 2046); }

// Lines of 4 to 10 units whose length and digit change from one to the next, so a line that is
// lost, doubled or shifted shows up in the comparison.
std::vector<std::u16string> ShortLines(std::size_t count) {
  std::vector<std::u16string> lines;
  for (std::size_t i = 0; i < count; ++i)
    lines.push_back(u"line" + Run(static_cast<char16_t>(u'0' + i % 10), i % 7));
  return lines;
}

// The last line gets its CR LF as well. A line end at the very end of a file starts no further
// line, so the file still gives exactly the lines passed in.
std::string CrLfJoined(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (const auto& line : lines) text += line + u"\r\n";
  return Le(text);
}

// The same file shapes at the end of the reader's first load, where the block refills.
std::u16string BeforeBigLoadEnd() { return Run(u'x', Utf16TextReader::LoadSize / 2 - 2); }

// In these rows the unit after x is the last one of the first load, because the BOM takes the one
// unit that x does not account for. Whatever follows that unit can be seen only after a refill,
// and the lines must come out as if there had been no break.
std::vector<TemplateCase> LoadEndCases() {
  return {
      {.name = "CrEndsBigLoadLfStartsNext",
       .make =
           [] {
             // The CR is in one load and its LF in the next. They still make one line end, so no
             // empty line may appear between x and y.
             const std::u16string x = BeforeBigLoadEnd();
             return TemplateFile{.bytes = Bom + Le(x + u"\r\ny"), .expected = {x, u"y"}};
           }},
      {.name = "CrEndsBigLoadUnitStartsNext",
       .make =
           [] {
             // The unit after the CR has to be looked at to rule out an LF, and then kept: a
             // reader that dropped it would give "z" here.
             const std::u16string x = BeforeBigLoadEnd();
             return TemplateFile{.bytes = Bom + Le(x + u"\ryz"), .expected = {x, u"yz"}};
           }},
      {.name = "CrEndsBigLoadCrStartsNext",
       .make =
           [] {
             const std::u16string x = BeforeBigLoadEnd();
             return TemplateFile{.bytes = Bom + Le(x + u"\r\ry"), .expected = {x, u"", u"y"}};
           }},
      {.name = "CrEndsBigLoadNulStartsNext",
       .make =
           [] {
             // The length 3 is spelled out because the NUL would otherwise cut the literal short.
             // A NUL ends a line by itself and does not join a CR as an LF does, hence the empty
             // line.
             const std::u16string x = BeforeBigLoadEnd();
             return TemplateFile{.bytes = Bom + Le(x + std::u16string(u"\r\0y", 3)),
                                 .expected = {x, u"", u"y"}};
           }},
      {.name = "CrEndsBigLoadOddByteStartsNext",
       .make =
           [] {
             // Past the CR there is one byte, too little for the unit that might be an LF. It
             // opens another line that ends at once, which gives the empty string.
             const std::u16string x = BeforeBigLoadEnd();
             return TemplateFile{.bytes = Bom + Le(x + u"\r") + "Q", .expected = {x, u""}};
           }},
      {.name = "LfEndsBigLoad",
       .make =
           [] {
             const std::u16string x = BeforeBigLoadEnd();
             return TemplateFile{.bytes = Bom + Le(x + u"\ny"), .expected = {x, u"y"}};
           }},
      {.name = "LineEndsWithBigLoadOddByteAfter",
       .make =
           [] {
             // Here letters fill the load and the line is still open when the lone byte comes. The
             // byte just ends that line, so no empty one follows as it does after a CR.
             const std::u16string x = BeforeBigLoadEnd();
             return TemplateFile{.bytes = Bom + Le(x + u"x") + "Q", .expected = {x + u"x"}};
           }},
      {.name = "LineCrossesBigLoadEnd",
       .make =
           [] {
             // The BOM, ten letters and an LF take 12 units. As x is two units shorter than a
             // load, its last 10 units lie in the next one.
             const std::u16string x = BeforeBigLoadEnd();
             return TemplateFile{.bytes = Bom + Le(Run(u'a', 10) + u"\n" + x + u"\n"),
                                 .expected = {Run(u'a', 10), x}};
           }},
      {.name = "ShortLinesAcrossBigLoads",
       .make =
           [] {
             // With their line ends the lines are 6 to 12 units long and come to 359996 bytes, BOM
             // included.
             return TemplateFile{.bytes = Bom + CrLfJoined(ShortLines(20000)),
                                 .expected = ShortLines(20000)};
           }},
  };
}

// The reads past the first load end at LoadSize + k * ReadSize bytes; the same shapes there,
// among short lines and at the end of one long line.
struct NearReadEnd {
  // With the BOM this stops one unit short of the end of the first read past the first load, so
  // the next unit appended is that read's last. The members below are computed from it and from
  // each other in the order of declaration, which therefore must not change.
  std::u16string x = Run(u'x', (Utf16TextReader::LoadSize + Utf16TextReader::ReadSize) / 2 - 2);
  // Short lines of 7 units and a CR LF each, up to the unit before a read's end.
  std::vector<std::u16string> lines = std::vector<std::u16string>(x.size() / 9, u"abcdefg");
  // Makes up the 0 to 8 units that whole lines of 9 leave over. If x had 100 units, 11 lines would
  // take 99 and run would be a single y. So shortText and run together are as long as x and reach
  // the same boundary.
  std::u16string run = std::u16string(x.size() - 9 * lines.size(), u'y');
  // The two units of CR LF are part of the 9 counted above; with another line end here the text
  // would no longer stop just before the read's last unit.
  std::u16string shortText = [this] {
    std::u16string text;
    for (const auto& line : lines) text += line + u"\r\n";
    return text;
  }();

  // Gives the expected lines for a file that starts with shortText: the short lines, then the one
  // that reaches the boundary, then those after it.
  std::vector<std::u16string> with(std::u16string last, std::vector<std::u16string> more) const {
    std::vector<std::u16string> all = lines;
    all.push_back(last);
    all.insert(all.end(), more.begin(), more.end());
    return all;
  }
};

std::vector<TemplateCase> ReadEndCases() {
  return {
      {.name = "CrEndsReadLfStartsNext",
       .make =
           [] {
             // The object lives until the bytes and lines have been copied out of it, so x can be
             // a reference to its member.
             const NearReadEnd reads;
             const std::u16string& x = reads.x;
             return TemplateFile{.bytes = Bom + Le(x + u"\r\ny"), .expected = {x, u"y"}};
           }},
      {.name = "CrEndsReadUnitStartsNext",
       .make =
           [] {
             const NearReadEnd reads;
             const std::u16string& x = reads.x;
             return TemplateFile{.bytes = Bom + Le(x + u"\ryz"), .expected = {x, u"yz"}};
           }},
      {.name = "CrEndsReadCrStartsNext",
       .make =
           [] {
             const NearReadEnd reads;
             const std::u16string& x = reads.x;
             return TemplateFile{.bytes = Bom + Le(x + u"\r\ry"), .expected = {x, u"", u"y"}};
           }},
      {.name = "CrEndsReadOddByteAfter",
       .make =
           [] {
             const NearReadEnd reads;
             const std::u16string& x = reads.x;
             return TemplateFile{.bytes = Bom + Le(x + u"\r") + "Q", .expected = {x, u""}};
           }},
      {.name = "LfEndsRead",
       .make =
           [] {
             // The first LF is the read's last unit and the second is the first unit after it. The
             // empty line between them must survive the boundary, and as nothing follows, there is
             // no third line.
             const NearReadEnd reads;
             const std::u16string& x = reads.x;
             return TemplateFile{.bytes = Bom + Le(x + u"\n\n"), .expected = {x, u""}};
           }},
      {.name = "ReadEndsWithOddByte",
       .make =
           [] {
             const NearReadEnd reads;
             const std::u16string& x = reads.x;
             return TemplateFile{.bytes = Bom + Le(x + u"x") + "Q", .expected = {x + u"x"}};
           }},
      {.name = "ShortLinesCrEndsReadLfStartsNext",
       .make =
           [] {
             // The boundary is the same as with x, but the reader gets there after many complete
             // lines, and the CR ends the short line in run.
             const NearReadEnd reads;
             return TemplateFile{.bytes = Bom + Le(reads.shortText + reads.run + u"\r\nz"),
                                 .expected = reads.with(reads.run, {u"z"})};
           }},
      {.name = "ShortLinesCrEndsReadNulStartsNext",
       .make =
           [] {
             // CR, then NUL in the next read: two line ends again, with an empty line between
             // them, this time in the middle of a list of short lines.
             const NearReadEnd reads;
             return TemplateFile{
                 .bytes = Bom + Le(reads.shortText + reads.run + std::u16string(u"\r\0z", 3)),
                 .expected = reads.with(reads.run, {u"", u"z"})};
           }},
      {.name = "ShortLinesLineCrossesRead",
       .make =
           [] {
             // The w is the read's last unit and the LF the first of the next, so the line is
             // complete but its end has not been seen yet when the read runs out.
             const NearReadEnd reads;
             return TemplateFile{.bytes = Bom + Le(reads.shortText + reads.run + u"w\nz"),
                                 .expected = reads.with(reads.run + u"w", {u"z"})};
           }},
  };
}

// A line longer than two loads goes on straight from the file into its storage, a load at a
// time; the third load's last unit sits at unit 98302 of the first line.
std::vector<TemplateCase> LongLineCases() {
  return {
      {.name = "CrEndsStraightReadLfStartsNext",
       .make =
           [] {
             // The BOM, 98302 letters and the CR are 98304 units, or 196608 bytes. The LF is then
             // the first unit after that load.
             const std::u16string x = Run(u'x', 98302);
             return TemplateFile{.bytes = Bom + Le(x + u"\r\ny"), .expected = {x, u"y"}};
           }},
      {.name = "CrEndsStraightReadUnitStartsNext",
       .make =
           [] {
             const std::u16string x = Run(u'x', 98302);
             return TemplateFile{.bytes = Bom + Le(x + u"\ryz"), .expected = {x, u"yz"}};
           }},
      {.name = "CrEndsStraightReadOddByteAfter",
       .make =
           [] {
             const std::u16string x = Run(u'x', 98302);
             return TemplateFile{.bytes = Bom + Le(x + u"\r") + "Q", .expected = {x, u""}};
           }},
      {.name = "LfEndsStraightRead",
       .make =
           [] {
             const std::u16string x = Run(u'x', 98302);
             return TemplateFile{.bytes = Bom + Le(x + u"\n\n"), .expected = {x, u""}};
           }},
      {.name = "StraightReadEndsWithOddByte",
       .make =
           [] {
             // One more letter takes the place of the CR, so the line reaches the load's end still
             // open and the lone byte after it closes it without adding a line.
             const std::u16string x = Run(u'x', 98302);
             return TemplateFile{.bytes = Bom + Le(x + u"x") + "Q", .expected = {x + u"x"}};
           }},
      {.name = "LongLineThenShortLines",
       .make =
           [] {
             const std::u16string x = Run(u'x', 98302);
             // Ten units are taken from a literal with nine written out: the tenth is its own
             // closing NUL, which ends the line "c". The NUL before the c ends an empty line,
             // since the CR LF in front of it has already ended "b".
             return TemplateFile{
                 .bytes = Bom + Le(Run(u'y', 100000) + std::u16string(u"\r\na\nb\r\n\0c", 10)),
                 .expected = {Run(u'y', 100000), u"a", u"b", u"", u"c"}};
           }},
      {.name = "LineOfManyStraightReads",
       .make =
           [] {
             // The file is one line of 600002 bytes after the BOM with no line end in it, so the
             // end of the file has to close it.
             const std::u16string x = Run(u'x', 98302);
             return TemplateFile{.bytes = Bom + Le(Run(u'z', 300001)),
                                 .expected = {Run(u'z', 300001)}};
           }},
  };
}

// The list is built on the first call and kept for the rest of the run. Adding a row here or in
// one of the three tables it draws on adds a test for each entry of Ways.
const std::vector<TemplateCase>& Cases() {
  static const std::vector<TemplateCase> cases = [] {
    std::vector<TemplateCase> rows = {
        {.name = "EmptyFile", .make = [] { return TemplateFile{.bytes = "", .expected = {}}; }},
        {.name = "OneByte", .make = [] { return TemplateFile{.bytes = "a", .expected = {}}; }},
        {.name = "BomOnly", .make = [] { return TemplateFile{.bytes = Bom, .expected = {}}; }},
        {.name = "BomAndOneByte",
         .make = [] { return TemplateFile{.bytes = Bom + "a", .expected = {u""}}; }},
        {.name = "Abc",
         .make = [] { return TemplateFile{.bytes = Bom + Le(u"abc"), .expected = {u"abc"}}; }},
        {.name = "CrLfAfterLastLine",
         .make = [] { return TemplateFile{.bytes = Bom + Le(u"abc\r\n"), .expected = {u"abc"}}; }},
        {.name = "TwoCrLf",
         .make =
             [] {
               // The second CR LF ends an empty line, and that one counts. What does not count is
               // the nothing after it.
               return TemplateFile{.bytes = Bom + Le(u"abc\r\n\r\n"), .expected = {u"abc", u""}};
             }},
        {.name = "OnlyCrLf",
         .make = [] { return TemplateFile{.bytes = Bom + Le(u"\r\n"), .expected = {u""}}; }},
        {.name = "OnlyLf",
         .make = [] { return TemplateFile{.bytes = Bom + Le(u"\n"), .expected = {u""}}; }},
        {.name = "LfCrAndCrLfMixed",
         .make =
             [] {
               return TemplateFile{.bytes = Bom + Le(u"a\nb\rc\r\nd"),
                                   .expected = {u"a", u"b", u"c", u"d"}};
             }},
        {.name = "CrThenCrLf",
         .make =
             [] {
               // The first CR is followed by another CR and stands alone; the second takes the LF
               // with it. That makes two line ends, not three.
               return TemplateFile{.bytes = Bom + Le(u"ab\r\r\nc"), .expected = {u"ab", u"", u"c"}};
             }},
        {.name = "LfThenCr",
         .make =
             [] {
               // LF before CR is no pair: the LF ends "ab" and the CR ends an empty line.
               return TemplateFile{.bytes = Bom + Le(u"ab\n\rc"), .expected = {u"ab", u"", u"c"}};
             }},
        {.name = "NulEndsLine",
         .make =
             [] {
               return TemplateFile{.bytes = Bom + Le(std::u16string(u"ab\0cd", 5)),
                                   .expected = {u"ab", u"cd"}};
             }},
        {.name = "TwoNuls",
         .make =
             [] {
               return TemplateFile{.bytes = Bom + Le(std::u16string(u"ab\0\0cd", 6)),
                                   .expected = {u"ab", u"", u"cd"}};
             }},
        {.name = "CrThenNul",
         .make =
             [] {
               return TemplateFile{.bytes = Bom + Le(std::u16string(u"ab\r\0cd", 6)),
                                   .expected = {u"ab", u"", u"cd"}};
             }},
        {.name = "CrAtEnd",
         .make = [] { return TemplateFile{.bytes = Bom + Le(u"abc\r"), .expected = {u"abc"}}; }},
        {.name = "NoBomLosesFirstUnit",
         .make =
             [] {
               // The reader drops the first unit without checking that it is a BOM, so without one
               // the "a" is lost.
               return TemplateFile{.bytes = Le(u"abc\r\ndef"), .expected = {u"bc", u"def"}};
             }},
        // Read little-endian all the same: every unit comes out byte-swapped, line ends too.
        {.name = "BigEndianFile",
         .make =
             [] {
               // The bytes 00 61 come out as 0x6100, and the CR and LF as 0x0D00 and 0x0A00, which
               // end no line. All eight units after the mark therefore land in a single line.
               return TemplateFile{
                   .bytes = "\xFE\xFF" + std::string("\0a\0b\0\r\0\n\0c\0d\0\r\0\n", 16),
                   .expected = {u"\u6100\u6200\u0D00\u0A00\u6300\u6400\u0D00\u0A00"}};
             }},
        {.name = "OddFinalByteLetter",
         .make =
             [] { return TemplateFile{.bytes = Bom + Le(u"abc") + "Q", .expected = {u"abc"}}; }},
        {.name = "OddFinalByteLf",
         .make =
             [] { return TemplateFile{.bytes = Bom + Le(u"abc") + "\n", .expected = {u"abc"}}; }},
        {.name = "OddFinalByteCr",
         .make =
             [] { return TemplateFile{.bytes = Bom + Le(u"abc") + "\r", .expected = {u"abc"}}; }},
        {.name = "OddFinalByteNul",
         .make =
             [] {
               // Built from a count because "\0" as a plain literal would add nothing. Half a unit
               // is no NUL, LF or CR, whatever its value, so the line ends just as it does before
               // a letter.
               return TemplateFile{.bytes = Bom + Le(u"abc") + std::string(1, '\0'),
                                   .expected = {u"abc"}};
             }},
        {.name = "CrLfThenOddByte",
         .make =
             [] {
               // The CR LF has closed "abc", so the lone byte starts a new line, and that line is
               // empty. Without the byte there would be one line.
               return TemplateFile{.bytes = Bom + Le(u"abc\r\n") + "Q", .expected = {u"abc", u""}};
             }},
        {.name = "LfThenOddByte",
         .make =
             [] {
               return TemplateFile{.bytes = Bom + Le(u"abc\n") + "Q", .expected = {u"abc", u""}};
             }},
        // A lone byte after a carriage return is not part of the line end: it ends one more,
        // empty, line, as it does after a line feed.
        {.name = "CrThenOddByte",
         .make =
             [] {
               return TemplateFile{.bytes = Bom + Le(u"abc\r") + "Q", .expected = {u"abc", u""}};
             }},
        {.name = "IdenticalLines",
         .make =
             [] {
               // Equal lines are both kept.
               return TemplateFile{.bytes = Bom + Le(u"abc\nabc"), .expected = {u"abc", u"abc"}};
             }},
        {.name = "SpacesKept",
         .make =
             [] {
               return TemplateFile{.bytes = Bom + Le(u"  a b  \r\n\t"),
                                   .expected = {u"  a b  ", u"\t"}};
             }},
        {.name = "SurrogatesAndInnerBomPassThrough",
         .make =
             [] {
               // The units are not checked as UTF-16: a valid pair, a BOM inside the text and lone
               // low and high surrogates come out as they went in.
               return TemplateFile{.bytes = Bom + Le(u"\xD83D\xDE00\xFEFF\xDC00\n\xD800"),
                                   .expected = {u"\xD83D\xDE00\xFEFF\xDC00", u"\xD800"}};
             }},
        {.name = "Line2047Units",
         .make =
             [] {
               // The BOM and 2047 letters fill 4096 bytes exactly, so the CR is the first unit
               // after them. The next two rows push it one and two units further.
               return TemplateFile{.bytes = Bom + Le(Run(u'q', 2047) + u"\r\nz"),
                                   .expected = {Run(u'q', 2047), u"z"}};
             }},
        {.name = "Line2048Units",
         .make =
             [] {
               return TemplateFile{.bytes = Bom + Le(Run(u'q', 2048) + u"\r\nz"),
                                   .expected = {Run(u'q', 2048), u"z"}};
             }},
        {.name = "Line2049Units",
         .make =
             [] {
               return TemplateFile{.bytes = Bom + Le(Run(u'q', 2049) + u"\r\nz"),
                                   .expected = {Run(u'q', 2049), u"z"}};
             }},
        {.name = "Line4096Units",
         .make =
             [] {
               return TemplateFile{.bytes = Bom + Le(Run(u'q', 4096) + u"\nz"),
                                   .expected = {Run(u'q', 4096), u"z"}};
             }},
        {.name = "LineOf9000Units",
         .make =
             [] {
               // 18000 bytes of a unit with both bytes nonzero, and no line end before the end of
               // the file.
               return TemplateFile{.bytes = Bom + Le(Run(u'\x0416', 9000)),
                                   .expected = {Run(u'\x0416', 9000)}};
             }},
        {.name = "CrEndsLoadLfStartsNext",
         .make =
             [] {
               return TemplateFile{.bytes = Bom + Le(BeforeLoadEnd() + u"\r\ny"),
                                   .expected = {BeforeLoadEnd(), u"y"}};
             }},
        {.name = "CrEndsLoadUnitStartsNext",
         .make =
             [] {
               return TemplateFile{.bytes = Bom + Le(BeforeLoadEnd() + u"\ryz"),
                                   .expected = {BeforeLoadEnd(), u"yz"}};
             }},
        {.name = "CrEndsLoadCrStartsNext",
         .make =
             [] {
               return TemplateFile{.bytes = Bom + Le(BeforeLoadEnd() + u"\r\ry"),
                                   .expected = {BeforeLoadEnd(), u"", u"y"}};
             }},
        {.name = "CrEndsLoadNulStartsNext",
         .make =
             [] {
               return TemplateFile{.bytes = Bom + Le(BeforeLoadEnd() + std::u16string(u"\r\0y", 3)),
                                   .expected = {BeforeLoadEnd(), u"", u"y"}};
             }},
        {.name = "CrEndsLoadOddByteStartsNext",
         .make =
             [] {
               return TemplateFile{.bytes = Bom + Le(BeforeLoadEnd() + u"\r") + "Q",
                                   .expected = {BeforeLoadEnd(), u""}};
             }},
        {.name = "LfEndsLoad",
         .make =
             [] {
               return TemplateFile{.bytes = Bom + Le(BeforeLoadEnd() + u"\ny"),
                                   .expected = {BeforeLoadEnd(), u"y"}};
             }},
        {.name = "LineEndsWithLoadOddByteAfter",
         .make =
             [] {
               return TemplateFile{.bytes = Bom + Le(Run(u'x', 2047)) + "Q",
                                   .expected = {Run(u'x', 2047)}};
             }},
        {.name = "LineCrossesLoadEnd",
         .make =
             [] {
               // The BOM, 2040 letters and the LF take 2042 units, so 6 of the 20 letters y lie
               // before byte 4096 and 14 after it.
               return TemplateFile{
                   .bytes = Bom + Le(Run(u'x', 2040) + u"\n" + Run(u'y', 20) + u"\n"),
                   .expected = {Run(u'x', 2040), Run(u'y', 20)}};
             }},
        {.name = "ManyShortLinesOverSeveralLoads",
         .make =
             [] {
               // These lines come to 53990 bytes with the BOM, about thirteen stretches of 4096.
               return TemplateFile{.bytes = Bom + CrLfJoined(ShortLines(3000)),
                                   .expected = ShortLines(3000)};
             }},
    };
    // The called function's list is a temporary that the loop keeps alive, so its rows can be
    // moved out.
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
    {.name = "WithBlock", .blockMode = BlockMode::WithBlock, .lineScan = LineScan::Sse2},
    {.name = "WithBlockPortableScan",
     .blockMode = BlockMode::WithBlock,
     .lineScan = LineScan::Portable},
    {.name = "WithoutBlock", .blockMode = BlockMode::WithoutBlock, .lineScan = ChooseLineScan()},
};

class TemplateReadTest : public ::testing::TestWithParam<std::tuple<TemplateCase, ReadWay>> {};

// The file is made inside the test, so a skipped way costs nothing, and it is written before the
// descriptors are looked at.
TEST_P(TemplateReadTest, GivesTheLinesAndClosesTheFile) {
  const auto& [templateCase, way] = GetParam();
  QUILLORA_SKIP_UNLESS_RUNNABLE(CanRun(way.lineScan), LineScanName(way.lineScan));
  const TemplateFile file = templateCase.make();
  testing::TempFolder folder;
  const auto path = folder / "template.txt";
  testing::WriteBytes(path, file.bytes);
  // A newly opened file takes the lowest free descriptor. If that is 3 now and the reader left its
  // file open, 3 would be in use and the check at the end would find a higher number.
  const int freeBefore = testing::LowestFreeDescriptor();

  const TemplateResult result =
      ReadTemplate(path, ReaderOptions{.blockMode = way.blockMode, .lineScan = way.lineScan});

  EXPECT_TRUE(result.opened) << result.failure;
  // Reading has to reach the end of the file without being cut short, otherwise a matching start
  // could not be told from a full match.
  EXPECT_EQ(result.shortfall, ReadShortfall::None);
  EXPECT_EQ(Hex(result.alphabets), Hex(file.expected));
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
  // Needs at + 1 to be inside the string. The casts keep a byte such as 0xF0 from being
  // sign-extended over the other half; the bytes 16 04 give 0x0416.
  const auto unitAt = [&](std::size_t at) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  std::vector<std::u16string> lines;
  // Skips the first unit whatever it holds, or the whole file if it is shorter than that.
  std::size_t at = std::min<std::size_t>(bytes.size(), 2);
  // A line starts only if at least one byte is left, which is why a line end at the end of the
  // file adds no empty line.
  while (at < bytes.size()) {
    std::u16string line;
    for (;;) {
      // Reached with no byte left or with one. The odd byte is used up and ends the line, so after
      // "a", CR and one byte the result is "a" and an empty line.
      if (bytes.size() - at < 2) {
        at = bytes.size();
        break;
      }
      const char16_t unit = unitAt(at);
      at += 2;
      if (unit == 0x0000 || unit == 0x000A) break;
      if (unit == 0x000D) {
        // An LF joins the CR only if both of its bytes are there; the size is checked first so
        // that unitAt does not read past the end.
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
// A case is one file, by its number, read one way.
struct RandomFile {
  int file;
  ReadWay way;
};

void PrintTo(const RandomFile& row, std::ostream* out) { *out << row.file << " " << row.way.name; }

class RandomTemplateTest : public ::testing::TestWithParam<RandomFile> {};

TEST_P(RandomTemplateTest, GivesTheReferenceLines) {
  const auto& [file, way] = GetParam();
  QUILLORA_SKIP_UNLESS_RUNNABLE(CanRun(way.lineScan), LineScanName(way.lineScan));
  // The seed depends on the file number alone, so both ways of reading get the same bytes and a
  // failure can be repeated. A draw added or moved below changes the rest of the file.
  std::mt19937 random(20261222 + static_cast<unsigned>(file));
  // Three of the seven units end a line. 0x0D0A does not, though its bytes are those of LF and CR:
  // it catches a scan that looks at bytes instead of units.
  const char16_t pieces[] = {u'a', u'\x0416', u'\r', u'\n', u'\0', u'\xD83D', u'\x0D0A'};
  std::string bytes = Bom;
  // Gives 40000 to 239999 units, and 1200000 more for files 0, 6, 12 and 18. The last piece
  // appended may run past that.
  const std::size_t units = 40000 + random() % 200000 + (file % 6 == 0 ? 1200000 : 0);
  std::u16string text;
  while (text.size() < units) {
    const char16_t unit = pieces[random() % std::size(pieces)];
    // Now and then a line longer than two loads.
    const std::size_t repeat = random() % 50 == 0  ? 70000 + random() % 40000
                               : random() % 4 == 0 ? 1 + random() % 300
                                                   : 1;
    // When the repeated unit is a line end, this makes a long run of empty lines instead of a long
    // line.
    text.append(repeat, random() % 50 == 0 ? u'a' : unit);
  }
  bytes += Le(text);
  // Half of the files, on average, end in a lone byte, which either closes an open line or adds an
  // empty one.
  if (random() % 2 == 0) bytes += "Q";
  testing::TempFolder folder;
  testing::WriteBytes(folder / "template.txt", bytes);
  // Runs of line ends can make more lines than a template may keep.
  const TemplateResult result =
      ReadTemplate(folder / "template.txt", {.blockMode = way.blockMode,
                                             .lineBudget = std::numeric_limits<std::size_t>::max(),
                                             .lineScan = way.lineScan});
  ASSERT_EQ(result.shortfall, ReadShortfall::None);
  ASSERT_EQ(Hex(result.alphabets), Hex(ReferenceLines(bytes)));
}

// Without the block the reader makes a call per unit; the table above holds it to the rest.
std::vector<RandomFile> RandomFiles() {
  std::vector<RandomFile> rows;
  for (int file = 0; file < 24; ++file) {
    for (const ReadWay& way : Ways) {
      // Two of the three ways pass, which makes 48 tests from the 24 files.
      if (way.blockMode == BlockMode::WithBlock) rows.push_back({file, way});
    }
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Files, RandomTemplateTest, ::testing::ValuesIn(RandomFiles()),
                         [](const ::testing::TestParamInfo<RandomFile>& row) {
                           return "File" + std::to_string(row.param.file) + "_" +
                                  row.param.way.name;
                         });

}  // namespace
}  // namespace quillora
