#pragma once

// What the processor offers the vector paths, detected once. Every component with vector code
// asks here, and only here, which instruction sets it may use.

// x86-64 intrinsics compile here (with a target attribute for what is past SSE2).
#if defined(__x86_64__) && defined(__GNUC__)
#define QUILLORA_CPU_X86 1
#else
#define QUILLORA_CPU_X86 0
#endif

// 32-byte vectors are left out with mingw's GCC: it keeps the Win64 stack only 16-byte aligned,
// so a spilled 32-byte vector could fault on real Windows. The 16-byte paths serve there.
#if QUILLORA_CPU_X86 && !(defined(_WIN32) && !defined(__clang__))
#define QUILLORA_CPU_AVX2 1
#else
#define QUILLORA_CPU_AVX2 0
#endif

namespace quillora::cpu {

enum class Feature {
  Sse2,
  Ssse3,
  Avx2,
};

/// Whether this build holds code for `feature` and this processor runs it.
bool Has(Feature feature);

}  // namespace quillora::cpu
