// Templates made to exhaust the program, each read under a memory limit.
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "alphabets/loadalphabets.h"
#include "tests/alphabets/templatefiles.h"
#include "tests/common/memorylimit.h"

namespace quillora {
namespace {

using testing::Bom;
using testing::Le;

constexpr std::size_t MiB = std::size_t{1} << 20;

// What reading any template may take: the block of at most the byte budget, the lines it
// holds (at most as many bytes again) and the list.
constexpr std::size_t MemoryLimit = 160 * MiB;

/// Reads `path` with the memory limit in force and reports the loader's peak.
class LimitedRead {
 public:
  explicit LimitedRead(const std::filesystem::path& path) : LimitedRead(TemplateFile::Open(path)) {}
  explicit LimitedRead(TemplateFile file)
      : peak(testing::PeakWithin(MemoryLimit, [&] { result = ReadTemplate(std::move(file)); })) {}

  TemplateResult result;
  std::size_t peak = 0;
};

void AppendFile(const std::filesystem::path& path, const std::string& bytes, std::size_t times) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  for (std::size_t k = 0; k < times; ++k)
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

TEST(HostileTemplateTest, SixtyFourMebibytesOfZerosStopAtTheLineBudget) {
  testing::TempFolder folder;
  const auto path = folder / "template.txt";
  AppendFile(path, std::string(MiB, '\0'), 64);

  const LimitedRead read(path);
  EXPECT_TRUE(read.result.opened);
  EXPECT_EQ(read.result.shortfall, ReadShortfall::LineBudget);
  ASSERT_EQ(read.result.alphabets.size(), TemplateLineBudget);
  EXPECT_EQ(read.result.alphabets.back(), u"");
  // The list alone is that many strings: the counting sees the loader's memory.
  EXPECT_GE(read.peak, TemplateLineBudget * sizeof(std::u16string));
  EXPECT_LE(read.peak, MemoryLimit);
}

TEST(HostileTemplateTest, SparseGibibyteStopsAtTheLineBudget) {
  testing::TempFolder folder;
  const auto path = folder / "template.txt";
  testing::WriteBytes(path, "");
  std::filesystem::resize_file(path, std::uintmax_t{1} << 30);

  const LimitedRead read(path);
  EXPECT_TRUE(read.result.opened);
  EXPECT_EQ(read.result.shortfall, ReadShortfall::LineBudget);
  EXPECT_EQ(read.result.alphabets.size(), TemplateLineBudget);
  EXPECT_LE(read.peak, MemoryLimit);
}

TEST(HostileTemplateTest, OneHugeLineStopsAtTheByteBudget) {
  testing::TempFolder folder;
  const auto path = folder / "template.txt";
  testing::WriteBytes(path, Bom + Le(u"abc\r\n"));
  AppendFile(path, std::string(MiB, 'x'), 72);

  const LimitedRead read(path);
  EXPECT_TRUE(read.result.opened);
  EXPECT_EQ(read.result.shortfall, ReadShortfall::ByteBudget);
  EXPECT_EQ(read.result.alphabets, AlphabetList{u"abc"});
  EXPECT_LE(read.peak, MemoryLimit);
}

// The longest line a template can hold comes back whole, within the same limit.
TEST(HostileTemplateTest, LineFillingTheByteBudgetIsReadWhole) {
  testing::TempFolder folder;
  const auto path = folder / "template.txt";
  testing::WriteBytes(path, Bom + std::string(MiB - 2, 'x'));
  AppendFile(path, std::string(MiB, 'x'), 63);

  const LimitedRead read(path);
  EXPECT_TRUE(read.result.opened);
  EXPECT_EQ(read.result.shortfall, ReadShortfall::None);
  ASSERT_EQ(read.result.alphabets.size(), 1u);
  EXPECT_EQ(read.result.alphabets[0].size(), TemplateByteBudget / 2 - 1);
  EXPECT_EQ(read.result.alphabets[0].find_first_not_of(u'\x7878'), std::u16string::npos);
  EXPECT_LE(read.peak, MemoryLimit);
}

#ifndef _WIN32
// Another program keeps appending: the reading ends where the file ended when it was opened.
// (Windows cannot get here: the share mode keeps writers out while the file is read.)
TEST(HostileTemplateTest, GrowingFileEndsWhereItEndedWhenOpened) {
  testing::TempFolder folder;
  const auto path = folder / "template.txt";
  testing::WriteBytes(path, Bom + Le(u"abc\r\ndef\r\n"));
  TemplateFile file = TemplateFile::Open(path);
  ASSERT_TRUE(file.IsOpen()) << file.Failure();

  const int writer = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_NE(writer, -1);
  const std::string more = Le(u"grow\r\n");
  std::string chunk;
  for (int k = 0; k < 10000; ++k) chunk += more;
  // Grown before the reading starts, and growing all through it.
  ASSERT_EQ(::write(writer, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> appended{0};
  std::thread grower([&] {
    while (!stop.load()) {
      if (::write(writer, chunk.data(), chunk.size()) > 0) appended.fetch_add(1);
    }
  });

  const LimitedRead read(std::move(file));
  stop.store(true);
  grower.join();
  ::close(writer);

  EXPECT_EQ(read.result.shortfall, ReadShortfall::None);
  EXPECT_EQ(read.result.alphabets, (AlphabetList{u"abc", u"def"}));
  EXPECT_LE(read.peak, MemoryLimit);
}
#endif

}  // namespace
}  // namespace quillora
