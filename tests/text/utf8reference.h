#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/common/testsupport.h"

// UTF-8 as the standard defines it, written the plain way — bit patterns, then the shortest-form
// rule by re-encoding — so that the codec's range tables and vector checks have something
// independent to be held to.
namespace quillora::testing {

struct ReferenceDecoded {
  std::u16string units;
  bool ok = true;
  std::size_t errorOffset = 0;
};

/// The sequence starting at `at`: its length and code point, or length 0 when it is no valid
/// sequence.
inline std::size_t ReferenceSequence(std::string_view bytes, std::size_t at, char32_t& point) {
  const unsigned char lead = static_cast<unsigned char>(bytes[at]);
  std::size_t length = 0;
  if ((lead & 0x80) == 0) {
    length = 1;
    point = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    point = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    point = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    point = lead & 0x07u;
  } else {
    return 0;
  }
  if (bytes.size() - at < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(bytes[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    point = (point << 6) | (next & 0x3Fu);
  }
  if (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  std::string shortest;
  AppendUtf8(point, shortest);
  return shortest == bytes.substr(at, length) ? length : 0;
}

inline ReferenceDecoded ReferenceDecode(std::string_view bytes) {
  ReferenceDecoded decoded;
  std::size_t at = 0;
  while (at < bytes.size()) {
    char32_t point = 0;
    const std::size_t length = ReferenceSequence(bytes, at, point);
    if (length == 0) {
      decoded.ok = false;
      decoded.errorOffset = at;
      return decoded;
    }
    if (point < 0x10000) {
      decoded.units += static_cast<char16_t>(point);
    } else {
      decoded.units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      decoded.units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    }
    at += length;
  }
  return decoded;
}

/// UTF-8 of any units: pairs joined, every lone surrogate as U+FFFD.
inline std::string ReferenceEncode(std::u16string_view units) {
  std::string bytes;
  for (std::size_t k = 0; k < units.size(); ++k) {
    char32_t point = units[k];
    if (point >= 0xD800 && point <= 0xDBFF && k + 1 < units.size() && units[k + 1] >= 0xDC00 &&
        units[k + 1] <= 0xDFFF) {
      point = 0x10000 + ((point - 0xD800) << 10) + (units[++k] - 0xDC00u);
    } else if (point >= 0xD800 && point <= 0xDFFF) {
      point = 0xFFFD;
    }
    AppendUtf8(point, bytes);
  }
  return bytes;
}

}  // namespace quillora::testing
