#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exitcode.h"
#include "cli/platform.h"

namespace quillora::styles {
class StreamRestyler;
}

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

class ReadAhead;

/// How much of piped input --all and --all-styles keep in memory for their later passes;
/// beyond it, the kept copy goes to a temporary file. A whole number of MiB, as --help says.
inline constexpr std::size_t KeptInMemoryBytes = std::size_t{4} << 20;
static_assert(KeptInMemoryBytes % (std::size_t{1} << 20) == 0);

/// The most of piped input they keep at all, memory and temporary file together: an endless
/// pipe must not fill the disk. A file is read again in place, with no bound.
inline constexpr std::uint64_t KeptMostBytes = std::uint64_t{1} << 30;

/// How standard input is kept where a mode reads it more than once.
struct KeptInput {
  /// The option whose passes read it again, as the message past the bound names it.
  std::string_view mode;
  std::size_t memoryBytes = KeptInMemoryBytes;
  std::uint64_t mostBytes = KeptMostBytes;
};

/// "1 GiB", "4 MiB" or "N bytes": a bound as --help and the messages write it.
std::string SizeText(std::uint64_t bytes);

/// Why preparing or reading the input stopped: the exit code and a one-line message.
struct InputFailure {
  ExitCode exitCode = ExitCode::Success;
  std::string message;
};

/// Standard input, read in pieces as it comes. Where it must be read again (`kept`, for --all),
/// what has been read is kept: a regular file is read again in place; a pipe or terminal is
/// kept in memory up to a limit and beyond it in a private temporary file, so memory stays
/// bounded whatever the size, and no more than `kept->mostBytes` in all.
class InputSource {
 public:
  InputSource(int descriptor, std::optional<KeptInput> kept);
  ~InputSource();
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

  /// The next bytes, at most `most` of them, valid until the next call; `got` is 0 at the end.
  InputFailure Next(std::size_t most, const char*& bytes, std::size_t& got);
  /// Whether the next Next may have to wait for its bytes: then what has been written so far
  /// should be flushed first.
  bool MayWait() const;
  /// What the message about input that is not UTF-8 adds: its likely cause here, if any.
  std::string NotUtf8Hint() const;
  /// Goes back to the start of the input, once it has been read to its end.
  InputFailure Rewind();

 private:
  InputFailure Keep(const char* bytes, std::size_t count);
  InputFailure Fetch(std::size_t most, const char*& bytes, std::size_t& got);
  InputFailure Replay(std::size_t most, const char*& bytes, std::size_t& got);

  int fd;
  std::optional<KeptInput> keep;
  std::uint64_t keptBytes = 0;
  bool regularFile = false;
  bool inPlace = false;
  bool replaying = false;
  std::int64_t start = 0;
  std::vector<char> memory;
  std::size_t memoryRead = 0;
  int spoolFd = -1;
  std::vector<char> piece;
  std::unique_ptr<ReadAhead> ahead;
  bool aheadTried = false;
};

/// Restyles the whole input into `output`, piece by piece, flushing whenever the input makes
/// it wait. On input that is not UTF-8, the outcome of everything before the bad byte is
/// written and the failure names it.
InputFailure RestyleStream(InputSource& input, styles::StreamRestyler& restyler, Output& output,
                           std::size_t pieceBytes);

/// The message for input that is not valid UTF-8.
std::string InvalidUtf8Message(std::string_view what, std::uint64_t offset, unsigned char byte);

}  // namespace quillora::cli
