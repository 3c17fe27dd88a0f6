#include "alphabets/lineendscan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/common/pathtestname.h"
#include "tests/common/requiredpaths.h"

namespace quillora {
namespace {

// One unit to write over the ground; `at` must lie in 0 to LineEndGroup - 1, since the test
// indexes with it unchecked.
struct Placed {
  int at;
  char16_t unit;
};

struct MaskCase {
  const char* name;
  std::vector<Placed> units;  // on a ground of 'a'
  // The union of all line ends: a line feed or carriage return also sets its bit in its own mask
  // below, while a NUL shows up here alone. With a carriage return at 7 and a line feed at 8 the
  // masks are 0x80 and 0x100, and this one is 0x180.
  std::uint64_t lineEnd;
  std::uint64_t lineFeed;
  std::uint64_t carriageReturn;
};

void PrintTo(const MaskCase& row, std::ostream* out) { *out << row.name; }

const std::vector<MaskCase>& MaskCases() {
  static const std::vector<MaskCase> cases = {
      {"NoLineEnd", {}, 0, 0, 0},
      {"EachKindAtTheEdges",
       {{0, 0x000A}, {31, 0x000D}, {32, 0x0000}, {63, 0x000D}},
       0x8000'0001'8000'0001,
       0x0000'0000'0000'0001,
       0x8000'0000'8000'0000},
      {"CrLfIsTwoLineEnds", {{7, 0x000D}, {8, 0x000A}}, 0x180, 0x100, 0x80},
      // Units that hold a line end's byte, or sit right beside one, are none.
      {"LookAlikesAreNone",
       {{0, 0x0A0D},
        {1, 0x0D0A},
        {2, 0x0A00},
        {3, 0x0D00},
        {4, 0x0009},
        {5, 0x000B},
        {6, 0x000C},
        {7, 0x000E},
        {8, 0xFF0A},
        {9, 0x800D},
        {10, 0x0100},
        {11, 0xFFFF}},
       0,
       0,
       0},
      {"EveryUnitNul",
       [] {
         // Filled from LineEndGroup, so that the whole group is covered and all 64 bits of the
         // line end mask must be set.
         std::vector<Placed> all;
         for (int i = 0; i < LineEndGroup; ++i) all.push_back({i, 0x0000});
         return all;
       }(),
       ~std::uint64_t{0}, 0, 0},
  };
  return cases;
}

void ExpectMasks(const LineEndMasks& got, std::uint64_t lineEnd, std::uint64_t lineFeed,
                 std::uint64_t carriageReturn) {
  EXPECT_EQ(got.lineEnd, lineEnd);
  // Where a group holds no line end, the other two masks are not looked at.
  if (lineEnd != 0) {
    EXPECT_EQ(got.lineFeed, lineFeed);
    EXPECT_EQ(got.carriageReturn, carriageReturn);
  }
}

class LineEndMaskTest : public ::testing::TestWithParam<std::tuple<MaskCase, LineScan>> {};

TEST_P(LineEndMaskTest, MarksExactlyTheLineEnds) {
  const auto& [maskCase, scan] = GetParam();
  QUILLORA_SKIP_UNLESS_RUNNABLE(CanRun(scan), LineScanName(scan));
  std::u16string units(LineEndGroup, u'a');
  for (const Placed& placed : maskCase.units)
    units[static_cast<std::size_t>(placed.at)] = placed.unit;
  ExpectMasks(MaskLineEnds(units.data(), scan), maskCase.lineEnd, maskCase.lineFeed,
              maskCase.carriageReturn);
}

INSTANTIATE_TEST_SUITE_P(Groups, LineEndMaskTest,
                         ::testing::Combine(::testing::ValuesIn(MaskCases()),
                                            ::testing::ValuesIn(AllLineScans)),
                         [](const ::testing::TestParamInfo<std::tuple<MaskCase, LineScan>>& row) {
                           return std::string(std::get<0>(row.param).name) + "_" +
                                  testing::PathTestName(LineScanName(std::get<1>(row.param)));
                         });

// The masks by brute force, one comparison per unit and kind.
LineEndMasks BruteForce(const char16_t* units) {
  LineEndMasks masks;
  for (int i = 0; i < LineEndGroup; ++i) {
    // The one is widened before the shift, because a plain int could not reach the bits up to 63.
    const std::uint64_t bit = std::uint64_t{1} << i;
    switch (units[i]) {
      case 0x000A:
        masks.lineFeed |= bit;
        masks.lineEnd |= bit;
        break;
      case 0x000D:
        masks.carriageReturn |= bit;
        masks.lineEnd |= bit;
        break;
      // A NUL ends a line but is neither of the other two kinds.
      case 0x0000:
        masks.lineEnd |= bit;
        break;
      default:
        break;
    }
  }
  return masks;
}

// Each scan against brute force; a scan this build cannot run is skipped by name.
class LineScanTest : public ::testing::TestWithParam<LineScan> {
 protected:
  void SetUp() override { QUILLORA_SKIP_UNLESS_RUNNABLE(CanRun(scan), LineScanName(scan)); }

  const LineScan scan = GetParam();
};

// Every unit value in every lane: the group starts at each unit of a run through all 65,536.
TEST_P(LineScanTest, EveryUnitInEveryLaneMatchesBruteForce) {
  std::u16string units(65536 + LineEndGroup, u'\0');
  for (std::size_t k = 0; k < units.size(); ++k) units[k] = static_cast<char16_t>(k);
  for (std::size_t start = 0; start < 65536; ++start) {
    const LineEndMasks expected = BruteForce(units.data() + start);
    const LineEndMasks got = MaskLineEnds(units.data() + start, scan);
    ASSERT_EQ(got.lineEnd, expected.lineEnd) << "start " << start;
    if (expected.lineEnd != 0) {
      ASSERT_EQ(got.lineFeed, expected.lineFeed) << "start " << start;
      ASSERT_EQ(got.carriageReturn, expected.carriageReturn) << "start " << start;
    }
  }
}

// Random units dense with line ends and units one bit away from them.
std::u16string DenseUnits(std::mt19937& random, std::size_t count) {
  static constexpr char16_t Pieces[] = {0x0000, 0x000A, 0x000D, 0x000B, 0x000C, 0x0008, 0x0001,
                                        0x8000, 0x800A, 0x0A0D, 0x0D00, 0x0A00, u'a',   0xFFFF};
  std::u16string units(count, u'\0');
  for (char16_t& unit : units) unit = Pieces[random() % std::size(Pieces)];
  return units;
}

// Groups dense with line ends and their look-alikes, at every alignment.
TEST_P(LineScanTest, DenseRandomGroupsMatchBruteForce) {
  std::mt19937 random(1222);
  for (int round = 0; round < 64; ++round) {
    const std::u16string units = DenseUnits(random, 4096 + LineEndGroup + 8);
    for (std::size_t start = 0; start < 4096; ++start) {
      const LineEndMasks expected = BruteForce(units.data() + start);
      const LineEndMasks got = MaskLineEnds(units.data() + start, scan);
      ASSERT_EQ(got.lineEnd, expected.lineEnd) << "round " << round << " start " << start;
      if (expected.lineEnd != 0) {
        ASSERT_EQ(got.lineFeed, expected.lineFeed) << "round " << round << " start " << start;
        ASSERT_EQ(got.carriageReturn, expected.carriageReturn)
            << "round " << round << " start " << start;
      }
    }
  }
}

// The first line end of a run as little-endian bytes, at every odd and even byte offset, for
// runs of every length up to past two 16-unit rounds, with one line end at each place or none.
TEST_P(LineScanTest, FindsTheFirstLineEndOfEveryRun) {
  std::mt19937 random(1222);
  for (const char16_t end : {u'\0', u'\n', u'\r'}) {
    for (std::size_t length = 0; length <= 40; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        // Look-alikes around, never a line end, and one line end at `at` (none when at end).
        std::u16string units(length, u'\0');
        for (char16_t& unit : units) unit = static_cast<char16_t>(0x0A0D + (random() % 2) * 0xF3);
        if (at < length) units[at] = end;
        for (const std::size_t offset : {std::size_t{0}, std::size_t{1}}) {
          std::string bytes(offset, 'x');
          for (const char16_t unit : units) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
          }
          const auto* data = reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
          ASSERT_EQ(FindLineEnd(data, length, scan), at)
              << "length " << length << " at " << at << " offset " << offset;
        }
      }
    }
  }
}

// Long runs of dense random units against the first line end brute force finds.
TEST_P(LineScanTest, DenseRandomRunsMatchBruteForce) {
  std::mt19937 random(2027);
  for (int round = 0; round < 2000; ++round) {
    const std::u16string units = DenseUnits(random, 1 + random() % 200);
    std::string bytes;
    for (const char16_t unit : units) {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
    std::size_t expected = 0;
    while (expected < units.size() && !IsLineEnd(units[expected])) ++expected;
    ASSERT_EQ(FindLineEnd(reinterpret_cast<const unsigned char*>(bytes.data()), units.size(), scan),
              expected)
        << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryScan, LineScanTest, ::testing::ValuesIn(AllLineScans),
                         [](const ::testing::TestParamInfo<LineScan>& row) {
                           return testing::PathTestName(LineScanName(row.param));
                         });

}  // namespace
}  // namespace quillora
