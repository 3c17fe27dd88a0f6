#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "alphabets/builtinalphabets.h"
#include "styles/plain.h"
#include "tests/common/testsupport.h"

namespace quillora::testing {
namespace {

std::u16string Plain(std::optional<std::u16string_view> alphabet, std::u16string_view text) {
  const std::vector<std::u16string_view> known(BuiltInAlphabets.begin(), BuiltInAlphabets.end());
  styles::PlainConverter plain(alphabet, known);
  std::u16string out;
  plain.Convert(text, out);
  plain.Finish(out);
  return out;
}

// An alphabet of ideographs, none of which the lines below hold.
std::u16string Ideographs() {
  std::u16string alphabet;
  for (char16_t unit = 0x4E00; unit < 0x4E40; ++unit) alphabet += unit;
  return alphabet;
}

// What a style's outcome and real text are made of, and what sits between the two: the marks
// the mark styles write and one no style writes, the letters only a style writes, letters a
// style writes that real text holds too, white space beyond ASCII, a lone surrogate, flags.
const std::u16string_view Pieces[] = {
    u"a",          u"T",      u"e",          u"0",           u" ",          u" ",
    u",",          u"\n",     u"\u0336",     u"\u0336",      u"\u0335",     u"\u0332",
    u"\u0303",     u"\u0301", u"\u0301",     u"\U0001D41A",  u"\U0001D41B", u"\U0001D7CE",
    u"\u00B2",     u"\u1D00", u"\uFF41",     u"\u2003",      u"\u3000",     u"\u0430",
    u"\u00E9",     u"\xD835", u"\U0001F1EB", u"\U0001F1F7",  u"\u2460",     u"\U0001D167",
    u"\U0001D400", u"\u2793", u"\u24D0",     u"\u0336\u0336"};

std::u16string Lines(std::uint32_t seed) {
  std::mt19937 random(seed);
  // Most lines hold few kinds of piece, as a style's outcome does.
  std::u16string text;
  for (int line = 0; line < 200; ++line) {
    std::vector<std::u16string_view> kinds;
    const int kindCount = 1 + static_cast<int>(random() % 5);
    for (int k = 0; k < kindCount; ++k) kinds.push_back(Pieces[random() % std::size(Pieces)]);
    kinds.push_back(u" ");
    const int length = static_cast<int>(random() % 24);
    for (int k = 0; k < length; ++k) text += kinds[random() % kinds.size()];
    text += u'\n';
  }
  return text;
}

class PlainLinesTest : public ::testing::TestWithParam<std::uint32_t> {};

// Without a choice, most lines are decided a shorter way than with one; the outcome is the same.
TEST_P(PlainLinesTest, AChoiceTheTextDoesNotHoldChangesNothing) {
  const std::u16string text = Lines(GetParam());
  const std::u16string alphabet = Ideographs();
  EXPECT_EQ(Hex(Plain(std::nullopt, text)), Hex(Plain(alphabet, text)));
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlainLinesTest,
                         ::testing::Range(std::uint32_t{1}, std::uint32_t{9}));

}  // namespace
}  // namespace quillora::testing
