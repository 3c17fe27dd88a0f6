#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/platform.h"

namespace quillora::cli::platform {

std::vector<NativeArgument> NativeArguments(int argc, char** argv) {
  std::vector<NativeArgument> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

// With the signal ignored, writing to a closed pipe fails with EPIPE, which IsBrokenPipe
// recognizes.
void PrepareStandardStreams() { ::signal(SIGPIPE, SIG_IGN); }

IoResult Read(int fd, void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, count);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    // A signal that interrupts the call before any byte arrives is no failure, so the read is
    // tried again.
    if (errno != EINTR) return {0, errno};
  }
}

IoResult Write(int fd, const void* buffer, std::size_t count) {
  const char* bytes = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(fd, bytes + done, count - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return {done, errno};
    }
    // The system may take only part: if 4 of 10 bytes go out, the next call starts at byte 4 and
    // asks for 6.
    done += static_cast<std::size_t>(put);
  }
  return {done, 0};
}

bool MayWait(int fd) {
  pollfd entry{fd, POLLIN, 0};
  // The zero timeout makes this a mere query. A closed pipe counts as ready, and a failing poll
  // gives -1, so both answer false.
  return ::poll(&entry, 1, 0) == 0;
}

void EnlargePipe(int fd, std::size_t bytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
  // Refused above the system's limit for unprivileged pipes; the pipe then stays as it was.
  const int current = ::fcntl(fd, F_GETPIPE_SZ);
  // Only grows the pipe: one that already holds more keeps its size.
  if (current >= 0 && static_cast<std::size_t>(current) < bytes)
    ::fcntl(fd, F_SETPIPE_SZ, static_cast<int>(bytes));
}

bool IsRegularFile(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

std::int64_t Position(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

bool SeekTo(int fd, std::int64_t position) {
  return ::lseek(fd, static_cast<off_t>(position), SEEK_SET) == position;
}

TemporaryFile OpenTemporaryFile() {
  // Nameless from the start where the file system allows it.
  int fd = ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return {fd, 0};
  // mkostemp replaces the X's in place, so the string must be writable, and unlink below then sees
  // the real name.
  std::string pattern = "/tmp/quillora-restyle-XXXXXX";
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return {-1, errno};
  // Gone from the folder at once; the space is freed when the descriptor closes.
  ::unlink(pattern.c_str());
  return {fd, 0};
}

void Close(int fd) { ::close(fd); }

OpenedFile OpenForReading(const std::filesystem::path& path) {
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) return {fd, 0};
    if (errno != EINTR) return {-1, errno};
  }
}

NewFile CreateBeside(const std::filesystem::path& target) {
  NewFile file;
  const std::filesystem::path folder = target.parent_path();
  std::string pattern = (folder / ("." + target.filename().string() + ".quillora-XXXXXX")).string();
  file.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (file.fd < 0) {
    file.error = errno;
    return file;
  }
  file.path = pattern;
  // mkostemp makes a private file; the one it replaces keeps its permissions, a new one gets
  // those of any new file.
  struct stat info {};
  mode_t mode = 0;
  if (::stat(target.c_str(), &info) == 0) {
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(file.fd, mode);
  return file;
}

int CloseWritten(int fd) {
  const int synced = ::fsync(fd) == 0 ? 0 : errno;
  const int closed = ::close(fd) == 0 ? 0 : errno;
  return synced != 0 && synced != EINVAL ? synced : closed;
}

int ReplaceWith(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void RemoveFile(const std::filesystem::path& path) { ::unlink(path.c_str()); }

std::string NotUtf8Hint(int) { return {}; }

bool StartedInOwnConsole() { return false; }

// A terminal echoes typed text as it comes, whether or not a read waits for it.
bool EchoesOnlyWhileRead(int) { return false; }

std::string ErrorText(int error) { return std::strerror(error); }

bool IsBrokenPipe(int error) { return error == EPIPE; }

}  // namespace quillora::cli::platform
