/*
 * Checks the arithmetic that ties positions in an alphabet to the UTF-16 units they search for.
 * Positions count from 1 at 'A', so position p stands for the unit (p + 64) mod 65536, and one
 * that would land on U+0000 searches for nothing. Fixed tables pin the letters, the wrap and the
 * limits of the search. A random test then builds alphabets with SearchUnitAt, runs them through
 * ApplyAlphabetStepByStep and expects NextPositionReaching to name the same step.
 */
#include "engine/alphabetpositions.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/applyalphabet.h"
#include "tests/engine/testtext.h"

namespace quillora {
namespace {

using testing::Random;

struct SearchUnitCase {
  const char* name;
  std::size_t position;
  // Empty for a position that searches for nothing.
  std::optional<char16_t> unit;
};

void PrintTo(const SearchUnitCase& c, std::ostream* os) { *os << c.name; }

class SearchUnitAtTable : public ::testing::TestWithParam<SearchUnitCase> {};

TEST_P(SearchUnitAtTable, GivesTheUnitThePositionStandsFor) {
  EXPECT_EQ(SearchUnitAt(GetParam().position), GetParam().unit);
}

// Position 63 gives 127, U+007F, and 65471 gives 65535, the top unit. One further the sum is
// 65536, which wraps to 0, so 65472 searches for nothing and 65473 starts again at U+0001. 131008
// + 64 = 131072 is the second such gap.
INSTANTIATE_TEST_SUITE_P(
    Positions, SearchUnitAtTable,
    ::testing::Values(SearchUnitCase{"NoPositionZero", 0, std::nullopt},
                      SearchUnitCase{"FirstIsCapitalA", 1, u'A'},
                      SearchUnitCase{"TwentySixthIsCapitalZ", 26, u'Z'},
                      SearchUnitCase{"SignsBetweenTheCases", 27, u'['},
                      SearchUnitCase{"SmallA", 33, u'a'}, SearchUnitCase{"SmallZ", 58, u'z'},
                      SearchUnitCase{"LastAscii", 63, u'\x7F'},
                      SearchUnitCase{"FirstBeyondAscii", 64, u'\x80'},
                      SearchUnitCase{"FirstSurrogate", 55232, u'\xD800'},
                      SearchUnitCase{"TopUnit", 65471, u'\xFFFF'},
                      SearchUnitCase{"WrapSearchesNothing", 65472, std::nullopt},
                      SearchUnitCase{"CountStartsAgainAtOne", 65473, u'\x0001'},
                      SearchUnitCase{"AtSignAfterTheWrap", 65536, u'@'},
                      SearchUnitCase{"CapitalAAgain", 65537, u'A'},
                      SearchUnitCase{"SecondWrapSearchesNothing", 131008, std::nullopt}),
    [](const ::testing::TestParamInfo<SearchUnitCase>& row) {
      return std::string(row.param.name);
    });

TEST(CasePartner, OnlyAsciiLettersHaveOne) {
  EXPECT_EQ(CasePartner(u'A'), u'a');
  EXPECT_EQ(CasePartner(u'z'), u'Z');
  // Some of these lie exactly 32 apart, as '[' and '{' or U+00C4 and U+00E4 do, so flipping that
  // bit without first checking for an ASCII letter would fail here.
  for (char16_t unit : {u'@', u'[', u'`', u'{', u'\xC4', u'\xE4', u'\x01', u'\xFFFF'}) {
    EXPECT_EQ(CasePartner(unit), std::nullopt) << static_cast<int>(unit);
  }
}

struct ReachCase {
  const char* name;
  char16_t unit;
  // Exclusive: the search starts at after + 1, so 0 admits the first position.
  std::size_t after;
  // Inclusive: '{' has position 59 and is found with length 59 but not with 58.
  std::size_t length;
  std::optional<std::size_t> matchingCase;
  std::optional<std::size_t> ignoringCase;
};

void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }

class NextPositionReachingTable : public ::testing::TestWithParam<ReachCase> {};

TEST_P(NextPositionReachingTable, FindsTheStepThatReplacesTheUnitAgain) {
  const ReachCase& c = GetParam();
  EXPECT_EQ(NextPositionReaching(c.unit, c.after, c.length, false), c.matchingCase);
  EXPECT_EQ(NextPositionReaching(c.unit, c.after, c.length, true), c.ignoringCase);
}

constexpr auto None = std::nullopt;

// '1' is 49, below 'A', so its first position is 49 - 64 + 65536 = 65521. In the last row the
// three positions left search for U+003D to U+003F. The next one for 'A' lies beyond SIZE_MAX, and
// a sum that overflowed would come out as position 1.
INSTANTIATE_TEST_SUITE_P(
    Units, NextPositionReachingTable,
    ::testing::Values(
        // The alphabet BA: position 1 puts in B, which position 2 replaces again.
        ReachCase{"SwapChains", u'B', 1, 2, 2, 2},
        ReachCase{"OnlyLaterPositions", u'B', 2, 2, None, None},
        ReachCase{"AfterZeroIsTheFirstPosition", u'A', 0, 1, 1, 1},
        ReachCase{"SmallLetterOnlyIgnoringCase", u'b', 1, 2, None, 2},
        // Ignoring case, the capital's position 2 comes long before the small letter's 34.
        ReachCase{"PartnerComesFirst", u'b', 1, 34, 34, 2},
        ReachCase{"PartnerAlreadyPassed", u'a', 1, 40, 33, 33},
        ReachCase{"SignsHaveNoPartner", u'[', 1, 27, 27, 27},
        ReachCase{"GraveHasNoPartner", u'`', 0, 32, 32, 32},
        ReachCase{"BeyondTheLength", u'{', 1, 58, None, None},
        ReachCase{"JustWithinTheLength", u'{', 1, 59, 59, 59},
        ReachCase{"BelowCapitalsOnlyAfterTheWrap", u'1', 0, 65472, None, None},
        ReachCase{"DigitAfterTheWrap", u'1', 0, 65521, 65521, 65521},
        ReachCase{"NulNever", u'\0', 0, 300000, None, None},
        ReachCase{"AtSignLast", u'@', 1, 65536, 65536, 65536},
        ReachCase{"SecondRound", u'A', 1, 65537, 65537, 33},
        ReachCase{"SecondRoundIgnoringCase", u'q', 65507, 65560, None, 65553},
        ReachCase{"Surrogate", u'\xD835', 1, 60000, 55285, 55285},
        ReachCase{"NoOverflowNearTheTop", u'A', SIZE_MAX - 3, SIZE_MAX, None, None}),
    [](const ::testing::TestParamInfo<ReachCase>& row) { return std::string(row.param.name); });

// Held against the steps themselves: position `after` puts the unit in, every later position j
// holds its own marker (a private-use unit no position searches for), so the outcome names the
// position that replaced the unit again.
TEST(NextPositionReaching, AgreesWithTheStepChain) {
  Random random(0x5157'6660);
  for (int round = 0; round < 4000; ++round) {
    const std::size_t length = 1 + random.Below(70);
    const std::size_t after = random.Below(length + 1);
    const char16_t unit = static_cast<char16_t>(0x3A + random.Below(0x50));
    const bool ignoreCase = random.Below(2) == 1;
    std::u16string alphabet(length, u'\0');
    for (std::size_t j = 1; j <= length; ++j) {
      // Earlier positions keep their own unit, which leaves the one put in still reachable.
      alphabet[j - 1] = j < after    ? *SearchUnitAt(j)
                        : j == after ? unit
                                     : static_cast<char16_t>(0xE000 + j);
    }
    // With after 0 no position puts the unit in, so it is the text itself. Otherwise the text must
    // arrive at `after` intact or as its partner: for after 40, ignoring case, 'h' becomes 'H' at
    // position 8 and position 40 still catches it.
    const char16_t given = after == 0 ? unit : *SearchUnitAt(after);
    const std::u16string outcome =
        ApplyAlphabetStepByStep(alphabet, std::u16string(1, given), ignoreCase);
    // Markers run from U+E001 to U+E046, above every unit drawn, so a lower outcome means that
    // nothing replaced the unit again. U+E005 stands for position 5.
    const std::optional<std::size_t> expected =
        outcome[0] >= 0xE000 ? std::optional<std::size_t>(outcome[0] - 0xE000) : std::nullopt;
    EXPECT_EQ(NextPositionReaching(unit, after, length, ignoreCase), expected)
        << "unit " << static_cast<int>(unit) << " after " << after << " length " << length
        << " ignoreCase " << ignoreCase;
  }
}

}  // namespace
}  // namespace quillora
