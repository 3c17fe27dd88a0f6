#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillora::testing {

/// Code units as hex, e.g. "0041 D835 DC00", so failures show lone surrogates and controls.
inline std::string Hex(std::u16string_view text, std::size_t limit = 200) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t k = 0; k < text.size() && k < limit; ++k) {
    if (k != 0) out += ' ';
    for (int shift = 12; shift >= 0; shift -= 4) out += Digits[(text[k] >> shift) & 0xF];
  }
  if (text.size() > limit) out += " ... (" + std::to_string(text.size()) + " units)";
  return out;
}

/// splitmix64: the same sequence on every platform and standard library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  /// A number in [0, bound).
  std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }

 private:
  std::uint64_t state;
};

}  // namespace quillora::testing
