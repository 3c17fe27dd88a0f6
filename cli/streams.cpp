#include "cli/streams.h"

#include <algorithm>
#include <cstring>

#include "cli/streamrestyler.h"
#include "cli/utf16.h"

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

Output::Output(int descriptor, std::size_t capacity) : fd(descriptor), buffer(capacity) {}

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

InputSource::InputSource(int descriptor, bool readAgain, std::size_t memoryBound)
    : fd(descriptor), again(readAgain), memoryLimit(memoryBound) {
  regularFile = platform::IsRegularFile(fd);
  if (again && regularFile) {
    start = platform::Position(fd);
    inPlace = start >= 0;
  }
}

InputSource::~InputSource() {
  if (spoolFd >= 0) platform::Close(spoolFd);
}

InputFailure InputSource::Read(char* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  if (replaying && !inPlace) {
    if (spoolFd >= 0) {
      const platform::IoResult read = platform::Read(spoolFd, buffer, count);
      if (read.error != 0) return SpoolFailure(read.error);
      got = read.bytes;
      return {};
    }
    got = std::min(count, memory.size() - memoryRead);
    if (got > 0) std::memcpy(buffer, memory.data() + memoryRead, got);
    memoryRead += got;
    return {};
  }
  const platform::IoResult read = platform::Read(fd, buffer, count);
  if (read.error != 0) return ReadFailure(read.error);
  got = read.bytes;
  if (again && !inPlace && !replaying) return Keep(buffer, got);
  return {};
}

bool InputSource::MayWait() const {
  // A regular file and a kept copy never make a reader wait.
  if (replaying || regularFile) return false;
  return platform::MayWait(fd);
}

InputFailure InputSource::Keep(const char* bytes, std::size_t count) {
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

InputFailure InputSource::Rewind() {
  replaying = true;
  memoryRead = 0;
  if (inPlace) {
    if (!platform::SeekTo(fd, start))
      return {ExitCode::IoError, "cannot read standard input again"};
  } else if (spoolFd >= 0 && !platform::SeekTo(spoolFd, 0)) {
    return {ExitCode::IoError, "cannot read the temporary copy of standard input again"};
  }
  return {};
}

InputFailure RestyleStream(InputSource& input, StreamRestyler& restyler, Output& output,
                           std::size_t pieceBytes) {
  std::vector<char> in(pieceBytes);
  std::vector<char> out(StreamRestyler::MaxBytes(pieceBytes));
  for (;;) {
    if (input.MayWait()) output.Flush();
    std::size_t got = 0;
    if (InputFailure failure = input.Read(in.data(), in.size(), got);
        failure.exitCode != ExitCode::Success) {
      return failure;
    }
    const std::size_t written =
        got == 0 ? restyler.Finish(out.data()) : restyler.Restyle(in.data(), got, out.data());
    output.Write(out.data(), written);
    if (restyler.Failed()) {
      return {ExitCode::DataError,
              InvalidUtf8Message("standard input", restyler.ErrorOffset(), restyler.ErrorByte())};
    }
    if (got == 0 || output.Failed()) return {};
  }
}

}  // namespace quillora::cli
