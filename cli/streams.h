#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exitcode.h"
#include "cli/platform.h"

namespace quillora::cli {

/// Buffered writes to a descriptor. After the first failed write it drops everything and
/// keeps the error.
class Output {
 public:
  explicit Output(int fd, std::size_t capacity = 1 << 16);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Write(const char* bytes, std::size_t count);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
  void Flush();

  bool Failed() const { return error != 0; }
  int Error() const { return error; }

 private:
  int fd;
  std::vector<char> buffer;
  std::size_t used = 0;
  int error = 0;
};

/// Why preparing or reading the input stopped: the exit code and a one-line message.
struct InputFailure {
  ExitCode exitCode = ExitCode::Success;
  std::string message;
};

/// Standard input, checked as UTF-8 in full before anything is written, then readable from
/// its start as often as needed. A regular file is read twice in place; a pipe or terminal
/// is kept while it is checked, in memory up to a limit and beyond it in a temporary file,
/// so memory stays bounded whatever the size.
class CheckedInput {
 public:
  CheckedInput(int fd, std::size_t memoryLimit, std::size_t chunkBytes);
  ~CheckedInput();
  CheckedInput(const CheckedInput&) = delete;
  CheckedInput& operator=(const CheckedInput&) = delete;

  /// Reads and checks the whole input; exitCode Success when it is valid UTF-8 and was read whole.
  InputFailure Prepare();
  /// Goes back to the start of the input.
  InputFailure Rewind();
  /// Reads the next bytes, 0 at the end.
  platform::IoResult Read(char* buffer, std::size_t count);

 private:
  InputFailure Check();
  InputFailure Keep(const char* bytes, std::size_t count);

  int fd;
  std::size_t memoryLimit;
  std::size_t chunkBytes;
  bool inPlace = false;
  std::int64_t start = 0;
  std::vector<char> memory;
  std::size_t memoryRead = 0;
  int spoolFd = -1;
};

/// The message for input that is not valid UTF-8.
std::string InvalidUtf8Message(std::string_view what, std::uint64_t offset, unsigned char byte);

}  // namespace quillora::cli
