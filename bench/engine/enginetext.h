#pragma once

// The engine bench's inputs, shared by the Google Benchmark program and the engine core that
// runs under Wine.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillora::bench {

// Built-in-like: Greek, Cyrillic, Hebrew, symbols, a half-width katakana and three ASCII letters.
inline constexpr std::u16string_view Styled = u"αв¢∂єƒgнιנкℓмησρqяѕтυνωχｿz";
static_assert(Styled.size() == 26);

class Generator {
 public:
  std::uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  std::uint32_t Below(std::uint32_t bound) { return Next() % bound; }

 private:
  std::uint32_t state = 2463534242u;
};

// Prose-like text: lower-case words, capitals starting sentences and some names, digits,
// Punctuation, line breaks, a few Accented letters and now and then a run of CJK.
inline std::u16string MixedText(std::size_t bytes) {
  static constexpr std::u16string_view Accented = u"éèüöñçåø";
  static constexpr std::u16string_view Cjk = u"文字体様式書道漢語";
  static constexpr std::u16string_view Punctuation = u",.;:!?";
  const std::size_t units = bytes / sizeof(char16_t);
  Generator random;
  std::u16string text;
  text.reserve(units + 32);
  bool sentenceStart = true;
  while (text.size() < units) {
    const std::uint32_t kind = random.Below(100);
    if (kind < 2) {
      for (std::uint32_t k = 0, n = 2 + random.Below(3); k < n; ++k) {
        text += Cjk[random.Below(Cjk.size())];
      }
    } else if (kind < 5) {
      for (std::uint32_t k = 0, n = 1 + random.Below(4); k < n; ++k) {
        text += static_cast<char16_t>(u'0' + random.Below(10));
      }
    } else {
      const std::uint32_t length = 1 + random.Below(9);
      for (std::uint32_t k = 0; k < length; ++k) {
        char16_t letter = static_cast<char16_t>(u'a' + random.Below(26));
        if (random.Below(60) == 0) letter = Accented[random.Below(Accented.size())];
        if (k == 0 && (sentenceStart || random.Below(12) == 0) && letter <= u'z') {
          letter = static_cast<char16_t>(letter - 32);
        }
        text += letter;
      }
      sentenceStart = false;
    }
    if (random.Below(8) == 0) {
      text += Punctuation[random.Below(Punctuation.size())];
      sentenceStart = text.back() != u',' && text.back() != u';';
    }
    text += random.Below(14) == 0 ? std::u16string_view(u"\r\n") : std::u16string_view(u" ");
  }
  text.resize(units);
  return text;
}

}  // namespace quillora::bench
