#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "styles/styles.h"

namespace quillora::styles {
namespace {

// ASCII mostly, with accented letters, keycaps, regional indicators and a cut-off sequence now
// and then: every way a letter set's restyler takes.
std::string MixedText(std::uint32_t seed, std::size_t length) {
  // Runs of ASCII long enough for the pair tables, and every other way between them.
  static const char* const Pieces[] = {"quick brown fox jumps ",
                                       "HELLO WORLD 2026 ",
                                       "a",
                                       "Z",
                                       "7",
                                       " ",
                                       "\n",
                                       "\xC3\xA9",
                                       "1\xE2\x83\xA3",
                                       "\xF0\x9F\x87\xAB",
                                       "#\xEF\xB8\x8F\xE2\x83\xA3",
                                       "\xE6\xBC\xA2"};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < length) text += Pieces[random() % std::size(Pieces)];
  return text;
}

std::string RestyleInCuts(StreamRestyler& restyler, const std::string& text, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t piece = std::min<std::size_t>(text.size() - at, random() % 40);
    std::string written(restyler.MaxOutputBytes(piece), '\0');
    out.append(written.data(), restyler.Restyle(text.data() + at, piece, written.data()));
    at += piece;
  }
  std::string last(restyler.MaxOutputBytes(0), '\0');
  out.append(last.data(), restyler.Finish(last.data()));
  return out;
}

class SharedTablesTest : public ::testing::TestWithParam<std::string_view> {};

// A restyler with the style's shared tables writes what one with its own writes, byte for byte,
// however the text is cut, also the second time the shared tables are used.
TEST_P(SharedTablesTest, WriteWhatOwnTablesWrite) {
  // Every style's shared tables built first, so that one style's cannot stand in for another's.
  for (const Style& other : Styles()) MakeStyleRestyler(other, TableUse::Shared);
  const Style& style = *FindStyle(GetParam());
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    const std::string text = MixedText(seed, 3000);
    const auto own = MakeStyleRestyler(style, TableUse::Own);
    const auto shared = MakeStyleRestyler(style, TableUse::Shared);
    EXPECT_EQ(RestyleInCuts(*shared, text, seed), RestyleInCuts(*own, text, seed)) << seed;
    EXPECT_EQ(shared->MaxOutputBytes(100), own->MaxOutputBytes(100));
  }
}

std::vector<std::string_view> LetterSets() {
  std::vector<std::string_view> names;
  for (const Style& style : Styles()) {
    if (style.kind == StyleKind::Letters) names.push_back(style.name);
  }
  return names;
}

INSTANTIATE_TEST_SUITE_P(EveryLetterSet, SharedTablesTest, ::testing::ValuesIn(LetterSets()),
                         [](const ::testing::TestParamInfo<std::string_view>& param) {
                           std::string name(param.param);
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

// Threads that ask for the same styles' shared tables first, all at once, each get tables that
// restyle as their own would.
TEST(SharedTables, FirstUseFromManyThreadsAtOnce) {
  const std::string text = MixedText(7, 500);
  std::vector<std::string> expected;
  for (const Style& style : Styles()) {
    expected.push_back(RestyleInCuts(*MakeStyleRestyler(style, TableUse::Own), text, 7));
  }
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t k = 0; k < Styles().size(); ++k) {
        const auto restyler = MakeStyleRestyler(Styles()[k], TableUse::Shared);
        if (RestyleInCuts(*restyler, text, 7) != expected[k]) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const int count : mismatches) EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace quillora::styles
