#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/alphabetpositions.h"
#include "engine/applyalphabet.h"
#include "engine/unitmapping.h"
#include "tests/common/pathtestname.h"
#include "tests/common/requiredpaths.h"
#include "tests/engine/testtext.h"

namespace quillora {
namespace {

using testing::Hex;
using testing::Random;

// Units that make the steps interesting: letters of both cases (so replacements chain), the
// six units between the cases, their neighbours, NUL, CR LF, surrogates and the top unit.
char16_t InterestingUnit(Random& random) {
  switch (random.Below(10)) {
    case 0:
    case 1:
      return static_cast<char16_t>(u'A' + random.Below(26));
    case 2:
    case 3:
      return static_cast<char16_t>(u'a' + random.Below(26));
    case 4:
      return static_cast<char16_t>(0x3F + random.Below(0x82 - 0x3F));  // '?' to U+0081
    case 5: {
      static constexpr char16_t Controls[] = {u'\0', u'\r', u'\n', u' ', u'1', 0xFFFF, 0x00C4};
      return Controls[random.Below(std::size(Controls))];
    }
    case 6:
      return static_cast<char16_t>(0xD800 + random.Below(0x800));
    default:
      return static_cast<char16_t>(random.Below(0x10000));
  }
}

std::u16string GeneratedText(Random& random, std::size_t length) {
  std::u16string text;
  while (text.size() < length) {
    if (random.Below(12) == 0 && text.size() + 2 <= length) {
      text += static_cast<char16_t>(0xD800 + random.Below(0x400));  // a whole pair
      text += static_cast<char16_t>(0xDC00 + random.Below(0x400));
    } else if (random.Below(16) == 0 && text.size() + 2 <= length) {
      text += u"\r\n";
    } else {
      text += InterestingUnit(random);
    }
  }
  return text;
}

std::u16string GeneratedAlphabet(Random& random, std::size_t length) {
  // Mostly letters, so that replacement units are caught again by later positions.
  std::u16string alphabet;
  const bool lettersOnly = random.Below(3) == 0;
  for (std::size_t k = 0; k < length; ++k) {
    alphabet += lettersOnly
                    ? static_cast<char16_t>((random.Below(2) ? u'A' : u'a') + random.Below(26))
                    : InterestingUnit(random);
  }
  return alphabet;
}

std::u16string Repeated(std::u16string_view units, std::size_t length) {
  std::u16string alphabet;
  while (alphabet.size() < length) alphabet += units;
  alphabet.resize(length);
  return alphabet;
}

// ApplyAlphabet, and every pass that can run the composed mapping here (into a new buffer and
// in place), against the literal step chain.
void ExpectSameAsSteps(std::u16string_view alphabet, std::u16string_view text, bool ignoreCase,
                       const std::string& label) {
  const std::u16string expected = ApplyAlphabetStepByStep(alphabet, text, ignoreCase);
  const auto describe = [&] {
    return label + "\n  ignoreCase " + std::to_string(ignoreCase) + "\n  alphabet (" +
           std::to_string(alphabet.size()) + " units) " + Hex(alphabet, 80) + "\n  text " +
           Hex(text);
  };
  ASSERT_EQ(Hex(ApplyAlphabet(alphabet, text, ignoreCase)), Hex(expected)) << describe();
  const detail::UnitMapping composed = detail::ComposeMapping(alphabet, ignoreCase);
  for (const detail::Pass pass : detail::UsablePasses(composed)) {
    const detail::UnitMapping mapping = detail::WithPass(composed, pass);
    std::u16string out(text.size(), u'\0');
    detail::RunPass(mapping, text.data(), text.size(), out.data());
    ASSERT_EQ(Hex(out), Hex(expected)) << "pass " << detail::PassName(pass) << "\n" << describe();
    std::u16string buffer(text);
    detail::RunPass(mapping, buffer.data(), buffer.size(), buffer.data());
    ASSERT_EQ(Hex(buffer), Hex(expected)) << "in place, pass " << detail::PassName(pass) << "\n"
                                          << describe();
  }
}

TEST(ApplyAlphabetDifferential, ShortAlphabetsAgreeWithTheSteps) {
  Random random(0x5157'1110);
  for (int round = 0; round < 4000; ++round) {
    const std::u16string alphabet = GeneratedAlphabet(random, random.Below(71));
    const std::u16string text = GeneratedText(random, random.Below(80));
    ExpectSameAsSteps(alphabet, text, round % 2 == 1, "round " + std::to_string(round));
  }
}

TEST(ApplyAlphabetDifferential, WrappingAlphabetsAgreeWithTheSteps) {
  Random random(0x5157'2220);
  for (int round = 0; round < 6; ++round) {
    const std::u16string alphabet = GeneratedAlphabet(random, 65472 + random.Below(400));
    const std::u16string text = GeneratedText(random, 24);
    ExpectSameAsSteps(alphabet, text, round % 2 == 1, "round " + std::to_string(round));
  }
  // Long enough for the block-wise pass, with units from every part of the range.
  std::u16string spread;
  for (std::size_t k = 0; k < 300; ++k) spread += static_cast<char16_t>(k * 0xDB + k / 7);
  const std::u16string alphabet = GeneratedAlphabet(random, 65536 + 70);
  ExpectSameAsSteps(alphabet, spread, false, "spread units");
  ExpectSameAsSteps(alphabet, spread, true, "spread units");
}

// Long texts reach the block-wise path; an in-range unit at every offset of every block, and
// starts at every alignment, must all come out as the per-unit mapping says.
TEST(ApplyAlphabetDifferential, LongTextsAgreeAtEveryOffset) {
  Random random(0x5157'3330);
  const std::u16string alphabets[] = {
      u"\u03B1\u0432\u00A2\u2202\u0454\u0192g\u043D\u03B9\u05E0\u043A\u2113\u043C\u03B7\u03C3"
      u"\u03C1q\u044F\u0455\u0442\u03C5\u03BD\u03C9\u03C7\uFF7Fz",
      u"BA", GeneratedAlphabet(random, 64), GeneratedAlphabet(random, 70), u"\U0001D400x"};
  for (const std::u16string& alphabet : alphabets) {
    for (bool ignoreCase : {false, true}) {
      const CompiledAlphabet compiled(alphabet, ignoreCase);
      const std::u16string background(300, u'.');
      // Past two of the pieces a new outcome grows by, and not a whole number of them.
      ExpectSameAsSteps(alphabet, GeneratedText(random, 2100), ignoreCase, "long mixed text");
      for (std::size_t at = 0; at < background.size(); ++at) {
        std::u16string text = background;
        text[at] = static_cast<char16_t>(u'A' + at % 58);
        std::u16string expected = text;
        expected[at] = compiled.Map(text[at]);
        ASSERT_EQ(Hex(compiled.Apply(text)), Hex(expected))
            << "alphabet " << Hex(alphabet) << " ignoreCase " << ignoreCase << " at " << at;
      }
      const std::u16string mixed = GeneratedText(random, 400);
      const std::u16string reference = ApplyAlphabetStepByStep(alphabet, mixed, ignoreCase);
      for (std::size_t start = 0; start < 40; ++start) {
        for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{33},
                                  mixed.size() - start}) {
          std::u16string out(count, u'\0');
          compiled.Apply(mixed.data() + start, count, out.data());
          ASSERT_EQ(Hex(out), Hex(std::u16string_view(reference).substr(start, count)))
              << "alphabet " << Hex(alphabet) << " ignoreCase " << ignoreCase << " start " << start
              << " count " << count;
        }
      }
    }
  }
}

// Each pass at every alignment and length of a block, in place and not, over the alphabets it
// can run, from none and a few letters to past the wrap-around: blocks of 8 and 32 units and the
// tails after them.
class UnitMappingPasses : public ::testing::TestWithParam<detail::Pass> {};

TEST_P(UnitMappingPasses, AgreesAtEveryStartAndLength) {
  const detail::Pass pass = GetParam();
  Random random(0x5157'5550);
  const std::u16string alphabets[] = {u"", u"xyz", GeneratedAlphabet(random, 26),
                                      GeneratedAlphabet(random, 64), GeneratedAlphabet(random, 90),
                                      GeneratedAlphabet(random, 300),
                                      GeneratedAlphabet(random, 65536),
                                      // ASCII then comes out as few different units.
                                      Repeated(u"\u03B1\u0432g\u2202\uFF7Fz", 65536 + 10)};
  int shapesRun = 0;
  for (const std::u16string& alphabet : alphabets) {
    for (bool ignoreCase : {false, true}) {
      const detail::UnitMapping composed = detail::ComposeMapping(alphabet, ignoreCase);
      const std::u16string text = GeneratedText(random, 700);
      if (!detail::CanRun(pass, composed)) continue;
      ++shapesRun;
      const std::u16string expected = ApplyAlphabet(alphabet, text, ignoreCase);
      const detail::UnitMapping mapping = detail::WithPass(composed, pass);
      for (std::size_t start : {0u, 1u, 5u, 17u, 31u}) {
        for (std::size_t count : {0u, 1u, 7u, 8u, 31u, 32u, 33u, 65u, 600u}) {
          std::u16string out(count, u'\0');
          detail::RunPass(mapping, text.data() + start, count, out.data());
          ASSERT_EQ(Hex(out), Hex(std::u16string_view(expected).substr(start, count)))
              << "alphabet of " << alphabet.size() << " ignoreCase " << ignoreCase << " start "
              << start << " count " << count;
          std::u16string buffer = text;
          detail::RunPass(mapping, buffer.data() + start, count, buffer.data() + start);
          ASSERT_EQ(Hex(buffer), Hex(text.substr(0, start) + out + text.substr(start + count)))
              << "in place, alphabet of " << alphabet.size() << " start " << start << " count "
              << count;
        }
      }
    }
  }
  QUILLORA_SKIP_UNLESS_RUNNABLE(shapesRun > 0, detail::PassName(pass));
}

INSTANTIATE_TEST_SUITE_P(EveryPass, UnitMappingPasses, ::testing::ValuesIn(detail::AllPasses),
                         [](const ::testing::TestParamInfo<detail::Pass>& row) {
                           return testing::PathTestName(detail::PassName(row.param));
                         });

struct ChoiceCase {
  const char* name;
  std::u16string alphabet;
  std::vector<detail::Pass> runnable;
  std::vector<detail::Pass> notRunnable;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class PassChoice : public ::testing::TestWithParam<ChoiceCase> {};

// The portable pass runs everything; the specialised ones only the shapes they are built for.
TEST_P(PassChoice, EachPassRunsOnlyTheShapesItIsBuiltFor) {
  for (bool ignoreCase : {false, true}) {
    const detail::UnitMapping mapping = detail::ComposeMapping(GetParam().alphabet, ignoreCase);
    EXPECT_TRUE(detail::CanRun(mapping.pass, mapping));
    EXPECT_TRUE(detail::CanRun(detail::Pass::WindowedTable, mapping));
    for (detail::Pass pass : GetParam().runnable) {
      EXPECT_TRUE(detail::CanRun(pass, mapping)) << detail::PassName(pass);
    }
    for (detail::Pass pass : GetParam().notRunnable) {
      EXPECT_FALSE(detail::CanRun(pass, mapping)) << detail::PassName(pass);
      EXPECT_NE(mapping.pass, pass) << detail::PassName(pass);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PassChoice,
    ::testing::Values(
        ChoiceCase{"EmptyAlphabetCopies",
                   u"",
                   {detail::Pass::Copy},
                   {detail::Pass::FullTable, detail::Pass::ShuffleWindowSsse3}},
        ChoiceCase{"LettersNeedATable", u"xyz", {}, {detail::Pass::Copy, detail::Pass::FullTable}},
        // Past 128 units the shuffle window no longer holds every unit that changes.
        ChoiceCase{"LongerThanTheWindow",
                   std::u16string(300, u'#'),
                   {},
                   {detail::Pass::Copy, detail::Pass::FullTable, detail::Pass::ShuffleWindowSsse3}},
        ChoiceCase{"PastTheWrapEveryUnit",
                   std::u16string(65473, u'#'),
                   {detail::Pass::FullTable},
                   {detail::Pass::Copy, detail::Pass::ShuffleWindowSsse3}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& row) { return std::string(row.param.name); });

TEST(UnitMappingPassNames, EveryPassHasItsOwnName) {
  std::set<std::string_view> names;
  for (detail::Pass pass : detail::AllPasses) names.insert(detail::PassName(pass));
  EXPECT_EQ(names.size(), detail::AllPasses.size());
}

TEST(CompiledAlphabetApply, InPlaceMatchesCopy) {
  Random random(0x5157'4440);
  const std::u16string alphabet = GeneratedAlphabet(random, 58);
  const CompiledAlphabet compiled(alphabet, true);
  const std::u16string text = GeneratedText(random, 1000);
  for (std::size_t start : {0u, 1u, 3u, 8u}) {
    std::u16string buffer = text;
    compiled.Apply(buffer.data() + start, buffer.size() - start, buffer.data() + start);
    const std::u16string copied = compiled.Apply(std::u16string_view(text).substr(start));
    EXPECT_EQ(Hex(std::u16string_view(buffer).substr(start)), Hex(copied)) << "start " << start;
    EXPECT_EQ(Hex(std::u16string_view(buffer).substr(0, start)),
              Hex(std::u16string_view(text).substr(0, start)));
  }
}

// Kept by callers as a member, replaced when the alphabet changes: an empty one to start with,
// and copies that outlive the original.
TEST(CompiledAlphabetApply, DefaultAndCopiesRestyleAsCompiled) {
  CompiledAlphabet kept;
  EXPECT_EQ(Hex(kept.Apply(u"ABC abc")), Hex(u"ABC abc"));
  {
    const CompiledAlphabet compiled(u"xyz", true);
    kept = compiled;
  }
  EXPECT_EQ(Hex(kept.Apply(u"ABC abc")), Hex(u"xyz xyz"));
  EXPECT_EQ(kept.Map(u'b'), u'y');
}

// Every code unit once, in order.
std::u16string EveryUnit() {
  std::u16string everyUnit(0x10000, u'\0');
  for (std::size_t unit = 0; unit < everyUnit.size(); ++unit) {
    everyUnit[unit] = static_cast<char16_t>(unit);
  }
  return everyUnit;
}

// `expected` is what `everyUnit` becomes: unit by unit through the compiled
// alphabet, and the whole range through each pass the composed table can run.
void ExpectMapAndEveryPassGive(const CompiledAlphabet& compiled, std::u16string_view alphabet,
                               bool ignoreCase, const std::u16string& everyUnit,
                               const std::u16string& expected) {
  for (std::size_t unit = 0; unit < everyUnit.size(); ++unit) {
    ASSERT_EQ(compiled.Map(static_cast<char16_t>(unit)), expected[unit])
        << "unit " << Hex(everyUnit.substr(unit, 1)) << " ignoreCase " << ignoreCase;
  }
  const detail::UnitMapping composed = detail::ComposeMapping(alphabet, ignoreCase);
  for (const detail::Pass pass : detail::UsablePasses(composed)) {
    std::u16string out(everyUnit.size(), u'\0');
    detail::RunPass(detail::WithPass(composed, pass), everyUnit.data(), everyUnit.size(),
                    out.data());
    EXPECT_EQ(Hex(out), Hex(expected))
        << "pass " << detail::PassName(pass) << " ignoreCase " << ignoreCase;
  }
}

struct WholeRangeCase {
  const char* name;
  std::u16string alphabet;
};

void PrintTo(const WholeRangeCase& c, std::ostream* os) { *os << c.name; }

class CompiledAlphabetWholeRange : public ::testing::TestWithParam<WholeRangeCase> {};

// Every code unit once, through the step chain, is cheap for alphabets of a few dozen units.
TEST_P(CompiledAlphabetWholeRange, MapAgreesWithTheStepsForEveryUnit) {
  const std::u16string everyUnit = EveryUnit();
  for (bool ignoreCase : {false, true}) {
    const std::u16string& alphabet = GetParam().alphabet;
    const std::u16string expected = ApplyAlphabetStepByStep(alphabet, everyUnit, ignoreCase);
    const CompiledAlphabet compiled(alphabet, ignoreCase);
    ASSERT_NO_FATAL_FAILURE(
        ExpectMapAndEveryPassGive(compiled, alphabet, ignoreCase, everyUnit, expected));
    EXPECT_EQ(Hex(compiled.Apply(everyUnit)), Hex(expected)) << "ignoreCase " << ignoreCase;
  }
}

std::u16string ShiftedByOne(std::size_t length) {
  std::u16string alphabet;
  for (std::size_t k = 0; k < length; ++k) alphabet += static_cast<char16_t>(0x42 + k);
  return alphabet;
}

INSTANTIATE_TEST_SUITE_P(
    Alphabets, CompiledAlphabetWholeRange,
    ::testing::Values(WholeRangeCase{"Empty", u""}, WholeRangeCase{"OneUnit", u"b"},
                      WholeRangeCase{"BuiltInLike",
                                     u"\u24D0\u24D1\u24D2\u24D3\u24D4\u24D5\u24D6\u24D7\u24D8"
                                     u"\u24D9\u24DA\u24DB\u24DC\u24DD\u24DE\u24DF\u24E0\u24E1"
                                     u"\u24E2\u24E3\u24E4\u24E5\u24E6\u24E7\u24E8\u24E9"},
                      WholeRangeCase{"SmallLetters", u"abcdefghijklmnopqrstuvwxyz"},
                      // Each replacement is the next position's search unit: one long chain.
                      WholeRangeCase{"ShiftedChain", ShiftedByOne(70)},
                      WholeRangeCase{"SurrogateFirst", u"\U0001D400x"}),
    [](const ::testing::TestParamInfo<WholeRangeCase>& row) {
      return std::string(row.param.name);
    });

// One unit carried through the steps that reach it, each found from the one before: the
// definition unit by unit, cheap even for alphabets far too long for the step chain.
char16_t ThroughTheSteps(std::u16string_view alphabet, char16_t unit, bool ignoreCase) {
  std::optional<std::size_t> at = NextPositionReaching(unit, 0, alphabet.size(), ignoreCase);
  while (at) {
    unit = alphabet[*at - 1];
    at = NextPositionReaching(unit, *at, alphabet.size(), ignoreCase);
  }
  return unit;
}

std::u16string RandomAlphabet(std::uint64_t seed, std::size_t length) {
  Random random(seed);
  return GeneratedAlphabet(random, length);
}

class LongAlphabetWholeRange : public ::testing::TestWithParam<WholeRangeCase> {};

// Alphabets of tens of thousands of units, up to and past the wrap-around (where every unit has a
// position): the composed table, every pass and the fresh outcome against each unit's own way
// through the steps.
TEST_P(LongAlphabetWholeRange, EveryUnitTakesItsWayThroughTheSteps) {
  const std::u16string everyUnit = EveryUnit();
  const std::u16string& alphabet = GetParam().alphabet;
  for (bool ignoreCase : {false, true}) {
    std::u16string expected(everyUnit.size(), u'\0');
    for (std::size_t unit = 0; unit < everyUnit.size(); ++unit) {
      expected[unit] = ThroughTheSteps(alphabet, static_cast<char16_t>(unit), ignoreCase);
    }
    const CompiledAlphabet compiled(alphabet, ignoreCase);
    ASSERT_NO_FATAL_FAILURE(
        ExpectMapAndEveryPassGive(compiled, alphabet, ignoreCase, everyUnit, expected));
    EXPECT_EQ(Hex(ApplyAlphabet(alphabet, everyUnit, ignoreCase)), Hex(expected))
        << "ignoreCase " << ignoreCase;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Alphabets, LongAlphabetWholeRange,
    ::testing::Values(
        WholeRangeCase{"LongestBeforeTheWrap", RandomAlphabet(0x5157'6662, 65471)},
        WholeRangeCase{"LettersBeforeTheWrap", Repeated(u"bZaYcXq", 40000)},
        // Ends one unit past the position that searches for nothing.
        WholeRangeCase{"JustPastTheWrap", RandomAlphabet(0x5157'6660, 65473)},
        WholeRangeCase{"StyledRepeated",
                       Repeated(u"\u03B1\u0432\u00A2\u2202\u0454\u0192g\u043D\u03B9\u05E0\u043A"
                                u"\u2113\u043C\u03B7\u03C3\u03C1q\u044F\u0455\u0442\u03C5\u03BD"
                                u"\u03C9\u03C7\uFF7Fz",
                                65536)},
        // Letters only: long chains through both cases, twice round the whole range.
        WholeRangeCase{"LettersTwiceRound", Repeated(u"bZaYcXq", 2 * 0x10000 + 100)},
        WholeRangeCase{"RandomPastTwoWraps", RandomAlphabet(0x5157'6661, 2 * 0x10000 + 4321)}),
    [](const ::testing::TestParamInfo<WholeRangeCase>& row) {
      return std::string(row.param.name);
    });

}  // namespace
}  // namespace quillora
