#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The few file calls the template reader needs, one implementation per platform:
// filelayer_posix.cpp (open/fstat/read/lseek/close) and filelayer_win32.cpp
// (CreateFileW/GetFileInformationByHandle/ReadFile/SetFilePointer/CloseHandle).
namespace quillora::file {

#ifdef _WIN32
using NativeHandle = void*;  // a Win32 HANDLE
#else
using NativeHandle = int;  // a POSIX file descriptor
#endif

/// An open file, or none. The empty value is no valid descriptor (not 0, which is standard
/// input, nor a Win32 handle), so a handle that was never opened reads nothing.
class Handle {
 public:
  constexpr Handle() = default;
  constexpr explicit Handle(NativeHandle native) : value(native) {}

  constexpr bool Valid() const { return value != Empty; }
  constexpr NativeHandle Native() const { return value; }
  friend constexpr bool operator==(Handle, Handle) = default;

 private:
#ifdef _WIN32
  // CreateFileW's failure value is INVALID_HANDLE_VALUE, never stored; null is no handle.
  static constexpr NativeHandle Empty = nullptr;
#else
  static constexpr NativeHandle Empty = -1;
#endif
  NativeHandle value = Empty;
};

struct OpenResult {
  bool ok = false;
  Handle handle;
  /// The file's size when it was opened, taken from the open handle.
  std::uint64_t size = 0;
  /// Why the file could not be opened, for messages (e.g. "No such file or directory").
  std::string reason;
};

/// Opens an existing regular file for reading only, shared for reading only: the open fails
/// when another program holds the file open for writing. Never creates or truncates, and
/// never blocks: a FIFO, device or folder of that name is refused, judged on the open handle
/// so that nothing can be swapped in between.
OpenResult OpenExisting(const std::filesystem::path& path);

/// Reads up to `count` bytes at the current position; returns how many came. 0 means the end
/// of the file or a failed read, which the reader treats alike.
std::int32_t Read(Handle handle, void* buffer, std::int32_t count);

/// Moves the file position back by `count` bytes: 1 or 2 without the reader's block; with it, up
/// to its load size + 2 when a byte put back came from the load before (rare, near the end), or
/// all the bytes read past the last line a bounded NextLines took.
void StepBack(Handle handle, std::int32_t count);

/// Moves the file position to the start of the file.
void Rewind(Handle handle);

/// Closes the file; failures are ignored. An empty handle is left alone.
void Close(Handle handle);

}  // namespace quillora::file
