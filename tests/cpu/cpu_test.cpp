/*
 * Holds cpu::Has to an independent witness: a feature may be reported exactly when the processor
 * has it and this build carries code for it. Each row of the table at the end names one feature
 * with its Linux flag, its Windows number and the build's side of the answer. The test body asks
 * the operating system for the processor's side, then compares the two combined with Has. Where
 * the system offers no way to ask, the case is skipped.
 */
#include "cpu/cpu.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using quillora::cpu::Feature;

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& row) {
  return row.param.name;
}

struct FeatureCase {
  const char* name;
  Feature feature;
  const char* linuxFlag;  // as /proc/cpuinfo spells it
  bool buildHolds;        // whether this build holds code for the feature at all
  int windowsFeature;     // IsProcessorFeaturePresent's number; 0 where the headers have none
};

#ifdef _WIN32
// The PF_ names are macros, so the preprocessor can tell whether the headers know one; a missing
// one becomes 0, which makes the test skip that feature.
constexpr int WindowsSse2 = PF_XMMI64_INSTRUCTIONS_AVAILABLE;
#ifdef PF_SSSE3_INSTRUCTIONS_AVAILABLE
constexpr int WindowsSsse3 = PF_SSSE3_INSTRUCTIONS_AVAILABLE;
#else
constexpr int WindowsSsse3 = 0;
#endif
#ifdef PF_AVX2_INSTRUCTIONS_AVAILABLE
constexpr int WindowsAvx2 = PF_AVX2_INSTRUCTIONS_AVAILABLE;
#else
constexpr int WindowsAvx2 = 0;
#endif
#else
// Never read off Windows, but the table below names them on every platform.
constexpr int WindowsSse2 = 0;
constexpr int WindowsSsse3 = 0;
constexpr int WindowsAvx2 = 0;
#endif

void PrintTo(const FeatureCase& c, std::ostream* out) { *out << c.name; }

class CpuHas : public ::testing::TestWithParam<FeatureCase> {};

#ifndef _WIN32
// The first processor's flags: every processor of a machine has the same.
std::set<std::string> LinuxFlags() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) != 0) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream words(line.substr(colon + 1));
    std::set<std::string> flags;
    // Whole words go into the set, so looking up sse2 cannot match a longer flag that merely
    // contains it.
    for (std::string word; words >> word;) flags.insert(word);
    return flags;
  }
  return {};
}
#endif

TEST_P(CpuHas, AgreesWithTheProcessor) {
  const FeatureCase& c = GetParam();
  bool processorHas = false;
#ifdef _WIN32
  if (c.windowsFeature == 0) GTEST_SKIP() << "the Windows headers have no flag for " << c.name;
  processorHas = ::IsProcessorFeaturePresent(static_cast<DWORD>(c.windowsFeature)) != FALSE;
#elif defined(__linux__)
  const std::set<std::string> flags = LinuxFlags();
#if defined(__x86_64__)
  // An empty set would otherwise read as a processor lacking everything. Elsewhere it is accepted,
  // and Has must then answer false.
  ASSERT_FALSE(flags.empty()) << "no flags line in /proc/cpuinfo";
#endif
  processorHas = flags.count(c.linuxFlag) != 0;
#else
  GTEST_SKIP() << "no way to ask this system what its processor has";
#endif
  // Equality catches errors both ways: with an AVX2 processor but QUILLORA_CPU_AVX2 at 0, true &&
  // false expects Has to deny it.
  EXPECT_EQ(quillora::cpu::Has(c.feature), c.buildHolds && processorHas)
      << c.name << ": the processor " << (processorHas ? "has" : "lacks") << " it, and this build "
      << (c.buildHolds ? "holds" : "holds no") << " code for it";
}

INSTANTIATE_TEST_SUITE_P(Features, CpuHas,
                         ::testing::Values(FeatureCase{"Sse2", Feature::Sse2, "sse2",
                                                       QUILLORA_CPU_X86 != 0, WindowsSse2},
                                           FeatureCase{"Ssse3", Feature::Ssse3, "ssse3",
                                                       QUILLORA_CPU_X86 != 0, WindowsSsse3},
                                           FeatureCase{"Avx2", Feature::Avx2, "avx2",
                                                       QUILLORA_CPU_AVX2 != 0, WindowsAvx2}),
                         CaseName<FeatureCase>);

}  // namespace
