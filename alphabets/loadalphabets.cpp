#include "alphabets/loadalphabets.h"

#include <new>
#include <utility>

#include "alphabets/builtinalphabets.h"

namespace quillora {

TemplateResult ReadTemplate(const std::filesystem::path& path) {
  return ReadTemplate(path, ReaderOptions{});
}

TemplateResult ReadTemplate(const std::filesystem::path& path, const ReaderOptions& options) {
  TemplateResult result;
  Utf16TextReader reader;
  if (!reader.OpenForReading(path, options)) {
    result.failure = reader.OpenFailure();
    return result;
  }
  result.opened = true;
  // Skips the byte-order mark, or the first unit of a file without one.
  reader.ReadUnit();
  try {
    while (!reader.AtEnd()) {
      std::u16string line;
      if (!reader.NextLine(line)) {
        result.complete = false;
        break;
      }
      result.alphabets.push_back(std::move(line));
    }
  } catch (const std::bad_alloc&) {
    result.complete = false;
  }
  reader.Close();
  return result;
}

AlphabetList LoadAlphabets(const std::filesystem::path& templatePath) {
  TemplateResult result = ReadTemplate(templatePath);
  if (result.opened) return std::move(result.alphabets);
  return AlphabetList(BuiltInAlphabets.begin(), BuiltInAlphabets.end());
}

AlphabetList LoadAlphabets() { return LoadAlphabets("template.txt"); }

}  // namespace quillora
