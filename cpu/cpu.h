#pragma once

// What the processor offers the vector paths, detected once. Every component with vector code
// asks here, and only here, which instruction sets it may use.

// x86-64 intrinsics compile here (with a target attribute for what is past SSE2).
#if defined(__x86_64__) && defined(__GNUC__)
#define QUILLORA_CPU_X86 1
#else
#define QUILLORA_CPU_X86 0
#endif

// 32-byte vectors. mingw's GCC keeps the Win64 stack only 16-byte aligned, so an aligned 32-byte
// access to the stack could fault on real Windows: there they need the assembler to turn every
// aligned move into an unaligned one (-Wa,-muse-unaligned-vector-move, which the Windows
// toolchain file gives our targets along with QUILLORA_UNALIGNED_VECTOR_MOVES), and
// tools/check-aligned-ymm.sh holds the built programs to it. Without both, the 16-byte paths
// serve.
#if QUILLORA_CPU_X86 && \
    (!(defined(_WIN32) && !defined(__clang__)) || defined(QUILLORA_UNALIGNED_VECTOR_MOVES))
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
