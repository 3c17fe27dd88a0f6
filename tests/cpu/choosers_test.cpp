// Every component with vector code chooses its path the same way: the first of its list, in
// the order of preference, that CanRun here. A chooser that settles for a slower path (or one
// that cannot run) fails here; tests/cpu/cpu_test.cpp holds CanRun's ground, cpu::Has, to the
// processor.
#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "alphabets/lineendscan.h"
#include "engine/unitmapping.h"
#include "styles/streamrestyler.h"
#include "text/utf8validate.h"

namespace {

using namespace quillora;

template <typename Path, std::size_t N, typename Runnable>
Path FirstRunnable(const std::array<Path, N>& paths, Runnable canRun) {
  for (const Path path : paths) {
    if (canRun(path)) return path;
  }
  ADD_FAILURE() << "no path of the list can run";
  return paths.back();
}

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& row) {
  return row.param.name;
}

struct ChooserCase {
  const char* name;
  // The chooser's pick, and the first runnable path of its list, by name.
  std::string_view (*chosen)();
  std::string_view (*firstRunnable)();
};

void PrintTo(const ChooserCase& c, std::ostream* out) { *out << c.name; }

class Chooser : public ::testing::TestWithParam<ChooserCase> {};

TEST_P(Chooser, PicksTheFirstRunnablePathOfItsList) {
  EXPECT_EQ(GetParam().chosen(), GetParam().firstRunnable());
}

INSTANTIATE_TEST_SUITE_P(
    Components, Chooser,
    ::testing::Values(
        ChooserCase{"Utf8Check", [] { return text::Utf8CheckName(text::ChooseUtf8Check()); },
                    [] {
                      return text::Utf8CheckName(FirstRunnable(
                          text::AllUtf8Checks, [](text::Utf8Check c) { return text::CanRun(c); }));
                    }},
        ChooserCase{"BytePass", [] { return styles::BytePassName(styles::ChooseBytePass()); },
                    [] {
                      return styles::BytePassName(
                          FirstRunnable(styles::AllBytePasses,
                                        [](styles::BytePass p) { return styles::CanRun(p); }));
                    }},
        ChooserCase{"LineScan", [] { return LineScanName(ChooseLineScan()); },
                    [] {
                      return LineScanName(
                          FirstRunnable(AllLineScans, [](LineScan s) { return CanRun(s); }));
                    }}),
    CaseName<ChooserCase>);

// The engine's choice also depends on the mapping's shape.
struct ShapeCase {
  const char* name;
  char16_t first;      // the alphabet's first unit; the rest follow one after another
  std::size_t length;  // how many units the alphabet has
  bool ignoreCase;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class EngineChooser : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(EngineChooser, PicksTheFirstRunnablePassForTheMappingsShape) {
  const ShapeCase& c = GetParam();
  std::u16string alphabet;
  for (std::size_t k = 0; k < c.length; ++k) alphabet += static_cast<char16_t>(c.first + k);
  const detail::UnitMapping mapping = detail::ComposeMapping(alphabet, c.ignoreCase);
  // Copy comes before the list: a mapping that changes nothing needs no pass at all.
  const detail::Pass expected = detail::CanRun(detail::Pass::Copy, mapping)
                                    ? detail::Pass::Copy
                                    : FirstRunnable(detail::AllPasses, [&](detail::Pass pass) {
                                        return detail::CanRun(pass, mapping);
                                      });
  EXPECT_EQ(detail::PassName(detail::ChoosePass(mapping)), detail::PassName(expected));
  EXPECT_EQ(detail::PassName(mapping.pass), detail::PassName(expected))
      << "the composed mapping runs another pass than its chooser's";
}

INSTANTIATE_TEST_SUITE_P(Shapes, EngineChooser,
                         ::testing::Values(ShapeCase{"Empty", u'a', 0, false},
                                           ShapeCase{"CapitalsIgnoringCase", u'A', 26, true},
                                           ShapeCase{"OneLetter", u'b', 1, false},
                                           ShapeCase{"NearbyLetters", u'a', 26, true},
                                           ShapeCase{"Circled", u'\u24B6', 26, false},
                                           ShapeCase{"EveryPosition", u'\u24B6', 58, true},
                                           ShapeCase{"WrappingAround", u'\u3041', 300, false}),
                         CaseName<ShapeCase>);

}  // namespace
