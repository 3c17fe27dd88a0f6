// Bytes become a template file in a private folder and go through the whole loader: the
// checked open, the reader with and without its block (and with either line-end scan), the
// budgets, and a template made of the lines read back. Every outcome must be what a plain
// in-memory splitter gives.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "alphabets/loadalphabets.h"
#include "alphabets/templatefile.h"
#include "alphabets/templateformat.h"
#include "tests/common/testsupport.h"

namespace {

using quillora::ReadShortfall;
using quillora::testing::Strings;

constexpr std::size_t ShortLimit = 16;

struct Split {
  std::vector<std::u16string> lines;
  bool lastRanOut = false;
};

// The line rules, unit by unit, over the first `size` bytes.
Split ReferenceSplit(const std::uint8_t* data, std::size_t size) {
  Split split;
  std::size_t at = size < 2 ? size : 2;  // the first unit is skipped
  const auto unitAt = [&](std::size_t i) {
    return static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  };
  while (at < size) {
    std::u16string line;
    split.lastRanOut = false;
    for (;;) {
      if (size - at < 2) {
        at = size;
        split.lastRanOut = true;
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
    split.lines.push_back(line);
  }
  return split;
}

struct Expected {
  std::vector<std::u16string> lines;
  ReadShortfall shortfall = ReadShortfall::None;
};

// What the loader keeps under the given budgets.
Expected WithinBudgets(const std::uint8_t* data, std::size_t size, std::size_t byteBudget,
                       std::size_t lineBudget) {
  const std::size_t bounded = std::min(size, byteBudget & ~std::size_t{1});
  Split split = ReferenceSplit(data, bounded);
  Expected expected;
  if (split.lines.size() > lineBudget) {
    split.lines.resize(lineBudget);
    expected.shortfall = ReadShortfall::LineBudget;
  } else if (bounded < size) {
    if (split.lastRanOut && !split.lines.empty()) split.lines.pop_back();
    expected.shortfall = ReadShortfall::ByteBudget;
  }
  expected.lines = std::move(split.lines);
  return expected;
}

const std::filesystem::path& Folder() {
  static const std::filesystem::path path = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillora-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ::abort();
    return std::filesystem::path(pattern);
  }();
  return path;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) ::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) ::abort();
  std::fclose(file);
}

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "mismatch: %s\n", what);
    ::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path = Folder() / quillora::TemplateFileName;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  WriteFile(path, bytes);

  const std::vector<std::u16string> whole = ReferenceSplit(data, size).lines;
  struct Way {
    quillora::BlockMode mode;
    quillora::LineScan scan;
  };
  for (const Way way : {Way{quillora::BlockMode::WithBlock, quillora::LineScan::Sse2},
                        Way{quillora::BlockMode::WithBlock, quillora::LineScan::Portable},
                        Way{quillora::BlockMode::WithoutBlock, quillora::ChooseLineScan()}}) {
    const auto mode = way.mode;
    const quillora::LoadedAlphabets loaded =
        quillora::LoadAlphabets(path, {.blockMode = mode, .lineScan = way.scan});
    Check(loaded.source == quillora::AlphabetSource::TemplateFile, "the file did not open");
    Check(loaded.Complete(), "the file did not read whole");
    Check(Strings(loaded.alphabets) == whole, "lines differ from the reference");

    // With a small line limit: the lines before the first longer one, and no more.
    const quillora::TemplateResult limited = quillora::ReadTemplate(
        path, {.blockMode = mode, .lineUnitLimit = ShortLimit, .lineScan = way.scan});
    std::size_t fitting = 0;
    while (fitting < whole.size() && whole[fitting].size() <= ShortLimit) ++fitting;
    Check((limited.shortfall == ReadShortfall::None) == (fitting == whole.size()),
          "limit reported wrongly");
    Check(Strings(limited.alphabets) ==
              std::vector<std::u16string>(whole.begin(),
                                          whole.begin() + static_cast<std::ptrdiff_t>(fitting)),
          "limited lines differ from the reference");

    // Small budgets, taken from the input so that every cut is reached.
    const std::size_t byteBudget = size == 0 ? 0 : data[0] % 64;
    const std::size_t lineBudget = size < 2 ? 0 : data[1] % 8;
    const Expected expected = WithinBudgets(data, size, byteBudget, lineBudget);
    const quillora::TemplateResult budgeted =
        quillora::ReadTemplate(path, {.blockMode = mode,
                                      .byteBudget = byteBudget,
                                      .lineBudget = lineBudget,
                                      .lineScan = way.scan});
    Check(budgeted.shortfall == expected.shortfall, "budget reported wrongly");
    Check(Strings(budgeted.alphabets) == expected.lines, "budgeted lines differ");
  }

  // One open serves the head, the size and the lines.
  quillora::TemplateFile file = quillora::TemplateFile::Open(path);
  Check(file.IsOpen() && file.Size() == size, "the open file's size is wrong");
  Check(file.ReadHead(100) == bytes.substr(0, 100), "the head differs from the file");
  Check(Strings(quillora::ReadTemplate(std::move(file)).alphabets) == whole,
        "lines after the head differ");

  // A template made of the lines reads back as the same lines.
  std::vector<std::u16string_view> views(whole.begin(), whole.end());
  WriteFile(path, quillora::testing::TemplateBytes(views));
  Check(Strings(quillora::ReadTemplate(path).alphabets) == whole,
        "the written template reads back otherwise");
  return 0;
}
