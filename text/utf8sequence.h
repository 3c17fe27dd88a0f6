#pragma once

#include <cstddef>
#include <cstring>

#include "text/utf8validate.h"

// One UTF-8 sequence at a time, for the restylers and the codec.
namespace quillora::text {

/// Writes `point` (at most U+10FFFF, no surrogate) as UTF-8; returns the bytes written, 1 to 4.
inline std::size_t PutUtf8(char32_t point, char* out) {
  if (point < 0x80) {
    out[0] = static_cast<char>(point);
    return 1;
  }
  if (point < 0x800) {
    out[0] = static_cast<char>(0xC0 | (point >> 6));
    out[1] = static_cast<char>(0x80 | (point & 0x3F));
    return 2;
  }
  if (point < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (point >> 12));
    out[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (point & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (point >> 18));
  out[1] = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (point & 0x3F));
  return 4;
}

/// The code point of one whole, valid sequence of `length` bytes (1 to 4).
constexpr char32_t DecodeUtf8Sequence(const unsigned char* bytes, std::size_t length) {
  if (length == 1) return bytes[0];
  char32_t point = bytes[0] & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) point = (point << 6) | (bytes[k] & 0x3F);
  return point;
}

/// Whether the first `count` bytes of a sequence, such as one cut off by the end of a piece,
/// are right so far (the lead byte itself is not judged).
inline bool Utf8ValidSoFar(const unsigned char* bytes, std::size_t count) {
  for (std::size_t k = 1; k < count; ++k) {
    if (!Utf8ValidContinuation(bytes[0], k, bytes[k])) return false;
  }
  return true;
}

/// A sequence cut off by the end of one piece of input, carried over to the next, for the
/// decoder and the restylers that copy valid UTF-8 as it is.
struct Utf8Carry {
  enum class Step { Open, Whole, Bad };

  /// Takes from the `size` bytes at `in`, from `taken` on, what the carried sequence lacks.
  /// Whole: `bytes` holds all of it. Bad: it is wrong; its lead byte came `count` bytes before
  /// `taken`.
  Step Complete(const unsigned char* in, std::size_t size, std::size_t& taken) {
    const std::size_t length = Utf8SequenceLength(bytes[0]);
    while (count < length && taken < size) bytes[count++] = in[taken++];
    if (!Utf8ValidSoFar(bytes, count)) return Step::Bad;
    return count < length ? Step::Open : Step::Whole;
  }

  /// For a piece of which Utf8CompleteLength found `complete` bytes not cut off and
  /// Utf8ValidLength `valid` of those valid: carries the cut-off rest, or returns the offset of
  /// the first bad byte; `size` when there is none.
  std::size_t KeepRest(const unsigned char* piece, std::size_t size, std::size_t complete,
                       std::size_t valid) {
    if (valid < complete) return valid;
    if (!Utf8ValidSoFar(piece + complete, size - complete)) return complete;
    count = size - complete;
    std::memcpy(bytes, piece + complete, count);
    return size;
  }

  /// Carries the first `size` bytes of a sequence that the end of a piece cut off.
  void Hold(const unsigned char* sequence, std::size_t size) {
    std::memcpy(bytes, sequence, size);
    count = size;
  }

  unsigned char bytes[4] = {};
  std::size_t count = 0;
};

}  // namespace quillora::text
