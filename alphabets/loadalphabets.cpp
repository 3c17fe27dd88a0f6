#include "alphabets/loadalphabets.h"

#include <algorithm>
#include <new>
#include <utility>

#include "alphabets/builtinalphabets.h"

namespace quillora {

std::string DescribeShortfall(ReadShortfall shortfall) {
  switch (shortfall) {
    case ReadShortfall::None:
      return {};
    case ReadShortfall::OutOfMemory:
      return "out of memory";
    case ReadShortfall::ByteBudget:
      return "it is longer than the " + std::to_string(TemplateByteBudget) +
             " bytes a template may have";
    case ReadShortfall::LineBudget:
      return "it holds more than the " + std::to_string(TemplateLineBudget) +
             " lines a template may have";
  }
  return {};
}

TemplateResult ReadTemplate(const std::filesystem::path& path, const ReaderOptions& options) {
  return ReadTemplate(TemplateFile::Open(path), options);
}

TemplateResult ReadTemplate(TemplateFile file, const ReaderOptions& options) {
  TemplateResult result;
  Utf16TextReader reader;
  if (!reader.OpenForReading(std::move(file), options)) {
    result.failure = reader.OpenFailure();
    return result;
  }
  result.opened = true;
  try {
    // Room for every unit the file can give, so a long line never grows by copying; the
    // pages are only touched as lines fill them.
    const auto units = static_cast<std::size_t>(reader.BytesToRead() / 2);
    result.alphabets.reserve(
        std::min(options.lineBudget, units + 1) + Utf16TextReader::SplitLineSlack,
        units + 1 + Utf16TextReader::SplitUnitSlack);
  } catch (const std::exception&) {  // the list then grows as it must
  }
  // Skips the byte-order mark, or the first unit of a file without one.
  reader.ReadUnit();
  while (!reader.AtEnd()) {
    if (result.alphabets.size() >= options.lineBudget) {
      result.shortfall = ReadShortfall::LineBudget;
      break;
    }
    if (!reader.NextLines(result.alphabets, options.lineBudget - result.alphabets.size())) {
      result.shortfall = ReadShortfall::OutOfMemory;
      break;
    }
  }
  if (result.shortfall == ReadShortfall::None && reader.CutByBudget()) {
    result.shortfall = ReadShortfall::ByteBudget;
    // The budget ended that line, not the file: it is only a piece of an alphabet.
    if (reader.LastLineRanOut() && !result.alphabets.empty()) result.alphabets.pop_back();
  }
  reader.Close();
  return result;
}

LoadedAlphabets LoadAlphabets(const std::filesystem::path& templatePath,
                              const ReaderOptions& options) {
  LoadedAlphabets loaded;
  TemplateResult read = ReadTemplate(templatePath, options);
  if (read.opened) {
    loaded.alphabets = std::move(read.alphabets);
    loaded.source = AlphabetSource::TemplateFile;
    loaded.shortfall = read.shortfall;
    return loaded;
  }
  loaded.alphabets.assign(BuiltInAlphabets.begin(), BuiltInAlphabets.end());
  loaded.source = AlphabetSource::BuiltIn;
  loaded.openFailure = std::move(read.failure);
  return loaded;
}

LoadedAlphabets LoadAlphabets() { return LoadAlphabets(std::filesystem::path(TemplateFileName)); }

}  // namespace quillora
