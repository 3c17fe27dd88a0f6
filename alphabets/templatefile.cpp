/*
 * Keeps an open file and its size under one owner: Open fills them, moves and Release pass the
 * handle on and leave an empty one behind, and Close or the destructor closes what is still held.
 */
#include "alphabets/templatefile.h"

#include <algorithm>
#include <utility>

namespace quillora {

TemplateFile::~TemplateFile() { Close(); }

TemplateFile::TemplateFile(TemplateFile&& other) noexcept
    : handle(std::exchange(other.handle, file::Handle{})),
      size(std::exchange(other.size, 0)),
      failure(std::move(other.failure)) {}

TemplateFile& TemplateFile::operator=(TemplateFile&& other) noexcept {
  // Without this test a self-move would close the very file it should keep.
  if (this != &other) {
    Close();
    handle = std::exchange(other.handle, file::Handle{});
    size = std::exchange(other.size, 0);
    failure = std::move(other.failure);
  }
  return *this;
}

TemplateFile TemplateFile::Open(const std::filesystem::path& path) {
  TemplateFile opened;
  file::OpenResult result = file::OpenExisting(path);
  if (!result.ok || !result.handle.Valid()) {
    opened.failure = result.reason.empty() ? std::string("cannot be opened") : result.reason;
    return opened;
  }
  opened.handle = result.handle;
  opened.size = result.size;
  return opened;
}

std::string TemplateFile::ReadHead(std::size_t count) {
  std::string head;
  if (!IsOpen()) return head;
  head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(count, size)));
  file::Rewind(handle);
  std::size_t got = 0;
  while (got < head.size()) {
    // A read may bring fewer bytes than asked, hence the loop; the 1 MiB cap keeps each request
    // within int32, so 2.5 MiB takes at least three reads.
    const std::size_t want = std::min<std::size_t>(head.size() - got, 1 << 20);
    const std::int32_t came =
        file::Read(handle, head.data() + got, static_cast<std::int32_t>(want));
    if (came <= 0) break;
    got += static_cast<std::size_t>(came);
  }
  // Drops the zero bytes left over when the reads ended early.
  head.resize(got);
  file::Rewind(handle);
  return head;
}

file::Handle TemplateFile::Release() {
  size = 0;
  return std::exchange(handle, file::Handle{});
}

void TemplateFile::Close() {
  // Emptied before closing, so a repeated Close passes an empty handle, which is ignored.
  file::Close(std::exchange(handle, file::Handle{}));
  size = 0;
}

}  // namespace quillora
