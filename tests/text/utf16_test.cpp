/*
 * Checks the UTF-16 helpers at the edges of the surrogate ranges, on splitting and joining pairs,
 * and on hex text, against constants written out by hand. The tests share no state.
 */
#include <gtest/gtest.h>

#include "text/utf16.h"

namespace quillora::testing {
namespace {

using namespace text::utf16;

TEST(Utf16Test, SurrogateRangesEndWhereTheyShould) {
  EXPECT_FALSE(IsSurrogate(0xD7FF));
  EXPECT_TRUE(IsHighSurrogate(0xD800));
  EXPECT_TRUE(IsHighSurrogate(0xDBFF));
  EXPECT_FALSE(IsLowSurrogate(0xDBFF));
  EXPECT_TRUE(IsLowSurrogate(0xDC00));
  EXPECT_TRUE(IsLowSurrogate(0xDFFF));
  EXPECT_FALSE(IsSurrogate(0xE000));
  EXPECT_FALSE(IsHighSurrogate(0xDC00));
}

TEST(Utf16Test, PairsGoBothWays) {
  struct Pair {
    char32_t point;
    char16_t high;
    char16_t low;
  };
  // The first and last rows are the ends of what a pair can hold. U+1D400 has ten zero low bits,
  // so its low half is the lowest, DC00.
  constexpr Pair Pairs[] = {{0x10000, 0xD800, 0xDC00},
                            {0x1D400, 0xD835, 0xDC00},
                            {0x1F600, 0xD83D, 0xDE00},
                            {0x10FFFF, 0xDBFF, 0xDFFF}};
  for (const Pair& pair : Pairs) {
    EXPECT_EQ(HighSurrogateOf(pair.point), pair.high);
    EXPECT_EQ(LowSurrogateOf(pair.point), pair.low);
    EXPECT_EQ(CombineSurrogates(pair.high, pair.low), pair.point);
  }
}

TEST(Utf16Test, HexIsUpperCaseAndFixedWidth) {
  EXPECT_EQ(Hex(0x0041, 4), "0041");
  EXPECT_EQ(Hex(0xDBFF, 4), "DBFF");
  EXPECT_EQ(Hex(0x00a9, 4), "00A9");
  EXPECT_EQ(HexByte(0x0F), "0x0F");
  EXPECT_EQ(HexByte(0xC3), "0xC3");
  EXPECT_EQ(HexCodePoint(0x24D0), "24D0");
  EXPECT_EQ(HexCodePoint(0x1D400), "01D400");
  // Only the low four bits count: 0x1A leaves 10, which is A.
  EXPECT_EQ(HexDigit(0x1A), 'A');
}

}  // namespace
}  // namespace quillora::testing
