#include "text/decompositions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#if QUILLORA_HAVE_ICU
#include <unicode/unorm2.h>
#endif

namespace quillora::text {
namespace {

std::string Hex(char32_t point) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(point));
  return text;
}

std::vector<char32_t> DecompositionOf(char32_t point) {
  const std::span<const char32_t> parts = CanonicalDecomposition(point);
  return {parts.begin(), parts.end()};
}

struct DecompositionCase {
  const char* name;
  char32_t point;
  std::vector<char32_t> parts;
};

class Decomposes : public ::testing::TestWithParam<DecompositionCase> {};

TEST_P(Decomposes, IntoItsFullCanonicalDecomposition) {
  EXPECT_EQ(DecompositionOf(GetParam().point), GetParam().parts) << Hex(GetParam().point);
}

INSTANTIATE_TEST_SUITE_P(
    Points, Decomposes,
    ::testing::Values(
        DecompositionCase{"EAcute", 0x00E9, {U'e', 0x0301}},
        // Two marks: U+1EBF is U+00EA and an acute, U+00EA is e and a circumflex.
        DecompositionCase{"ECircumflexAcute", 0x1EBF, {U'e', 0x0302, 0x0301}},
        // Four parts, the longest there are, through three levels.
        DecompositionCase{"AlphaPsiliVariaYpogegrammeni", 0x1F82, {0x03B1, 0x0313, 0x0300, 0x0345}},
        // A singleton: the angstrom sign is the letter, and that letter decomposes again.
        DecompositionCase{"AngstromSign", 0x212B, {U'A', 0x030A}},
        DecompositionCase{"OhmSign", 0x2126, {0x03A9}},
        // Excluded from composition, yet it decomposes.
        DecompositionCase{"DevanagariQa", 0x0958, {0x0915, 0x093C}},
        DecompositionCase{"AsciiLetter", U'a', {}}, DecompositionCase{"SharpS", 0x00DF, {}},
        DecompositionCase{"LWithStroke", 0x0141, {}},
        // Only a compatibility mapping (<super> 2), which is not canonical.
        DecompositionCase{"SuperscriptTwo", 0x00B2, {}},
        // Hangul syllables are arithmetic, and not held.
        DecompositionCase{"HangulSyllable", 0xAC00, {}},
        DecompositionCase{"LastCodePoint", 0x10FFFF, {}}),
    [](const auto& row) { return std::string(row.param.name); });

struct PairCase {
  const char* name;
  char32_t first;
  char32_t second;
  char32_t composite;
};

class Composes : public ::testing::TestWithParam<PairCase> {};

TEST_P(Composes, IntoItsPrimaryComposite) {
  EXPECT_EQ(ComposePair(GetParam().first, GetParam().second), GetParam().composite)
      << Hex(GetParam().first) << " " << Hex(GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, Composes,
    ::testing::Values(PairCase{"EAcute", U'e', 0x0301, 0x00E9},
                      PairCase{"ECircumflexThenAcute", 0x00EA, 0x0301, 0x1EBF},
                      // The marks the other way round make no composite.
                      PairCase{"AcuteThenE", 0x0301, U'e', 0},
                      // A with ring is U+00C5; the angstrom sign is a singleton, never composed.
                      PairCase{"ARing", U'A', 0x030A, 0x00C5},
                      PairCase{"DevanagariQaIsExcluded", 0x0915, 0x093C, 0},
                      PairCase{"NoSuchPair", U'q', 0x0301, 0},
                      // The last pair of the table.
                      PairCase{"LastOfTheTable", 0x11935, 0x11930, 0x11938}),
    [](const auto& row) { return std::string(row.param.name); });

#if QUILLORA_HAVE_ICU
std::u16string Utf16(const std::vector<char32_t>& points) {
  std::u16string units;
  for (const char32_t point : points) {
    if (point >= 0x10000) {
      units += static_cast<char16_t>(0xD7C0 + (point >> 10));
      units += static_cast<char16_t>(0xDC00 | (point & 0x3FF));
    } else {
      units += static_cast<char16_t>(point);
    }
  }
  return units;
}

bool IsSurrogate(char32_t point) { return point >= 0xD800 && point <= 0xDFFF; }
bool IsHangulSyllable(char32_t point) { return point >= 0xAC00 && point <= 0xD7A3; }

// The library's decomposition form of the one code point.
std::u16string LibraryDecomposition(const UNormalizer2* nfd, char32_t point) {
  const std::u16string text = Utf16({point});
  char16_t result[32];
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t length = unorm2_normalize(
      nfd, text.data(), static_cast<std::int32_t>(text.size()), result, std::size(result), &status);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  return {result, static_cast<std::size_t>(length)};
}

TEST(CanonicalDecomposition, IsTheLibrarysForEveryCodePoint) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  for (char32_t point = 0; point < 0x110000; ++point) {
    if (IsSurrogate(point) || IsHangulSyllable(point)) continue;
    const std::u16string library = LibraryDecomposition(nfd, point);
    const std::vector<char32_t> ours = DecompositionOf(point);
    ASSERT_EQ(ours.empty() ? Utf16({point}) : Utf16(ours), library) << Hex(point);
  }
}

// Every composite comes from a two-part mapping of one code point, so going over them all
// meets every pair the library composes.
TEST(ComposePair, IsTheLibrarysForEveryTwoPartMapping) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  int composites = 0;
  for (char32_t point = 0; point < 0x110000; ++point) {
    if (IsSurrogate(point) || IsHangulSyllable(point)) continue;
    char16_t raw[8];
    status = U_ZERO_ERROR;
    const std::int32_t length =
        unorm2_getRawDecomposition(nfc, static_cast<UChar32>(point), raw, std::size(raw), &status);
    if (length <= 0) continue;
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    std::vector<char32_t> parts;
    for (std::int32_t at = 0; at < length; ++at) {
      char32_t unit = raw[at];
      if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < length) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (raw[++at] - 0xDC00);
      }
      parts.push_back(unit);
    }
    if (parts.size() != 2) continue;
    const UChar32 library =
        unorm2_composePair(nfc, static_cast<UChar32>(parts[0]), static_cast<UChar32>(parts[1]));
    const char32_t ours = ComposePair(parts[0], parts[1]);
    ASSERT_EQ(ours, library < 0 ? 0 : static_cast<char32_t>(library))
        << Hex(point) << " = " << Hex(parts[0]) << " " << Hex(parts[1]);
    if (ours != 0) ++composites;
  }
  // Not only the trivial ones.
  EXPECT_GT(composites, 900);
}
#endif

}  // namespace
}  // namespace quillora::text
