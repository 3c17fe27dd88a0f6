#include "styles/streamrestyler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "alphabets/builtinalphabets.h"
#include "tests/common/pathtestname.h"
#include "tests/common/requiredpaths.h"
#include "tests/styles/restyleinpieces.h"

namespace quillora::styles {
namespace {

// Letters of both cases next to each other (pairs made from two letters), the other units an
// alphabet of 63 can reach (U+005B-U+0060, U+007B-U+007F), what it cannot, line ends, and
// characters of two, three and four bytes.
const std::string Text =
    "AB ab BA Ab aB ZY zy [\\]^_` {|}~\x7F 0123456789 @ \r\n\t"
    "\xC3\xA9\xC3\x84 A\xC3\xA9"
    "B \xE2\x82\xAC"
    "AB\xE2\x82\xAC \xF0\x9F\x98\x80"
    "AAB\xF0\x9D\x90\x80"
    "BBA \xEF\xBF\xBF"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz\n"
    "xyzXYZ\xF4\x8F\xBF\xBF"
    "A";

// Alphabets of up to 63 units: every built-in one, and random ones that chain into ASCII
// letters, hold surrogate pairs, lone and reversed halves and characters of every UTF-8 size,
// and random ones of ASCII only.
std::vector<std::u16string> Alphabets() {
  std::vector<std::u16string> alphabets(BuiltInAlphabets.begin(), BuiltInAlphabets.end());
  alphabets.push_back(u"");
  alphabets.push_back(u"\xD835\xDC00x");
  alphabets.push_back(u"\xDC00\xD835");
  alphabets.push_back(std::u16string(63, u'\xD800'));
  std::mt19937 random(1222);
  static constexpr char16_t Pool[] = {u'A',      u'B',      u'a',      u'b',      u'Z',
                                      u'z',      u'~',      u'\x7F',   u'0',      u'\n',
                                      u'\x00',   u'\x80',   u'\xE9',   u'\u20AC', u'\uFFFD',
                                      u'\uFFFF', u'\xD835', u'\xDC00', u'\xDBFF', u'\xDFFF'};
  for (int k = 0; k < 120; ++k) {
    std::u16string alphabet(random() % 64, u'\0');
    for (char16_t& unit : alphabet) unit = Pool[random() % std::size(Pool)];
    alphabets.push_back(alphabet);
  }
  // ASCII outcomes only: the byte passes map these.
  static constexpr char16_t AsciiPool[] = {u'A', u'B', u'a', u'z', u'~', u'\x7F', u'0', u'@'};
  for (int k = 0; k < 12; ++k) {
    std::u16string alphabet(random() % 64, u'\0');
    for (char16_t& unit : alphabet) unit = AsciiPool[random() % std::size(AsciiPool)];
    alphabets.push_back(alphabet);
  }
  return alphabets;
}

// Each case and each byte pass; a pass this processor cannot run is skipped by name.
class StreamRestylerTest : public ::testing::TestWithParam<std::tuple<bool, BytePass>> {
 protected:
  void SetUp() override { QUILLORA_SKIP_UNLESS_RUNNABLE(CanRun(pass), BytePassName(pass)); }

  const bool ignoreCase = std::get<0>(GetParam());
  const BytePass pass = std::get<1>(GetParam());
};

// The byte table against decode, map, encode: for every alphabet, a cut at every offset and
// one byte at a time.
TEST_P(StreamRestylerTest, AsciiTableWritesWhatTheUtf16PathWrites) {
  std::vector<std::size_t> everyByte;
  for (std::size_t k = 1; k < Text.size(); ++k) everyByte.push_back(k);
  for (const std::u16string& alphabet : Alphabets()) {
    const CompiledAlphabet compiled(alphabet, ignoreCase);
    Utf16StreamRestyler reference(compiled, false);
    const Outcome expected = Feed(reference, Text, {});
    ASSERT_FALSE(expected.failed);
    for (std::size_t cut = 0; cut <= Text.size(); ++cut) {
      AsciiStreamRestyler restyler(compiled, pass);
      ASSERT_EQ(Feed(restyler, Text, {cut}), expected) << "cut at " << cut;
    }
    AsciiStreamRestyler restyler(compiled, pass);
    ASSERT_EQ(Feed(restyler, Text, everyByte), expected) << "one byte at a time";
  }
}

// Bad input: the same outcome before the bad byte and the same offset, wherever the byte and
// the cut fall.
TEST_P(StreamRestylerTest, AsciiTableStopsWhereTheUtf16PathStops) {
  static const std::string Bad[] = {"\xFF",     "\x80",         "\xC3",         "\xE2\x82",
                                    "\xE0\x80", "\xED\xA0\x80", "\xF0\x9F\x98", "\xF4\x90\x80\x80",
                                    "\xC0\x80"};
  const std::u16string alphabets[] = {u"\xD835\xDC00x", BuiltInAlphabets[9].data(), u"BA"};
  for (const std::u16string& alphabet : alphabets) {
    const CompiledAlphabet compiled(alphabet, ignoreCase);
    for (const std::string& bad : Bad) {
      for (std::size_t at = 0; at <= 40; at += 3) {
        const std::string input = Text.substr(0, at) + bad + (at % 2 == 0 ? "AB" : "");
        Utf16StreamRestyler reference(compiled, false);
        const Outcome expected = Feed(reference, input, {});
        ASSERT_TRUE(expected.failed);
        for (std::size_t cut = 0; cut <= input.size(); ++cut) {
          AsciiStreamRestyler restyler(compiled, pass);
          ASSERT_EQ(Feed(restyler, input, {cut}), expected)
              << "bad at " << at << ", cut at " << cut;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Case, StreamRestylerTest,
                         ::testing::Combine(::testing::Values(false, true),
                                            ::testing::ValuesIn(AllBytePasses)),
                         [](const auto& row) {
                           return std::string(std::get<0>(row.param) ? "IgnoreCase_"
                                                                     : "MatchCase_") +
                                  testing::PathTestName(BytePassName(std::get<1>(row.param)));
                         });

TEST(StreamRestylerChoiceTest, TableOnlyWhereNothingAboveAsciiCanChange) {
  const CompiledAlphabet short63(std::u16string(63, u'x'), false);
  const CompiledAlphabet long64(std::u16string(64, u'x'), false);
  EXPECT_NE(dynamic_cast<AsciiStreamRestyler*>(MakeStreamRestyler(short63, 63, false).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<Utf16StreamRestyler*>(MakeStreamRestyler(long64, 64, false).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<Utf16StreamRestyler*>(MakeStreamRestyler(short63, 63, true).get()),
            nullptr);
  // Position 64 reaches U+0080: the long path must change it.
  Utf16StreamRestyler restyler(long64, false);
  EXPECT_EQ(Feed(restyler, "\xC2\x80", {}).bytes, "x");
}

}  // namespace
}  // namespace quillora::styles
