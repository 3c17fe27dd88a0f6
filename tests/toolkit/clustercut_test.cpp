#include "ui/toolkit/clustercut.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quillora::toolkit {
namespace {

struct CutCase {
  const char* name;
  std::u16string text;
  std::size_t at;
  std::size_t cut;
};

void PrintTo(const CutCase& row, std::ostream* out) { *out << row.name; }

class ClusterCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(ClusterCutTest, NeverSplitsACharacter) {
  EXPECT_EQ(ClusterCut(GetParam().text, GetParam().at), GetParam().cut);
}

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
            .name = "BeforeAnEmojiModifier", .text = u"a\U0001F44D\U0001F3FD", .at = 3, .cut = 1}),
    [](const ::testing::TestParamInfo<CutCase>& row) { return row.param.name; });

}  // namespace
}  // namespace quillora::toolkit
