#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#ifndef _WIN32
#include <condition_variable>
#endif

// The few operating-system calls quillora-restyle makes on its standard streams and its
// temporary file, one implementation per platform: platform_posix.cpp, platform_win32.cpp.
// Descriptors are POSIX file descriptors, or the C runtime's on Windows.
namespace quillora::cli::platform {

inline constexpr int StandardInput = 0;
inline constexpr int StandardOutput = 1;
inline constexpr int StandardError = 2;

/// A command-line argument as the system hands it over: bytes on POSIX, UTF-16 on Windows.
#ifdef _WIN32
using NativeArgument = std::wstring;
#else
using NativeArgument = std::string;
#endif

/// The process's arguments without the program name.
std::vector<NativeArgument> NativeArguments(int argc, char** argv);

/// Outcome of a read or write: the bytes moved, or `error` (an errno value) when non-zero.
struct IoResult {
  std::size_t bytes = 0;
  int error = 0;
};

/// Bytes to read, restyle and write at a time. A read or a write costs more on Windows than on
/// Linux, under Wine most of all, so it moves more per call there; on POSIX a piece stays
/// small enough for the caches.
#ifdef _WIN32
inline constexpr std::size_t PieceBytes = std::size_t{1} << 18;
#else
inline constexpr std::size_t PieceBytes = std::size_t{1} << 16;
#endif

/// Binary standard streams, UTF-8 on a console (typed input too, whatever the console's code
/// page), and a closed pipe reported as a write error rather than ending the process by a
/// signal.
void PrepareStandardStreams();

#ifdef _WIN32
/// True when `handle` (a Windows HANDLE) is a console's input, which is read as UTF-16; false
/// for a pipe, a file or a device such as NUL.
bool IsConsoleInput(void* handle);
#endif

/// The lock and the condition the reading thread and its reader share. On Windows they are
/// the system's own, which wait inside the process where the C++ library's wait on kernel
/// objects (under Wine, a round trip to its server for each block of a pipe).
#ifdef _WIN32
class Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  void lock();
  void unlock();

 private:
  friend class Condition;
  // An SRWLOCK, which holds one pointer and starts as null.
  void* state = nullptr;
};

class Condition {
 public:
  Condition() = default;
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;
  template <typename Predicate>
  void wait(std::unique_lock<Mutex>& lock, Predicate ready) {
    while (!ready()) Wait(*lock.mutex());
  }
  void notify_one();

 private:
  void Wait(Mutex& mutex);
  // A CONDITION_VARIABLE, which holds one pointer and starts as null.
  void* state = nullptr;
};
#else
using Mutex = std::mutex;
using Condition = std::condition_variable;
#endif

/// Reads up to `count` bytes; 0 bytes and no error at the end.
IoResult Read(int fd, void* buffer, std::size_t count);
/// Writes all `count` bytes unless an error stops it.
IoResult Write(int fd, const void* buffer, std::size_t count);

/// True when reading `fd` now could wait for its bytes: a pipe or terminal with nothing to
/// read yet.
bool MayWait(int fd);

/// Lets a pipe hold `bytes` where the system allows, so its writer can run ahead of a busy
/// reader; does nothing for anything else.
void EnlargePipe(int fd, std::size_t bytes);

/// True for a regular file, which can be read a second time after seeking back.
bool IsRegularFile(int fd);
/// The current position, or -1 where there is none.
std::int64_t Position(int fd);
bool SeekTo(int fd, std::int64_t position);

/// A new file for scratch data, private to this process and not passed to programs it starts,
/// that disappears when closed (or when the process ends); -1 with `error` set when none can
/// be made.
struct TemporaryFile {
  int fd = -1;
  int error = 0;
};
TemporaryFile OpenTemporaryFile();
void Close(int fd);

/// A file opened to read, not passed to programs this one starts; -1 with `error` set when it
/// cannot be.
struct OpenedFile {
  int fd = -1;
  int error = 0;
};
OpenedFile OpenForReading(const std::filesystem::path& path);

/// A new, empty file in the folder of `target`, under a name of its own (`path`), to take the
/// place of `target` once it is complete; -1 with `error` set when none can be made. It gets
/// the permissions `target` has, where it has any.
struct NewFile {
  int fd = -1;
  int error = 0;
  std::filesystem::path path;
};
NewFile CreateBeside(const std::filesystem::path& target);
/// Closes a written file once its bytes are on the disk; 0 or the error.
int CloseWritten(int fd);
/// Renames `from` over `to` in one step; 0 or the error, after which `to` is as it was.
int ReplaceWith(const std::filesystem::path& from, const std::filesystem::path& to);
void RemoveFile(const std::filesystem::path& path);

/// What to add to the message about input on `fd` that is not UTF-8: the likely cause and its
/// remedy where the system makes one likely, else nothing.
std::string NotUtf8Hint(int fd);

/// True when `fd` is a console that shows typed text only while it is read (Windows'): each
/// line is then read after the outcome of the one before is written, so the two alternate on
/// screen.
bool EchoesOnlyWhileRead(int fd);

/// True when the program was started by itself in a console made for it alone, as a
/// double-click starts it: it then says how to use it.
bool StartedInOwnConsole();

std::string ErrorText(int error);
bool IsBrokenPipe(int error);

}  // namespace quillora::cli::platform
