#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "alphabets/filelayer.h"

namespace quillora {

/// A template file opened for reading the one way every reader of a template opens it: an
/// existing regular file, shared for reading only, checked on the open handle (a FIFO or
/// device swapped in under the name is refused, never waited on). Whoever needs more than its
/// lines (its first bytes, its size) takes them from this same handle, never from a second
/// open by name. Closes the file when it goes.
class TemplateFile {
 public:
  TemplateFile() = default;
  ~TemplateFile();
  TemplateFile(TemplateFile&& other) noexcept;
  TemplateFile& operator=(TemplateFile&& other) noexcept;
  TemplateFile(const TemplateFile&) = delete;
  TemplateFile& operator=(const TemplateFile&) = delete;

  /// Opens `path`; IsOpen() says whether it worked and Failure() why not.
  static TemplateFile Open(const std::filesystem::path& path);

  bool IsOpen() const { return handle.Valid(); }
  /// Why the file could not be opened, one line for messages; empty when it opened.
  const std::string& Failure() const { return failure; }
  /// The file's size when it was opened; reading never goes past it.
  std::uint64_t Size() const { return size; }

  /// Up to `count` bytes from the start of the file, no more than Size(); a reader taking the
  /// file afterwards starts at its start again.
  std::string ReadHead(std::size_t count);

  /// Hands the open file over to the caller, who must close it; this object is empty then.
  file::Handle Release();
  /// Closes the file; safe when not open.
  void Close();

 private:
  file::Handle handle;
  std::uint64_t size = 0;
  std::string failure;
};

}  // namespace quillora
