/*
 * Loads templates from temporary folders and checks when the built-in alphabets stand in and when
 * the file's own lines do. One table of setups leaves something that cannot be opened, another a
 * file that opens, however little it holds. An Obstacle returned by a setup must be in place
 * before ReadTemplate or LoadAlphabets runs and stay alive until they return. Further tests cover
 * sharing with other handles, the working directory as the default place, and a line longer than
 * the reader accepts.
 */
#include "alphabets/loadalphabets.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "alphabets/builtinalphabets.h"
#include "tests/alphabets/templatefiles.h"

namespace quillora {
namespace {

using testing::Bom;
using testing::Hex;
using testing::Le;

std::vector<std::u16string> BuiltIns() {
  return std::vector<std::u16string>(BuiltInAlphabets.begin(), BuiltInAlphabets.end());
}

/// Something that keeps a template file from opening for as long as it lives.
class Obstacle {
 public:
  virtual ~Obstacle() = default;
};

#ifndef _WIN32
/// A child process holding a lock on the file until the obstacle goes.
class LockingChild : public Obstacle {
 public:
  // On Linux the two kinds do not see each other on a local file system, so a reader that tests
  // for one can miss the other.
  enum class Kind { FcntlWriteLock, FlockExclusive };

  // Returns only once the child has reported its lock through ready, so a test cannot open the
  // file too early. The child then sleeps on release.
  LockingChild(const std::filesystem::path& path, Kind kind) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("pipe failed");
    // A second process is needed because fcntl record locks belong to the process: a lock taken
    // here would not stop the same process from asking again with F_SETLK.
    child = ::fork();
    if (child == -1) throw std::runtime_error("fork failed");
    // The child has to close its copy of release[1]. While that stayed open, its read below would
    // never see the end of the pipe, even after the parent closed its own.
    if (child == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      // Opened after the fork, so the parent has no share in the open file description, to which a
      // flock belongs. It stays open until _exit, since closing it would drop the lock.
      const int fd = ::open(path.c_str(), O_RDWR);
      bool locked = false;
      if (fd != -1 && kind == Kind::FcntlWriteLock) {
        // With the other fields zero, start 0 and length 0 mean the whole file, however far it
        // grows.
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        locked = ::fcntl(fd, F_SETLK, &range) == 0;
      } else if (fd != -1) {
        locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      }
      const char answer = locked ? 'y' : 'n';
      (void)!::write(ready[1], &answer, 1);
      char ignored;
      (void)!::read(release[0], &ignored, 1);  // returns when the parent closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    // Starts as 'n' so that a child that dies before writing counts as a failure: the parent's
    // ready[1] is closed, so the read returns 0 and leaves this unchanged.
    char answer = 'n';
    (void)!::read(ready[0], &answer, 1);
    ::close(ready[0]);
    if (answer != 'y') throw std::runtime_error("the child could not lock the file");
  }
  // The close must come first: it ends the child's read and lets it exit. Waiting first would
  // leave both processes waiting for ever. After waitpid the lock is gone.
  ~LockingChild() override {
    ::close(release[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
  }

 private:
  pid_t child = -1;
  int release[2] = {-1, -1};
};

#endif

#ifdef _WIN32
/// Another handle of this same process with write access; its share mode admits everyone, so
/// it opens only while no one else holds the file without sharing writes.
class OwnWriteLock : public Obstacle {
 public:
  explicit OwnWriteLock(const std::filesystem::path& path)
      : handle(::CreateFileW(path.c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open for writing");
  }
  ~OwnWriteLock() override { ::CloseHandle(handle); }

 private:
  HANDLE handle;
};
#else
/// A write lock on another open file description of this same process.
class OwnWriteLock : public Obstacle {
 public:
  explicit OwnWriteLock(const std::filesystem::path& path)
      : fd(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    // Locks of this kind belong to the open file description, so two descriptors of one process
    // can conflict, which F_SETLK locks do not. The call does not wait: a lock held elsewhere
    // makes it fail and the constructor throw.
    if (fd == -1 || ::fcntl(fd, F_OFD_SETLK, &range) != 0) {
      throw std::runtime_error("cannot take the write lock");
    }
  }
  ~OwnWriteLock() override { ::close(fd); }

 private:
  int fd;
};
#endif

using Setup = std::function<std::unique_ptr<Obstacle>(const std::filesystem::path&)>;

// Writes a well-formed template of 8 bytes, 2 of mark and 3 units of 2, so that a refusal comes
// from what the setup does afterwards and not from the content.
std::unique_ptr<Obstacle> WriteTemplate(const std::filesystem::path& path) {
  testing::WriteBytes(path, Bom + Le(u"abc"));
  return nullptr;
}

struct UnopenableCase {
  const char* name;
  Setup setup;
  // Root passes permission checks, so a row that relies on them would open there and fail the
  // test.
  bool needsNonRoot = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing row would be shown as raw bytes.
void PrintTo(const UnopenableCase& row, std::ostream* out) { *out << row.name; }

class UnopenableTemplateTest : public ::testing::TestWithParam<UnopenableCase> {};

TEST_P(UnopenableTemplateTest, GivesTheBuiltInAlphabets) {
#ifndef _WIN32
  if (GetParam().needsNonRoot && ::geteuid() == 0) {
    GTEST_SKIP() << "running as root, which may read any file";
  }
#endif
  testing::TempFolder folder;
  const auto path = folder / "template.txt";
  // Held in a variable to keep the lock through both reads, and declared after folder so that it
  // is destroyed first.
  const auto obstacle = GetParam().setup(path);

  const TemplateResult result = ReadTemplate(path);
  EXPECT_FALSE(result.opened);
  EXPECT_FALSE(result.failure.empty());
  EXPECT_TRUE(result.alphabets.empty());
  const LoadedAlphabets loaded = LoadAlphabets(path);
  EXPECT_EQ(Hex(loaded.alphabets), Hex(BuiltIns()));
  EXPECT_EQ(loaded.source, AlphabetSource::BuiltIn);
  // Two separate opens of the path must give the same reason, so a row's state has to last through
  // both.
  EXPECT_EQ(loaded.openFailure, result.failure);
  EXPECT_TRUE(loaded.Complete());
}

std::vector<UnopenableCase> UnopenableCases() {
  std::vector<UnopenableCase> rows = {
      UnopenableCase{.name = "Missing",
                     .setup = [](const auto&) { return std::unique_ptr<Obstacle>(); }},
      UnopenableCase{.name = "Folder",
                     .setup =
                         [](const auto& path) {
                           std::filesystem::create_directory(path);
                           return std::unique_ptr<Obstacle>();
                         }},
      UnopenableCase{.name = "WriteLockOnOtherOpenFile",
                     .setup = [](const auto& path) -> std::unique_ptr<Obstacle> {
                       WriteTemplate(path);
                       return std::make_unique<OwnWriteLock>(path);
                     }}};
#ifndef _WIN32
  rows.insert(
      rows.end(),
      {// Opening a FIFO for reading would wait for a writer: it must be refused at once.
       UnopenableCase{.name = "Fifo",
                      .setup =
                          [](const auto& path) {
                            // Mode 0600 lets the owner read, so the refusal rests on the kind of
                            // file and not on permissions.
                            if (::mkfifo(path.c_str(), 0600) != 0)
                              throw std::runtime_error("mkfifo");
                            return std::unique_ptr<Obstacle>();
                          }},
       UnopenableCase{.name = "SymlinkToDevZero",
                      .setup =
                          [](const auto& path) {
                            // The target opens and yields zero bytes without end, so the link has
                            // to be judged by what it leads to.
                            std::filesystem::create_symlink("/dev/zero", path);
                            return std::unique_ptr<Obstacle>();
                          }},
       UnopenableCase{.name = "DanglingSymlink",
                      .setup =
                          [](const auto& path) {
                            std::filesystem::create_symlink(path.parent_path() / "absent", path);
                            return std::unique_ptr<Obstacle>();
                          }},
       UnopenableCase{.name = "NoReadPermission",
                      .setup =
                          [](const auto& path) {
                            WriteTemplate(path);
                            std::filesystem::permissions(path, std::filesystem::perms::none);
                            return std::unique_ptr<Obstacle>();
                          },
                      .needsNonRoot = true},
       UnopenableCase{.name = "FcntlWriteLockInOtherProcess",
                      .setup = [](const auto& path) -> std::unique_ptr<Obstacle> {
                        WriteTemplate(path);
                        return std::make_unique<LockingChild>(path,
                                                              LockingChild::Kind::FcntlWriteLock);
                      }},
       UnopenableCase{.name = "FlockExclusiveInOtherProcess",
                      .setup = [](const auto& path) -> std::unique_ptr<Obstacle> {
                        WriteTemplate(path);
                        return std::make_unique<LockingChild>(path,
                                                              LockingChild::Kind::FlockExclusive);
                      }}});
#endif
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Entries, UnopenableTemplateTest, ::testing::ValuesIn(UnopenableCases()),
                         [](const ::testing::TestParamInfo<UnopenableCase>& row) {
                           return row.param.name;
                         });

struct OpenableCase {
  const char* name;
  std::function<void(const std::filesystem::path&)> setup;
  std::vector<std::u16string> expected;
};

void PrintTo(const OpenableCase& row, std::ostream* out) { *out << row.name; }

class OpenableTemplateTest : public ::testing::TestWithParam<OpenableCase> {};

// A file that opens replaces the built-in alphabets even when it holds no line.
TEST_P(OpenableTemplateTest, GivesItsOwnLinesOnly) {
  testing::TempFolder folder;
  const auto path = folder / "template.txt";
  GetParam().setup(path);
  const LoadedAlphabets loaded = LoadAlphabets(path);
  EXPECT_EQ(Hex(loaded.alphabets), Hex(GetParam().expected));
  EXPECT_EQ(loaded.source, AlphabetSource::TemplateFile);
  EXPECT_TRUE(loaded.openFailure.empty());
  EXPECT_TRUE(loaded.Complete());
}

std::vector<OpenableCase> OpenableCases() {
  // Three files without text: no bytes, one byte that is half of the mark, and the mark alone.
  // Each gives no line at all, not one empty line.
  std::vector<OpenableCase> rows = {
      OpenableCase{.name = "Empty",
                   .setup = [](const auto& path) { testing::WriteBytes(path, ""); },
                   .expected = {}},
      OpenableCase{.name = "OneByte",
                   .setup = [](const auto& path) { testing::WriteBytes(path, "\xFF"); },
                   .expected = {}},
      OpenableCase{.name = "BomOnly",
                   .setup = [](const auto& path) { testing::WriteBytes(path, Bom); },
                   .expected = {}},
  };
#ifndef _WIN32
  rows.push_back(OpenableCase{.name = "SymlinkToFile",
                              .setup =
                                  [](const auto& path) {
                                    testing::WriteBytes(path.parent_path() / "real.txt",
                                                        Bom + Le(u"abc"));
                                    // The link text is relative, so it resolves from the folder
                                    // that holds the link, not from the working directory.
                                    std::filesystem::create_symlink("real.txt", path);
                                  },
                              .expected = {u"abc"}});
#endif
  rows.insert(rows.end(), {OpenableCase{.name = "ReadOnlyFile",
                                        .setup =
                                            [](const auto& path) {
                                              testing::WriteBytes(path, Bom + Le(u"abc"));
                                              // Leaves only the owner's read bit, so a reader that
                                              // also asked for write access would be refused,
                                              // unless it runs as root.
                                              std::filesystem::permissions(
                                                  path, std::filesystem::perms::owner_read);
                                            },
                                        .expected = {u"abc"}}});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Entries, OpenableTemplateTest, ::testing::ValuesIn(OpenableCases()),
                         [](const ::testing::TestParamInfo<OpenableCase>& row) {
                           return row.param.name;
                         });

// Other readers may hold the file too: only a writer keeps it from opening.
TEST(TemplateSharingTest, ReadLocksOfOthersDoNotStopIt) {
  testing::TempFolder folder;
  const auto path = folder / "template.txt";
  testing::WriteBytes(path, Bom + Le(u"abc"));
#ifdef _WIN32
  // This handle shares reading only, so the load works only if it asks for no write access and
  // itself admits other readers.
  HANDLE other = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Hex(LoadAlphabets(path).alphabets), Hex(std::vector<std::u16string>{u"abc"}));
  ::CloseHandle(other);
#else
  const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_NE(other, -1);
  struct flock range {};
  // Shared locks of both kinds are taken. They get along with other shared locks, but would stop a
  // reader that asked for an exclusive one.
  range.l_type = F_RDLCK;
  range.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &range), 0);
  ASSERT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);

  EXPECT_EQ(Hex(LoadAlphabets(path).alphabets), Hex(std::vector<std::u16string>{u"abc"}));
  ::close(other);
#endif
}

TEST(TemplateSharingTest, FileIsFreeForWritersAfterReading) {
  testing::TempFolder folder;
  const auto path = folder / "template.txt";
  testing::WriteBytes(path, Bom + Le(u"abc\ndef"));
  ASSERT_TRUE(ReadTemplate(path).opened);
  EXPECT_NO_THROW(OwnWriteLock{path});
}

class WorkingDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path);
  }
  // The current directory belongs to the whole process. This runs before the members are
  // destroyed, so the process has left the folder by the time folder goes.
  void TearDown() override { std::filesystem::current_path(previous); }

  testing::TempFolder folder;
  std::filesystem::path previous;
};

TEST_F(WorkingDirectoryTest, TemplateIsTakenFromTheWorkingDirectory) {
  testing::WriteBytes(folder / "template.txt", Bom + Le(u"abc\r\nxyz"));
  // CR LF is one line end: the text gives two lines with no empty one between them.
  EXPECT_EQ(Hex(LoadAlphabets().alphabets), Hex(std::vector<std::u16string>{u"abc", u"xyz"}));
}

TEST_F(WorkingDirectoryTest, NoTemplateInTheWorkingDirectoryGivesBuiltIns) {
  std::filesystem::create_directory(folder / "elsewhere");
  testing::WriteBytes(folder / "elsewhere" / "template.txt", Bom + Le(u"abc"));
  EXPECT_EQ(Hex(LoadAlphabets().alphabets), Hex(BuiltIns()));
}

class LineMemoryTest : public ::testing::TestWithParam<BlockMode> {};

TEST_P(LineMemoryTest, KeepsTheAlphabetsBeforeTheLineAndClosesTheFile) {
  testing::TempFolder folder;
  const auto path = folder / "template.txt";
  // The third line has 5000 units against a limit of 4096. "abc" and "def" are complete before it
  // and are kept, while "ghi" after it is not reached.
  testing::WriteBytes(path, Bom + Le(u"abc\r\ndef\n" + std::u16string(5000, u'w') + u"\nghi"));
  // Taken for comparison after the read: POSIX hands out the lowest unused number, so a descriptor
  // left open would change the answer.
  const int freeBefore = testing::LowestFreeDescriptor();

  const TemplateResult result =
      ReadTemplate(path, ReaderOptions{.blockMode = GetParam(), .lineUnitLimit = 4096});

  EXPECT_TRUE(result.opened);
  EXPECT_NE(result.shortfall, ReadShortfall::None);
  EXPECT_EQ(result.shortfall, ReadShortfall::OutOfMemory);
  EXPECT_EQ(Hex(result.alphabets), Hex(std::vector<std::u16string>{u"abc", u"def"}));
  // The result is still in scope here, so ReadTemplate itself must have closed the file, not the
  // destruction of its result.
  EXPECT_EQ(testing::LowestFreeDescriptor(), freeBefore) << "the file was left open";
  EXPECT_NO_THROW(OwnWriteLock{path});
}

INSTANTIATE_TEST_SUITE_P(Modes, LineMemoryTest,
                         ::testing::Values(BlockMode::WithBlock, BlockMode::WithoutBlock),
                         [](const ::testing::TestParamInfo<BlockMode>& row) {
                           return row.param == BlockMode::WithBlock ? "WithBlock" : "WithoutBlock";
                         });

}  // namespace
}  // namespace quillora
