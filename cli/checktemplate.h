#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "alphabets/loadalphabets.h"
#include "cli/exitcode.h"

namespace quillora::cli {

/// What checking a template file ended in; the report itself goes to a ReportWriter.
struct TemplateCheck {
  /// UTF-8 text for standard error when the file cannot be checked at all.
  std::string error;
  /// Success when the window will offer at least one alphabet, NoAlphabet when it will offer
  /// none, NoInput when a file the user named cannot be opened.
  ExitCode exitCode = ExitCode::Success;
};

/// Takes the report a piece at a time (UTF-8 for standard output, whole lines).
using ReportWriter = std::function<void(std::string_view)>;

/// Tells what the window makes of the template at `path`, shown as `shownName`, handing the
/// report to `writeReport` as it is made: a template of many lines can make a report larger
/// than itself, so it is never held whole. A missing file the user did not name is no error:
/// the window then offers its built-in alphabets.
TemplateCheck CheckTemplate(const std::filesystem::path& path, std::u16string_view shownName,
                            bool named, const ReportWriter& writeReport);

}  // namespace quillora::cli
