/*
 * Checks opening, reading and repositioning files through the file layer on Windows, using real
 * files in temporary folders. A typical case writes its file with WriteFile, opens it with
 * OpenExisting and then drives Read, Rewind or StepBack on the returned handle. The two
 * parameterized suites cover refusals: a file that another handle holds, and a path that leads to
 * no regular file. OtherHandle plays the other program, so the order in which the two handles are
 * opened decides which side is refused.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "alphabets/filelayer.h"
#include "tests/common/testsupport.h"

namespace quillora::file {
namespace {

using Folder = quillora::testing::TempFolder;

// Creates or truncates the file and closes it again, so that its own handle cannot disturb the
// sharing checks. The ASSERT macros leave only this function; the calling case goes on after a
// failure here.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
  // Checked after the close, so that a short write does not leave the file held.
  ASSERT_EQ(written, bytes.size());
}

/// Another handle on the file, held for the case's length.
class OtherHandle {
 public:
  // A failed open does not throw: it leaves INVALID_HANDLE_VALUE for the case to compare against.
  // OPEN_EXISTING keeps this from creating the file.
  OtherHandle(const std::filesystem::path& path, DWORD access, DWORD share)
      : handle(::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OtherHandle() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
  // A copy would close the same handle a second time.
  OtherHandle(const OtherHandle&) = delete;
  OtherHandle& operator=(const OtherHandle&) = delete;

  HANDLE handle;
};

// One way to hold the file: what the holder asks for, what it lets others do meanwhile, and
// whether OpenExisting must still succeed.
struct SharingCase {
  const char* name;
  DWORD access;
  DWORD share;
  bool opens;
};

void PrintTo(const SharingCase& row, std::ostream* out) { *out << row.name; }

class SharingTest : public ::testing::TestWithParam<SharingCase> {};

// Windows checks sharing in both directions: the new open must tolerate what the holder does, and
// the holder must tolerate reading. WriterSharingAll fails on the first count although it permits
// everything, ReaderSharingNothing on the second.
TEST_P(SharingTest, OpensOnlyWhenNoOneElseMayWrite) {
  const SharingCase& row = GetParam();
  Folder folder;
  const auto path = folder.path / "template.txt";
  // The literal is split so that the 'a' is not taken as another hex digit of \xFE, and the length
  // is given because the text ends in a zero byte: FF FE 61 00.
  WriteFile(path, std::string("\xFF\xFE"
                              "a\0",
                              4));
  OtherHandle other(path, row.access, row.share);
  ASSERT_NE(other.handle, INVALID_HANDLE_VALUE);

  OpenResult opened = OpenExisting(path);
  EXPECT_EQ(opened.ok, row.opens) << opened.reason;
  if (opened.ok) {
    Close(opened.handle);
  } else {
    // The holder that shares nothing only reads, yet the same text is expected for it.
    EXPECT_EQ(opened.reason, "held open for writing by another program");
  }
}

INSTANTIATE_TEST_SUITE_P(
    OtherHolders, SharingTest,
    ::testing::Values(
        SharingCase{"ReaderSharingReads", GENERIC_READ, FILE_SHARE_READ, true},
        SharingCase{"ReaderSharingAll", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        SharingCase{"WriterSharingReads", GENERIC_WRITE, FILE_SHARE_READ, false},
        SharingCase{"WriterSharingAll", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        SharingCase{"ReaderSharingNothing", GENERIC_READ, 0, false}),
    [](const ::testing::TestParamInfo<SharingCase>& row) { return row.param.name; });

struct RefusalCase {
  const char* name;
  // Called when the case runs, because the case's folder does not exist yet when the rows are
  // built.
  std::function<std::filesystem::path(const std::filesystem::path&)> make;
  const char* reason;
};

void PrintTo(const RefusalCase& row, std::ostream* out) { *out << row.name; }

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, SaysWhyAndCreatesNothing) {
  Folder folder;
  const auto path = GetParam().make(folder.path);
  // True for the Folder row and false for the two missing ones, so the comparison at the end
  // catches both a created and a removed entry.
  const bool existed = std::filesystem::exists(path);

  OpenResult opened = OpenExisting(path);
  EXPECT_FALSE(opened.ok);
  EXPECT_EQ(opened.reason, GetParam().reason);
  EXPECT_EQ(std::filesystem::exists(path), existed);
}

INSTANTIATE_TEST_SUITE_P(
    Unopenable, RefusalTest,
    ::testing::Values(
        RefusalCase{"Missing", [](const auto& folder) { return folder / "template.txt"; },
                    "No such file or directory"},
        RefusalCase{"MissingFolder",
                    [](const auto& folder) { return folder / "absent" / "template.txt"; },
                    "No such file or directory"},
        RefusalCase{"Folder",
                    [](const auto& folder) {
                      // The path exists here, so the refusal has to come from its kind.
                      std::filesystem::create_directory(folder / "template.txt");
                      return folder / "template.txt";
                    },
                    "not a regular file"}),
    [](const ::testing::TestParamInfo<RefusalCase>& row) { return row.param.name; });

// A name outside every ANSI code page: opening through the narrow API would lose it.
TEST(FileLayerTest, OpensANameOutsideTheAnsiCodePage) {
  Folder folder;
  // The last character before the extension lies above U+FFFF and takes two wchar_t units on
  // Windows.
  const auto path = folder.path / std::filesystem::path(L"\u0416\u4E2D\u05D0-\U0001D49C.txt");
  WriteFile(path, "xyz");

  OpenResult opened = OpenExisting(path);
  ASSERT_TRUE(opened.ok) << opened.reason;
  EXPECT_EQ(opened.size, 3u);
  char bytes[8] = {};
  // Eight bytes are asked for and three exist: the short count is no error.
  EXPECT_EQ(Read(opened.handle, bytes, 8), 3);
  EXPECT_EQ(std::string(bytes, 3), "xyz");
  Close(opened.handle);
}

TEST(FileLayerTest, EmptyHandleIsNoHandle) {
  EXPECT_FALSE(Handle{}.Valid());
  EXPECT_EQ(Handle{}.Native(), nullptr);
  char byte = 'x';
  EXPECT_EQ(Read(Handle{}, &byte, 1), 0);
  Close(Handle{});
}

TEST(FileLayerTest, RewindGoesBackToTheStart) {
  Folder folder;
  const auto path = folder.path / "template.txt";
  WriteFile(path, "abcd");
  OpenResult opened = OpenExisting(path);
  ASSERT_TRUE(opened.ok) << opened.reason;
  char bytes[4] = {};
  // Leaves the position at 3; without the rewind the next read would return only "d".
  ASSERT_EQ(Read(opened.handle, bytes, 3), 3);
  Rewind(opened.handle);
  ASSERT_EQ(Read(opened.handle, bytes, 4), 4);
  EXPECT_EQ(std::string(bytes, 4), "abcd");
  Close(opened.handle);
}

TEST(FileLayerTest, StepBackRereadsTheLastBytes) {
  Folder folder;
  const auto path = folder.path / "template.txt";
  WriteFile(path, "abcd");
  OpenResult opened = OpenExisting(path);
  ASSERT_TRUE(opened.ok) << opened.reason;

  char bytes[4] = {};
  ASSERT_EQ(Read(opened.handle, bytes, 3), 3);
  // Position 3 less 2 is 1, so a request for four bytes yields b, c and d. One step back from the
  // end then leaves just the d.
  StepBack(opened.handle, 2);
  ASSERT_EQ(Read(opened.handle, bytes, 4), 3);
  EXPECT_EQ(std::string(bytes, 3), "bcd");
  StepBack(opened.handle, 1);
  ASSERT_EQ(Read(opened.handle, bytes, 4), 1);
  EXPECT_EQ(bytes[0], 'd');
  EXPECT_EQ(Read(opened.handle, bytes, 4), 0);
  EXPECT_EQ(Read(opened.handle, bytes, 0), 0);
  Close(opened.handle);
}

// The template reader takes the rest of a file in reads of a mebibyte and more, and gives back
// what lies past the last line it was allowed to keep in one step.
TEST(FileLayerTest, LargeReadAndLargeStepBack) {
  Folder folder;
  const auto path = folder.path / "template.txt";
  std::string pattern(3 << 20, '\0');
  // The pattern repeats every 23 bytes, which divides no power of two, so a position wrong by a
  // mebibyte shows other letters.
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>('a' + i % 23);
  WriteFile(path, pattern);
  OpenResult opened = OpenExisting(path);
  ASSERT_TRUE(opened.ok) << opened.reason;

  // Sixteen bytes more than the file holds: the count must be 3145728, not the size asked for.
  std::string bytes(pattern.size() + 16, '\0');
  ASSERT_EQ(Read(opened.handle, bytes.data(), static_cast<std::int32_t>(bytes.size())),
            static_cast<std::int32_t>(pattern.size()));
  EXPECT_EQ(bytes.substr(0, pattern.size()), pattern);
  // From the end at 3145728, going back 2097153 bytes lands on 1048575, where the pattern reads
  // "fghi".
  StepBack(opened.handle, (2 << 20) + 1);
  ASSERT_EQ(Read(opened.handle, bytes.data(), 4), 4);
  EXPECT_EQ(bytes.substr(0, 4), pattern.substr((1 << 20) - 1, 4));
  Close(opened.handle);
}

TEST(FileLayerTest, LeavesTheFileFreeForWritersAfterClosing) {
  Folder folder;
  const auto path = folder.path / "template.txt";
  WriteFile(path, "abcd");
  OpenResult opened = OpenExisting(path);
  ASSERT_TRUE(opened.ok) << opened.reason;
  {
    // This writer shares reading and writing itself, so what turns it away is the sharing of the
    // handle opened above.
    OtherHandle writer(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_EQ(writer.handle, INVALID_HANDLE_VALUE) << "a writer got in while the file was read";
  }
  Close(opened.handle);
  // Asking for exclusive use also shows that Close left no handle of the reader behind.
  OtherHandle writer(path, GENERIC_WRITE, 0);
  EXPECT_NE(writer.handle, INVALID_HANDLE_VALUE);
}

}  // namespace
}  // namespace quillora::file
