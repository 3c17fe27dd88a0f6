#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillora {

/// How the template reader looks for line ends when it splits a file in place.
enum class LineScan {
  /// Sixteen-byte compares where the processor has them (SSE2 on x86-64), else Portable.
  Vector,
  /// One unit at a time; the reference for Vector, and the path on other processors.
  Portable,
};

/// The line-end units among the LineEndGroup code units at one place: bit i of each mask
/// stands for unit i.
struct LineEndMasks {
  /// 0000, 000A or 000D.
  std::uint64_t lineEnd = 0;
  std::uint64_t lineFeed = 0;
  std::uint64_t carriageReturn = 0;
};

// Wide enough that a group of short lines always holds a line end, so that whether it does
// is a branch the processor predicts.
inline constexpr int LineEndGroup = 64;

/// The masks of `units[0]` to `units[63]`, one unit at a time.
inline LineEndMasks MaskLineEndsPortable(const char16_t* units) {
  LineEndMasks masks;
  for (int i = 0; i < LineEndGroup; ++i) {
    const char16_t unit = units[i];
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (unit == 0x000A) masks.lineFeed |= bit;
    if (unit == 0x000D) masks.carriageReturn |= bit;
    if (unit == 0x0000 || unit == 0x000A || unit == 0x000D) masks.lineEnd |= bit;
  }
  return masks;
}

#if defined(__SSE2__)
/// The masks of `units[0]` to `units[63]`, sixteen units a compare.
[[gnu::always_inline]] inline LineEndMasks MaskLineEndsSse2(const char16_t* units) {
  const __m128i* at = reinterpret_cast<const __m128i*>(units);
  // Packing to bytes with signed saturation keeps 0000, 000A and 000D as 00, 0A and 0D and
  // sends no other unit there, so the units can be compared sixteen at a time.
  __m128i packed[4];
  for (int i = 0; i < 4; ++i) {
    packed[i] = _mm_packs_epi16(_mm_loadu_si128(at + 2 * i), _mm_loadu_si128(at + 2 * i + 1));
  }
  const __m128i lf = _mm_set1_epi8(0x0A);
  const __m128i cr = _mm_set1_epi8(0x0D);
  const __m128i zero = _mm_setzero_si128();
  const auto bits = [](__m128i hits) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(hits)));
  };
  LineEndMasks masks;
  __m128i lfHits[4];
  __m128i crHits[4];
  for (int i = 0; i < 4; ++i) {
    lfHits[i] = _mm_cmpeq_epi8(packed[i], lf);
    crHits[i] = _mm_cmpeq_epi8(packed[i], cr);
    const __m128i any =
        _mm_or_si128(_mm_or_si128(lfHits[i], crHits[i]), _mm_cmpeq_epi8(packed[i], zero));
    masks.lineEnd |= bits(any) << (16 * i);
  }
  // In a long line no group holds a line end; the other two masks matter only where one is.
  if (masks.lineEnd != 0) {
    for (int i = 0; i < 4; ++i) {
      masks.lineFeed |= bits(lfHits[i]) << (16 * i);
      masks.carriageReturn |= bits(crHits[i]) << (16 * i);
    }
  }
  return masks;
}
#endif

/// The masks of `units[0]` to `units[63]` by `scan`.
[[gnu::always_inline]] inline LineEndMasks MaskLineEnds(const char16_t* units, LineScan scan) {
#if defined(__SSE2__)
  if (scan == LineScan::Vector) return MaskLineEndsSse2(units);
#else
  static_cast<void>(scan);
#endif
  return MaskLineEndsPortable(units);
}

}  // namespace quillora
