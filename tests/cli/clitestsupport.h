#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillora::testing {

/// A fresh, empty folder for one case, removed with everything in it afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillora-cli-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::filesystem::path operator/(const std::filesystem::path& name) const { return path / name; }

  std::filesystem::path path;
};

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

/// The units as UTF-16 little-endian bytes.
inline std::string Le(std::u16string_view units) {
  std::string bytes;
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

/// A template file: the byte-order mark, then the units.
inline std::string Template(std::u16string_view units) { return "\xFF\xFE" + Le(units); }

/// One code point in UTF-8 and in UTF-16, written out by hand so that the checks do not lean
/// on the program's own codec.
inline void AppendCodePoint(char32_t point, std::string& utf8, std::u16string& utf16) {
  if (point < 0x80) {
    utf8 += static_cast<char>(point);
  } else if (point < 0x800) {
    utf8 += static_cast<char>(0xC0 | (point >> 6));
    utf8 += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    utf8 += static_cast<char>(0xE0 | (point >> 12));
    utf8 += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    utf8 += static_cast<char>(0xF0 | (point >> 18));
    utf8 += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    utf8 += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (point & 0x3F));
  }
  if (point < 0x10000) {
    utf16 += static_cast<char16_t>(point);
  } else {
    utf16 += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
    utf16 += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
  }
}

/// UTF-8 of text that holds whole characters only (no lone surrogates).
inline std::string Utf8Of(std::u16string_view text) {
  std::string utf8;
  std::u16string ignored;
  for (std::size_t k = 0; k < text.size(); ++k) {
    char32_t point = text[k];
    if (point >= 0xD800 && point <= 0xDBFF && k + 1 < text.size()) {
      point = 0x10000 + ((point - 0xD800) << 10) + (text[++k] - 0xDC00);
    }
    AppendCodePoint(point, utf8, ignored);
  }
  return utf8;
}

}  // namespace quillora::testing
