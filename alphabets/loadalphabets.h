#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "alphabets/utf16textreader.h"

namespace quillora {

/// The alphabets the selector offers, in order; duplicates and empty alphabets stay.
using AlphabetList = std::vector<std::u16string>;

/// What reading a template file gave.
struct TemplateResult {
  /// False when the file could not be opened (missing, not a regular file, no access,
  /// held open for writing by another program); `alphabets` is then empty.
  bool opened = false;
  /// Why it could not be opened, one line for messages.
  std::string failure;
  /// One alphabet per line of the file; may be empty for a file that opened.
  AlphabetList alphabets;
  /// False when a line's memory could not be had: `alphabets` holds the lines before it.
  bool complete = true;
};

/// Reads a template file: UTF-16 little-endian, first code unit skipped, one alphabet per line.
TemplateResult ReadTemplate(const std::filesystem::path& path);

/// ReadTemplate with the reader working as `options` say (with or without its block).
TemplateResult ReadTemplate(const std::filesystem::path& path, const ReaderOptions& options);

/// The alphabets of the template file at `templatePath`, or the built-in ones when it cannot
/// be opened.
AlphabetList LoadAlphabets(const std::filesystem::path& templatePath);

/// The alphabets of "template.txt" in the working directory, or the built-in ones.
AlphabetList LoadAlphabets();

}  // namespace quillora
