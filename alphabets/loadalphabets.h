#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "alphabets/alphabetlist.h"
#include "alphabets/templateformat.h"
#include "alphabets/utf16textreader.h"

namespace quillora {

/// Why a template that opened was read only in part; its lines before that point stand.
enum class ReadShortfall {
  None,
  /// A line's memory could not be had.
  OutOfMemory,
  /// The file is longer than TemplateByteBudget; the line the budget cut is dropped.
  ByteBudget,
  /// The file holds more lines than TemplateLineBudget.
  LineBudget,
};

/// One line for messages, e.g. "it holds more than 65536 lines"; empty for None.
std::string DescribeShortfall(ReadShortfall shortfall);

/// What reading a template file gave.
struct TemplateResult {
  /// False when the file could not be opened (missing, not a regular file, no access,
  /// held open for writing by another program); `alphabets` is then empty.
  bool opened = false;
  /// Why it could not be opened, one line for messages.
  std::string failure;
  /// One alphabet per line of the file; may be empty for a file that opened.
  AlphabetList alphabets;
  /// Why the file was read only in part (None when it was read whole): `alphabets` then holds
  /// the lines before that point.
  ReadShortfall shortfall = ReadShortfall::None;
};

/// Reads a template file: UTF-16 little-endian, first code unit skipped, one alphabet per line;
/// the reader works as `options` say (with or without its block).
TemplateResult ReadTemplate(const std::filesystem::path& path, const ReaderOptions& options = {});

/// ReadTemplate of a file opened already, e.g. one whose first bytes were looked at; reads it
/// from its start and closes it.
TemplateResult ReadTemplate(TemplateFile file, const ReaderOptions& options = {});

/// Where the alphabets came from.
enum class AlphabetSource {
  /// The template file's lines.
  TemplateFile,
  /// The built-in table, since the template file could not be opened.
  BuiltIn,
};

/// The list the program offers and where it came from.
struct LoadedAlphabets {
  AlphabetList alphabets;
  AlphabetSource source = AlphabetSource::BuiltIn;
  /// With BuiltIn: why the template file could not be opened, one line for messages.
  std::string openFailure;
  /// With TemplateFile: why the file was read only in part, or None.
  ReadShortfall shortfall = ReadShortfall::None;

  bool Complete() const { return shortfall == ReadShortfall::None; }
};

/// The alphabets of the template file at `templatePath`, or the built-in ones when it cannot
/// be opened; the two are never mixed.
LoadedAlphabets LoadAlphabets(const std::filesystem::path& templatePath,
                              const ReaderOptions& options = {});

/// The alphabets of TemplateFileName in the working directory, or the built-in ones.
LoadedAlphabets LoadAlphabets();

}  // namespace quillora
