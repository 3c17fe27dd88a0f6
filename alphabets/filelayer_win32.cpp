#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "alphabets/filelayer.h"

namespace quillora::file {

namespace {

std::string ErrorText(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
      return "Permission denied";
    case ERROR_SHARING_VIOLATION:
      // Our share mode admits readers only, so a writer, or a holder that does not share
      // reading, keeps the file from opening.
      return "held open for writing by another program";
    default:
      return "Windows error " + std::to_string(error);
  }
}

bool IsDirectory(const wchar_t* path) {
  const DWORD attributes = ::GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

OpenResult OpenExisting(const std::filesystem::path& path) {
  OpenResult result;
  // path.c_str() is already UTF-16 here, so the name never meets the ANSI code page.
  const wchar_t* name = path.c_str();
  HANDLE handle = ::CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
    const DWORD error = ::GetLastError();
    // CreateFileW refuses a directory with "access denied"; say what it really is.
    result.reason = IsDirectory(name) ? std::string("not a regular file") : ErrorText(error);
    return result;
  }
  // A device or pipe would block a read or never end; only files on disk are templates.
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileType(handle) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(handle, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::CloseHandle(handle);
    result.reason = "not a regular file";
    return result;
  }
  result.ok = true;
  result.handle = Handle(handle);
  result.size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
  return result;
}

std::int32_t Read(Handle handle, void* buffer, std::int32_t count) {
  if (count <= 0 || !handle.Valid()) return 0;
  DWORD came = 0;
  if (!::ReadFile(handle.Native(), buffer, static_cast<DWORD>(count), &came, nullptr)) return 0;
  return static_cast<std::int32_t>(came);
}

void StepBack(Handle handle, std::int32_t count) {
  if (handle.Valid()) {
    ::SetFilePointer(handle.Native(), -static_cast<LONG>(count), nullptr, FILE_CURRENT);
  }
}

void Rewind(Handle handle) {
  if (handle.Valid()) ::SetFilePointer(handle.Native(), 0, nullptr, FILE_BEGIN);
}

void Close(Handle handle) {
  if (handle.Valid()) ::CloseHandle(handle.Native());
}

}  // namespace quillora::file
