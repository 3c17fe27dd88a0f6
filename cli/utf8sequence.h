#pragma once

#include <cstddef>

#include "cli/utf8validate.h"

// One UTF-8 sequence at a time, for the restylers and the codec.
namespace quillora::cli {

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

/// Whether the first `count` bytes of a sequence, such as one cut off by the end of a piece,
/// are right so far (the lead byte itself is not judged).
inline bool Utf8ValidSoFar(const unsigned char* bytes, std::size_t count) {
  for (std::size_t k = 1; k < count; ++k) {
    if (!Utf8ValidContinuation(bytes[0], k, bytes[k])) return false;
  }
  return true;
}

}  // namespace quillora::cli
