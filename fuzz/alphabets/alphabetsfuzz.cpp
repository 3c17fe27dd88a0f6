// Bytes become a template file; the reader, with and without its block, must split it as a
// plain in-memory splitter does.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "alphabets/loadalphabets.h"

namespace {

constexpr std::size_t ShortLimit = 16;

std::vector<std::u16string> ReferenceSplit(const std::uint8_t* data, std::size_t size) {
  std::vector<std::u16string> lines;
  std::size_t at = size < 2 ? size : 2;  // the first unit is skipped
  const auto unitAt = [&](std::size_t i) {
    return static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  };
  while (at < size) {
    std::u16string line;
    for (;;) {
      if (size - at < 2) {
        at = size;
        break;
      }
      const char16_t unit = unitAt(at);
      at += 2;
      if (unit == 0x0000 || unit == 0x000A) break;
      if (unit == 0x000D) {
        if (size - at >= 2 && unitAt(at) == 0x000A) at += 2;
        break;
      }
      line.push_back(unit);
    }
    lines.push_back(line);
  }
  return lines;
}

const std::filesystem::path& TemplatePath() {
  static const std::filesystem::path path = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillora-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ::abort();
    return std::filesystem::path(pattern) / quillora::TemplateFileName;
  }();
  return path;
}

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "mismatch: %s\n", what);
    ::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& path = TemplatePath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) ::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) ::abort();
  std::fclose(file);

  const std::vector<std::u16string> expected = ReferenceSplit(data, size);
  for (const auto mode : {quillora::BlockMode::WithBlock, quillora::BlockMode::WithoutBlock}) {
    const quillora::TemplateResult result = quillora::ReadTemplate(path, {.blockMode = mode});
    Check(result.opened && result.complete, "the file did not read whole");
    Check(result.alphabets == expected, "lines differ from the reference");

    // With a small line limit: the lines before the first longer one, and no more.
    const quillora::TemplateResult limited =
        quillora::ReadTemplate(path, {.blockMode = mode, .lineUnitLimit = ShortLimit});
    std::size_t fitting = 0;
    while (fitting < expected.size() && expected[fitting].size() <= ShortLimit) ++fitting;
    Check(limited.complete == (fitting == expected.size()), "limit reported wrongly");
    Check(limited.alphabets ==
              std::vector<std::u16string>(expected.begin(),
                                          expected.begin() + static_cast<std::ptrdiff_t>(fitting)),
          "limited lines differ from the reference");
  }
  return 0;
}
