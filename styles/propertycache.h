#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "text/graphemes.h"

namespace quillora::styles {

/// The library's grapheme properties of the code points seen last, so that text in one script
/// asks it little. It starts with a few slots in place and takes its full size once it has
/// missed as often as it has slots: a short text pays for no more than it asks.
class PropertyCache {
 public:
  PropertyCache() = default;
  // Its slots may be its own.
  PropertyCache(const PropertyCache&) = delete;
  PropertyCache& operator=(const PropertyCache&) = delete;

  text::GraphemeProperties operator()(char32_t point) {
    const Entry& entry = slots[point & mask];
    return entry.point == point ? entry.properties : Miss(point);
  }

  /// Slots it has now.
  std::size_t Slots() const { return mask + 1; }

  static constexpr std::size_t FirstSlots = 32;
  static constexpr std::size_t FullSlots = 4096;

 private:
  struct Entry {
    // No code point: nothing stored yet.
    char32_t point = 0xFFFFFFFF;
    text::GraphemeProperties properties;
  };

  text::GraphemeProperties Miss(char32_t point) {
    if (++misses > Slots() && Slots() < FullSlots) {
      full.resize(FullSlots);
      slots = full.data();
      mask = FullSlots - 1;
    }
    Entry& entry = slots[point & mask];
    entry = {point, text::LookUpGraphemeProperties(point)};
    return entry.properties;
  }

  std::array<Entry, FirstSlots> first{};
  std::vector<Entry> full;
  Entry* slots = first.data();
  std::size_t mask = FirstSlots - 1;
  std::size_t misses = 0;
};

}  // namespace quillora::styles
