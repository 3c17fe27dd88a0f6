#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "styles/styles.h"
#include "tests/styles/lettermodel.h"
#include "tests/styles/restyleinpieces.h"
#include "tests/text/utf8reference.h"
#include "text/decompositions.h"

namespace quillora::styles {
namespace {

std::vector<const Style*> LetterStyles() {
  std::vector<const Style*> styles;
  for (const Style& style : Styles()) {
    if (style.kind == StyleKind::Letters) styles.push_back(&style);
  }
  return styles;
}

std::string Utf8(const std::vector<char32_t>& points) {
  std::string bytes;
  for (const char32_t point : points) testing::AppendUtf8(point, bytes);
  return bytes;
}

// Every character with a canonical decomposition, each after a letter and before a digit, so
// that the letter sets meet them wherever a word of ASCII ends or begins.
TEST(LetterStyles, EveryDecomposingCharacterIsWhatTheModelWrites) {
  std::vector<char32_t> points;
  for (char32_t point = 0x80; point < 0x110000; ++point) {
    if (point >= 0xD800 && point < 0xE000) continue;
    if (!text::CanonicalDecomposition(point).empty()) {
      points.insert(points.end(), {U'a', point, U'7'});
    }
  }
  const std::string text = Utf8(points);
  std::vector<std::size_t> cuts;
  for (std::size_t cut = 5; cut < text.size(); cut += 13) cuts.push_back(cut);
  for (const Style* style : LetterStyles()) {
    const Outcome expected = Modelled(FormsOf(*style), text);
    const auto whole = MakeStyleRestyler(*style);
    EXPECT_EQ(Feed(*whole, text), expected) << style->name;
    const auto cut = MakeStyleRestyler(*style);
    EXPECT_EQ(Feed(*cut, text, cuts), expected) << style->name;
  }
}

// What the letter sets take from a decomposition that begins with printable ASCII: the rest of
// it is combining marks, and the character lies below U+10000, where the restylers look for
// such characters.
TEST(LetterStyles, DecompositionsFromAsciiAreMarksAfterItBelowPlaneOne) {
  std::ifstream data(QUILLORA_UNICODE_DATA);
  if (!data) GTEST_SKIP() << "no " << QUILLORA_UNICODE_DATA;
  std::map<char32_t, std::string> categories;
  for (std::string line; std::getline(data, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, ';');) fields.push_back(field);
    categories[static_cast<char32_t>(std::stoul(fields[0], nullptr, 16))] = fields[2];
  }
  int found = 0;
  for (char32_t point = 0; point < 0x110000; ++point) {
    const std::span<const char32_t> parts = text::CanonicalDecomposition(point);
    if (parts.empty() || parts[0] < 0x20 || parts[0] > 0x7E) continue;
    ++found;
    EXPECT_LT(point, 0x10000U) << std::hex << static_cast<unsigned>(point);
    for (const char32_t mark : parts.subspan(1)) {
      EXPECT_EQ(categories[mark][0], 'M') << std::hex << static_cast<unsigned>(point);
    }
  }
  // Not only the trivial ones.
  EXPECT_GT(found, 400);
}

struct EmojiCase {
  const char* name;
  std::string_view bytes;
};

class EmojiTest : public ::testing::TestWithParam<EmojiCase> {};

// An emoji passes every letter set as it is, wherever the text is cut, alone and between words.
TEST_P(EmojiTest, PassesEveryLetterSetUnchanged) {
  const std::string emoji(GetParam().bytes);
  for (const Style* style : LetterStyles()) {
    const auto alone = MakeStyleRestyler(*style);
    const Outcome outcome = Feed(*alone, emoji);
    EXPECT_EQ(outcome.bytes, emoji) << style->name;
    for (std::size_t cut = 1; cut < emoji.size(); ++cut) {
      const auto restyler = MakeStyleRestyler(*style);
      EXPECT_EQ(Feed(*restyler, emoji, {cut}), outcome) << style->name << " cut at " << cut;
    }
    const std::string before = Feed(*MakeStyleRestyler(*style), "abcdefg ").bytes;
    const std::string after = Feed(*MakeStyleRestyler(*style), " xyz").bytes;
    EXPECT_EQ(Feed(*MakeStyleRestyler(*style), "abcdefg " + emoji + " xyz").bytes,
              before + emoji + after)
        << style->name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, EmojiTest,
    ::testing::Values(EmojiCase{"KeycapThree", "3\xEF\xB8\x8F\xE2\x83\xA3"},
                      EmojiCase{"KeycapWithoutSelector", "3\xE2\x83\xA3"},
                      EmojiCase{"KeycapHash", "#\xEF\xB8\x8F\xE2\x83\xA3"},
                      EmojiCase{"KeycapAsterisk", "*\xE2\x83\xA3"},
                      // Ten: two keycaps side by side.
                      EmojiCase{"TwoKeycaps",
                                "1\xEF\xB8\x8F\xE2\x83\xA3"
                                "0\xEF\xB8\x8F\xE2\x83\xA3"},
                      EmojiCase{"ThumbsUpWithSkinTone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
                      EmojiCase{"FamilyJoined",
                                "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D"
                                "\xF0\x9F\x91\xA7"},
                      // The flag of England: a black flag, tag letters g b e n g, the cancel tag.
                      EmojiCase{"TagFlag",
                                "\xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2\xF3\xA0\x81\xA5"
                                "\xF3\xA0\x81\xAE\xF3\xA0\x81\xA7\xF3\xA0\x81\xBF"},
                      EmojiCase{"Flag", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"},
                      EmojiCase{"HeartWithSelector", "\xE2\x9D\xA4\xEF\xB8\x8F"}),
    [](const auto& row) { return std::string(row.param.name); });

// Each keycap Unicode lists, with the selector and without, stays whole beside letters and
// digits that the letter sets change, wherever the text is cut.
TEST(LetterStyles, KeycapsOfUnicodesListStayWhole) {
  std::ifstream data(QUILLORA_EMOJI_SEQUENCES);
  if (!data) GTEST_SKIP() << "no " << QUILLORA_EMOJI_SEQUENCES;
  std::vector<std::vector<char32_t>> keycaps;
  for (std::string line; std::getline(data, line);) {
    if (line.find("; Emoji_Keycap_Sequence") == std::string::npos) continue;
    std::istringstream fields(line.substr(0, line.find(';')));
    std::vector<char32_t> points;
    for (std::string field; fields >> field;) {
      points.push_back(static_cast<char32_t>(std::stoul(field, nullptr, 16)));
    }
    keycaps.push_back(points);
    keycaps.push_back({points.front(), points.back()});
  }
  ASSERT_EQ(keycaps.size(), 24U);
  for (const Style* style : LetterStyles()) {
    const std::array<char32_t, 128> forms = FormsOf(*style);
    // Those and no other character: the rest take their form before U+20E3 as before anything.
    for (char32_t c = 0x20; c < 0x7F; ++c) {
      const bool listed = std::ranges::any_of(
          keycaps, [c](const std::vector<char32_t>& keycap) { return keycap.front() == c; });
      const std::string outcome = Feed(*MakeStyleRestyler(*style), Utf8({c, 0x20E3})).bytes;
      EXPECT_EQ(outcome, Utf8({listed || forms[c] == 0 ? c : forms[c], 0x20E3}))
          << style->name << " " << static_cast<char>(c);
    }
    for (const std::vector<char32_t>& keycap : keycaps) {
      const std::string text = "a1" + Utf8(keycap) + "2" + Utf8(keycap) + "b";
      const Outcome expected = Modelled(forms, text);
      for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        const auto restyler = MakeStyleRestyler(*style);
        ASSERT_EQ(Feed(*restyler, text, {cut}), expected) << style->name << " cut at " << cut;
      }
      EXPECT_NE(expected.bytes.find(Utf8(keycap)), std::string::npos) << style->name;
    }
  }
}

// Each piece's outcome fits the bound its restyler gives for it, where the text grows most:
// letters with two marks, regional indicators made beside found ones, keycaps held across
// pieces, in pieces of every size up to nine bytes.
TEST(LetterStyles, EveryPieceFitsItsBound) {
  const std::string text =
      "\xC7\x96\xC7\x96"
      "A\xC7\x96\xF0\x9F\x87\xAB"
      "A\xF0\x9F\x87\xAB\xF0\x9F\x87\xAB"
      "A9\xEF\xB8\x8F"
      "A9\xEF\xB8\x8F\xC7\x96\xE1\xBA\xBF"
      "AB\xE2\x84\xAA\xE2\x84\xAA"
      "9\xEF\xB8\x8F\xE2\x83\xA3"
      "~~~~~~~~";
  std::string error;
  const std::optional<CustomStyle> custom = StyleFromText(RegionalAndDigits, error);
  ASSERT_TRUE(custom) << error;
  for (std::size_t piece = 1; piece <= 9; ++piece) {
    std::vector<std::unique_ptr<StreamRestyler>> all;
    for (const Style* style : LetterStyles()) all.push_back(MakeStyleRestyler(*style));
    all.push_back(custom->MakeRestyler());
    for (const auto& restyler : all) {
      for (int round = 0; round < 3; ++round) {
        for (std::size_t at = 0; at < text.size(); at += piece) {
          const std::size_t count = std::min(piece, text.size() - at);
          // Exactly the bound, so that the sanitizer sees any write past it.
          std::vector<char> out(restyler->MaxOutputBytes(count));
          EXPECT_LE(restyler->Restyle(text.data() + at, count, out.data()), out.size());
        }
      }
      std::vector<char> last(restyler->MaxOutputBytes(0));
      EXPECT_LE(restyler->Finish(last.data()), last.size());
      EXPECT_FALSE(restyler->Failed());
    }
  }
}

}  // namespace
}  // namespace quillora::styles
