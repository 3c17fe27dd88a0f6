#pragma once

#include <cstdint>
#include <string>

// The few facts about UTF-16 code units that the command line shows or tests on.
namespace quillora::text::utf16 {

constexpr bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

/// The code point of a high and a low surrogate.
constexpr char32_t CombineSurrogates(char16_t high, char16_t low) {
  return 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{low} - 0xDC00);
}
/// The two surrogates of a code point above U+FFFF.
constexpr char16_t HighSurrogateOf(char32_t point) {
  return static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
}
constexpr char16_t LowSurrogateOf(char32_t point) {
  return static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
}

/// The upper-case hex digit of the low four bits of `value`.
constexpr char HexDigit(std::uint32_t value) { return "0123456789ABCDEF"[value & 0xF]; }

/// `value` as exactly `digits` upper-case hex digits.
inline std::string Hex(std::uint32_t value, int digits) {
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int k = digits - 1; k >= 0; --k, value >>= 4) {
    text[static_cast<std::size_t>(k)] = HexDigit(value);
  }
  return text;
}

/// A byte as the messages show it ("0xC3").
inline std::string HexByte(unsigned char byte) { return "0x" + Hex(byte, 2); }

/// A code point as Unicode writes it, without the "U+": four digits, or six above U+FFFF.
inline std::string HexCodePoint(char32_t point) { return Hex(point, point > 0xFFFF ? 6 : 4); }

}  // namespace quillora::text::utf16
