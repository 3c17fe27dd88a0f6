/*
 * Pins down what applying an alphabet to a text must give, through rows of hand-written inputs and
 * outcomes. The steps run in order of position: position 1 replaces 'A', position 2 'B' and so on,
 * and a unit put in by one step can be caught by a later one. Each alphabet row holds the direct
 * function, the step-by-step one and a compiled alphabet to the same outcome. A second table
 * covers ReplaceAll with searches and replacements of various lengths. Outcomes are compared as
 * hex, so that NUL and lone surrogates show in a failure.
 */
#include "engine/applyalphabet.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/testtext.h"

namespace quillora {
namespace {

using testing::Hex;

// Either marks a row whose outcome is the same matching and ignoring case, so it runs both ways.
enum class Flag { No, Yes, Either };

std::vector<bool> FlagValues(Flag flag) {
  if (flag == Flag::Either) return {false, true};
  return {flag == Flag::Yes};
}

std::u16string Repeat(char16_t unit, std::size_t count) { return std::u16string(count, unit); }

// Each letter sits at its own position, so matching case changes nothing, while ignoring case
// turns 'h' into 'H' at position 8.
std::u16string Capitals() { return u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"; }
// Only positions 1 to 26 exist, so matching case 'H' becomes 'h' at position 8, while 'e', whose
// own position is 37, is left alone.
std::u16string SmallLetters() { return u"abcdefghijklmnopqrstuvwxyz"; }

// The 58 positions run from 'A' through the six signs to 'z'. Ignoring case, 'b' is already taken
// at position 2 and becomes '1', so no letter gets as far as the twos.
std::u16string OnesHyphensTwos() { return Repeat(u'1', 26) + Repeat(u'-', 6) + Repeat(u'2', 26); }

// All '#', but '#' (reached after the count wraps) becomes 'Q', which the second round of
// positions turns into '!'.
std::u16string WrappingChain() {
  std::u16string alphabet = Repeat(u'#', 65560);
  // '#' is 35, so its position is 35 - 64 + 65536 = 65507, and a '#' put in earlier becomes 'Q'
  // here. The - 1 turns the position into an index.
  alphabet[65507 - 1] = u'Q';
  // 'Q' has position 17 in the first round and 17 + 65536 = 65553 in the second. A '1' in the text
  // is replaced only at 65521, after 65507 has passed, and so ends as '#'.
  alphabet[65553 - 1] = u'!';
  return alphabet;
}

struct ApplyCase {
  const char* name;
  std::u16string alphabet;
  std::u16string text;
  Flag ignoreCase;
  std::u16string outcome;
};

void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

class ApplyAlphabetTable : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyAlphabetTable, GivesTheOutcomeOfTheSteps) {
  const ApplyCase& c = GetParam();
  for (bool ignoreCase : FlagValues(c.ignoreCase)) {
    SCOPED_TRACE(ignoreCase ? "ignoring case" : "matching case");
    EXPECT_EQ(Hex(ApplyAlphabet(c.alphabet, c.text, ignoreCase)), Hex(c.outcome));
    EXPECT_EQ(Hex(ApplyAlphabetStepByStep(c.alphabet, c.text, ignoreCase)), Hex(c.outcome));
    EXPECT_EQ(Hex(CompiledAlphabet(c.alphabet, ignoreCase).Apply(c.text)), Hex(c.outcome));
  }
}

// In ChainingSwap, position 1 turns "AB" into "BB" and position 2 turns both units into 'A', so BA
// is no swap. In PositionWithoutSearchUnit, position 65472 falls on U+0000 and NUL stays, as does
// '1', whose position 65521 is past the end. One more position, in CountWrapsToU0001, reaches
// U+0001 but not U+0002.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyAlphabetTable,
    ::testing::Values(
        ApplyCase{"EmptyAlphabet", u"", u"Hello", Flag::Either, u"Hello"},
        ApplyCase{"EmptyText", u"xyz", u"", Flag::Either, u""},
        ApplyCase{"TwoLettersCapitals", u"xy", u"ABBA", Flag::No, u"xyyx"},
        ApplyCase{"TwoLettersMixedCase", u"xy", u"Abba", Flag::No, u"xbba"},
        ApplyCase{"TwoLettersMixedCaseIgnored", u"xy", u"Abba", Flag::Yes, u"xyyx"},
        ApplyCase{"ChainingSwap", u"BA", u"AB", Flag::No, u"AA"},
        ApplyCase{"ChainingSwapIgnoringCase", u"BA", u"ab", Flag::Yes, u"AA"},
        ApplyCase{"SmallReplacement", u"b", u"AaB", Flag::No, u"baB"},
        ApplyCase{"SmallReplacementIgnoringCase", u"b", u"AaB", Flag::Yes, u"bbB"},
        ApplyCase{"OnlyAsManyLettersAsPositions", u"xyz", u"Abc abc", Flag::No, u"xbc abc"},
        ApplyCase{"OnlyAsManyLettersIgnoringCase", u"xyz", u"Abc abc", Flag::Yes, u"xyz xyz"},
        ApplyCase{"CapitalsLeaveText", Capitals(), u"Hello, World", Flag::No, u"Hello, World"},
        ApplyCase{"CapitalsRaiseSmallLetters", Capitals(), u"Hello, World", Flag::Yes,
                  u"HELLO, WORLD"},
        ApplyCase{"SmallLettersLowerAll", SmallLetters(), u"Hello, World", Flag::Either,
                  u"hello, world"},
        ApplyCase{"FiftyEightStyleCasesApart", OnesHyphensTwos(), u"Ab [x]", Flag::No, u"12 -2-"},
        ApplyCase{"FiftyEightIgnoringCase", OnesHyphensTwos(), u"Ab [x]", Flag::Yes, u"11 -1-"},
        ApplyCase{"BelowCapitalsPassThrough", u"xy", u"A1 B\r\n@", Flag::Either, u"x1 y\r\n@"},
        ApplyCase{"NulReplacement", std::u16string(1, u'\0'), u"AB", Flag::No,
                  std::u16string(1, u'\0') + u"B"},
        // U+1D400 takes two positions: its high surrogate stands in for A, its low one for B.
        ApplyCase{"SurrogatePairWhole", u"\U0001D400x", u"ABC", Flag::Either, u"\U0001D400x"},
        ApplyCase{"SurrogatePairSplit", u"\U0001D400x", u"BA", Flag::Either, u"\xDC00\xD835"},
        ApplyCase{"SurrogatePairSmallLetters", u"\U0001D400x", u"abc", Flag::No, u"abc"},
        ApplyCase{"SurrogatePairSmallLettersIgnored", u"\U0001D400x", u"abc", Flag::Yes,
                  u"\U0001D400x"},
        // Surrogates in the text are ordinary units, even halves of a pair.
        ApplyCase{"TextSurrogatesUntouched", u"xy", u"\U0001D400A\xDC00", Flag::Either,
                  u"\U0001D400x\xDC00"},
        ApplyCase{"PositionWithoutSearchUnit", Repeat(u'#', 65472),
                  std::u16string(u"A") + u'\0' + u"z1\xFFFF\xD800", Flag::Either,
                  std::u16string(u"#") + u'\0' + u"#1##"},
        ApplyCase{"CountWrapsToU0001", Repeat(u'#', 65473),
                  std::u16string(u"\x0001\x0002") + u'\0' + u"A", Flag::Either,
                  std::u16string(u"#\x0002") + u'\0' + u"#"},
        ApplyCase{"ChainsAcrossTheWrap", WrappingChain(), u"A1Qq", Flag::Either, u"!#!!"}),
    [](const ::testing::TestParamInfo<ApplyCase>& row) { return std::string(row.param.name); });

struct ReplaceCase {
  const char* name;
  std::u16string text;
  std::u16string search;
  std::u16string replacement;
  Flag ignoreCase;
  std::u16string outcome;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class ReplaceAllTable : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTable, ReplacesEveryOccurrence) {
  const ReplaceCase& c = GetParam();
  for (bool ignoreCase : FlagValues(c.ignoreCase)) {
    SCOPED_TRACE(ignoreCase ? "ignoring case" : "matching case");
    EXPECT_EQ(Hex(ReplaceAll(c.text, c.search, c.replacement, ignoreCase)), Hex(c.outcome));
  }
}

// The scan goes on after each match, never inside it or its replacement: "aaa" matches at 0 and
// resumes at 2 with a single 'a' left, and "abab" yields two matches although each replacement
// contains the search again. In LoneSurrogateInsidePair the text is D835 DC00 DC00, and both low
// halves are replaced, even the one that belongs to a pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllTable,
    ::testing::Values(
        ReplaceCase{"NoOverlap", u"aaa", u"aa", u"b", Flag::No, u"ba"},
        ReplaceCase{"ReplacementNotRescanned", u"abab", u"ab", u"abab", Flag::No, u"abababab"},
        ReplaceCase{"CapitalFoundIgnoringCase", u"xAx", u"a", u"aa", Flag::Yes, u"xaax"},
        ReplaceCase{"CapitalMissedMatchingCase", u"xAx", u"a", u"aa", Flag::No, u"xAx"},
        ReplaceCase{"AccentedLettersHaveNoPartner", u"\u00C4\u00E4", u"\u00C4", u"x", Flag::Yes,
                    u"x\u00E4"},
        ReplaceCase{"BracketsHaveNoPartner", u"[{", u"[", u"x", Flag::Yes, u"x{"},
        // 0x40 and 0x60 differ by 32 like letters do, but are not letters.
        ReplaceCase{"AtAndGraveHaveNoPartner", u"@`", u"@", u"x", Flag::Yes, u"x`"},
        ReplaceCase{"EmptySearchMatchesNothing", u"abc", u"", u"z", Flag::Either, u"abc"},
        ReplaceCase{"EmptyText", u"", u"a", u"z", Flag::Either, u""},
        ReplaceCase{"LongerSearchFoldsEachUnit", u"aBAb", u"ab", u"-", Flag::Yes, u"--"},
        ReplaceCase{"SearchLongerThanText", u"ab", u"abc", u"z", Flag::Either, u"ab"},
        ReplaceCase{"MatchNeverPastTheEnd", u"xab", u"abc", u"z", Flag::Either, u"xab"},
        ReplaceCase{"EmptyReplacementDeletes", u"xabyab", u"ab", u"", Flag::No, u"xy"},
        ReplaceCase{"LoneSurrogateInsidePair", u"\U0001D400\xDC00", u"\xDC00", u"z", Flag::No,
                    u"\xD835zz"}),
    [](const ::testing::TestParamInfo<ReplaceCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quillora
