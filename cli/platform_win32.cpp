// windows.h first: shellapi.h builds on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/consoleinput.h"
#include "cli/platform.h"

namespace quillora::cli::platform {

// The arguments as Windows holds them, UTF-16 already; argv would be in the ANSI code page.
std::vector<NativeArgument> NativeArguments(int, char**) {
  std::vector<NativeArgument> arguments;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.emplace_back(wide[i]);
  ::LocalFree(wide);
  return arguments;
}

namespace {

UINT consoleOutputCodePage = 0;
bool codePageChanged = false;

void RestoreConsoleOutputCodePage() {
  if (codePageChanged) ::SetConsoleOutputCP(consoleOutputCodePage);
}

// Ctrl+C, Ctrl+Break and closing the window end the process without running atexit: the code
// page goes back here, and the status is the one Windows gives a program Ctrl+C ends.
BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      RestoreConsoleOutputCodePage();
      // Not ExitProcess: the main thread may hold a lock of the C runtime that its clean-up
      // would wait for.
      ::TerminateProcess(::GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
      return TRUE;
    default:
      return FALSE;
  }
}

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

// Set when standard input is a console: its bytes in the console's code page could not hold
// most of what can be typed, its UTF-16 can.
std::unique_ptr<ConsoleInput> consoleInput;

}  // namespace

bool IsConsoleInput(void* handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
         ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode);
}

void PrepareStandardStreams() {
  _setmode(StandardInput, _O_BINARY);
  _setmode(StandardOutput, _O_BINARY);
  _setmode(StandardError, _O_BINARY);
  // The code page belongs to the console, not to this process: give the old one back.
  consoleOutputCodePage = ::GetConsoleOutputCP();
  if (consoleOutputCodePage != 0 && ::SetConsoleOutputCP(CP_UTF8)) {
    codePageChanged = true;
    std::atexit(RestoreConsoleOutputCodePage);
  }
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  const HANDLE input = reinterpret_cast<HANDLE>(::_get_osfhandle(StandardInput));
  if (IsConsoleInput(input)) {
    consoleInput = std::make_unique<ConsoleInput>(
        [input](char16_t* units, std::size_t capacity, std::size_t& got, int& error) {
          DWORD read = 0;
          if (!::ReadConsoleW(input, reinterpret_cast<wchar_t*>(units),
                              static_cast<DWORD>(capacity), &read, nullptr)) {
            error = EIO;
            return false;
          }
          got = read;
          return true;
        });
  }
}

IoResult Read(int fd, void* buffer, std::size_t count) {
  if (fd == StandardInput && consoleInput) return consoleInput->Read(buffer, count);
  const unsigned chunk = count > 0x40000000u ? 0x40000000u : static_cast<unsigned>(count);
  const int got = ::_read(fd, buffer, chunk);
  if (got < 0) return {0, errno};
  return {static_cast<std::size_t>(got), 0};
}

IoResult Write(int fd, const void* buffer, std::size_t count) {
  const char* bytes = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const std::size_t left = count - done;
    const unsigned chunk = left > 0x40000000u ? 0x40000000u : static_cast<unsigned>(left);
    const int put = ::_write(fd, bytes + done, chunk);
    if (put < 0) {
      // The C runtime does not always say EPIPE for a pipe whose reader has gone.
      const DWORD reason = ::GetLastError();
      if (reason == ERROR_BROKEN_PIPE || reason == ERROR_NO_DATA) return {done, EPIPE};
      return {done, errno};
    }
    done += static_cast<std::size_t>(put);
  }
  return {done, 0};
}

bool MayWait(int fd) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
      return false;
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      // A pipe whose writer has gone fails here: its read ends at once.
      if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return false;
      return available == 0;
    }
    default:
      // A console has no cheap way to tell.
      return true;
  }
}

// A pipe's size is fixed by whoever made it.
void EnlargePipe(int, std::size_t) {}

bool IsRegularFile(int fd) {
  struct _stat64 info {};
  return ::_fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
}

std::int64_t Position(int fd) { return ::_lseeki64(fd, 0, SEEK_CUR); }

bool SeekTo(int fd, std::int64_t position) {
  return ::_lseeki64(fd, position, SEEK_SET) == position;
}

TemporaryFile OpenTemporaryFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, folder) == 0 ||
      ::GetTempFileNameW(folder, L"qrs", 0, name) == 0) {
    return {-1, EACCES};
  }
  // _O_TEMPORARY deletes the file when the last descriptor closes; no child inherits it.
  const int fd =
      ::_wopen(name, _O_RDWR | _O_BINARY | _O_TRUNC | _O_TEMPORARY | _O_SHORT_LIVED | _O_NOINHERIT);
  if (fd < 0) {
    const int error = errno;
    ::DeleteFileW(name);
    return {-1, error};
  }
  return {fd, 0};
}

void Close(int fd) { ::_close(fd); }

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

void Mutex::lock() { ::AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&state)); }
void Mutex::unlock() { ::ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&state)); }

void Condition::Wait(Mutex& mutex) {
  ::SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&state),
                              reinterpret_cast<PSRWLOCK>(&mutex.state), INFINITE, 0);
}
void Condition::notify_one() {
  ::WakeConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&state));
}

OpenedFile OpenForReading(const std::filesystem::path& path) {
  const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return {-1, errno};
  return {fd, 0};
}

NewFile CreateBeside(const std::filesystem::path& target) {
  NewFile file;
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = L".";
  wchar_t name[MAX_PATH + 1];
  // Makes the file, under a name no other file in the folder has.
  if (::GetTempFileNameW(folder.c_str(), L"qrs", 0, name) == 0) {
    file.error = ErrnoOf(::GetLastError());
    return file;
  }
  file.path = name;
  file.fd = ::_wopen(name, _O_WRONLY | _O_BINARY | _O_TRUNC | _O_NOINHERIT);
  if (file.fd < 0) {
    file.error = errno;
    ::DeleteFileW(name);
  }
  return file;
}

int CloseWritten(int fd) {
  const int committed = ::_commit(fd) == 0 ? 0 : errno;
  const int closed = ::_close(fd) == 0 ? 0 : errno;
  return committed != 0 ? committed : closed;
}

int ReplaceWith(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  return ErrnoOf(::GetLastError());
}

void RemoveFile(const std::filesystem::path& path) { ::DeleteFileW(path.c_str()); }

std::string NotUtf8Hint(int fd) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  const DWORD type = ::GetFileType(handle);
  if (type == FILE_TYPE_PIPE) {
    // cmd pipes its own output, echo's too, in the console's code page.
    const UINT codePage = codePageChanged ? consoleOutputCodePage : ::GetConsoleOutputCP();
    return "; text piped from a console comes in its code page" +
           (codePage != 0 ? " (" + std::to_string(codePage) + ")" : std::string()) +
           ": run chcp 65001 first, or save the text as UTF-8";
  }
  if (type == FILE_TYPE_DISK) {
    return "; a file saved in an ANSI code page is not UTF-8: save it as UTF-8 (Notepad: Save "
           "As, Encoding UTF-8)";
  }
  return {};
}

bool StartedInOwnConsole() {
  const HANDLE input = reinterpret_cast<HANDLE>(::_get_osfhandle(StandardInput));
  const HANDLE output = reinterpret_cast<HANDLE>(::_get_osfhandle(StandardOutput));
  DWORD mode = 0;
  if (!IsConsoleInput(input) || ::GetFileType(output) != FILE_TYPE_CHAR ||
      !::GetConsoleMode(output, &mode)) {
    return false;
  }
  DWORD processes[2] = {};
  return ::GetConsoleProcessList(processes, 2) == 1;
}

bool EchoesOnlyWhileRead(int fd) { return fd == StandardInput && consoleInput != nullptr; }

std::string ErrorText(int error) { return std::strerror(error); }

bool IsBrokenPipe(int error) { return error == EPIPE; }

}  // namespace quillora::cli::platform
