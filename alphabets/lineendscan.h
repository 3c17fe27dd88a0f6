#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The template reader's one line-end scanner: finding the first line end of a run of units, and
// marking the line ends of a group of them.
namespace quillora {

/// The ways of looking for line ends. All find the same; ChooseLineScan picks the fastest this
/// build can run.
enum class LineScan {
  Sse2,      // sixteen-byte compares
  Portable,  // a unit (or a 64-bit word of units) at a time: the reference
};

/// Every scan, in the order ChooseLineScan prefers them.
inline constexpr std::array AllLineScans = {LineScan::Sse2, LineScan::Portable};

/// The name benchmarks and test failures show, e.g. "line scan (SSE2)".
constexpr std::string_view LineScanName(LineScan scan) {
  return scan == LineScan::Sse2 ? "line scan (SSE2)" : "line scan (portable)";
}

/// Whether this build runs `scan`. SSE2 is part of the x86-64 baseline, so the build decides.
constexpr bool CanRun(LineScan scan) {
#if defined(__SSE2__)
  static_cast<void>(scan);
  return true;
#else
  return scan == LineScan::Portable;
#endif
}

/// The one choice of scan: the first of AllLineScans that CanRun.
constexpr LineScan ChooseLineScan() {
  for (const LineScan scan : AllLineScans) {
    if (CanRun(scan)) return scan;
  }
  return LineScan::Portable;
}

constexpr bool IsLineEnd(char16_t unit) {
  return unit == 0x0000 || unit == 0x000A || unit == 0x000D;
}

/// The line-end units among the LineEndGroup code units at one place: bit i of each mask
/// is set by unit i.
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
  if (scan == LineScan::Sse2) return MaskLineEndsSse2(units);
#else
  static_cast<void>(scan);
#endif
  return MaskLineEndsPortable(units);
}

/// How many of the `units` little-endian units at `bytes` come before the first line end, by
/// `scan`. Reads no byte past the units.
[[gnu::always_inline]] inline std::size_t FindLineEnd(const unsigned char* bytes, std::size_t units,
                                                      LineScan scan) {
  const auto unitAt = [bytes](std::size_t k) {
    return static_cast<char16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  if (scan == LineScan::Sse2) {
    // Eight units a compare: a lane that equals 0000, 000A or 000D marks a line end.
    const __m128i nul = _mm_setzero_si128();
    const __m128i lineFeed = _mm_set1_epi16(0x000A);
    const __m128i carriageReturn = _mm_set1_epi16(0x000D);
    const auto ends = [&](std::size_t at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * at));
      const __m128i hit =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, nul), _mm_cmpeq_epi16(v, lineFeed)),
                       _mm_cmpeq_epi16(v, carriageReturn));
      return static_cast<unsigned>(_mm_movemask_epi8(hit));
    };
    for (; i + 16 <= units; i += 16) {
      const unsigned low = ends(i);
      const unsigned high = ends(i + 8);
      if ((low | high) == 0) continue;
      const unsigned both = low | (high << 16);
      return i + static_cast<std::size_t>(std::countr_zero(both)) / 2;
    }
    for (; i + 8 <= units; i += 8) {
      if (const unsigned mask = ends(i); mask != 0) {
        return i + static_cast<std::size_t>(std::countr_zero(mask)) / 2;
      }
    }
  }
#else
  static_cast<void>(scan);
#endif
  if constexpr (std::endian::native == std::endian::little) {
    // Four units at a time: a word with no unit below 000E holds no line end. A word that
    // does (a line end, or a tab and the like) is looked at unit by unit.
    constexpr std::uint64_t Ones = 0x0001000100010001;
    constexpr std::uint64_t HighBits = 0x8000800080008000;
    for (; i + 4 <= units; i += 4) {
      std::uint64_t word;
      std::memcpy(&word, bytes + 2 * i, sizeof word);
      if (((word - Ones * 0x000E) & ~word & HighBits) == 0) continue;
      for (std::size_t k = i; k < i + 4; ++k) {
        if (IsLineEnd(unitAt(k))) return k;
      }
    }
  }
  for (; i < units; ++i) {
    if (IsLineEnd(unitAt(i))) return i;
  }
  return units;
}

}  // namespace quillora
