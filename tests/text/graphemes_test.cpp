#include "text/graphemes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#if QUILLORA_HAVE_ICU
#include <unicode/ubrk.h>
#endif

namespace quillora::text {
namespace {

struct BreakCase {
  std::string line;
  std::vector<char32_t> points;
  // breaks[i]: a cluster begins at points[i].
  std::vector<bool> breaks;
};

std::vector<BreakCase> ReadBreakTest() {
  std::vector<BreakCase> cases;
  std::ifstream file(QUILLORA_GRAPHEME_BREAK_TEST);
  std::string line;
  while (std::getline(file, line)) {
    BreakCase row;
    row.line = line;
    std::istringstream fields(line.substr(0, line.find('#')));
    std::string field;
    bool breakHere = false;
    while (fields >> field) {
      if (field == "\xC3\xB7") {  // DIVISION SIGN: a boundary
        breakHere = true;
      } else if (field == "\xC3\x97") {  // MULTIPLICATION SIGN: none
        breakHere = false;
      } else {
        row.points.push_back(static_cast<char32_t>(std::stoul(field, nullptr, 16)));
        row.breaks.push_back(breakHere);
      }
    }
    if (!row.points.empty()) cases.push_back(std::move(row));
  }
  return cases;
}

template <typename Lookup>
void ExpectConformance(Lookup lookUp) {
  const std::vector<BreakCase> cases = ReadBreakTest();
  ASSERT_GT(cases.size(), 600U);
  for (const BreakCase& row : cases) {
    GraphemeBreaker breaker;
    std::vector<bool> got;
    for (char32_t point : row.points) got.push_back(breaker.Next(lookUp(point)));
    EXPECT_EQ(got, row.breaks) << row.line;
  }
}

TEST(GraphemeBreakTest, PassesWithThePlatformsProperties) {
  ExpectConformance(LookUpGraphemeProperties);
}

TEST(GraphemeBreakTest, PassesWithTheGeneratedTable) { ExpectConformance(TableGraphemeProperties); }

// One code point of each kind the rules tell apart.
constexpr char32_t Kinds[] = {
    U'a',
    U'\r',
    U'\n',
    U'\t',
    0x0301 /* Extend */,
    0x200D /* ZWJ */,
    0x1F1EB /* regional indicator */,
    0x0600 /* Prepend */,
    0x0903 /* SpacingMark */,
    0x1100 /* L */,
    0x1161 /* V */,
    0x11A8 /* T */,
    0xAC00 /* LV */,
    0xAC01 /* LVT */,
    0x1F600 /* Extended_Pictographic */,
    0x00A9 /* one of Latin-1 */,
    0x0915 /* an Indic consonant */,
    0x094D /* its virama, a conjunct Linker */,
    0x093C /* its nukta, a conjunct Extend */,
};

// Every sequence of up to `length` kinds, the empty one first.
std::vector<std::vector<char32_t>> SequencesOfKinds(std::size_t length) {
  std::vector<std::vector<char32_t>> sequences = {{}};
  for (std::size_t from = 0; length-- > 0;) {
    const std::size_t to = sequences.size();
    for (; from < to; ++from) {
      for (const char32_t kind : Kinds) {
        std::vector<char32_t> longer = sequences[from];
        longer.push_back(kind);
        sequences.push_back(std::move(longer));
      }
    }
  }
  return sequences;
}

// KA, VIRAMA, SSA of each script whose viramas link consonants: one cluster, with the
// platform's properties (the table on Windows); a ZWNJ after the virama parts them, and ASCII
// after the virama is no consonant.
TEST(GraphemeBreaker, KeepsTheConjunctsOfEachLinkingScriptWhole) {
  for (const char32_t block : {U'\u0900', U'\u0980', U'\u0A80', U'\u0B00', U'\u0C00', U'\u0D00'}) {
    const char32_t ka = block + 0x15;
    const char32_t virama = block + 0x4D;
    const char32_t ssa = block + 0x37;
    const auto breaks = [](std::vector<char32_t> points) {
      GraphemeBreaker breaker;
      std::vector<bool> at;
      for (const char32_t point : points) at.push_back(breaker.Next(point));
      return at;
    };
    const std::string name = std::to_string(static_cast<unsigned>(block));
    EXPECT_EQ(breaks({ka, virama, ssa, U'a'}), (std::vector<bool>{true, false, false, true}))
        << name;
    EXPECT_EQ(breaks({ka, virama, 0x200D, ssa}), (std::vector<bool>{true, false, false, false}))
        << name;
    EXPECT_EQ(breaks({ka, virama, 0x200C, ssa}), (std::vector<bool>{true, false, false, true}))
        << name;
    EXPECT_EQ(breaks({U'a', virama, ssa}), (std::vector<bool>{true, false, true})) << name;
  }
}

// The cluster styles take runs of printable ASCII without the rules while AfterOther holds:
// there one more character of property Other must begin a cluster and leave the rules as they
// were for whatever follows.
TEST(GraphemeBreaker, AnOtherCharacterAfterOtherChangesNothing) {
  const std::vector<std::vector<char32_t>> followers = SequencesOfKinds(2);
  std::size_t states = 0;
  for (const std::vector<char32_t>& before : SequencesOfKinds(3)) {
    GraphemeBreaker breaker;
    for (const char32_t point : before) breaker.Next(point);
    if (!breaker.AfterOther()) continue;
    ++states;
    GraphemeBreaker withOther = breaker;
    ASSERT_TRUE(withOther.Next(U'a')) << testing::PrintToString(before);
    for (const std::vector<char32_t>& after : followers) {
      GraphemeBreaker without = breaker;
      GraphemeBreaker with = withOther;
      for (const char32_t point : after) {
        ASSERT_EQ(without.Next(point), with.Next(point))
            << testing::PrintToString(before) << " then " << testing::PrintToString(after);
      }
    }
  }
  // Not only the trivial ones.
  EXPECT_GT(states, 100U);
}

#if QUILLORA_HAVE_ICU
TEST(GraphemeProperties, TableIsTheLibraryForEveryCodePoint) {
  for (char32_t point = 0; point < 0x110000; ++point) {
    const GraphemeProperties library = LookUpGraphemeProperties(point);
    const GraphemeProperties table = TableGraphemeProperties(point);
    ASSERT_EQ(library.property, table.property) << std::hex << static_cast<unsigned>(point);
    ASSERT_EQ(library.extendedPictographic, table.extendedPictographic)
        << std::hex << static_cast<unsigned>(point);
  }
}

// The boundaries ICU's own iterator finds: breaks[i] for a cluster at points[i].
class IcuClusters {
 public:
  IcuClusters() {
    UErrorCode status = U_ZERO_ERROR;
    iterator = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  }
  ~IcuClusters() { ubrk_close(iterator); }
  IcuClusters(const IcuClusters&) = delete;
  IcuClusters& operator=(const IcuClusters&) = delete;

  std::vector<bool> Breaks(const std::vector<char32_t>& points) {
    text.clear();
    starts.clear();
    for (char32_t point : points) {
      starts.push_back(text.size());
      if (point >= 0x10000) {
        text += static_cast<char16_t>(0xD7C0 + (point >> 10));
        text += static_cast<char16_t>(0xDC00 | (point & 0x3FF));
      } else {
        text += static_cast<char16_t>(point);
      }
    }
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(iterator, text.data(), static_cast<std::int32_t>(text.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    boundary.assign(text.size() + 1, false);
    for (std::int32_t at = ubrk_first(iterator); at != UBRK_DONE; at = ubrk_next(iterator)) {
      boundary[static_cast<std::size_t>(at)] = true;
    }
    std::vector<bool> breaks;
    for (std::size_t start : starts) breaks.push_back(boundary[start]);
    return breaks;
  }

 private:
  UBreakIterator* iterator = nullptr;
  std::u16string text;
  std::vector<std::size_t> starts;
  std::vector<bool> boundary;
};

std::vector<bool> OurBreaks(const std::vector<char32_t>& points) {
  GraphemeBreaker breaker;
  std::vector<bool> breaks;
  for (char32_t point : points) breaks.push_back(breaker.Next(point));
  return breaks;
}

// The rules over the library's properties find what the library's own iterator finds, for
// every sequence of up to four kinds (so every context the rules look back over).
TEST(GraphemeBreaker, AgreesWithTheLibrarysIteratorOnEverySequenceOfKinds) {
  IcuClusters icu;
  constexpr std::size_t KindCount = std::size(Kinds);
  for (std::size_t length = 1; length <= 4; ++length) {
    std::vector<std::size_t> digits(length, 0);
    for (;;) {
      std::vector<char32_t> text;
      for (std::size_t d : digits) text.push_back(Kinds[d]);
      ASSERT_EQ(OurBreaks(text), icu.Breaks(text)) << testing::PrintToString(text);
      std::size_t k = 0;
      while (k < length && ++digits[k] == KindCount) digits[k++] = 0;
      if (k == length) break;
    }
  }
}

// Conjuncts of every script whose viramas link them (GB9c): each consonant after each other
// one of its script, linked by its virama, with conjunct Extend marks and joiners among them
// and with what does not link (ZWNJ, a mark of class 0).
TEST(GraphemeBreaker, AgreesWithTheLibrarysIteratorOnConjuncts) {
  IcuClusters icu;
  std::vector<char32_t> linkers;
  std::vector<char32_t> consonants;
  std::vector<char32_t> extends;
  for (char32_t point = 0; point < 0x20000; ++point) {
    const IndicConjunct conjunct = TableGraphemeProperties(point).conjunct;
    if (conjunct == IndicConjunct::Linker) linkers.push_back(point);
    if (conjunct == IndicConjunct::Consonant) consonants.push_back(point);
    if (conjunct == IndicConjunct::Extend && point >= 0x0900 && point < 0x0D80) {
      extends.push_back(point);
    }
  }
  // Bengali, Devanagari, Gujarati, Malayalam, Oriya and Telugu.
  ASSERT_EQ(linkers.size(), 6U);
  std::size_t checked = 0;
  for (const char32_t linker : linkers) {
    const auto sameBlock = [linker](char32_t point) {
      return (point & ~0x7Fu) == (linker & ~0x7Fu);
    };
    std::vector<char32_t> ours;
    std::ranges::copy_if(consonants, std::back_inserter(ours), sameBlock);
    std::vector<char32_t> marks;
    std::ranges::copy_if(extends, std::back_inserter(marks), sameBlock);
    ASSERT_GT(ours.size(), 20U) << std::hex << static_cast<unsigned>(linker);
    marks.push_back(0x0301);
    for (std::size_t k = 0; k < ours.size(); ++k) {
      const char32_t first = ours[k];
      const char32_t second = ours[(k + 1) % ours.size()];
      const char32_t mark = marks[k % marks.size()];
      const std::vector<std::vector<char32_t>> texts = {
          {first, linker, second, linker, first},
          {first, mark, linker, second},
          {first, linker, mark, second},
          {first, linker, 0x200D, second},
          {first, 0x200D, linker, second},
          {first, linker, 0x200C, second},
          {first, linker, linker, second},
          {first, 0x034F, linker, second},
          {U'a', linker, second},
          {first, linker, U'a', second},
          {0x0600, first, linker, second, 0x0301},
      };
      for (const std::vector<char32_t>& text : texts) {
        ASSERT_EQ(OurBreaks(text), icu.Breaks(text)) << testing::PrintToString(text);
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 1000U);
}

// And every code point between two of each kind that matter most, a slice of the code space a
// case so that each stays short under the sanitizers.
constexpr unsigned SliceCount = 16;

class EveryCodePointTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(EveryCodePointTest, AgreesWithTheLibrarysIterator) {
  IcuClusters icu;
  const std::vector<std::vector<char32_t>> around = {{U'a', U'a'},
                                                     {0x1F600, 0x200D, 0x1F600},
                                                     {0x1F1EB, 0x1F1EB},
                                                     {0x1100, 0x11A8},
                                                     {0x0915, 0x094D, 0x0915}};
  const char32_t sliceSize = 0x110000 / SliceCount;
  const char32_t first = GetParam() * sliceSize;
  for (char32_t point = first; point < first + sliceSize; ++point) {
    if (point >= 0xD800 && point < 0xE000) continue;
    for (const std::vector<char32_t>& pair : around) {
      std::vector<char32_t> text = pair;
      text.insert(text.end() - 1, point);
      ASSERT_EQ(OurBreaks(text), icu.Breaks(text)) << std::hex << static_cast<unsigned>(point);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Slices, EveryCodePointTest, ::testing::Range(0u, SliceCount),
                         [](const auto& row) {
                           const char32_t sliceSize = 0x110000 / SliceCount;
                           std::string name = "From";
                           const std::string hex = "0123456789ABCDEF";
                           for (int shift = 20; shift >= 0; shift -= 4) {
                             name += hex[(row.param * sliceSize >> shift) & 0xF];
                           }
                           return name;
                         });
#endif

}  // namespace
}  // namespace quillora::text
