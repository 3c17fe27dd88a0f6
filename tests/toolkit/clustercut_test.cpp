/*
 * Checks that an offset into UTF-16 text is moved back to the start of the character it falls
 * inside, and is left alone where it already lies between two characters. Each table row pairs a
 * text and a wanted offset with the offset expected back, and the single test body runs once per
 * row. Offsets count UTF-16 units, so an emoji outside the basic plane takes up two of them. The
 * rows go from plain letters through surrogates, combining marks, joined emoji, flags and Hangul
 * to line breaks and empty text.
 */
#include "ui/toolkit/clustercut.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quillora::toolkit {
namespace {

// In this table `cut` is never above `at`: a cut moves back or stays, and an offset past the end
// comes down to the length, as 9 in a text of three units gives 3.
struct CutCase {
  // Also becomes the test's name, so it must be unique in the table and made of letters, digits
  // and underscores alone.
  const char* name;
  std::u16string text;
  std::size_t at;
  std::size_t cut;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CutCase; without it a failing row would be printed as raw bytes.
void PrintTo(const CutCase& row, std::ostream* out) { *out << row.name; }

class ClusterCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(ClusterCutTest, NeverSplitsACharacter) {
  EXPECT_EQ(ClusterCut(GetParam().text, GetParam().at), GetParam().cut);
}

// In the joined emoji row, `a` is unit 0, the first emoji 1 and 2, the joiner 3 and the second
// emoji 4 and 5, so a cut at 4 goes back over the joiner to 1. In the two-flag rows each flag
// takes four units: 4 is a boundary and stays, while 7, within the last indicator, goes back to 4
// and not to 6, where that indicator starts.
INSTANTIATE_TEST_SUITE_P(
    Texts, ClusterCutTest,
    ::testing::Values(
        CutCase{.name = "BetweenLetters", .text = u"abc", .at = 2, .cut = 2},
        CutCase{.name = "AtTheStart", .text = u"abc", .at = 0, .cut = 0},
        CutCase{.name = "PastTheEnd", .text = u"abc", .at = 9, .cut = 3},
        CutCase{.name = "InsideASurrogatePair", .text = u"a\U0001D4D0b", .at = 2, .cut = 1},
        CutCase{.name = "AfterASurrogatePair", .text = u"a\U0001D4D0b", .at = 3, .cut = 3},
        CutCase{.name = "LoneLowSurrogateIsAUnitOfItsOwn",
                .text = std::u16string{u'a', 0xDC00, u'b'},
                .at = 1,
                .cut = 1},
        CutCase{.name = "BeforeACombiningMark", .text = u"ae\u0301b", .at = 2, .cut = 1},
        CutCase{.name = "BeforeTwoCombiningMarks", .text = u"ae\u0301\u0323b", .at = 3, .cut = 1},
        CutCase{.name = "BeforeAVariationSelector", .text = u"a\u2764\uFE0F", .at = 2, .cut = 1},
        CutCase{.name = "InsideAJoinedEmoji",
                .text = u"a\U0001F469\u200D\U0001F4BB",
                .at = 4,
                .cut = 1},
        CutCase{
            .name = "BeforeAnEmojiModifier", .text = u"a\U0001F44D\U0001F3FD", .at = 3, .cut = 1},
        // Regional indicators pair up from the start of their run: FR, DE, then one alone.
        CutCase{.name = "BetweenTheIndicatorsOfAFlag",
                .text = u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA",
                .at = 2,
                .cut = 0},
        CutCase{.name = "BetweenTwoFlags",
                .text = u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA",
                .at = 4,
                .cut = 4},
        CutCase{.name = "InsideTheSecondFlag",
                .text = u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA",
                .at = 7,
                .cut = 4},
        CutCase{.name = "BeforeALoneThirdIndicator",
                .text = u"\U0001F1EB\U0001F1F7\U0001F1E9x",
                .at = 4,
                .cut = 4},
        CutCase{.name = "InsideHangulJamo", .text = u"a\u1100\u1161\u11A8b", .at = 3, .cut = 1},
        CutCase{.name = "AfterHangulJamo", .text = u"a\u1100\u1161\u11A8b", .at = 4, .cut = 4},
        CutCase{.name = "BetweenTwoLeadingJamo", .text = u"\u1100\u1100\u1161", .at = 1, .cut = 0},
        CutCase{.name = "SyllableAndTrailingJamo", .text = u"\uAC00\u11A8", .at = 1, .cut = 0},
        CutCase{.name = "SyllableAndVowelJamo", .text = u"\uAC00\u1161", .at = 1, .cut = 0},
        CutCase{.name = "BetweenTwoSyllables", .text = u"\uAC00\uAC01", .at = 1, .cut = 1},
        CutCase{.name = "InsideAFamily",
                .text = u"\U0001F468\u200D\U0001F469\u200D\U0001F467x",
                .at = 6,
                .cut = 0},
        CutCase{.name = "AfterAFamily",
                .text = u"\U0001F468\u200D\U0001F469\u200D\U0001F467x",
                .at = 8,
                .cut = 8},
        // A joiner after a letter joins no pictograph to it.
        CutCase{.name = "JoinerAfterALetterJoinsNothing",
                .text = u"a\u200D\U0001F600",
                .at = 2,
                .cut = 2},
        CutCase{.name = "InsideAKeycap", .text = u"x1\uFE0F\u20E3", .at = 3, .cut = 1},
        CutCase{.name = "AfterAKeycap", .text = u"1\u20E3#\u20E3", .at = 2, .cut = 2},
        CutCase{.name = "BetweenCrAndLf", .text = u"a\r\nb", .at = 2, .cut = 1},
        CutCase{.name = "BetweenLfAndCr", .text = u"a\n\rb", .at = 2, .cut = 2},
        CutCase{.name = "AfterAPrepend",
                .text = u"\u0600"
                        u"1",
                .at = 1,
                .cut = 0},
        CutCase{.name = "BeforeASpacingMark", .text = u"\u0915\u093F", .at = 1, .cut = 0},
        CutCase{.name = "EmptyText", .text = u"", .at = 3, .cut = 0}),
    [](const ::testing::TestParamInfo<CutCase>& row) { return row.param.name; });

}  // namespace
}  // namespace quillora::toolkit
