#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Checking UTF-8 without decoding it, for the path that copies text as bytes.
namespace quillora::text {

/// The ways of checking UTF-8. All give the same answer; ChooseUtf8Check picks the fastest
/// this processor can run.
enum class Utf8Check {
  Avx2,    // nibble tables, 32 bytes a round
  Ssse3,   // nibble tables, 16 bytes a round
  Sse2,    // byte compares, 16 bytes a round
  Scalar,  // one sequence at a time: the reference, and what finds the exact offset of an error
};

/// Every check, in the order ChooseUtf8Check prefers them.
inline constexpr std::array AllUtf8Checks = {Utf8Check::Avx2, Utf8Check::Ssse3, Utf8Check::Sse2,
                                             Utf8Check::Scalar};

/// The name benchmarks and test failures show, e.g. "UTF-8 check (AVX2)".
std::string_view Utf8CheckName(Utf8Check check);

/// Whether this build and processor run `check`.
bool CanRun(Utf8Check check);

/// The one choice of check: the first of AllUtf8Checks that CanRun, found once.
Utf8Check ChooseUtf8Check();

/// How many leading bytes of `bytes` form whole, valid UTF-8 sequences, the same rules as
/// Utf8Decoder: `count` when all of them do, else the offset of the first byte that starts no
/// valid sequence (for a cut-off or malformed sequence, its lead byte). Checked the chosen way.
std::size_t Utf8ValidLength(const char* bytes, std::size_t count);

/// The same by `check`, which must CanRun.
std::size_t Utf8ValidLength(const char* bytes, std::size_t count, Utf8Check check);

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

}  // namespace quillora::text
