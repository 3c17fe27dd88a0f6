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
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "alphabets/utf16textreader.h"

namespace quillora {

inline void PrintTo(BlockMode mode, std::ostream* out) {
  *out << (mode == BlockMode::WithBlock ? "WithBlock" : "WithoutBlock");
}

namespace testing {

/// A fresh, empty folder for one case, removed with everything in it afterwards.
class TempFolder {
 public:
  TempFolder() {
#ifdef _WIN32
    // No mkdtemp here: try names until one is new.
    static unsigned serial = 0;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
      auto candidate = base / ("quillora-" + std::to_string(::GetCurrentProcessId()) + "-" +
                               std::to_string(::GetTickCount64()) + "-" + std::to_string(serial++));
      if (std::filesystem::create_directory(candidate)) path = candidate;
    }
    if (path.empty()) throw std::runtime_error("cannot make a temporary folder");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "quillora-XXXXXX").string();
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

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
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

inline const std::string Bom = "\xFF\xFE";

inline std::string Hex(std::u16string_view units) {
  std::string text;
  for (char16_t unit : units) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%s%04X", text.empty() ? "" : " ", unsigned{unit});
    text += digits;
  }
  return text;
}

/// Alphabets as hex, so that a failure shows every unit.
inline std::vector<std::string> Hex(const std::vector<std::u16string>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) out.push_back(Hex(line));
  return out;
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

}  // namespace testing
}  // namespace quillora
