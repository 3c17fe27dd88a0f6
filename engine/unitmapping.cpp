#include "engine/unitmapping.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "engine/alphabetpositions.h"

#include "cpu/cpu.h"

#if QUILLORA_CPU_X86
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillora::detail {
namespace {

// Alphabets up to this length only reach units from 'A' upwards; longer ones wrap around
// after U+FFFF.
constexpr std::size_t LongestUnwrapped = 0x10000 - 0x41;

// Composed from the last step back to the first: after handling step i, the table holds what
// steps i..length together make of each unit, so step i only needs the later steps' view of
// its own replacement unit.
void ComposeFull(std::u16string_view alphabet, bool ignoreCase, char16_t* table) {
  std::size_t i = alphabet.size();
  while (i >= 1) {
    const std::size_t searchUnit = (64 + i) & 0xFFFF;
    const bool folds = ignoreCase && CasePartner(static_cast<char16_t>(searchUnit));
    if (searchUnit == 0 || folds) {
      if (searchUnit != 0) {
        const char16_t becomes = table[alphabet[i - 1]];
        table[searchUnit] = becomes;
        table[searchUnit ^ 0x20] = becomes;
      }
      --i;
      continue;
    }
    // Steps down to the next unit that is 0 or, ignoring case, a letter search one unit each,
    // at a fixed distance from their position: a loop with no test per step.
    std::size_t stop = 0;
    if (ignoreCase && searchUnit > u'z') {
      stop = u'z';
    } else if (ignoreCase && searchUnit > u'Z') {
      stop = u'Z';
    }
    const std::size_t run = std::min(searchUnit - stop, i);
    char16_t* target = table + searchUnit - i;  // target[j] is step j's search unit
    for (const std::size_t end = i - run; i > end; --i) target[i] = table[alphabet[i - 1]];
  }
}

// Same for alphabets that stop before the wrap: the table starts at 'A', and units outside it
// map to themselves.
void ComposeWindowed(std::u16string_view alphabet, bool ignoreCase, char16_t* table,
                     std::size_t span) {
  const auto becomes = [&](std::size_t i) {
    const char16_t replacement = alphabet[i - 1];
    const std::size_t offset = static_cast<char16_t>(replacement - u'A');
    // Selects, not a branch on the text of the alphabet; the load stays inside the table.
    const char16_t later = table[offset < span ? offset : 0];
    return offset < span ? later : replacement;
  };
  // Steps past the small letters have no case partner to write: one store each, no tests.
  std::size_t i = alphabet.size();
  const std::size_t lastLetterStep = ignoreCase ? std::min<std::size_t>(i, 58) : 0;
  for (; i > lastLetterStep; --i) table[i + 64 - u'A'] = becomes(i);
  for (; i >= 1; --i) {
    const char16_t searchUnit = *SearchUnitAt(i);  // no wrap, so never none
    const char16_t unit = becomes(i);
    table[searchUnit - u'A'] = unit;
    if (const auto partner = CasePartner(searchUnit); partner) table[*partner - u'A'] = unit;
  }
}

// Whether both cases of every letter map alike and nothing else in the table changes: then
// the letters, folded to small ones, are the whole window. Ignoring case, every alphabet up to
// 26 units is such.
bool FoldsToLetters(const UnitMapping& m) {
  if (m.span == 0x10000) return false;
  for (std::size_t offset = 0; offset < m.span; ++offset) {
    const auto unit = static_cast<char16_t>(m.lo + offset);
    if (!CasePartner(unit) && m.table[offset] != unit) return false;
  }
  for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
    if (MapUnit(m, letter) != MapUnit(m, static_cast<char16_t>(letter | 0x20))) return false;
  }
  return true;
}

// A window of at most 128 units where text mostly falls, as shuffle tables: the letters of
// both cases where they fold; a short table whole, as differences from the units, after the
// unit below it; ASCII for a table over every unit; otherwise the start of the table.
void BuildWindow(UnitMapping& m) {
  if (m.span > 32 && FoldsToLetters(m)) {
    m.windowLo = u'a';
    m.windowFold = 0x20;
    m.windowUnits = 26;
  } else if (m.span != 0x10000 && m.span < 128) {
    m.windowOfDeltas = true;
    m.windowLo = static_cast<char16_t>(m.lo - 1);
    m.windowUnits = m.span + 1;
  } else if (m.span == 0x10000) {
    // No position searches for unit 0, so it maps to itself: its entry is 0 as the scheme needs.
    m.windowOfDeltas = true;
    m.windowLo = 0;
    m.windowUnits = 128;
  } else {
    m.windowLo = m.lo;
    m.windowUnits = 128;
  }
  m.windowTables = 1;
  while (m.windowTables * 16 < m.windowUnits) m.windowTables *= 2;
  const std::size_t units = m.windowTables * 16;
  std::array<char16_t, 128> mapped;  // filled up to `units` below, no more is read
  for (std::size_t e = 0; e < units; ++e) {
    const auto unit = static_cast<char16_t>(m.windowLo + e);
    if (e >= m.windowUnits) {
      mapped[e] = 0;
    } else {
      mapped[e] = m.windowOfDeltas ? MapUnit(m, unit) ^ unit : MapUnit(m, unit);
    }
  }
  for (std::size_t e = 0; e < units; ++e) {
    // Each table holds its own entries XORed with the next table's.
    const char16_t bits = mapped[e] ^ (e + 16 < units ? mapped[e + 16] : 0);
    m.windowBytes[e] = static_cast<std::uint8_t>(bits & 0xFF);
    m.windowBytes[128 + e] = static_cast<std::uint8_t>(bits >> 8);
  }
}

// A table over every unit gives ASCII a few dozen outcomes at most for alphabets built from
// a styled set: then one byte per unit, its outcome's number, is looked up, and the two bytes
// of the outcome from that, in place of looking up both bytes over the whole window.
void BuildClasses(UnitMapping& m) {
  std::array<char16_t, 32> outcomes{};
  std::size_t classes = 0;
  for (std::size_t unit = 0; unit < m.classOf.size(); ++unit) {
    const char16_t outcome = m.table[unit];
    std::size_t c = 0;
    while (c < classes && outcomes[c] != outcome) ++c;
    if (c == classes) {
      if (classes == outcomes.size()) return;
      outcomes[classes++] = outcome;
    }
    m.classOf[unit] = static_cast<std::uint8_t>(c);
  }
  for (std::size_t c = 0; c < outcomes.size(); ++c) {
    m.classUnits[c] = static_cast<std::uint8_t>(outcomes[c] & 0xFF);
    m.classUnits[32 + c] = static_cast<std::uint8_t>(outcomes[c] >> 8);
  }
  m.windowClasses = classes;
}

void CopyPass(const UnitMapping&, const char16_t* in, std::size_t count, char16_t* out) {
  if (in != out) std::copy(in, in + count, out);
}

// Full table: every unit is looked up, so no range test at all.
void FullTablePass(const UnitMapping& m, const char16_t* in, std::size_t count, char16_t* out) {
  const char16_t* table = m.table.data();
  for (std::size_t k = 0; k < count; ++k) out[k] = table[in[k]];
}

void WindowedTablePass(const UnitMapping& m, const char16_t* in, std::size_t count, char16_t* out) {
  for (std::size_t k = 0; k < count; ++k) out[k] = MapUnit(m, in[k]);
}

#if defined(__SSE2__)
void WindowedTableSse2Pass(const UnitMapping& m, const char16_t* in, std::size_t count,
                           char16_t* out) {
  std::size_t k = 0;
  // Blocks without a unit in range, the common case for prose, are copied as they are.
  const __m128i lo = _mm_set1_epi16(static_cast<short>(m.lo));
  const __m128i last = _mm_set1_epi16(static_cast<short>(m.span - 1));
  const __m128i zero = _mm_setzero_si128();
  for (; k + 8 <= count; k += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
    const __m128i beyond = _mm_subs_epu16(_mm_sub_epi16(units, lo), last);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, zero)) == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), units);
      continue;
    }
    for (std::size_t j = k; j < k + 8; ++j) out[j] = MapUnit(m, in[j]);
  }
  WindowedTablePass(m, in + k, count - k, out + k);
}
#endif

#if QUILLORA_CPU_X86

// The window entries of 16 units: those of the first 8 units, then of the next 8.
struct NarrowEntries {
  __m128i a;
  __m128i b;
};

// The window's byte tables in 16-byte registers.
template <std::size_t Tables>
struct NarrowShuffleWindow {
  __attribute__((target("ssse3"))) explicit NarrowShuffleWindow(const UnitMapping& m) {
    for (std::size_t t = 0; t < Tables; ++t) {
      lowBytes[t] =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.windowBytes.data() + 16 * t));
      highBytes[t] =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.windowBytes.data() + 128 + 16 * t));
    }
  }

  // As the AVX2 window's LookUp, for 16 offsets in order (packus keeps them so at this width).
  __attribute__((target("ssse3"), always_inline)) NarrowEntries LookUp(__m128i index) const {
    const __m128i step = _mm_set1_epi8(0x10);
    __m128i low = _mm_shuffle_epi8(lowBytes[0], index);
    __m128i high = _mm_shuffle_epi8(highBytes[0], index);
    for (std::size_t t = 1; t < Tables; ++t) {
      index = _mm_sub_epi8(index, step);
      low = _mm_xor_si128(low, _mm_shuffle_epi8(lowBytes[t], index));
      high = _mm_xor_si128(high, _mm_shuffle_epi8(highBytes[t], index));
    }
    return {_mm_unpacklo_epi8(low, high), _mm_unpackhi_epi8(low, high)};
  }

  __m128i lowBytes[Tables];
  __m128i highBytes[Tables];
};

// 16 units per round, for windows that hold every unit the mapping changes: the folded
// letters (looked up, then chosen by a mask, as SSSE3 has no byte blend) or differences.
template <std::size_t Tables, bool Fold>
__attribute__((target("ssse3"))) void Ssse3Pass(const UnitMapping& m, const char16_t* in,
                                                std::size_t count, char16_t* out) {
  const __m128i windowLo = _mm_set1_epi16(static_cast<short>(m.windowLo));
  const __m128i windowFold = _mm_set1_epi16(static_cast<short>(m.windowFold));
  const __m128i windowLast = _mm_set1_epi16(static_cast<short>(m.windowUnits - 1));
  const __m128i bias = _mm_set1_epi8(0x70);
  const __m128i zero = _mm_setzero_si128();
  const NarrowShuffleWindow<Tables> window(m);
  std::size_t k = 0;
  for (; k + 16 <= count; k += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k + 8));
    __m128i outA;
    __m128i outB;
    if constexpr (Fold) {
      const __m128i ya = _mm_sub_epi16(_mm_or_si128(a, windowFold), windowLo);
      const __m128i yb = _mm_sub_epi16(_mm_or_si128(b, windowFold), windowLo);
      // Unsigned "offset < window" without SSE4.1's unsigned minimum.
      const __m128i inA = _mm_cmpeq_epi16(_mm_subs_epu16(ya, windowLast), zero);
      const __m128i inB = _mm_cmpeq_epi16(_mm_subs_epu16(yb, windowLast), zero);
      const NarrowEntries mapped = window.LookUp(_mm_add_epi8(_mm_packus_epi16(ya, yb), bias));
      outA = _mm_or_si128(_mm_and_si128(inA, mapped.a), _mm_andnot_si128(inA, a));
      outB = _mm_or_si128(_mm_and_si128(inB, mapped.b), _mm_andnot_si128(inB, b));
    } else {
      // As the AVX2 pass of differences: 0 below the window and, saturated, past it.
      const __m128i offsets =
          _mm_packus_epi16(_mm_subs_epu16(a, windowLo), _mm_subs_epu16(b, windowLo));
      const NarrowEntries deltas = window.LookUp(_mm_adds_epu8(offsets, bias));
      outA = _mm_xor_si128(a, deltas.a);
      outB = _mm_xor_si128(b, deltas.b);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), outA);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 8), outB);
  }
  for (; k < count; ++k) out[k] = MapUnit(m, in[k]);
}

// Whether the SSSE3 pass has the window's shape: every changed unit inside it.
bool Ssse3Fits(const UnitMapping& m) {
  return m.windowFold != 0 || (m.windowOfDeltas && m.span != 0x10000);
}

UnitMapping::Run Ssse3PassFor(const UnitMapping& m) {
  if (m.windowFold != 0) return &Ssse3Pass<2, true>;
  switch (m.windowTables) {
    case 1:
      return &Ssse3Pass<1, false>;
    case 2:
      return &Ssse3Pass<2, false>;
    case 4:
      return &Ssse3Pass<4, false>;
    default:
      return &Ssse3Pass<8, false>;
  }
}

#else

bool Ssse3Fits(const UnitMapping&) { return false; }

#endif

#if QUILLORA_CPU_AVX2

// What becomes of units outside the shuffle window.
enum class Outside {
  Unchanged,  // the window holds every unit the mapping changes
  InTable,    // the others of the table's range are looked up one by one
  Everywhere  // the table covers every unit: all others are looked up
};

// The window entries of 32 units: those of the first 16 units, then of the next 16.
struct Entries {
  __m256i a;
  __m256i b;
};

// The window's byte tables, held in registers for a pass.
template <std::size_t Tables>
struct ShuffleWindow {
  // Eight tables are blended as a tree, which takes fewer instructions than the XOR chain;
  // fewer tables are XORed one after another, as a tree would save fewer shuffles than it adds
  // blends.
  static constexpr bool Blended = Tables == 8;

  // The offset bias that LookUp wants. XORed: table t sees offset + 0x70 - 16t, its own 16
  // offsets with bit 7 clear and those of later tables too, which the XORed tables cancel out;
  // from offset 0x90 on every table gives 0 as long as the bias did not wrap. Blended: the
  // offsets themselves, bits 4 to 6 the table.
  static constexpr char Bias = Blended ? 0 : 0x70;

  __attribute__((target("avx2"))) explicit ShuffleWindow(const UnitMapping& m) {
    for (std::size_t t = 0; t < Tables; ++t) {
      lowBytes[t] = _mm256_broadcastsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.windowBytes.data() + 16 * t)));
      highBytes[t] = _mm256_broadcastsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.windowBytes.data() + 128 + 16 * t)));
    }
    if constexpr (Blended) {
      // The stored tables are each XORed with the next; undone from the last one back.
      for (std::size_t t = Tables - 1; t-- > 0;) {
        lowBytes[t] = _mm256_xor_si256(lowBytes[t], lowBytes[t + 1]);
        highBytes[t] = _mm256_xor_si256(highBytes[t], highBytes[t + 1]);
      }
    }
  }

  // `index` holds 32 offsets as packus lays them out, plus Bias.
  __attribute__((target("avx2"), always_inline)) Entries LookUp(__m256i index) const {
    if constexpr (Blended) {
      __m256i low[Tables];
      __m256i high[Tables];
      for (std::size_t t = 0; t < Tables; ++t) {
        low[t] = _mm256_shuffle_epi8(lowBytes[t], index);
        high[t] = _mm256_shuffle_epi8(highBytes[t], index);
      }
      // Bits 4, 5 and 6 moved up to bit 7, which blendv reads.
      Merge<1>(low, high, _mm256_slli_epi16(index, 3));
      Merge<2>(low, high, _mm256_slli_epi16(index, 2));
      Merge<4>(low, high, _mm256_slli_epi16(index, 1));
      return {_mm256_unpacklo_epi8(low[0], high[0]), _mm256_unpackhi_epi8(low[0], high[0])};
    } else {
      const __m256i step = _mm256_set1_epi8(0x10);
      __m256i low = _mm256_shuffle_epi8(lowBytes[0], index);
      __m256i high = _mm256_shuffle_epi8(highBytes[0], index);
      for (std::size_t t = 1; t < Tables; ++t) {
        index = _mm256_sub_epi8(index, step);
        low = _mm256_xor_si256(low, _mm256_shuffle_epi8(lowBytes[t], index));
        high = _mm256_xor_si256(high, _mm256_shuffle_epi8(highBytes[t], index));
      }
      return {_mm256_unpacklo_epi8(low, high), _mm256_unpackhi_epi8(low, high)};
    }
  }

  template <std::size_t Width>
  __attribute__((target("avx2"), always_inline)) static void Merge(__m256i* low, __m256i* high,
                                                                   __m256i select) {
    for (std::size_t t = 0; t + Width < Tables; t += 2 * Width) {
      low[t] = _mm256_blendv_epi8(low[t], low[t + Width], select);
      high[t] = _mm256_blendv_epi8(high[t], high[t + Width], select);
    }
  }

  __m256i lowBytes[Tables];
  __m256i highBytes[Tables];
};

// 32 units per round: units inside the window are looked up with byte shuffles (low and high
// bytes apart, 16 entries per shuffle table), the rest as `Rest` says; with `Fold` capitals are
// folded to small letters first, which share their entries.
template <std::size_t Tables, Outside Rest, bool Fold>
__attribute__((target("avx2"))) void Avx2Pass(const UnitMapping& m, const char16_t* in,
                                              std::size_t count, char16_t* out) {
  const __m256i windowLo = _mm256_set1_epi16(static_cast<short>(m.windowLo));
  const __m256i windowFold = _mm256_set1_epi16(static_cast<short>(m.windowFold));
  const __m256i windowLast = _mm256_set1_epi16(static_cast<short>(m.windowUnits - 1));
  const __m256i lo = _mm256_set1_epi16(static_cast<short>(m.lo));
  const __m256i last = _mm256_set1_epi16(static_cast<short>(m.span - 1));
  const __m256i bias = _mm256_set1_epi8(ShuffleWindow<Tables>::Bias);
  const ShuffleWindow<Tables> window(m);
  const char16_t* table = m.table.data();
  std::size_t k = 0;
  for (; k + 32 <= count; k += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k + 16));
    const __m256i ya = _mm256_sub_epi16(Fold ? _mm256_or_si256(a, windowFold) : a, windowLo);
    const __m256i yb = _mm256_sub_epi16(Fold ? _mm256_or_si256(b, windowFold) : b, windowLo);
    const __m256i inA = _mm256_cmpeq_epi16(_mm256_min_epu16(ya, windowLast), ya);
    const __m256i inB = _mm256_cmpeq_epi16(_mm256_min_epu16(yb, windowLast), yb);
    std::uint32_t patches = 0;
    if constexpr (Rest == Outside::Everywhere) {
      // packs interleaves the 128-bit halves; the permute puts the units back in order.
      patches = ~static_cast<std::uint32_t>(
          _mm256_movemask_epi8(_mm256_permute4x64_epi64(_mm256_packs_epi16(inA, inB), 0xD8)));
    } else if constexpr (Rest == Outside::InTable) {
      const __m256i xa = _mm256_sub_epi16(a, lo);
      const __m256i xb = _mm256_sub_epi16(b, lo);
      const __m256i pa =
          _mm256_andnot_si256(inA, _mm256_cmpeq_epi16(_mm256_min_epu16(xa, last), xa));
      const __m256i pb =
          _mm256_andnot_si256(inB, _mm256_cmpeq_epi16(_mm256_min_epu16(xb, last), xb));
      patches = static_cast<std::uint32_t>(
          _mm256_movemask_epi8(_mm256_permute4x64_epi64(_mm256_packs_epi16(pa, pb), 0xD8)));
    }
    // Only worth a branch where the lookup is dear; elsewhere a blend beats a mispredicted jump.
    if (Tables == 8 && _mm256_testz_si256(_mm256_or_si256(inA, inB), _mm256_or_si256(inA, inB))) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), a);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k + 16), b);
    } else {
      // Garbage for the offsets past the window, which the blend drops.
      const Entries mapped = window.LookUp(_mm256_add_epi8(_mm256_packus_epi16(ya, yb), bias));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                          _mm256_blendv_epi8(a, mapped.a, inA));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k + 16),
                          _mm256_blendv_epi8(b, mapped.b, inB));
    }
    // Those units were stored unchanged, so reading `in` is right even when it is `out`.
    while (patches != 0) {
      const std::size_t j = k + static_cast<std::size_t>(__builtin_ctz(patches));
      out[j] = table[static_cast<char16_t>(in[j] - m.lo)];
      patches &= patches - 1;
    }
  }
  for (; k < count; ++k) out[k] = MapUnit(m, in[k]);
}

// 32 units per round over a window of differences: offsets from the unit below the table,
// saturated, pick an entry (0 below the table and past the window), which is XORed into the
// unit; so no mask and no blend. With `Rest` Everywhere (a window from unit 0 over a table of
// every unit) the units past the window are then looked up one by one.
template <std::size_t Tables, Outside Rest>
__attribute__((target("avx2"))) void Avx2DeltaPass(const UnitMapping& m, const char16_t* in,
                                                   std::size_t count, char16_t* out) {
  const __m256i windowLo = _mm256_set1_epi16(static_cast<short>(m.windowLo));
  const __m256i bias = _mm256_set1_epi8(ShuffleWindow<Tables>::Bias);
  const ShuffleWindow<Tables> window(m);
  std::size_t k = 0;
  for (; k + 32 <= count; k += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k + 16));
    // Units below the window give 0; packus turns offsets of 0x8000 and more into 0 as well
    // and the rest past 255 into 255; the saturating bias keeps those at bit 7 in every table.
    // Over every unit, offsets are capped at 255 first, so bit 7 marks each unit past the
    // window.
    __m256i offsets;
    std::uint32_t patches = 0;
    if constexpr (Rest == Outside::Everywhere) {
      const __m256i top = _mm256_set1_epi16(0xFF);
      offsets = _mm256_packus_epi16(_mm256_min_epu16(a, top), _mm256_min_epu16(b, top));
      // packus interleaves the 128-bit halves; the permute puts the units back in order.
      patches =
          static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_permute4x64_epi64(offsets, 0xD8)));
    } else {
      offsets = _mm256_packus_epi16(_mm256_subs_epu16(a, windowLo), _mm256_subs_epu16(b, windowLo));
    }
    const Entries deltas = window.LookUp(_mm256_adds_epu8(offsets, bias));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_xor_si256(a, deltas.a));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k + 16), _mm256_xor_si256(b, deltas.b));
    // Those units were stored unchanged, so reading `in` is right even when it is `out`.
    while (patches != 0) {
      const std::size_t j = k + static_cast<std::size_t>(__builtin_ctz(patches));
      out[j] = m.table[in[j]];
      patches &= patches - 1;
    }
  }
  for (; k < count; ++k) out[k] = MapUnit(m, in[k]);
}

// 32 units per round over a table of every unit whose ASCII has at most 32 outcomes: a
// unit's outcome number from eight tables (blended as in the window), the outcome's bytes from
// two more each; units past ASCII are looked up in the table.
__attribute__((target("avx2"))) void Avx2ClassPass(const UnitMapping& m, const char16_t* in,
                                                   std::size_t count, char16_t* out) {
  __m256i classTables[8];
  for (std::size_t t = 0; t < 8; ++t) {
    classTables[t] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.classOf.data() + 16 * t)));
  }
  __m256i outcomeTables[4];
  for (std::size_t t = 0; t < 4; ++t) {
    outcomeTables[t] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.classUnits.data() + 16 * t)));
  }
  const __m256i top = _mm256_set1_epi16(0xFF);
  const char16_t* table = m.table.data();
  std::size_t k = 0;
  for (; k + 32 <= count; k += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k + 16));
    // Units past 255, capped there, have bit 7 like those from 128: past ASCII, looked up.
    const __m256i units = _mm256_packus_epi16(_mm256_min_epu16(a, top), _mm256_min_epu16(b, top));
    // packus interleaves the 128-bit halves; the permute puts the units back in order.
    const std::uint32_t patches =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_permute4x64_epi64(units, 0xD8)));
    __m256i c[8];
    for (std::size_t t = 0; t < 8; ++t) c[t] = _mm256_shuffle_epi8(classTables[t], units);
    const __m256i bit4 = _mm256_slli_epi16(units, 3);
    const __m256i bit5 = _mm256_slli_epi16(units, 2);
    const __m256i bit6 = _mm256_slli_epi16(units, 1);
    for (std::size_t t = 0; t < 8; t += 2) c[t] = _mm256_blendv_epi8(c[t], c[t + 1], bit4);
    c[0] = _mm256_blendv_epi8(c[0], c[2], bit5);
    c[4] = _mm256_blendv_epi8(c[4], c[6], bit5);
    const __m256i classes = _mm256_blendv_epi8(c[0], c[4], bit6);
    const __m256i upper = _mm256_slli_epi16(classes, 3);  // bit 4 of the number to bit 7
    const __m256i low = _mm256_blendv_epi8(_mm256_shuffle_epi8(outcomeTables[0], classes),
                                           _mm256_shuffle_epi8(outcomeTables[1], classes), upper);
    const __m256i high = _mm256_blendv_epi8(_mm256_shuffle_epi8(outcomeTables[2], classes),
                                            _mm256_shuffle_epi8(outcomeTables[3], classes), upper);
    // Units past ASCII got garbage: looked up after the stores, from a copy, as the stores may
    // overwrite `in`.
    alignas(32) char16_t original[32];
    if (patches != 0) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(original), a);
      _mm256_store_si256(reinterpret_cast<__m256i*>(original + 16), b);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_unpacklo_epi8(low, high));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k + 16), _mm256_unpackhi_epi8(low, high));
    for (std::uint32_t left = patches; left != 0; left &= left - 1) {
      const auto j = static_cast<std::size_t>(__builtin_ctz(left));
      out[k + j] = table[original[j]];
    }
  }
  for (; k < count; ++k) out[k] = table[in[k]];
}

template <Outside Rest>
UnitMapping::Run Avx2PassWith(std::size_t tables) {
  switch (tables) {
    case 1:
      return &Avx2Pass<1, Rest, false>;
    case 2:
      return &Avx2Pass<2, Rest, false>;
    case 4:
      return &Avx2Pass<4, Rest, false>;
    default:
      return &Avx2Pass<8, Rest, false>;
  }
}

// Whether the window alone holds every unit the table changes.
bool WindowCoversTable(const UnitMapping& m) {
  if (m.span == 0x10000) return false;
  return m.windowFold != 0 || m.windowOfDeltas || (m.windowLo == m.lo && m.windowUnits >= m.span);
}

UnitMapping::Run Avx2PassFor(const UnitMapping& m) {
  if (m.windowFold != 0) return &Avx2Pass<2, Outside::Unchanged, true>;
  if (m.span == 0x10000 && m.windowClasses != 0) return &Avx2ClassPass;
  if (m.windowOfDeltas && m.span == 0x10000) return &Avx2DeltaPass<8, Outside::Everywhere>;
  if (m.windowOfDeltas) {
    switch (m.windowTables) {
      case 1:
        return &Avx2DeltaPass<1, Outside::Unchanged>;
      case 2:
        return &Avx2DeltaPass<2, Outside::Unchanged>;
      case 4:
        return &Avx2DeltaPass<4, Outside::Unchanged>;
      default:
        return &Avx2DeltaPass<8, Outside::Unchanged>;
    }
  }
  if (WindowCoversTable(m)) return Avx2PassWith<Outside::Unchanged>(m.windowTables);
  if (m.span == 0x10000) return Avx2PassWith<Outside::Everywhere>(m.windowTables);
  return Avx2PassWith<Outside::InTable>(m.windowTables);
}

#endif

UnitMapping::Run RunnerFor(Pass pass, [[maybe_unused]] const UnitMapping& m) {
  switch (pass) {
    case Pass::Copy:
      return &CopyPass;
    case Pass::FullTable:
      return &FullTablePass;
    case Pass::WindowedTable:
      return &WindowedTablePass;
    case Pass::WindowedTableSse2:
#if defined(__SSE2__)
      return &WindowedTableSse2Pass;
#else
      break;
#endif
    case Pass::ShuffleWindowAvx2:
#if QUILLORA_CPU_AVX2
      return Avx2PassFor(m);
#else
      break;
#endif
    case Pass::ShuffleWindowSsse3:
#if QUILLORA_CPU_X86
      return Ssse3PassFor(m);
#else
      break;
#endif
  }
  return nullptr;
}

}  // namespace

std::string_view PassName(Pass pass) {
  switch (pass) {
    case Pass::Copy:
      return "copy";
    case Pass::FullTable:
      return "full table";
    case Pass::WindowedTable:
      return "windowed table";
    case Pass::WindowedTableSse2:
      return "windowed table (SSE2)";
    case Pass::ShuffleWindowAvx2:
      return "shuffle window (AVX2)";
    case Pass::ShuffleWindowSsse3:
      return "shuffle window (SSSE3)";
  }
  return "unknown";
}

bool CanRun(Pass pass, const UnitMapping& mapping) {
  switch (pass) {
    case Pass::Copy:
      return mapping.span == 0;
    case Pass::FullTable:
      return mapping.span == 0x10000;
    case Pass::WindowedTable:
      return true;
    case Pass::WindowedTableSse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case Pass::ShuffleWindowAvx2:
      return mapping.span != 0 && cpu::Has(cpu::Feature::Avx2);
    case Pass::ShuffleWindowSsse3:
      return mapping.span != 0 && Ssse3Fits(mapping) && cpu::Has(cpu::Feature::Ssse3);
  }
  return false;
}

Pass ChoosePass(const UnitMapping& mapping) {
  if (CanRun(Pass::Copy, mapping)) return Pass::Copy;
  for (Pass pass : AllPasses) {
    if (CanRun(pass, mapping)) return pass;
  }
  return Pass::WindowedTable;
}

std::vector<Pass> UsablePasses(const UnitMapping& mapping) {
  std::vector<Pass> passes;
  for (Pass pass : AllPasses) {
    if (CanRun(pass, mapping)) passes.push_back(pass);
  }
  return passes;
}

UnitMapping WithPass(UnitMapping mapping, Pass pass) {
  mapping.pass = pass;
  mapping.run = RunnerFor(pass, mapping);
  return mapping;
}

UnitMapping ComposeMapping(std::u16string_view alphabet, bool ignoreCase) {
  UnitMapping m;
  const std::size_t length = alphabet.size();
  if (length <= LongestUnwrapped) {
    m.lo = u'A';
    std::size_t end = 0x41 + length;
    // With the flag, 'A'.. also reach their small partners.
    if (ignoreCase && length != 0) end = std::max(end, 0x61 + std::min<std::size_t>(length, 26));
    m.span = end - m.lo;
    m.table.resize(m.span);
    std::iota(m.table.begin(), m.table.end(), m.lo);
    ComposeWindowed(alphabet, ignoreCase, m.table.data(), m.span);
  } else {
    m.span = 0x10000;
    m.table.resize(m.span);
    std::iota(m.table.begin(), m.table.end(), char16_t{0});
    ComposeFull(alphabet, ignoreCase, m.table.data());
  }
  if (m.span != 0) BuildWindow(m);
  if (m.span == 0x10000) BuildClasses(m);
  m.pass = ChoosePass(m);
  m.run = RunnerFor(m.pass, m);
  return m;
}

}  // namespace quillora::detail
