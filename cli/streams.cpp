#include "cli/streams.h"

#include <algorithm>
#include <cstring>

#include "cli/utf16.h"
#include "cli/utf8codec.h"

namespace quillora::cli {
namespace {

InputFailure ReadFailure(int error) {
  return {ExitCode::IoError, "cannot read standard input: " + platform::ErrorText(error)};
}

InputFailure SpoolFailure(int error) {
  return {ExitCode::IoError,
          "cannot keep standard input in a temporary file: " + platform::ErrorText(error)};
}

}  // namespace

std::string InvalidUtf8Message(std::string_view what, std::uint64_t offset, unsigned char byte) {
  std::string message(what);
  message += " is not valid UTF-8: byte ";
  message += utf16::HexByte(byte);
  message += " at offset ";
  message += std::to_string(offset);
  return message;
}

Output::Output(int fd, std::size_t capacity) : fd(fd), buffer(capacity) {}

Output::~Output() { Flush(); }

void Output::Write(const char* bytes, std::size_t count) {
  if (error != 0) return;
  if (used + count > buffer.size()) {
    Flush();
    if (error != 0) return;
    if (count >= buffer.size()) {
      error = platform::Write(fd, bytes, count).error;
      return;
    }
  }
  if (count > 0) std::memcpy(buffer.data() + used, bytes, count);
  used += count;
}

void Output::Flush() {
  if (error == 0 && used > 0) error = platform::Write(fd, buffer.data(), used).error;
  used = 0;
}

CheckedInput::CheckedInput(int fd, std::size_t memoryLimit, std::size_t chunkBytes)
    : fd(fd), memoryLimit(memoryLimit), chunkBytes(chunkBytes) {}

CheckedInput::~CheckedInput() {
  if (spoolFd >= 0) platform::Close(spoolFd);
}

InputFailure CheckedInput::Prepare() {
  if (platform::IsRegularFile(fd)) {
    start = platform::Position(fd);
    inPlace = start >= 0;
  }
  return Check();
}

InputFailure CheckedInput::Check() {
  std::vector<char> chunk(chunkBytes);
  Utf8Decoder decoder;
  for (;;) {
    const platform::IoResult got = platform::Read(fd, chunk.data(), chunk.size());
    if (got.error != 0) return ReadFailure(got.error);
    if (got.bytes == 0) break;
    decoder.Validate(chunk.data(), got.bytes);
    // Stops at the first bad byte: the rest is never needed, and an endless bad stream ends.
    if (decoder.Failed()) break;
    if (inPlace) continue;
    if (InputFailure kept = Keep(chunk.data(), got.bytes); kept.exitCode != ExitCode::Success)
      return kept;
  }
  decoder.Finish();
  if (decoder.Failed()) {
    return {ExitCode::DataError,
            InvalidUtf8Message("standard input", decoder.ErrorOffset(), decoder.ErrorByte())};
  }
  return Rewind();
}

InputFailure CheckedInput::Keep(const char* bytes, std::size_t count) {
  if (spoolFd < 0 && memory.size() + count <= memoryLimit) {
    memory.insert(memory.end(), bytes, bytes + count);
    return {};
  }
  if (spoolFd < 0) {
    const platform::TemporaryFile file = platform::OpenTemporaryFile();
    if (file.fd < 0) return SpoolFailure(file.error);
    spoolFd = file.fd;
    if (const platform::IoResult put = platform::Write(spoolFd, memory.data(), memory.size());
        put.error != 0) {
      return SpoolFailure(put.error);
    }
    memory.clear();
    memory.shrink_to_fit();
  }
  if (const platform::IoResult put = platform::Write(spoolFd, bytes, count); put.error != 0) {
    return SpoolFailure(put.error);
  }
  return {};
}

InputFailure CheckedInput::Rewind() {
  memoryRead = 0;
  if (inPlace) {
    if (!platform::SeekTo(fd, start))
      return {ExitCode::IoError, "cannot read standard input again"};
  } else if (spoolFd >= 0 && !platform::SeekTo(spoolFd, 0)) {
    return {ExitCode::IoError, "cannot read the temporary copy of standard input again"};
  }
  return {};
}

platform::IoResult CheckedInput::Read(char* buffer, std::size_t count) {
  if (inPlace) return platform::Read(fd, buffer, count);
  if (spoolFd >= 0) return platform::Read(spoolFd, buffer, count);
  const std::size_t take = std::min(count, memory.size() - memoryRead);
  if (take > 0) std::memcpy(buffer, memory.data() + memoryRead, take);
  memoryRead += take;
  return {take, 0};
}

}  // namespace quillora::cli
