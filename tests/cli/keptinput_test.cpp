#include <fcntl.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "cli/streams.h"
#include "tests/common/testsupport.h"

// What --all keeps of its input to read it again: a file is read again in place whatever its
// size; a pipe only up to the bound, past which it stops with a message before the disk fills.
namespace quillora::testing {
namespace {

using cli::ExitCode;
using cli::InputFailure;
using cli::InputSource;
using cli::KeptInput;

enum class Source { Pipe, File };

struct KeptCase {
  const char* name;
  Source source;
  std::size_t inputBytes;
  // Small bounds stand for the program's own: the input fits a pipe's buffer, so the test
  // writes it all before reading and needs no thread.
  std::size_t memoryBytes;
  std::uint64_t mostBytes;
  bool stops;
};

void PrintTo(const KeptCase& row, std::ostream* out) { *out << row.name; }

std::string MakeInput(std::size_t bytes) {
  std::string input;
  for (std::size_t k = 0; k < bytes; ++k) input += static_cast<char>('a' + k % 23);
  return input;
}

int OpenInput(Source source, const std::string& input, const TempFolder& folder) {
  if (source == Source::File) {
    WriteBytes(folder / "input", input);
#ifdef _WIN32
    return ::_wopen((folder / "input").c_str(), _O_RDONLY | _O_BINARY);
#else
    return ::open((folder / "input").c_str(), O_RDONLY | O_CLOEXEC);
#endif
  }
  int ends[2] = {-1, -1};
#ifdef _WIN32
  if (::_pipe(ends, 1 << 16, _O_BINARY) != 0) throw std::runtime_error("no pipe");
  const bool written = ::_write(ends[1], input.data(), static_cast<unsigned>(input.size())) ==
                       static_cast<int>(input.size());
  ::_close(ends[1]);
#else
  if (::pipe(ends) != 0) throw std::runtime_error("no pipe");
  const bool written =
      ::write(ends[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
  ::close(ends[1]);
#endif
  if (!written) throw std::runtime_error("the input does not fit the pipe");
  return ends[0];
}

// Reads the source to its end, as one pass of --all does.
InputFailure ReadAll(InputSource& source, std::string& read) {
  constexpr std::size_t PieceBytes = 1000;
  for (;;) {
    const char* bytes = nullptr;
    std::size_t got = 0;
    InputFailure failure = source.Next(PieceBytes, bytes, got);
    if (failure.exitCode != ExitCode::Success || got == 0) return failure;
    read.append(bytes, got);
  }
}

class KeptInputTest : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptInputTest, ReadsAgainOrStopsAtTheBound) {
  const KeptCase& row = GetParam();
  const std::string input = MakeInput(row.inputBytes);
  TempFolder folder;
  const int fd = OpenInput(row.source, input, folder);
  ASSERT_GE(fd, 0);
  {
    InputSource source(fd, KeptInput{"--all-styles", row.memoryBytes, row.mostBytes});
    std::string first;
    const InputFailure failure = ReadAll(source, first);
    if (row.stops) {
      EXPECT_EQ(failure.exitCode, ExitCode::IoError);
      EXPECT_EQ(failure.message,
                "standard input from a pipe or terminal goes past the " +
                    cli::SizeText(row.mostBytes) +
                    " that --all-styles keeps to read again; give the text as a file: "
                    "quillora-restyle --all-styles < FILE");
      // What was read before the bound went through its pass.
      EXPECT_LE(first.size(), row.mostBytes);
      EXPECT_EQ(first, input.substr(0, first.size()));
    } else {
      ASSERT_EQ(failure.exitCode, ExitCode::Success) << failure.message;
      EXPECT_EQ(first, input);
      for (int pass = 2; pass <= 3; ++pass) {
        ASSERT_EQ(source.Rewind().exitCode, ExitCode::Success);
        std::string again;
        ASSERT_EQ(ReadAll(source, again).exitCode, ExitCode::Success);
        EXPECT_EQ(again, input) << "pass " << pass;
      }
    }
  }
#ifdef _WIN32
  ::_close(fd);
#else
  ::close(fd);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptInputTest,
    ::testing::Values(KeptCase{"PipeInMemory", Source::Pipe, 4000, 5000, 9000, false},
                      // Kept in memory, then in the temporary file.
                      KeptCase{"PipeSpooled", Source::Pipe, 12000, 3000, 20000, false},
                      KeptCase{"PipeUpToTheBound", Source::Pipe, 9000, 3000, 9000, false},
                      KeptCase{"PipePastTheBound", Source::Pipe, 9001, 3000, 9000, true},
                      KeptCase{"PipeFarPastTheBoundInMemory", Source::Pipe, 30000, 30000, 2500,
                               true},
                      KeptCase{"FileFarPastTheBound", Source::File, 30000, 1000, 2500, false},
                      KeptCase{"EmptyPipe", Source::Pipe, 0, 1000, 1000, false}),
    [](const auto& row) { return std::string(row.param.name); });

struct SizeCase {
  std::uint64_t bytes;
  const char* text;
};

TEST(SizeTextTest, NamesWholeUnitsElseBytes) {
  for (const SizeCase& row :
       {SizeCase{std::uint64_t{1} << 30, "1 GiB"}, SizeCase{std::uint64_t{4} << 20, "4 MiB"},
        SizeCase{(std::uint64_t{3} << 30) + (std::uint64_t{1} << 20), "3073 MiB"},
        SizeCase{2500, "2500 bytes"}, SizeCase{0, "0 bytes"}}) {
    EXPECT_EQ(cli::SizeText(row.bytes), row.text);
  }
}

}  // namespace
}  // namespace quillora::testing
