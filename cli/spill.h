#pragma once

#include <cstddef>
#include <cstdint>

#include "cli/streams.h"
#include "styles/clusterstyles.h"

namespace quillora::cli {

/// Where upside-down keeps a line longer than it holds in memory: a private temporary file,
/// made when first needed, that nothing leaves behind (not even a killed process), and the
/// standard output the line goes to.
class FileSpill final : public styles::LineSpill {
 public:
  explicit FileSpill(Output& output);
  ~FileSpill() override;
  FileSpill(const FileSpill&) = delete;
  FileSpill& operator=(const FileSpill&) = delete;

  bool WriteAt(std::uint64_t offset, const char* bytes, std::size_t count) override;
  bool ReadAt(std::uint64_t offset, char* bytes, std::size_t count) override;
  void Emit(const char* bytes, std::size_t count) override;

  /// Whether the file failed, and the exit code and message that say so.
  bool Failed() const { return error != 0; }
  InputFailure Failure() const;

 private:
  bool Open();
  bool MoveTo(std::uint64_t offset);
  bool Stop(int reason);

  Output& out;
  int fd = -1;
  int error = 0;
  // Where the file's descriptor stands, so that writing on at the end needs no seek.
  std::uint64_t position = 0;
};

}  // namespace quillora::cli
