#pragma once

#include <string>
#include <string_view>

#include "tests/common/testsupport.h"
#include "text/utf16.h"

namespace quillora::testing {

/// A template file: the byte-order mark, then the units.
inline std::string Template(std::u16string_view units) { return Bom + Le(units); }

/// One code point in UTF-8 and in UTF-16, written out by hand so that the checks do not lean
/// on the program's own codec.
inline void AppendCodePoint(char32_t point, std::string& utf8, std::u16string& utf16) {
  AppendUtf8(point, utf8);
  if (point < 0x10000) {
    utf16 += static_cast<char16_t>(point);
  } else {
    utf16 += text::utf16::HighSurrogateOf(point);
    utf16 += text::utf16::LowSurrogateOf(point);
  }
}

/// UTF-8 of text that holds whole characters only (no lone surrogates).
inline std::string Utf8Of(std::u16string_view text) {
  std::string utf8;
  for (std::size_t k = 0; k < text.size(); ++k) {
    char32_t point = text[k];
    if (text::utf16::IsHighSurrogate(text[k]) && k + 1 < text.size()) {
      point = text::utf16::CombineSurrogates(text[k], text[k + 1]);
      ++k;
    }
    AppendUtf8(point, utf8);
  }
  return utf8;
}

}  // namespace quillora::testing
