/*
 * Checks the UTF-8 decoder, validators and encoders in two ways: against tables of short texts
 * written by hand, and against a plain reference codec over whole ranges of input. The table tests
 * feed each text in pieces, since the codecs carry an unfinished sequence or surrogate from one
 * call to the next and settle it only when told that the input has ended. The later tests go
 * through the code points and the byte sequences by lead byte, and compare the decoder and each
 * check the processor can run with the reference, at places that straddle chunk borders.
 */
#include "text/utf8codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/common/pathtestname.h"
#include "tests/common/requiredpaths.h"
#include "tests/text/utf8reference.h"
#include "text/utf8validate.h"

namespace quillora::text {
namespace {

struct ValidCase {
  const char* name;
  std::string bytes;
  std::u16string units;
};

struct InvalidCase {
  const char* name;
  std::string bytes;
  // Counted from the start of the whole input, not of a piece. It names the lead of the broken
  // sequence, not the byte that broke it: in "abc\xE2\x82" it is 3, the place of E2.
  std::uint64_t offset;
  unsigned char byte;
};

// Decodes in pieces cut at `cuts`, each piece into a buffer of exactly MaxUnits so that
// ASan sees any write past it.
DecodedText DecodeInPieces(std::string_view bytes, const std::vector<std::size_t>& cuts) {
  Utf8Decoder decoder;
  DecodedText result;
  std::size_t start = 0;
  // The cuts must ascend and stay within the input, or the unsigned `end - start` below would
  // wrap. The size is added as the last end, so no cuts at all means one piece.
  std::vector<std::size_t> ends = cuts;
  ends.push_back(bytes.size());
  for (std::size_t end : ends) {
    const std::size_t count = end - start;
    // A piece can give more units than it has bytes: when F0 9F 98 came before, the single byte 80
    // completes U+1F600 and writes two units. MaxUnits has to allow for that.
    std::vector<char16_t> out(Utf8Decoder::MaxUnits(count));
    const std::size_t units = decoder.Decode(bytes.data() + start, count, out.data());
    result.text.append(out.data(), units);
    start = end;
  }
  // Must come before the result is read. A sequence cut off by the end of the input is no error
  // until then, because another piece could still have completed it.
  decoder.Finish();
  result.ok = !decoder.Failed();
  result.errorOffset = decoder.ErrorOffset();
  result.errorByte = decoder.ErrorByte();
  return result;
}

// Every way of cutting the input in two, and one byte at a time.
std::vector<std::vector<std::size_t>> AllCuts(std::size_t size) {
  std::vector<std::vector<std::size_t>> cuts{{}};
  // Both ends are included, so an empty piece is tried before and after the text. A size of 2
  // gives the cuts {}, {0}, {1}, {2} and, byte by byte, {1} again.
  for (std::size_t k = 0; k <= size; ++k) cuts.push_back({k});
  std::vector<std::size_t> everyByte;
  for (std::size_t k = 1; k < size; ++k) everyByte.push_back(k);
  cuts.push_back(everyByte);
  return cuts;
}

class DecodeValidTest : public ::testing::TestWithParam<ValidCase> {};

TEST_P(DecodeValidTest, GivesTheUnitsHoweverCut) {
  const ValidCase& c = GetParam();
  for (const auto& cuts : AllCuts(c.bytes.size())) {
    const DecodedText decoded = DecodeInPieces(c.bytes, cuts);
    EXPECT_TRUE(decoded.ok) << "cut into " << cuts.size() + 1 << " pieces";
    EXPECT_EQ(decoded.text, c.units) << "cut into " << cuts.size() + 1 << " pieces";
  }
}

// A decoder that has only validated `bytes`, in one call, and finished.
Utf8Decoder Validated(std::string_view bytes) {
  Utf8Decoder decoder;
  decoder.Validate(bytes.data(), bytes.size());
  decoder.Finish();
  return decoder;
}

TEST_P(DecodeValidTest, ValidateAgrees) { EXPECT_FALSE(Validated(GetParam().bytes).Failed()); }

// The rows sit at the ends of each sequence length and on both sides of the surrogates. The
// literal for SignatureKept is split because a hex escape takes all hex digits that follow, so the
// A would join \xBF. Nul needs its length given, or the string would stop at the zero.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeValidTest,
    ::testing::Values(ValidCase{"Empty", "", u""},
                      ValidCase{"Ascii", "Hello, World", u"Hello, World"},
                      ValidCase{"Nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
                      ValidCase{"TwoBytesLowest", "\xC2\x80", u"\u0080"},
                      ValidCase{"TwoBytesHighest", "\xDF\xBF", u"\u07FF"},
                      ValidCase{"ThreeBytesLowest", "\xE0\xA0\x80", u"\u0800"},
                      ValidCase{"BelowSurrogates", "\xED\x9F\xBF", u"\uD7FF"},
                      ValidCase{"AboveSurrogates", "\xEE\x80\x80", u"\uE000"},
                      ValidCase{"ThreeBytesHighest", "\xEF\xBF\xBF", u"\uFFFF"},
                      ValidCase{"SignatureKept",
                                "\xEF\xBB\xBF"
                                "A",
                                u"\uFEFFA"},
                      ValidCase{"FourBytesLowest", "\xF0\x90\x80\x80", u"\xD800\xDC00"},
                      ValidCase{"FourBytesHighest", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
                      ValidCase{"MixedAfterLongAsciiRun",
                                "abcdefghijklmnop\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80q",
                                u"abcdefghijklmnop\u00E9\u20AC\xD83D\xDE00q"}),
    [](const auto& row) { return row.param.name; });

class DecodeInvalidTest : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(DecodeInvalidTest, NamesTheFirstBadByteHoweverCut) {
  const InvalidCase& c = GetParam();
  for (const auto& cuts : AllCuts(c.bytes.size())) {
    const DecodedText decoded = DecodeInPieces(c.bytes, cuts);
    EXPECT_FALSE(decoded.ok);
    EXPECT_EQ(decoded.errorOffset, c.offset) << "cut into " << cuts.size() + 1 << " pieces";
    EXPECT_EQ(decoded.errorByte, c.byte);
    // Everything before the bad byte, and nothing after it.
    EXPECT_EQ(decoded.text, testing::ReferenceDecode(c.bytes).units)
        << "cut into " << cuts.size() + 1 << " pieces";
  }
}

TEST_P(DecodeInvalidTest, ValidateAgrees) {
  const InvalidCase& c = GetParam();
  // Validation writes no units, so only the failure and its place can be compared. The place must
  // be the one that decoding reports.
  const Utf8Decoder decoder = Validated(c.bytes);
  EXPECT_TRUE(decoder.Failed());
  EXPECT_EQ(decoder.ErrorOffset(), c.offset);
}

// Overlong forms, surrogates and values above U+10FFFF fail at their lead, even where the lead
// itself is allowed. In FourBytesGoneBadAfterText the parenthesis at 13 breaks the sequence, yet
// the offset is 10: eight letters and the two bytes of U+00E9 come before F0.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeInvalidTest,
    ::testing::Values(InvalidCase{"StrayContinuation", "\x80", 0, 0x80},
                      InvalidCase{"StrayContinuationAfterAscii", "ab\xBF", 2, 0xBF},
                      InvalidCase{"OverlongNul", "\xC0\x80", 0, 0xC0},
                      InvalidCase{"OverlongTwoBytes", "\xC1\xBF", 0, 0xC1},
                      InvalidCase{"OverlongThreeBytes", "\xE0\x9F\xBF", 0, 0xE0},
                      InvalidCase{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", 0, 0xF0},
                      InvalidCase{"HighSurrogate", "x\xED\xA0\x80", 1, 0xED},
                      InvalidCase{"LowSurrogate", "\xED\xBF\xBF", 0, 0xED},
                      InvalidCase{"AboveLastCodePoint", "\xF4\x90\x80\x80", 0, 0xF4},
                      InvalidCase{"LeadF5", "\xF5\x80\x80\x80", 0, 0xF5},
                      InvalidCase{"ByteFF", "abc\xFF", 3, 0xFF},
                      InvalidCase{"CutOffAtEnd", "abc\xE2\x82", 3, 0xE2},
                      InvalidCase{"CutOffFourAtEnd", "A\xF0\x9F\x98", 1, 0xF0},
                      InvalidCase{"ContinuationMissing",
                                  "\xE2\x82"
                                  "A",
                                  0, 0xE2},
                      InvalidCase{"AfterAsciiRun", "12345678\xC3", 8, 0xC3},
                      InvalidCase{"FourBytesGoneBadAfterText", "abcdefgh\xC3\xA9\xF0\x9F\x98(", 10,
                                  0xF0},
                      InvalidCase{"SecondOfTwo", "\xC3\xA9\xC3", 2, 0xC3},
                      // The first error counts, not a later one.
                      InvalidCase{"FirstOfTwoErrors", "a\x80\xFF", 1, 0x80}),
    [](const auto& row) { return row.param.name; });

TEST(DecoderTest, WritesNothingAfterAnError) {
  Utf8Decoder decoder;
  char16_t out[8] = {};
  // The one unit is the a before the bad byte. The failure lasts: the next call gets good ASCII
  // but writes nothing, and the offset stays that of the first error.
  EXPECT_EQ(decoder.Decode("a\xFF", 2, out), 1u);
  EXPECT_EQ(decoder.Decode("bcd", 3, out), 0u);
  EXPECT_EQ(decoder.ErrorOffset(), 1u);
}

struct EncodeCase {
  const char* name;
  std::u16string units;
  std::string bytes;
  // How many surrogates without a partner were replaced by U+FFFD. A pair split by a cut must not
  // count.
  std::uint64_t loneSurrogates;
};

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, GivesTheBytesHoweverCut) {
  const EncodeCase& c = GetParam();
  for (std::size_t cut = 0; cut <= c.units.size(); ++cut) {
    Utf8Encoder encoder;
    std::string bytes;
    for (const std::u16string_view piece :
         {std::u16string_view(c.units).substr(0, cut), std::u16string_view(c.units).substr(cut)}) {
      // The bound must also cover what an earlier piece left open. With D800 in the first piece,
      // "AB" in the second gives five bytes from two units: three for U+FFFD and two for the
      // letters.
      std::vector<char> out(Utf8Encoder::MaxBytes(piece.size()));
      bytes.append(out.data(), encoder.Encode(piece.data(), piece.size(), out.data()));
    }
    // At most one high surrogate can be waiting at the end, and its replacement U+FFFD takes three
    // bytes.
    char tail[3];
    bytes.append(tail, encoder.Finish(tail));
    EXPECT_EQ(bytes, c.bytes) << "cut at " << cut;
    EXPECT_EQ(encoder.LoneSurrogates(), c.loneSurrogates) << "cut at " << cut;
  }
}

const std::string Fffd = "\xEF\xBF\xBD";

// A high surrogate pairs only with the unit right after it. In HighBeforePair the first D800 is
// followed by another D800 and is replaced, while the second joins DC00 to make U+10000, so one is
// counted.
INSTANTIATE_TEST_SUITE_P(
    Table, EncodeTest,
    ::testing::Values(
        EncodeCase{"Empty", u"", "", 0}, EncodeCase{"Ascii", u"ABCDEFGHIJ", "ABCDEFGHIJ", 0},
        EncodeCase{"TwoBytes", u"\u00E9\u07FF", "\xC3\xA9\xDF\xBF", 0},
        EncodeCase{"ThreeBytes", u"\u20AC\uFFFF", "\xE2\x82\xAC\xEF\xBF\xBF", 0},
        EncodeCase{"Pair", u"a\xD83D\xDE00z", "a\xF0\x9F\x98\x80z", 0},
        EncodeCase{"LoneHigh", u"\xD800", Fffd, 1}, EncodeCase{"LoneLow", u"\xDC00", Fffd, 1},
        EncodeCase{"PairReversed", u"\xDC00\xD835", Fffd + Fffd, 2},
        EncodeCase{"HighBeforeAscii",
                   u"\xD800"
                   u"AB",
                   Fffd + "AB", 1},
        EncodeCase{"HighBeforePair", u"\xD800\xD800\xDC00", Fffd + "\xF0\x90\x80\x80", 1},
        EncodeCase{"HighAtEndAfterAscii", u"ABCDEFG\xDBFF", "ABCDEFG" + Fffd, 1}),
    [](const auto& row) { return row.param.name; });

TEST(CodeUnitWriterTest, SeparatesUnitsAcrossCallsAndRestarts) {
  CodeUnitWriter writer;
  char out[32];
  std::string text(out, writer.Write(u"A\xD835", 2, out));
  // The space is written before a unit rather than after it, so the writer has to remember across
  // calls that something came before. This call gives " FFFF" with its leading space, and after
  // Restart the next unit has none.
  text.append(out, writer.Write(u"\xFFFF", 1, out));
  EXPECT_EQ(text, "0041 D835 FFFF");
  writer.Restart();
  EXPECT_EQ(std::string(out, writer.Write(u"\x000A", 1, out)), "000A");
  EXPECT_EQ(writer.Write(u"", 0, out), 0u);
}

// Texts one after another, each encoded in two pieces cut at `cut` and then ended.
struct TextsCase {
  const char* name;
  bool codeUnits;
  std::vector<std::u16string> texts;
  std::string bytes;
  std::uint64_t loneSurrogates;
};

class TextEncoderTest : public ::testing::TestWithParam<TextsCase> {};

TEST_P(TextEncoderTest, EndsEachTextHoweverCut) {
  const TextsCase& c = GetParam();
  // No text in the table is longer than three units, so these cuts reach each place in them. A cut
  // past the end of a shorter text is clamped and leaves the second piece empty.
  for (std::size_t cut = 0; cut <= 3; ++cut) {
    TextEncoder encoder(c.codeUnits);
    std::string bytes;
    for (const std::u16string_view text : c.texts) {
      const std::size_t at = std::min(cut, text.size());
      for (const std::u16string_view piece : {text.substr(0, at), text.substr(at)}) {
        std::vector<char> out(TextEncoder::MaxBytes(piece.size()));
        bytes.append(out.data(), encoder.Encode(piece.data(), piece.size(), out.data()));
      }
      // EndText takes no units but may still have to write a waiting high surrogate as the three
      // bytes of U+FFFD, so MaxBytes(0) must leave room for it.
      std::vector<char> tail(TextEncoder::MaxBytes(0));
      bytes.append(tail.data(), encoder.EndText(tail.data()));
    }
    EXPECT_EQ(bytes, c.bytes) << "cut at " << cut;
    EXPECT_EQ(encoder.LoneSurrogates(), c.loneSurrogates) << "cut at " << cut;
  }
}

// In the code unit form surrogates are written as plain numbers, so none counts as lone. Each text
// starts without a space, which is why D800 and DC00 touch, and the empty text adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, TextEncoderTest,
    ::testing::Values(
        TextsCase{"Utf8PairInOneText", false, {u"a\xD83D\xDE00"}, "a\xF0\x9F\x98\x80", 0},
        // A high surrogate that ends one text is lone, whatever the next begins with.
        TextsCase{"Utf8HalvesOfTwoTexts", false, {u"A\xD800", u"\xDC00"}, "A" + Fffd + Fffd, 2},
        TextsCase{
            "CodeUnitsEachTextAfresh", true, {u"A\xD800", u"\xDC00", u""}, "0041 D800DC00", 0}),
    [](const auto& row) { return row.param.name; });

using testing::ReferenceDecode;
using testing::ReferenceEncode;

// Every code point, one at a time and one plane per test: its hand-made UTF-8 decodes to its
// hand-made UTF-16 and encodes back; encoded surrogates are refused and lone surrogate units become
// U+FFFD.
class CodePointPlaneTest : public ::testing::TestWithParam<char32_t> {};

TEST_P(CodePointPlaneTest, EveryCodePointDecodesAndEncodes) {
  // The parameter is the plane number, 0 to 16: plane 16 starts at 0x100000 and ends at 0x10FFFF,
  // the last code point.
  const char32_t first = GetParam() << 16;
  for (char32_t point = first; point <= first + 0xFFFF; ++point) {
    std::string bytes;
    std::u16string units;
    testing::AppendUtf8(point, bytes);
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    if (point < 0x10000) {
      units += static_cast<char16_t>(point);
    } else {
      // Worked by hand instead of with the program's own helpers, so that a mistake there cannot
      // hide. For 0x10FFFF the remainder is 0xFFFFF, which splits into 3FF and 3FF and gives DBFF
      // DFFF.
      units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    }
    const DecodedText decoded = DecodeUtf8(bytes);
    std::uint64_t lone = 0;
    const std::string encoded = EncodeUtf8(units, &lone);
    if (surrogate) {
      ASSERT_FALSE(decoded.ok) << std::hex << unsigned{point};
      ASSERT_EQ(decoded.errorOffset, 0u);
      ASSERT_EQ(encoded, "\xEF\xBF\xBD");
      ASSERT_EQ(lone, 1u);
      // A surrogate has no valid UTF-8 to return to, so the round trip below does not apply.
      continue;
    }
    ASSERT_TRUE(decoded.ok) << std::hex << unsigned{point};
    ASSERT_EQ(decoded.text, units) << std::hex << unsigned{point};
    ASSERT_EQ(encoded, bytes) << std::hex << unsigned{point};
    ASSERT_EQ(lone, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Planes, CodePointPlaneTest, ::testing::Range(char32_t{0}, char32_t{17}),
                         [](const auto& row) { return "Plane" + std::to_string(row.param); });

// Surrogates are left out because their encoded form is invalid. The result is 4,382,592 bytes,
// ordered by sequence length: the four-byte sequences fill everything from offset 188,288 on.
std::string AllCodePoints() {
  std::string bytes;
  for (char32_t point = 0; point <= 0x10FFFF; ++point) {
    if (point < 0xD800 || point > 0xDFFF) testing::AppendUtf8(point, bytes);
  }
  return bytes;
}

// The checks this processor runs; Utf8CheckTest names the others.
const std::vector<Utf8Check>& RunnableChecks() {
  // Worked out once and kept, since the sequence tests ask for it many thousands of times.
  static const std::vector<Utf8Check> checks = [] {
    std::vector<Utf8Check> runnable;
    for (const Utf8Check check : AllUtf8Checks) {
      if (CanRun(check)) runnable.push_back(check);
    }
    return runnable;
  }();
  return checks;
}

// Every check of the program on `bytes` against the reference: the decoder and the
// validators, the latter also with the bytes put where 16- and 32-byte chunks start and end.
void ExpectAgreesWithReference(const std::string& bytes) {
  const testing::ReferenceDecoded expected = ReferenceDecode(bytes);
  // A validator returns the length of the valid beginning: the whole size when nothing is wrong,
  // otherwise the offset of the first bad sequence.
  const std::size_t expectedLength = expected.ok ? bytes.size() : expected.errorOffset;
  const DecodedText decoded = DecodeUtf8(bytes);
  ASSERT_EQ(decoded.ok, expected.ok) << testing::Hex(std::u16string(bytes.begin(), bytes.end()));
  if (expected.ok) {
    ASSERT_EQ(decoded.text, expected.units);
  } else {
    ASSERT_EQ(decoded.errorOffset, expected.errorOffset);
    ASSERT_EQ(decoded.errorByte, static_cast<unsigned char>(bytes[expected.errorOffset]));
  }
  // A sequence of up to four bytes placed at 13 to 15 can cross offset 16, at 29 to 31 offset 32,
  // and at 61 offset 64. At 76 four bytes end exactly with the 80-byte buffer.
  for (const std::size_t at :
       {std::size_t{0}, std::size_t{13}, std::size_t{14}, std::size_t{15}, std::size_t{29},
        std::size_t{30}, std::size_t{31}, std::size_t{61}, std::size_t{76}}) {
    std::string placed(80, 'a');
    placed.replace(at, bytes.size(), bytes);
    // The surrounding letters are whole characters and cannot complete a sequence, so a cut-off
    // one stays wrong at the same lead and the expected offset only moves by `at`.
    const std::size_t want = expected.ok ? placed.size() : at + expected.errorOffset;
    for (const Utf8Check check : RunnableChecks()) {
      ASSERT_EQ(Utf8ValidLength(placed.data(), placed.size(), check), want)
          << Utf8CheckName(check) << " at " << at;
    }
  }
  // Alone, the bytes are shorter than a chunk, and a cut-off sequence meets the end of the input
  // instead of a letter.
  for (const Utf8Check check : RunnableChecks()) {
    ASSERT_EQ(Utf8ValidLength(bytes.data(), bytes.size(), check), expectedLength)
        << Utf8CheckName(check);
  }
}

// Led by each byte in turn: every sequence of one and two bytes, every three-byte sequence
// led by E0-EF, every four-byte one led by F0-F4 with continuations, and around them the
// classes of what follows a lead: ASCII, the ends of the continuation ranges, a new lead, FF.
class SequenceClassTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(SequenceClassTest, AgreesWithReference) {
  const unsigned a = GetParam();
  std::string bytes(1, static_cast<char>(a));
  ExpectAgreesWithReference(bytes);
  for (unsigned b = 0; b < 256; ++b) {
    bytes.assign({static_cast<char>(a), static_cast<char>(b)});
    ExpectAgreesWithReference(bytes);
  }
  if (a >= 0xE0 && a <= 0xEF) {
    for (unsigned b = 0; b < 256; ++b) {
      for (unsigned c = 0; c < 256; ++c) {
        bytes.assign({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
        ExpectAgreesWithReference(bytes);
      }
    }
  }
  static constexpr unsigned Classes[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
                                         0xBF, 0xC0, 0xC2, 0xE0, 0xF0, 0xF4, 0xF5, 0xFF};
  // F5 to F7 look like four-byte leads by their bits but can never begin a valid sequence. The
  // last two bytes take only the 16 classes, which keeps this to 65,536 sequences a lead.
  if (a >= 0xF0 && a <= 0xF7) {
    for (unsigned b = 0; b < 256; ++b) {
      for (unsigned c : Classes) {
        for (unsigned d : Classes) {
          bytes.assign({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                        static_cast<char>(d)});
          ExpectAgreesWithReference(bytes);
        }
      }
    }
  }
  // The full run over continuations, 64 * 64 * 64 or 262,144 sequences a lead, holds the valid
  // ones along with the overlong ones of F0 and those of F4 above U+10FFFF.
  if (a >= 0xF0 && a <= 0xF4) {
    for (unsigned b = 0x80; b <= 0xBF; ++b) {
      for (unsigned c = 0x80; c <= 0xBF; ++c) {
        for (unsigned d = 0x80; d <= 0xBF; ++d) {
          bytes.assign({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                        static_cast<char>(d)});
          ExpectAgreesWithReference(bytes);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Leads, SequenceClassTest, ::testing::Range(0u, 256u), [](const auto& row) {
  return "Lead" + testing::Hex(std::u16string(1, static_cast<char16_t>(row.param)));
});

TEST(CodecInOneTextTest, AllCodePointsRoundTrip) {
  const std::string bytes = AllCodePoints();
  // No check is named here, so this covers the one that is used by default.
  EXPECT_EQ(Utf8ValidLength(bytes.data(), bytes.size()), bytes.size());
  const DecodedText decoded = DecodeUtf8(bytes);
  ASSERT_TRUE(decoded.ok);
  // The round trip alone would miss a mistake that decoder and encoder share, so the units and the
  // bytes are each compared with the reference as well.
  EXPECT_EQ(EncodeUtf8(decoded.text), bytes);
  EXPECT_EQ(decoded.text, ReferenceDecode(bytes).units);
  EXPECT_EQ(ReferenceEncode(decoded.text), bytes);
}

// Each check over all code points in a row, so that sequences of every length meet at every
// place of a 16- and 32-byte chunk; then each of four bytes put in at 64 places near its end.
class Utf8CheckTest : public ::testing::TestWithParam<Utf8Check> {};

TEST_P(Utf8CheckTest, AllCodePointsAgreeWithReference) {
  const Utf8Check check = GetParam();
  QUILLORA_SKIP_UNLESS_RUNNABLE(CanRun(check), Utf8CheckName(check));
  const std::string bytes = AllCodePoints();
  EXPECT_EQ(Utf8ValidLength(bytes.data(), bytes.size(), check), bytes.size());
  // This close to the end there are only four-byte sequences, and `start` falls on a lead. The 64
  // places cover 16 whole characters and each position within a 32-byte chunk.
  const std::size_t start = bytes.size() - 4000;
  for (std::size_t at = start; at < start + 64; ++at) {
    for (const char bad : {'\x80', '\xC0', '\xE0', '\xF5'}) {
      // Only the tail is copied, to keep each round short. The 100 bytes kept before `start` are a
      // multiple of four, so the copy begins at a lead and is valid up to the changed character.
      std::string changed = bytes.substr(start - 100);
      changed[at - start + 100] = bad;
      // The answer is asked of the reference because it varies: 80 in place of a continuation byte
      // can leave the text valid, while C0 as the second byte of the first character, at index
      // 101, is an error at its lead, 100.
      const testing::ReferenceDecoded expected = ReferenceDecode(changed);
      const std::size_t want = expected.ok ? changed.size() : expected.errorOffset;
      ASSERT_EQ(Utf8ValidLength(changed.data(), changed.size(), check), want) << "at " << at;
    }
  }
}

// The values are all the checks, not just the runnable ones, so that one this processor lacks is
// listed as skipped and does not silently disappear.
INSTANTIATE_TEST_SUITE_P(EveryCheck, Utf8CheckTest, ::testing::ValuesIn(AllUtf8Checks),
                         [](const ::testing::TestParamInfo<Utf8Check>& row) {
                           return testing::PathTestName(Utf8CheckName(row.param));
                         });

}  // namespace
}  // namespace quillora::text
