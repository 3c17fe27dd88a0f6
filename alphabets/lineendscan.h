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
namespace detail {

/// The masks of `units[0]` to `units[31]`, eight units a compare.
[[gnu::always_inline]] inline LineEndMasks MaskHalfGroupSse2(const char16_t* units) {
  const __m128i* at = reinterpret_cast<const __m128i*>(units);
  const __m128i v0 = _mm_loadu_si128(at);
  const __m128i v1 = _mm_loadu_si128(at + 1);
  const __m128i v2 = _mm_loadu_si128(at + 2);
  const __m128i v3 = _mm_loadu_si128(at + 3);
  // Each compare gives a lane of all ones per hit; packing two of them to bytes keeps the
  // hits (signed saturation leaves -1 at -1), so one movemask reads sixteen units.
  const auto bits = [](__m128i low, __m128i high) {
    return static_cast<std::uint64_t>(
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high))));
  };
  const __m128i lf = _mm_set1_epi16(0x000A);
  const __m128i cr = _mm_set1_epi16(0x000D);
  const __m128i zero = _mm_setzero_si128();
  const __m128i lf0 = _mm_cmpeq_epi16(v0, lf), lf1 = _mm_cmpeq_epi16(v1, lf);
  const __m128i lf2 = _mm_cmpeq_epi16(v2, lf), lf3 = _mm_cmpeq_epi16(v3, lf);
  const __m128i cr0 = _mm_cmpeq_epi16(v0, cr), cr1 = _mm_cmpeq_epi16(v1, cr);
  const __m128i cr2 = _mm_cmpeq_epi16(v2, cr), cr3 = _mm_cmpeq_epi16(v3, cr);
  const __m128i any0 = _mm_or_si128(_mm_or_si128(lf0, cr0), _mm_cmpeq_epi16(v0, zero));
  const __m128i any1 = _mm_or_si128(_mm_or_si128(lf1, cr1), _mm_cmpeq_epi16(v1, zero));
  const __m128i any2 = _mm_or_si128(_mm_or_si128(lf2, cr2), _mm_cmpeq_epi16(v2, zero));
  const __m128i any3 = _mm_or_si128(_mm_or_si128(lf3, cr3), _mm_cmpeq_epi16(v3, zero));
  LineEndMasks masks;
  masks.lineEnd = bits(any0, any1) | (bits(any2, any3) << 16);
  // In a long line no group holds a line end; the other two masks matter only where one is.
  if (masks.lineEnd != 0) {
    masks.lineFeed = bits(lf0, lf1) | (bits(lf2, lf3) << 16);
    masks.carriageReturn = bits(cr0, cr1) | (bits(cr2, cr3) << 16);
  }
  return masks;
}

}  // namespace detail

/// The masks of `units[0]` to `units[63]`, eight units a compare.
[[gnu::always_inline]] inline LineEndMasks MaskLineEndsSse2(const char16_t* units) {
  const LineEndMasks low = detail::MaskHalfGroupSse2(units);
  const LineEndMasks high = detail::MaskHalfGroupSse2(units + 32);
  return {low.lineEnd | (high.lineEnd << 32), low.lineFeed | (high.lineFeed << 32),
          low.carriageReturn | (high.carriageReturn << 32)};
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
