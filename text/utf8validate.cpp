#include "text/utf8validate.h"

#include <cstdint>
#include <cstring>

#include "cpu/cpu.h"

#if QUILLORA_CPU_X86
#include <immintrin.h>
#endif

namespace quillora::text {
namespace {

std::size_t ValidLengthScalar(const char* bytes, std::size_t count) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  std::size_t i = 0;
  while (i < count) {
    const unsigned char lead = in[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(lead);
    if (length == 0 || count - i < length) return i;
    for (std::size_t k = 1; k < length; ++k) {
      if (!Utf8ValidContinuation(lead, k, in[i + k])) return i;
    }
    i += length;
  }
  return count;
}

}  // namespace

std::size_t Utf8CompleteLength(const char* bytes, std::size_t count) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  for (std::size_t back = 1; back <= 3 && back <= count; ++back) {
    const unsigned char byte = in[count - back];
    if ((byte & 0xC0) != 0x80) return Utf8SequenceLength(byte) > back ? count - back : count;
  }
  return count;
}

#if QUILLORA_CPU_X86
namespace {

// Unsigned byte >= k: SSE2 has unsigned max but no unsigned compare.
inline __m128i AtLeast(__m128i bytes, unsigned char k) {
  return _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(static_cast<char>(k))), bytes);
}

inline __m128i Equal(__m128i bytes, unsigned char k) {
  return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(k)));
}

// Marks the bytes of `chunk` that break a rule, `previous` being the 16 bytes before it. A
// byte must be a continuation exactly where one of the three before it leads a sequence that
// long; lead bytes that start nothing and the narrowed second-byte ranges are checked apart.
inline __m128i ChunkErrors(__m128i chunk, __m128i previous) {
  const __m128i before1 = _mm_or_si128(_mm_slli_si128(chunk, 1), _mm_srli_si128(previous, 15));
  const __m128i before2 = _mm_or_si128(_mm_slli_si128(chunk, 2), _mm_srli_si128(previous, 14));
  const __m128i before3 = _mm_or_si128(_mm_slli_si128(chunk, 3), _mm_srli_si128(previous, 13));
  // 0x80-0xBF are the signed bytes below -64.
  const __m128i continuation = _mm_cmplt_epi8(chunk, _mm_set1_epi8(-64));
  const __m128i wanted = _mm_or_si128(AtLeast(before1, 0xC0),
                                      _mm_or_si128(AtLeast(before2, 0xE0), AtLeast(before3, 0xF0)));
  __m128i errors = _mm_xor_si128(wanted, continuation);
  errors = _mm_or_si128(errors, _mm_or_si128(_mm_or_si128(Equal(chunk, 0xC0), Equal(chunk, 0xC1)),
                                             AtLeast(chunk, 0xF5)));
  const __m128i fromA0 = AtLeast(chunk, 0xA0);
  const __m128i from90 = AtLeast(chunk, 0x90);
  // E0 needs A0-BF (no overlongs), ED 80-9F (no surrogates), F0 90-BF, F4 80-8F (<= U+10FFFF).
  errors = _mm_or_si128(errors, _mm_andnot_si128(fromA0, Equal(before1, 0xE0)));
  errors = _mm_or_si128(errors, _mm_and_si128(fromA0, Equal(before1, 0xED)));
  errors = _mm_or_si128(errors, _mm_andnot_si128(from90, Equal(before1, 0xF0)));
  errors = _mm_or_si128(errors, _mm_and_si128(from90, Equal(before1, 0xF4)));
  return errors;
}

// The same rules as 16-entry tables over nibbles (after Keiser and Lemire): the high and low
// nibble of the byte before and the high nibble of this byte each give the set of errors the
// pair could be; what all three allow is the error. Three shuffles instead of a dozen compares.
constexpr std::uint8_t TooShort = 1 << 0;      // lead, then no continuation
constexpr std::uint8_t TooLong = 1 << 1;       // ASCII, then a continuation
constexpr std::uint8_t Overlong3 = 1 << 2;     // E0 80-9F
constexpr std::uint8_t TooLarge = 1 << 3;      // F4 90-BF, F5-FF
constexpr std::uint8_t Surrogate = 1 << 4;     // ED A0-BF
constexpr std::uint8_t Overlong2 = 1 << 5;     // C0-C1
constexpr std::uint8_t TooLarge1000 = 1 << 6;  // F5-FF 80-8F
constexpr std::uint8_t Overlong4 = 1 << 6;     // F0 80-8F
constexpr std::uint8_t TwoContinuations = 1 << 7;
constexpr std::uint8_t Carry = TooShort | TooLong | TwoContinuations;

constexpr std::uint8_t Big = TooLarge | TooLarge1000;
// By the high nibble of the byte before.
alignas(16) constexpr std::uint8_t FirstHigh[16] = {TooLong,
                                                    TooLong,
                                                    TooLong,
                                                    TooLong,
                                                    TooLong,
                                                    TooLong,
                                                    TooLong,
                                                    TooLong,
                                                    TwoContinuations,
                                                    TwoContinuations,
                                                    TwoContinuations,
                                                    TwoContinuations,
                                                    TooShort | Overlong2,
                                                    TooShort,
                                                    TooShort | Overlong3 | Surrogate,
                                                    TooShort | TooLarge | TooLarge1000 | Overlong4};
// By the low nibble of the byte before.
alignas(16) constexpr std::uint8_t FirstLow[16] = {Carry | Overlong3 | Overlong2 | Overlong4,
                                                   Carry | Overlong2,
                                                   Carry,
                                                   Carry,
                                                   Carry | TooLarge,
                                                   Carry | Big,
                                                   Carry | Big,
                                                   Carry | Big,
                                                   Carry | Big,
                                                   Carry | Big,
                                                   Carry | Big,
                                                   Carry | Big,
                                                   Carry | Big,
                                                   Carry | Big | Surrogate,
                                                   Carry | Big,
                                                   Carry | Big};
// By the high nibble of this byte.
alignas(16) constexpr std::uint8_t SecondHigh[16] = {
    TooShort,
    TooShort,
    TooShort,
    TooShort,
    TooShort,
    TooShort,
    TooShort,
    TooShort,
    TooLong | Overlong2 | TwoContinuations | Overlong3 | TooLarge1000 | Overlong4,
    TooLong | Overlong2 | TwoContinuations | Overlong3 | TooLarge,
    TooLong | Overlong2 | TwoContinuations | Surrogate | TooLarge,
    TooLong | Overlong2 | TwoContinuations | Surrogate | TooLarge,
    TooShort,
    TooShort,
    TooShort,
    TooShort};

struct NibbleTables {
  __m128i firstHigh;
  __m128i firstLow;
  __m128i secondHigh;
};

inline NibbleTables MakeNibbleTables() {
  return {_mm_load_si128(reinterpret_cast<const __m128i*>(FirstHigh)),
          _mm_load_si128(reinterpret_cast<const __m128i*>(FirstLow)),
          _mm_load_si128(reinterpret_cast<const __m128i*>(SecondHigh))};
}

__attribute__((target("ssse3"))) inline __m128i ChunkErrorsSsse3(const NibbleTables& tables,
                                                                 __m128i chunk, __m128i previous) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i before1 = _mm_alignr_epi8(chunk, previous, 15);
  const __m128i special = _mm_and_si128(
      _mm_and_si128(
          _mm_shuffle_epi8(tables.firstHigh, _mm_and_si128(_mm_srli_epi16(before1, 4), nibble)),
          _mm_shuffle_epi8(tables.firstLow, _mm_and_si128(before1, nibble))),
      _mm_shuffle_epi8(tables.secondHigh, _mm_and_si128(_mm_srli_epi16(chunk, 4), nibble)));
  // Third and fourth bytes of a sequence: the only places two continuations may follow.
  const __m128i before2 = _mm_alignr_epi8(chunk, previous, 14);
  const __m128i before3 = _mm_alignr_epi8(chunk, previous, 13);
  const __m128i third = _mm_subs_epu8(before2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m128i fourth = _mm_subs_epu8(before3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m128i wanted =
      _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  return _mm_xor_si128(special, wanted);
}

// The scan shared by both checks; each entry point below flattens it with its own check.
template <typename Check>
std::size_t ValidLength(const char* bytes, std::size_t count, Check errorsOf) {
  __m128i previous = _mm_setzero_si128();
  __m128i errors = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    // ASCII after ASCII breaks no rule.
    if (_mm_movemask_epi8(_mm_or_si128(chunk, previous)) != 0) {
      errors = _mm_or_si128(errors, errorsOf(chunk, previous));
    }
    previous = chunk;
  }
  if (i < count) {
    // Zero padding is ASCII, so a sequence cut off by the end shows as an error.
    alignas(16) char tail[16] = {};
    std::memcpy(tail, bytes + i, count - i);
    const __m128i chunk = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
    errors = _mm_or_si128(errors, errorsOf(chunk, previous));
    previous = chunk;
  }
  errors = _mm_or_si128(errors, errorsOf(_mm_setzero_si128(), previous));
  // Errors are rare and end the input: the scalar pass finds the exact offset.
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(errors, _mm_setzero_si128())) != 0xFFFF) {
    return ValidLengthScalar(bytes, count);
  }
  return count;
}

struct Sse2Check {
  __m128i operator()(__m128i chunk, __m128i previous) const { return ChunkErrors(chunk, previous); }
};

struct Ssse3Check {
  NibbleTables tables;
  __attribute__((target("ssse3"))) __m128i operator()(__m128i chunk, __m128i previous) const {
    return ChunkErrorsSsse3(tables, chunk, previous);
  }
};

__attribute__((target("ssse3"), flatten)) std::size_t ValidLengthSsse3(const char* bytes,
                                                                       std::size_t count) {
  return ValidLength(bytes, count, Ssse3Check{MakeNibbleTables()});
}

__attribute__((flatten)) std::size_t ValidLengthSse2(const char* bytes, std::size_t count) {
  return ValidLength(bytes, count, Sse2Check{});
}

#if QUILLORA_CPU_AVX2
// The nibble-table check on 32 bytes: the bytes before each come from across the lane.
template <int Back>
__attribute__((target("avx2"), always_inline)) inline __m256i Before(__m256i chunk,
                                                                     __m256i previous) {
  return _mm256_alignr_epi8(chunk, _mm256_permute2x128_si256(previous, chunk, 0x21), 16 - Back);
}

__attribute__((target("avx2"), always_inline)) inline __m256i Lookup(const std::uint8_t* table,
                                                                     __m256i index) {
  const __m256i entries =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
  return _mm256_shuffle_epi8(entries, index);
}

__attribute__((target("avx2"), always_inline)) inline __m256i ChunkErrorsAvx2(__m256i chunk,
                                                                              __m256i previous) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i before1 = Before<1>(chunk, previous);
  const __m256i special = _mm256_and_si256(
      _mm256_and_si256(Lookup(FirstHigh, _mm256_and_si256(_mm256_srli_epi16(before1, 4), nibble)),
                       Lookup(FirstLow, _mm256_and_si256(before1, nibble))),
      Lookup(SecondHigh, _mm256_and_si256(_mm256_srli_epi16(chunk, 4), nibble)));
  const __m256i third = _mm256_subs_epu8(Before<2>(chunk, previous),
                                         _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m256i fourth = _mm256_subs_epu8(Before<3>(chunk, previous),
                                          _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m256i wanted =
      _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(special, wanted);
}

__attribute__((target("avx2"))) std::size_t ValidLengthAvx2(const char* bytes, std::size_t count) {
  __m256i previous = _mm256_setzero_si256();
  __m256i errors = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
    // ASCII after ASCII breaks no rule.
    if (_mm256_movemask_epi8(_mm256_or_si256(chunk, previous)) != 0) {
      errors = _mm256_or_si256(errors, ChunkErrorsAvx2(chunk, previous));
    }
    previous = chunk;
  }
  if (i < count) {
    // Zero padding is ASCII, so a sequence cut off by the end shows as an error.
    alignas(32) char tail[32] = {};
    std::memcpy(tail, bytes + i, count - i);
    const __m256i chunk = _mm256_load_si256(reinterpret_cast<const __m256i*>(tail));
    errors = _mm256_or_si256(errors, ChunkErrorsAvx2(chunk, previous));
    previous = chunk;
  }
  errors = _mm256_or_si256(errors, ChunkErrorsAvx2(_mm256_setzero_si256(), previous));
  // Errors are rare and end the input: the scalar pass finds the exact offset.
  if (!_mm256_testz_si256(errors, errors)) return ValidLengthScalar(bytes, count);
  return count;
}

#endif

}  // namespace
#endif

std::string_view Utf8CheckName(Utf8Check check) {
  switch (check) {
    case Utf8Check::Avx2:
      return "UTF-8 check (AVX2)";
    case Utf8Check::Ssse3:
      return "UTF-8 check (SSSE3)";
    case Utf8Check::Sse2:
      return "UTF-8 check (SSE2)";
    case Utf8Check::Scalar:
      return "UTF-8 check (scalar)";
  }
  return "unknown";
}

bool CanRun(Utf8Check check) {
  switch (check) {
    case Utf8Check::Avx2:
      return cpu::Has(cpu::Feature::Avx2);
    case Utf8Check::Ssse3:
      return cpu::Has(cpu::Feature::Ssse3);
    case Utf8Check::Sse2:
      return QUILLORA_CPU_X86 && cpu::Has(cpu::Feature::Sse2);
    case Utf8Check::Scalar:
      return true;
  }
  return false;
}

Utf8Check ChooseUtf8Check() {
  static const Utf8Check chosen = [] {
    for (const Utf8Check check : AllUtf8Checks) {
      if (CanRun(check)) return check;
    }
    return Utf8Check::Scalar;
  }();
  return chosen;
}

std::size_t Utf8ValidLength(const char* bytes, std::size_t count, Utf8Check check) {
  switch (check) {
#if QUILLORA_CPU_AVX2
    case Utf8Check::Avx2:
      return ValidLengthAvx2(bytes, count);
#endif
#if QUILLORA_CPU_X86
    case Utf8Check::Ssse3:
      return ValidLengthSsse3(bytes, count);
    case Utf8Check::Sse2:
      return ValidLengthSse2(bytes, count);
#endif
    default:
      return ValidLengthScalar(bytes, count);
  }
}

std::size_t Utf8ValidLength(const char* bytes, std::size_t count) {
  return Utf8ValidLength(bytes, count, ChooseUtf8Check());
}

}  // namespace quillora::text
