#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "alphabets/filelayer.h"

namespace quillora::file {

namespace {

std::string ErrorText(int error) { return std::strerror(error); }

constexpr const char* HeldForWriting = "held open for writing by another program";

// POSIX has no share modes: a writer is seen only when it holds a write lock. Both lock
// families are asked, since a writer may take either; a conflict means "held for writing".
// A file system that offers no locks at all does not keep the file from opening.
bool WriterHoldsLock(int fd) {
  struct flock range {};
  range.l_type = F_RDLCK;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 0;
#ifdef F_OFD_SETLK
  if (::fcntl(fd, F_OFD_SETLK, &range) == -1 && (errno == EAGAIN || errno == EACCES)) return true;
#else
  if (::fcntl(fd, F_SETLK, &range) == -1 && (errno == EAGAIN || errno == EACCES)) return true;
#endif
  int result;
  do {
    result = ::flock(fd, LOCK_SH | LOCK_NB);
  } while (result == -1 && errno == EINTR);
  return result == -1 && errno == EWOULDBLOCK;
}

}  // namespace

OpenResult OpenExisting(const std::filesystem::path& path) {
  OpenResult result;
  // O_NONBLOCK keeps a FIFO or device named like the file from blocking the open; anything
  // but a regular file is refused right after.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1) {
    result.reason = ErrorText(errno);
    return result;
  }
  struct stat status {};
  if (::fstat(fd, &status) == -1) {
    result.reason = ErrorText(errno);
    ::close(fd);
    return result;
  }
  if (!S_ISREG(status.st_mode)) {
    result.reason = "not a regular file";
    ::close(fd);
    return result;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (WriterHoldsLock(fd)) {
    result.reason = HeldForWriting;
    ::close(fd);
    return result;
  }
  result.ok = true;
  result.handle = Handle(fd);
  result.size = static_cast<std::uint64_t>(status.st_size);
  return result;
}

std::int32_t Read(Handle handle, void* buffer, std::int32_t count) {
  if (count <= 0 || !handle.Valid()) return 0;
  ssize_t came;
  do {
    came = ::read(handle.Native(), buffer, static_cast<size_t>(count));
  } while (came == -1 && errno == EINTR);
  return came > 0 ? static_cast<std::int32_t>(came) : 0;
}

void StepBack(Handle handle, std::int32_t count) {
  if (handle.Valid()) ::lseek(handle.Native(), -off_t{count}, SEEK_CUR);
}

void Rewind(Handle handle) {
  if (handle.Valid()) ::lseek(handle.Native(), 0, SEEK_SET);
}

// Closing drops both locks taken on opening.
void Close(Handle handle) {
  if (handle.Valid()) ::close(handle.Native());
}

}  // namespace quillora::file
