#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "alphabets/loadalphabets.h"

namespace quillora::cli {

/// The explanation of a template file and the exit code that goes with it.
struct TemplateCheck {
  /// UTF-8 text for standard output, one line each.
  std::string report;
  /// UTF-8 text for standard error when the file cannot be checked at all.
  std::string error;
  /// 0 when the window will offer at least one alphabet, 1 when it will offer none, 66 when
  /// a file the user named cannot be opened.
  int exitCode = 0;
};

/// Tells what the window makes of the template at `path`, shown as `shownName`. A missing
/// file the user did not name is no error: the window then offers its built-in alphabets.
TemplateCheck CheckTemplate(const std::filesystem::path& path, std::u16string_view shownName,
                            bool named);

/// The explanation from the file's first bytes (to judge the encoding), its size in bytes
/// and the lines the window reads from it.
std::string DescribeTemplate(std::string_view head, std::uintmax_t size,
                             const TemplateResult& lines, std::u16string_view shownName);

}  // namespace quillora::cli
