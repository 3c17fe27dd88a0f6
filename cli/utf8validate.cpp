#include "cli/utf8validate.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillora::cli {

std::size_t Utf8ValidLengthScalar(const char* bytes, std::size_t count) {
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

std::size_t Utf8CompleteLength(const char* bytes, std::size_t count) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  for (std::size_t back = 1; back <= 3 && back <= count; ++back) {
    const unsigned char byte = in[count - back];
    if ((byte & 0xC0) != 0x80) return Utf8SequenceLength(byte) > back ? count - back : count;
  }
  return count;
}

#if defined(__SSE2__)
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

}  // namespace

std::size_t Utf8ValidLength(const char* bytes, std::size_t count) {
  __m128i previous = _mm_setzero_si128();
  __m128i errors = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    // ASCII after ASCII breaks no rule.
    if (_mm_movemask_epi8(_mm_or_si128(chunk, previous)) != 0) {
      errors = _mm_or_si128(errors, ChunkErrors(chunk, previous));
    }
    previous = chunk;
  }
  if (i < count) {
    // Zero padding is ASCII, so a sequence cut off by the end shows as an error.
    alignas(16) char tail[16] = {};
    std::memcpy(tail, bytes + i, count - i);
    const __m128i chunk = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
    errors = _mm_or_si128(errors, ChunkErrors(chunk, previous));
    previous = chunk;
  }
  errors = _mm_or_si128(errors, ChunkErrors(_mm_setzero_si128(), previous));
  // Errors are rare and end the input: the scalar pass finds the exact offset.
  if (_mm_movemask_epi8(errors) != 0) return Utf8ValidLengthScalar(bytes, count);
  return count;
}
#else
std::size_t Utf8ValidLength(const char* bytes, std::size_t count) {
  return Utf8ValidLengthScalar(bytes, count);
}
#endif

}  // namespace quillora::cli
