#pragma once

#include <vector>

#include "cli/commandline.h"
#include "cli/exitcode.h"

namespace quillora::cli {

/// Runs quillora-restyle on the process's standard streams; returns the exit code.
ExitCode RunRestyle(const ArgumentList& arguments);
ExitCode RunRestyle(const std::vector<Argument>& arguments);

}  // namespace quillora::cli
