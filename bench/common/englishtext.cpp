/*
 * Builds repeatable filler text from one fixed-seed generator, drawing word lengths, letters and
 * punctuation in turn until the size is reached.
 */
#include "bench/common/englishtext.h"

#include <random>

namespace quillora::bench {

std::string EnglishText(std::size_t atLeast) {
  std::mt19937 random(7);
  std::string text;
  // The last word overshoots by at most 10 bytes (9 letters, a mark, a separator), so the string
  // never regrows.
  text.reserve(atLeast + 16);
  std::size_t line = 0;
  while (text.size() < atLeast) {
    const std::size_t word = 1 + random() % 9;
    for (std::size_t k = 0; k < word; ++k) {
      text += static_cast<char>((random() % 8 == 0 ? 'A' : 'a') + random() % 26);
    }
    line += word + 1;
    if (random() % 12 == 0) text += ",.;:!?"[random() % 6];
    if (line > 70) {
      text += '\n';
      line = 0;
    } else {
      text += ' ';
    }
  }
  return text;
}

}  // namespace quillora::bench
