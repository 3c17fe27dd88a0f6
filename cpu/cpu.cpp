#include "cpu/cpu.h"

namespace quillora::cpu {
namespace {

struct Features {
  bool sse2 = false;
  bool ssse3 = false;
  bool avx2 = false;
};

// A function-local static: detected on first use, whatever order static initialisers run in.
const Features& Detected() {
  static const Features features = [] {
    Features found;
#if QUILLORA_CPU_X86
    __builtin_cpu_init();
    found.sse2 = __builtin_cpu_supports("sse2") != 0;
    found.ssse3 = __builtin_cpu_supports("ssse3") != 0;
    found.avx2 = QUILLORA_CPU_AVX2 && __builtin_cpu_supports("avx2") != 0;
#endif
    return found;
  }();
  return features;
}

}  // namespace

bool Has(Feature feature) {
  switch (feature) {
    case Feature::Sse2:
      return Detected().sse2;
    case Feature::Ssse3:
      return Detected().ssse3;
    case Feature::Avx2:
      return Detected().avx2;
  }
  return false;
}

}  // namespace quillora::cpu
