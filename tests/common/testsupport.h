#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quillora::testing {

/// A fresh, empty folder, removed with everything in it afterwards.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "quillora-") {
#ifdef _WIN32
    // No mkdtemp here: try names until one is new.
    static unsigned serial = 0;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
      auto candidate = base / (prefix + std::to_string(::GetCurrentProcessId()) + "-" +
                               std::to_string(::GetTickCount64()) + "-" + std::to_string(serial++));
      if (std::filesystem::create_directory(candidate)) path = candidate;
    }
    if (path.empty()) throw std::runtime_error("cannot make a temporary folder");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
#endif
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
  bytes.reserve(units.size() * 2);
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

/// The byte-order mark that starts a UTF-16 little-endian file.
inline const std::string Bom = "\xFF\xFE";

/// The template file holding `lines`, one alphabet each, every line closed by CR LF.
inline std::string TemplateBytes(const std::vector<std::u16string_view>& lines) {
  std::string bytes = Bom;
  for (const std::u16string_view line : lines) bytes += Le(line) + Le(u"\r\n");
  return bytes;
}

/// A copy of each line of a list (strings or views), to compare with strings.
template <typename Lines>
std::vector<std::u16string> Strings(const Lines& lines) {
  std::vector<std::u16string> strings;
  for (const auto& line : lines) strings.emplace_back(line);
  return strings;
}

/// The units as four-digit hex, so that a failure shows every unit.
inline std::string Hex(std::u16string_view units) {
  std::string text;
  for (char16_t unit : units) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%s%04X", text.empty() ? "" : " ", unsigned{unit});
    text += digits;
  }
  return text;
}

/// Each line of a list (strings or views) as hex.
template <typename Lines>
requires(!std::is_convertible_v<const Lines&, std::u16string_view>) std::vector<std::string> Hex(
    const Lines& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) out.push_back(Hex(std::u16string_view(line)));
  return out;
}

/// One code point in UTF-8, written out by hand so that checks do not lean on the program's
/// own codec.
inline void AppendUtf8(char32_t point, std::string& utf8) {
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
}

/// The lowest free file descriptor: it changes when a file is left open. On Windows, which has
/// no such numbering, the count of the process's open handles, which changes likewise.
inline int LowestFreeDescriptor() {
#ifdef _WIN32
  DWORD handles = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &handles);
  return static_cast<int>(handles);
#else
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(fd);
  return fd;
#endif
}

}  // namespace quillora::testing
