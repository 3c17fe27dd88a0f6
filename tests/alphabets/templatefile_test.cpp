/*
 * Checks the layer under template loading: an empty file handle, and a TemplateFile that is opened
 * once, asked for its size and first bytes, then moved into ReadTemplate for its lines. Because
 * one open serves both steps, what was inspected is what gets read. Ownership is followed through
 * moves, and the failure text from the open to the final result.
 */
#include "alphabets/templatefile.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "alphabets/filelayer.h"
#include "alphabets/loadalphabets.h"
#include "tests/alphabets/templatefiles.h"

namespace quillora {
namespace {

using testing::Bom;
using testing::Hex;
using testing::Le;

TEST(FileHandleTest, EmptyHandleIsNoDescriptorAndReadsNothing) {
  const file::Handle empty;
  EXPECT_FALSE(empty.Valid());
#ifndef _WIN32
  // 0 would be standard input.
  EXPECT_EQ(empty.Native(), -1);
#endif
  char byte = 'x';
  EXPECT_EQ(file::Read(empty, &byte, 1), 0);
  EXPECT_EQ(byte, 'x');
  // These calls give no result to check; the test shows that they return with no descriptor to act
  // on.
  file::StepBack(empty, 1);
  file::Rewind(empty);
  file::Close(empty);
}

TEST(TemplateFileTest, HeadSizeAndLinesComeFromOneOpen) {
  testing::TempFolder folder;
  const auto path = folder / "template.txt";
  const std::string bytes = Bom + Le(u"abc\r\ndef");
  testing::WriteBytes(path, bytes);

  TemplateFile file = TemplateFile::Open(path);
  ASSERT_TRUE(file.IsOpen()) << file.Failure();
  EXPECT_TRUE(file.Failure().empty());
  // 2 bytes of mark and 8 units of 2, CR and LF included.
  EXPECT_EQ(file.Size(), 18u);
  EXPECT_EQ(file.ReadHead(4), Bom + Le(u"a"));
  // Starts again at the first byte although 4 were just read, and a request past the end gives
  // what there is.
  EXPECT_EQ(file.ReadHead(1000), bytes);

  const TemplateResult read = ReadTemplate(std::move(file));
  EXPECT_TRUE(read.opened);
  EXPECT_EQ(read.shortfall, ReadShortfall::None);
  EXPECT_EQ(Hex(read.alphabets), Hex(std::vector<std::u16string>{u"abc", u"def"}));
}

TEST(TemplateFileTest, ClosesWhenItGoesAndWhenTheReaderIsDone) {
  testing::TempFolder folder;
  const auto path = folder / "template.txt";
  testing::WriteBytes(path, Bom + Le(u"abc"));
  const int freeBefore = testing::LowestFreeDescriptor();
  {
    TemplateFile file = TemplateFile::Open(path);
    ASSERT_TRUE(file.IsOpen());
    TemplateFile moved = std::move(file);
    // Only one of the two may own the descriptor after the move, or the end of this block would
    // close it twice.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
  }
  EXPECT_EQ(testing::LowestFreeDescriptor(), freeBefore);
  ReadTemplate(TemplateFile::Open(path));
  EXPECT_EQ(testing::LowestFreeDescriptor(), freeBefore);
}

TEST(TemplateFileTest, FailureSaysWhy) {
  testing::TempFolder folder;
  TemplateFile missing = TemplateFile::Open(folder / "template.txt");
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.Failure(), "No such file or directory");
  EXPECT_EQ(missing.ReadHead(10), "");

  std::filesystem::create_directory(folder / "folder");
  TemplateFile directory = TemplateFile::Open(folder / "folder");
  EXPECT_FALSE(directory.IsOpen());
  EXPECT_EQ(directory.Failure(), "not a regular file");

  // A file that did not open may be handed on too: the reason it carries ends up in the result.
  const TemplateResult read = ReadTemplate(std::move(directory));
  EXPECT_FALSE(read.opened);
  EXPECT_EQ(read.failure, "not a regular file");
}

#ifndef _WIN32
// Whatever is put under the name after the open, the open file is what is read: a FIFO there
// now would block a second open by name for ever.
TEST(TemplateFileTest, NameSwappedForAFifoAfterOpeningChangesNothing) {
  testing::TempFolder folder;
  const auto path = folder / "template.txt";
  testing::WriteBytes(path, Bom + Le(u"abc"));
  TemplateFile file = TemplateFile::Open(path);
  ASSERT_TRUE(file.IsOpen());

  // Removes only the name, which the FIFO then takes; the open descriptor still reaches the old
  // content.
  std::filesystem::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(file.ReadHead(64), Bom + Le(u"abc"));
  const TemplateResult read = ReadTemplate(std::move(file));
  EXPECT_EQ(Hex(read.alphabets), Hex(std::vector<std::u16string>{u"abc"}));
}
#endif

}  // namespace
}  // namespace quillora
