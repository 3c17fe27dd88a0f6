#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The few file calls the template reader needs, one implementation per platform:
// filelayer_posix.cpp (open/read/lseek/close) and filelayer_win32.cpp
// (CreateFileW/ReadFile/SetFilePointer/CloseHandle).
namespace quillora::file {

#ifdef _WIN32
using Handle = void*;  // a Win32 HANDLE
#else
using Handle = int;  // a POSIX file descriptor
#endif

struct OpenResult {
  bool ok = false;
  Handle handle{};
  /// Why the file could not be opened, for messages (e.g. "No such file or directory").
  std::string reason;
};

/// Opens an existing regular file for reading only, shared for reading only: the open fails
/// when another program holds the file open for writing. Never creates or truncates.
OpenResult OpenExisting(const std::filesystem::path& path);

/// Reads up to `count` bytes at the current position; returns how many came. 0 means the end
/// of the file or a failed read, which the reader treats alike.
std::int32_t Read(Handle handle, void* buffer, std::int32_t count);

/// Moves the file position back by `count` bytes: 1 or 2 without the reader's block; with it, up
/// to BlockSize + 2 when a byte put back came from the load before (rare, near the end).
void StepBack(Handle handle, std::int32_t count);

/// Closes the file; failures are ignored.
void Close(Handle handle);

}  // namespace quillora::file
