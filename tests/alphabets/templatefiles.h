#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <ostream>
#include <string>

#include "alphabets/utf16textreader.h"
#include "tests/common/testsupport.h"

namespace quillora {

inline void PrintTo(BlockMode mode, std::ostream* out) {
  *out << (mode == BlockMode::WithBlock ? "WithBlock" : "WithoutBlock");
}

namespace testing {

inline const std::string Bom = "\xFF\xFE";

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
