#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "alphabets/loadalphabets.h"
#include "cli/exitcode.h"

namespace quillora::cli {

/// The explanation of a template file and the exit code that goes with it.
struct TemplateCheck {
  /// UTF-8 text for standard output, one line each (empty where a ReportWriter took it).
  std::string report;
  /// UTF-8 text for standard error when the file cannot be checked at all.
  std::string error;
  /// Success when the window will offer at least one alphabet, NoAlphabet when it will offer
  /// none, NoInput when a file the user named cannot be opened.
  ExitCode exitCode = ExitCode::Success;
};

/// Takes the report a piece at a time (UTF-8 for standard output, whole lines).
using ReportWriter = std::function<void(std::string_view)>;

/// Tells what the window makes of the template at `path`, shown as `shownName`. A missing
/// file the user did not name is no error: the window then offers its built-in alphabets.
TemplateCheck CheckTemplate(const std::filesystem::path& path, std::u16string_view shownName,
                            bool named);

/// CheckTemplate with the report handed to `writeReport` as it is made, never held whole
/// (`report` stays empty): a template of many lines can make a report larger than itself.
TemplateCheck CheckTemplate(const std::filesystem::path& path, std::u16string_view shownName,
                            bool named, const ReportWriter& writeReport);

}  // namespace quillora::cli
