#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "alphabets/loadalphabets.h"
#include "text/utf16.h"

namespace quillora::testing {
namespace {

const std::filesystem::path Examples = std::filesystem::path(QUILLORA_SOURCE_DIR) / "examples";

// The examples are meant to be copied as they are: each must be a real template that the
// window reads whole, with one position per character.
TEST(ExamplesTest, EveryExampleIsAUtf16TemplateOfWholeCharacters) {
  int found = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Examples)) {
    const std::filesystem::path file = entry.path() / "template.txt";
    if (!std::filesystem::is_regular_file(file)) continue;
    ++found;
    SCOPED_TRACE(file.string());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(bytes.starts_with("\xFF\xFE"));
    EXPECT_EQ(bytes.size() % 2, 0u);
    const TemplateResult read = ReadTemplate(file);
    ASSERT_TRUE(read.opened);
    ASSERT_FALSE(read.alphabets.empty());
    for (const std::u16string_view alphabet : read.alphabets) {
      EXPECT_GE(alphabet.size(), 26u);
      for (char16_t unit : alphabet) EXPECT_FALSE(text::utf16::IsSurrogate(unit));
    }
  }
  EXPECT_GT(found, 0);
}

}  // namespace
}  // namespace quillora::testing
