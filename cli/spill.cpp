/*
 * Stores a long line at chosen offsets in a temporary file, and passes finished bytes on to the
 * output. Reads and writes take the same route: refuse after an earlier failure, create the file
 * if there is none yet, seek if the descriptor stands elsewhere, then transfer. The first error is
 * kept and final, and Failure turns it into a message.
 */
#include "cli/spill.h"

#include <cerrno>
#include <string>

#include "cli/platform.h"

namespace quillora::cli {

FileSpill::FileSpill(Output& output) : out(output) {}

FileSpill::~FileSpill() {
  if (fd >= 0) platform::Close(fd);
}

bool FileSpill::Stop(int reason) {
  error = reason;
  return false;
}

bool FileSpill::Open() {
  if (fd >= 0) return true;
  const platform::TemporaryFile file = platform::OpenTemporaryFile();
  if (file.fd < 0) return Stop(file.error);
  fd = file.fd;
  position = 0;
  return true;
}

// After 100 bytes written at offset 0, position is 100: a write at 100 goes straight on, a read at
// 0 seeks first.
bool FileSpill::MoveTo(std::uint64_t offset) {
  if (position == offset) return true;
  if (!platform::SeekTo(fd, static_cast<std::int64_t>(offset))) return Stop(EIO);
  position = offset;
  return true;
}

bool FileSpill::WriteAt(std::uint64_t offset, const char* bytes, std::size_t count) {
  if (Failed() || !Open() || !MoveTo(offset)) return false;
  const platform::IoResult put = platform::Write(fd, bytes, count);
  position += put.bytes;
  if (put.error != 0) return Stop(put.error);
  return true;
}

bool FileSpill::ReadAt(std::uint64_t offset, char* bytes, std::size_t count) {
  if (Failed() || !Open() || !MoveTo(offset)) return false;
  while (count > 0) {
    const platform::IoResult got = platform::Read(fd, bytes, count);
    position += got.bytes;
    if (got.error != 0) return Stop(got.error);
    // Short of what was written: the file was changed under us.
    if (got.bytes == 0) return Stop(EIO);
    bytes += got.bytes;
    count -= got.bytes;
  }
  return true;
}

void FileSpill::Emit(const char* bytes, std::size_t count) { out.Write(bytes, count); }

InputFailure FileSpill::Failure() const {
  return {ExitCode::IoError,
          "cannot keep a long line in a temporary file: " + platform::ErrorText(error)};
}

}  // namespace quillora::cli
