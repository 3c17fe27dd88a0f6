#pragma once

#include <cstddef>
#include <vector>

#include "cli/commandline.h"
#include "cli/exitcode.h"

namespace quillora::cli {

struct RunSettings {
  /// Standard input that is not a regular file is kept in memory up to this size while it
  /// is checked, and in a temporary file beyond it.
  std::size_t memoryLimit = std::size_t{4} << 20;
  /// Bytes read from the input at a time.
  std::size_t chunkBytes = std::size_t{1} << 16;
};

/// Runs quillora-restyle on the process's standard streams; returns the exit code.
ExitCode RunRestyle(const std::vector<Argument>& arguments, const RunSettings& settings = {});

}  // namespace quillora::cli
