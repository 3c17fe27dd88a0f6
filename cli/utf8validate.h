#pragma once

#include <cstddef>

// AVX2 not with mingw's GCC: it keeps the Win64 stack only 16-byte aligned, so spilled 32-byte
// vectors could fault on real Windows.
#if defined(__x86_64__) && defined(__GNUC__) && !(defined(_WIN32) && !defined(__clang__))
#define QUILLORA_CLI_AVX2 1
#else
#define QUILLORA_CLI_AVX2 0
#endif

// Checking UTF-8 without decoding it, for the path that copies text as bytes.
namespace quillora::cli {

/// How many leading bytes of `bytes` form whole, valid UTF-8 sequences, the same rules as
/// Utf8Decoder: `count` when all of them do, else the offset of the first byte that starts no
/// valid sequence (for a cut-off or malformed sequence, its lead byte). Vectorised where the
/// processor allows (AVX2, else SSSE3, else SSE2); always the same answer as
/// Utf8ValidLengthScalar.
std::size_t Utf8ValidLength(const char* bytes, std::size_t count);

/// The same with SSE2 only, as on processors without SSSE3 (scalar without SSE2).
std::size_t Utf8ValidLengthSse2(const char* bytes, std::size_t count);

/// The same 16 bytes at a time with SSSE3, as on processors without AVX2 (SSE2 without it).
std::size_t Utf8ValidLengthSsse3(const char* bytes, std::size_t count);

/// Whether this build and processor run the AVX2 paths.
bool HaveAvx2();

/// The same, one sequence at a time: the reference the vectorised check is held to, and what
/// finds the exact offset once that check has seen an error.
std::size_t Utf8ValidLengthScalar(const char* bytes, std::size_t count);

/// Where the last sequence of `bytes` would be cut off by the end: the offset of its lead byte
/// when it needs more bytes than follow it, else `count`. Only the last three bytes are read.
std::size_t Utf8CompleteLength(const char* bytes, std::size_t count);

/// Length of the sequence a lead byte starts (1 to 4); 0 for a byte that starts none.
constexpr std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF5) return 4;
  return 0;
}

/// Whether `byte` may stand at `index` (1 to 3) of a sequence led by `lead`. The ranges of
/// the second byte shut out overlongs (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
constexpr bool Utf8ValidContinuation(unsigned char lead, std::size_t index, unsigned char byte) {
  if (index == 1) {
    switch (lead) {
      case 0xE0:
        return byte >= 0xA0 && byte <= 0xBF;
      case 0xED:
        return byte >= 0x80 && byte <= 0x9F;
      case 0xF0:
        return byte >= 0x90 && byte <= 0xBF;
      case 0xF4:
        return byte >= 0x80 && byte <= 0x8F;
      default:
        break;
    }
  }
  return byte >= 0x80 && byte <= 0xBF;
}

}  // namespace quillora::cli
