/*
 * Measures the command-line program as whole processes, and its UTF-8 checks and byte passes
 * inside this process. main writes the input files, lets the program produce styled files for cat
 * to read as floors, registers the benchmarks and hands ratio rows to RunAndPrintRatios. Those
 * rows find their benchmarks by full name, including the suffixes the library adds. Timed commands
 * go through Run, which spawns them with redirected input; memory rows go through
 * StreamPeakMemory, which feeds the child itself and reads a figure back over a second pipe. The
 * input files must exist before anything runs, since the benchmarks only open them.
 */
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/common/englishtext.h"
#include "bench/common/ratioreporter.h"
#include "engine/applyalphabet.h"
#include "styles/streamrestyler.h"
#include "tests/common/testsupport.h"
#include "text/utf8validate.h"

// POSIX leaves this declaration to the program. Start passes it on, so that children get the same
// environment as the bench.
extern char** environ;

namespace {

using quillora::testing::AppendUtf8;

// The least size of the two large input files; WriteInput writes whole blocks and may go slightly
// past it.
constexpr std::size_t FileBytes = std::size_t{256} << 20;

// main fills these four before it builds its table of rows. The table keeps addresses of some of
// them, so they must not change while the benchmarks run.
std::filesystem::path mixedPath;
std::filesystem::path asciiPath;
std::filesystem::path longLinePath;
std::filesystem::path emptyPath;

// Mostly English-like ASCII with accented Latin, Greek, Cyrillic, CJK and emoji mixed in:
// about 8 in 100 characters take more than one byte.
std::string MixedBlock(std::size_t bytes) {
  // The seed is fixed and the standard defines this generator's sequence, so every run measures
  // the same text, and a smaller block is the beginning of a larger one.
  std::mt19937 random(42);
  static constexpr char32_t Others[] = {0x00E9, 0x00FC, 0x00DF, 0x03B1, 0x03A9, 0x0416,
                                        0x0436, 0x4E2D, 0x6587, 0x3042, 0x20AC, 0x1F600};
  std::string block;
  // The size is tested before a whole character is added, so no character is split and the result
  // can be up to 3 bytes too long: with one byte to go, a 4-byte emoji ends 3 past the mark.
  while (block.size() < bytes) {
    // Out of 100 picks, 30 give a capital, 46 a small letter, 14 a space, 2 a line break and 8 one
    // of the characters in Others.
    const auto pick = static_cast<unsigned>(random() % 100);
    if (pick < 30) {
      AppendUtf8(static_cast<char32_t>(U'A' + random() % 26), block);
    } else if (pick < 76) {
      AppendUtf8(static_cast<char32_t>(U'a' + random() % 26), block);
    } else if (pick < 90) {
      AppendUtf8(U' ', block);
    } else if (pick < 92) {
      AppendUtf8(U'\n', block);
    } else {
      AppendUtf8(Others[random() % std::size(Others)], block);
    }
  }
  return block;
}

// Repeats `block` until at least FileBytes are written: a 4 MiB block takes 64 rounds. The block
// must not be empty, or `written` would never grow.
bool WriteInput(const std::filesystem::path& path, const std::string& block) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::size_t written = 0; written < FileBytes; written += block.size()) {
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  return static_cast<bool>(out);
}

// The longest line a template holds: the mark, then U+24B6 up to the byte budget.
bool WriteLongLineTemplate(const std::filesystem::path& path) {
  // FF FE marks little-endian UTF-16, which is why U+24B6 is appended below with its low byte
  // first, as B6 24.
  std::string bytes = "\xFF\xFE";
  // The 2-byte mark and 33,554,431 units of 2 bytes make exactly 64 MiB, so the string never has
  // to grow past this reservation.
  bytes.reserve(std::size_t{64} << 20);
  while (bytes.size() < (std::size_t{64} << 20)) bytes += "\xB6\x24";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Reaps the child and accepts only a normal exit with status 0; a child ended by a signal counts
// as failed.
bool Wait(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Spawns the command, looked up through PATH when its name has no slash, and returns its pid or
// -1. It destroys `actions` whether or not the spawn worked, so the caller initialises a set for
// each call and must not touch it afterwards.
pid_t Start(const std::vector<std::string>& command, posix_spawn_file_actions_t& actions) {
  // argv must hold writable pointers, so the words are copied first. The pointers lead into
  // `words`, which must stay unchanged until the spawn returns; the null pointer ends the list.
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// Runs a program with `input` as standard input and /dev/null as standard output; with
// `piped`, the input comes through a pipe from cat instead.
bool Run(const std::vector<std::string>& command, const std::filesystem::path& input, bool piped) {
  int pipeFds[2] = {-1, -1};
  pid_t feeder = -1;
  if (piped) {
    // Close-on-exec keeps the raw pipe ends out of both children. If the command inherited the
    // write end, it would hold its own input open and never see the end of it.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t feed;
    posix_spawn_file_actions_init(&feed);
    // The duplicate made on descriptor 1 does not carry the close-on-exec flag, so it is the one
    // end that cat keeps.
    posix_spawn_file_actions_adddup2(&feed, pipeFds[1], 1);
    feeder = Start({"cat", input.string()}, feed);
    ::close(pipeFds[1]);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (piped) {
    // The parent has closed its own write end by now, so the command reaches the end of its input
    // as soon as cat exits.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const pid_t pid = Start(command, actions);
  // With the parent's read end closed, the command holds the only one. If it exits early, cat's
  // writes fail instead of blocking on a pipe that nobody reads.
  if (piped) ::close(pipeFds[0]);
  // A pid of -1 must not reach waitpid, which would take it as any child and could reap cat
  // instead.
  const bool ok = pid > 0 && Wait(pid);
  // The feeder's wait stands before `ok`, so cat is reaped even when the command has failed.
  return (feeder < 0 || Wait(feeder)) && ok;
}

// The input comes as a pointer to a path that must outlive the run. The first failure ends the
// benchmark, so a broken command does not show up as a fast one.
void BM_Command(benchmark::State& state, std::vector<std::string> command,
                const std::filesystem::path* input, bool piped) {
  for (auto _ : state) {
    if (!Run(command, *input, piped)) {
      state.SkipWithError(("failed: " + command[0]).c_str());
      break;
    }
  }
  // This overload reports a missing file through `error` instead of throwing, and the row then
  // counts 0 bytes.
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(*input, error);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(error ? 0 : bytes));
}

// Runs a program with `input` as standard input and `output` as standard output, to make
// a floor's input: a file the size of a restyler's outcome.
bool RunInto(const std::vector<std::string>& command, const std::filesystem::path& input,
             const std::filesystem::path& output) {
  // The child opens both files itself while it is being spawned. A command that fails midway can
  // therefore leave an empty or partial output file behind.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t pid = Start(command, actions);
  return pid > 0 && Wait(pid);
}

// A program given many arguments and no input: the cost of taking them.
void BM_Arguments(benchmark::State& state, std::vector<std::string> command) {
  // Reading /dev/null ends at once, so the time is that of starting the program and handling its
  // arguments.
  const std::filesystem::path none = "/dev/null";
  for (auto _ : state) {
    if (!Run(command, none, false)) {
      state.SkipWithError(("failed: " + command[0]).c_str());
      break;
    }
  }
}

// Streams `total` bytes, `block` over and over, through a pipe into `command` (standard
// output /dev/null) and returns the program's peak resident set in bytes, or -1 on failure.
// The stream is made as it goes, so no file of that size is needed.
double StreamPeakMemory(const std::vector<std::string>& command, const std::string& block,
                        std::uint64_t total) {
  // Two pipes: this one carries the stream to the child, and reportFds brings the measured figure
  // back.
  int inputFds[2] = {-1, -1};
  int reportFds[2] = {-1, -1};
  if (::pipe2(inputFds, O_CLOEXEC) != 0) return -1;
  if (::pipe2(reportFds, O_CLOEXEC) != 0) {
    ::close(inputFds[0]);
    ::close(inputFds[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inputFds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Descriptors 0 and 1 already carry the stream and the discarded output, so the report gets 3
  // and standard error stays as it is.
  posix_spawn_file_actions_adddup2(&actions, reportFds[1], 3);
  // The measuring helper is the program that is spawned, with the whole command as its arguments.
  std::vector<std::string> measured = {QUILLORA_PEAK_MEMORY_PATH};
  measured.insert(measured.end(), command.begin(), command.end());
  const pid_t pid = Start(measured, actions);
  ::close(inputFds[0]);
  ::close(reportFds[1]);
  // The two ends given to the child are closed here by now. Otherwise a write could block after
  // the child has gone, and the report pipe would never reach its end.
  bool sent = pid > 0;
  // With a total of 0, as in the template rows, nothing is written and the child finds its input
  // empty; `block` may then be empty too.
  for (std::uint64_t written = 0; sent && written < total;) {
    // The last write is cut to what is left, so `total` need not be a multiple of the block's
    // size.
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), total - written));
    const ssize_t put = ::write(inputFds[1], block.data(), count);
    if (put < 0 && errno == EINTR) continue;
    // main ignores SIGPIPE, so a child that stops reading shows up here as a failed write. The
    // loop then ends, and the child is still read from and reaped before -1 is returned.
    sent = put > 0;
    if (sent) written += static_cast<std::uint64_t>(put);
  }
  ::close(inputFds[1]);
  // The stream has to be closed before this read: a child still waiting for input could keep the
  // report pipe open, and neither side would go on.
  std::string report;
  char buffer[64];
  for (ssize_t got; (got = ::read(reportFds[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    report.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(reportFds[0]);
  // Wait comes before the tests of `sent` and the report, so a child that was started is reaped
  // even if the stream broke off.
  if (pid <= 0 || !Wait(pid) || !sent || report.empty()) return -1;
  return std::stod(report);
}

// Publishes the peak as the counter "peak_rss", which the ratio rows in main address by ending a
// benchmark's name in "@peak_rss". Only the last iteration's figure is kept; the rows run a single
// one.
void BM_PeakMemory(benchmark::State& state, std::vector<std::string> command, std::string block,
                   std::uint64_t total) {
  double peak = 0;
  for (auto _ : state) {
    peak = StreamPeakMemory(command, block, total);
    if (peak < 0) {
      state.SkipWithError(("failed: " + command[0]).c_str());
      break;
    }
  }
  state.counters["peak_rss"] = peak;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(total));
}

// The in-process rows: one vector path at a time over 1 MiB of each input class.
constexpr std::size_t BlockBytes = std::size_t{1} << 20;

// Both blocks are built on the first call, whichever is asked for, and then shared, so the
// benchmarks of one input class read the very same bytes.
const std::string& Block(bool mixed) {
  static const std::string ascii = quillora::bench::EnglishText(BlockBytes).substr(0, BlockBytes);
  static const std::string mixedBlock = [] {
    // MixedBlock returns at least BlockBytes bytes, so index BlockBytes is at most the string's
    // size. If it equals the size, the string's terminating zero is read, which is no continuation
    // byte, and nothing is cut.
    std::string block = MixedBlock(BlockBytes);
    // Cut where a character starts, so the block is valid UTF-8 to its end.
    std::size_t end = BlockBytes;
    while ((static_cast<unsigned char>(block[end]) & 0xC0) == 0x80) --end;
    // If the cut falls on the third byte of a character, `end` has stepped back two places by now
    // and the whole character is dropped.
    block.resize(end);
    return block;
  }();
  return mixed ? mixedBlock : ascii;
}

// Counts the input's size for the copy, the checks and the passes alike, so their rates can be set
// side by side.
void SetBlockBytes(benchmark::State& state, const std::string& block) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(block.size()));
}

// The floor of both: a copy of the same bytes.
void BM_Memcpy(benchmark::State& state, bool mixed) {
  const std::string& block = Block(mixed);
  std::vector<char> out(block.size());
  for (auto _ : state) {
    std::memcpy(out.data(), block.data(), block.size());
    benchmark::DoNotOptimize(out.data());
    // Nothing reads `out`, so without this barrier and the one above the compiler could drop the
    // copy.
    benchmark::ClobberMemory();
  }
  SetBlockBytes(state, block);
}

// The block is valid to its end, so a check has to go through all of it; an invalid byte would let
// it stop early and look fast.
void BM_Utf8Check(benchmark::State& state, quillora::text::Utf8Check check, bool mixed) {
  const std::string& block = Block(mixed);
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillora::text::Utf8ValidLength(block.data(), block.size(), check));
  }
  SetBlockBytes(state, block);
}

// The byte table's restyler with an alphabet whose ASCII outcomes are all ASCII, so that every
// byte goes through `pass`.
void BM_BytePass(benchmark::State& state, quillora::styles::BytePass pass, bool mixed) {
  const std::string& block = Block(mixed);
  // Compiled once outside the loop, so the time is that of restyling and not of building the
  // tables.
  const quillora::CompiledAlphabet compiled(u"ZYXWVUTSRQPONMLKJIHGFEDCBA", true);
  std::vector<char> out(
      quillora::styles::AsciiStreamRestyler(compiled, pass).MaxOutputBytes(block.size()));
  for (auto _ : state) {
    // Made anew in each round, so no state left from one pass over the block reaches the next.
    quillora::styles::AsciiStreamRestyler restyler(compiled, pass);
    benchmark::DoNotOptimize(restyler.Restyle(block.data(), block.size(), out.data()));
    benchmark::ClobberMemory();
  }
  SetBlockBytes(state, block);
}

// "UTF-8 check (AVX2)" becomes "UTF_8_check_AVX2".
std::string PathBenchmark(const char* base, std::string_view path, bool mixed) {
  // Each run of other characters becomes one underscore: the " (" before AVX2 gives one, and the
  // one from the closing bracket is removed at the end. With base "BM_" and mixed input the result
  // is "BM_UTF_8_check_AVX2/mixed". The base must not be empty, since name.back() is read.
  std::string name = base;
  for (char c : path) {
    // The cast is needed because isalnum is undefined for negative values other than EOF, which a
    // plain char can hold.
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      name += c;
    } else if (name.back() != '_') {
      name += '_';
    }
  }
  if (name.back() == '_') name.pop_back();
  return name + (mixed ? "/mixed" : "/ascii");
}

}  // namespace

int main(int argc, char** argv) {
  // A program that stops reading early fails its row instead of ending the bench.
  ::signal(SIGPIPE, SIG_IGN);
  // The optional lets the constructor throw inside the try block while the folder object lives on
  // to the end of main.
  std::optional<quillora::testing::TempFolder> folder;
  try {
    folder.emplace("quillora-bench-");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  // The rows below keep the addresses of three of these locals. That holds because the benchmarks
  // run inside main, before it returns.
  const std::filesystem::path englishPath = *folder / "english.txt";
  const std::filesystem::path boldPath = *folder / "bold.txt";
  const std::filesystem::path strikePath = *folder / "strike.txt";
  const std::filesystem::path boldStrikePath = *folder / "boldstrike.txt";
  mixedPath = *folder / "mixed.txt";
  asciiPath = *folder / "ascii.txt";
  longLinePath = *folder / "longline.txt";
  emptyPath = *folder / "empty.txt";
  // The blocks are 4 MiB, repeated by WriteInput to 256 MiB. Opening the last stream is enough to
  // create the empty file.
  if (!WriteInput(mixedPath, MixedBlock(std::size_t{4} << 20)) ||
      !WriteInput(asciiPath, quillora::bench::EnglishText(std::size_t{4} << 20)) ||
      !WriteLongLineTemplate(longLinePath) || !std::ofstream(emptyPath)) {
    std::fprintf(stderr, "cannot write the inputs in %s\n", folder->path.c_str());
    return 1;
  }
  const std::string restyle = QUILLORA_RESTYLE_PATH;
  // 64 MiB of English-like text, and the outcomes of three styles on it, for their floors: a
  // style that cannot run leaves its file missing and its rows fail.
  {
    // The inner scope closes the file, and so flushes it, before the program reads it below: 16
    // blocks of 4 MiB.
    std::ofstream english(englishPath, std::ios::binary | std::ios::trunc);
    const std::string block = quillora::bench::EnglishText(std::size_t{4} << 20);
    for (int k = 0; k < 16; ++k)
      english.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  RunInto({restyle, "-s", "bold"}, englishPath, boldPath);
  // A partial outcome is removed so that its cat row fails instead of timing a file that is too
  // short.
  if (!RunInto({restyle, "-s", "strike"}, englishPath, strikePath))
    std::filesystem::remove(strikePath);
  if (!RunInto({restyle, "-s", "bold,strike"}, englishPath, boldStrikePath))
    std::filesystem::remove(boldStrikePath);
  // One timed command. Its name must match the one used in the ratio rows at the end of main.
  struct Row {
    std::string name;
    std::vector<std::string> command;
    const std::filesystem::path* input;
    bool piped;
  };
  // The commands take copies of longLinePath, while the inputs are kept by address, so the paths
  // have to be set before this table. The alphabet of 64 units is there to time one that reaches
  // beyond ASCII.
  const Row rows[] = {
      {"BM_Restyle/ascii", {restyle, "-i"}, &asciiPath, false},
      {"BM_RestyleDecorative/ascii", {restyle, "-a", "10", "-i"}, &asciiPath, false},
      {"BM_Cat/ascii", {"cat"}, &asciiPath, false},
      {"BM_Restyle/mixed", {restyle, "-i"}, &mixedPath, false},
      {"BM_RestyleDecorative/mixed", {restyle, "-a", "10", "-i"}, &mixedPath, false},
      {"BM_RestyleLongAlphabet/mixed",
       {restyle, "-i", "-A", std::string(64, 'x')},
       &mixedPath,
       false},
      {"BM_RestylePiped/mixed", {restyle, "-i"}, &mixedPath, true},
      {"BM_RestyleDecorativePiped/mixed", {restyle, "-a", "10", "-i"}, &mixedPath, true},
      {"BM_Cat/mixed", {"cat"}, &mixedPath, false},
      {"BM_CatPiped/mixed", {"cat"}, &mixedPath, true},
      {"BM_Iconv/mixed", {"iconv", "-f", "UTF-8", "-t", "UTF-16LE"}, &mixedPath, false},
      {"BM_CheckTemplate/longLine", {restyle, "--check-template", longLinePath}, &emptyPath, false},
      {"BM_LoadTemplate/longLine", {restyle, "-t", longLinePath, "-a", "1"}, &emptyPath, false},
      {"BM_StyleBold/english", {restyle, "-s", "bold"}, &englishPath, false},
      {"BM_CatOutcome/bold", {"cat"}, &boldPath, false},
      {"BM_StyleStrike/english", {restyle, "-s", "strike"}, &englishPath, false},
      {"BM_CatOutcome/strike", {"cat"}, &strikePath, false},
      {"BM_StyleBoldStrike/english", {restyle, "-s", "bold,strike"}, &englishPath, false},
      {"BM_CatOutcome/boldStrike", {"cat"}, &boldStrikePath, false},
  };
  // The work is done in child processes, which this process's CPU time would miss, so real time is
  // used. The two settings add "/iterations:3/real_time" to the name, and the ratio rows have to
  // spell that out.
  for (const Row& row : rows) {
    benchmark::RegisterBenchmark(row.name.c_str(), BM_Command, row.command, row.input, row.piped)
        ->Iterations(3)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  // Whole blocks keep every character whole where one block meets the next.
  const std::string streamBlock = MixedBlock(std::size_t{1} << 20);
  // About two thousand times the 1 MiB input below. A program that streams needs the same memory
  // for both, while one that gathers its input would show it at once.
  const std::uint64_t streamBytes = std::uint64_t{2} << 30;
  benchmark::RegisterBenchmark("BM_PeakMemory/stream2GiB", BM_PeakMemory,
                               std::vector<std::string>{restyle, "-i"}, streamBlock, streamBytes)
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  // The total is the block's own size, so the stream is one whole block with no character cut.
  benchmark::RegisterBenchmark("BM_PeakMemory/input1MiB", BM_PeakMemory,
                               std::vector<std::string>{restyle, "-i"}, streamBlock,
                               std::uint64_t{streamBlock.size()})
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  // --all keeps piped input for its later passes: in memory up to a bound, then in a file.
  const std::vector<std::string> keepAll = {restyle, "--all", "-A", "xy"};
  benchmark::RegisterBenchmark("BM_PeakMemoryAll/stream256MiB", BM_PeakMemory, keepAll, streamBlock,
                               std::uint64_t{256} << 20)
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_PeakMemoryAll/input8MiB", BM_PeakMemory, keepAll, streamBlock,
                               std::uint64_t{8} << 20)
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  // The 64 MiB one-line template: explaining it against loading it to restyle nothing.
  benchmark::RegisterBenchmark("BM_PeakMemory/checkTemplateLongLine", BM_PeakMemory,
                               std::vector<std::string>{restyle, "--check-template", longLinePath},
                               std::string(), std::uint64_t{0})
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  // Runs on the same file and the same empty input as the row above, so the two peaks differ only
  // by what the program does with the template.
  benchmark::RegisterBenchmark("BM_PeakMemory/loadTemplateLongLine", BM_PeakMemory,
                               std::vector<std::string>{restyle, "-t", longLinePath, "-a", "1"},
                               std::string(), std::uint64_t{0})
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  // Argument parsing must be linear in the arguments' size: 100k TEXT arguments against echo.
  std::vector<std::string> restyleArguments = {restyle, "-a", "circled"};
  // echo is given the same 100,000 words, so its time covers starting a process and handing them
  // over.
  std::vector<std::string> echoArguments = {"/bin/echo"};
  // Systems limit the total size of arguments. Each "A" takes 2 bytes plus its pointer, about 1 MB
  // in all with 8-byte pointers; a much larger count could make the spawn fail.
  for (int k = 0; k < 100000; ++k) {
    restyleArguments.emplace_back("A");
    echoArguments.emplace_back("A");
  }
  benchmark::RegisterBenchmark("BM_Arguments/restyle100k", BM_Arguments, restyleArguments)
      ->Iterations(3)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Arguments/echo100k", BM_Arguments, echoArguments)
      ->Iterations(3)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  // These rows divide the measured value by its floor, so their limit is an upper one. The list
  // passed at the end divides the other way: 50 ms for cat against 160 ms for restyle gives 0.31
  // there, which is within the 0.25 that stands for 4x.
  std::vector<quillora::bench::FloorRatio> floors;
  for (const bool mixed : {false, true}) {
    const std::string input = mixed ? "mixed-script" : "ASCII";
    const std::string floor = mixed ? "BM_Memcpy/mixed" : "BM_Memcpy/ascii";
    benchmark::RegisterBenchmark(floor.c_str(), BM_Memcpy, mixed);
    for (const quillora::text::Utf8Check check : quillora::text::AllUtf8Checks) {
      // A path this processor cannot run gets neither a benchmark nor a ratio row, so no row
      // refers to a benchmark that was not registered.
      if (!quillora::text::CanRun(check)) continue;
      const std::string bench = PathBenchmark("BM_", quillora::text::Utf8CheckName(check), mixed);
      benchmark::RegisterBenchmark(bench.c_str(), BM_Utf8Check, check, mixed);
      // These benchmarks set no fixed iterations or real time, so their names carry no suffix and
      // are used as registered. The limit 0 goes with labels that name no limit.
      floors.push_back(
          {std::string(quillora::text::Utf8CheckName(check)) + " vs memcpy, " + input + ", 1 MiB",
           bench, floor, 0});
    }
    // The byte passes share the memcpy floor of the same input class with the checks above.
    for (const quillora::styles::BytePass pass : quillora::styles::AllBytePasses) {
      if (!quillora::styles::CanRun(pass)) continue;
      const std::string bench = PathBenchmark("BM_", quillora::styles::BytePassName(pass), mixed);
      benchmark::RegisterBenchmark(bench.c_str(), BM_BytePass, pass, mixed);
      floors.push_back({std::string(quillora::styles::BytePassName(pass)) +
                            " restyler vs memcpy, " + input + ", 1 MiB",
                        bench, floor, 0});
    }
  }
  // "@peak_rss" picks the counter instead of the time, and "iterations:1" matches the single
  // iteration set above.
  floors.push_back({"peak memory, restyle -i of a 2 GiB piped stream / of 1 MiB (<= 1.1x)",
                    "BM_PeakMemory/stream2GiB/iterations:1/real_time@peak_rss",
                    "BM_PeakMemory/input1MiB/iterations:1/real_time@peak_rss", 1.1});
  floors.push_back({"peak memory, --all of a 256 MiB piped stream / of 8 MiB (<= 1.1x)",
                    "BM_PeakMemoryAll/stream256MiB/iterations:1/real_time@peak_rss",
                    "BM_PeakMemoryAll/input8MiB/iterations:1/real_time@peak_rss", 1.1});
  floors.push_back(
      {"peak memory, --check-template / -t FILE -a 1, 64 MiB one-line template (<= 1.5x)",
       "BM_PeakMemory/checkTemplateLongLine/iterations:1/real_time@peak_rss",
       "BM_PeakMemory/loadTemplateLongLine/iterations:1/real_time@peak_rss", 1.5});
  // The floor is cat on the styled outcome, not on the English input, so both sides handle the
  // same number of output bytes.
  floors.push_back({"restyle -s bold of 64 MiB English / cat of its outcome (<= 2x)",
                    "BM_StyleBold/english/iterations:3/real_time",
                    "BM_CatOutcome/bold/iterations:3/real_time", 2});
  floors.push_back({"restyle -s strike of 64 MiB English / cat of its outcome (<= 5x)",
                    "BM_StyleStrike/english/iterations:3/real_time",
                    "BM_CatOutcome/strike/iterations:3/real_time", 5});
  floors.push_back({"restyle -s bold,strike of 64 MiB English / cat of its outcome (<= 2.5x)",
                    "BM_StyleBoldStrike/english/iterations:3/real_time",
                    "BM_CatOutcome/boldStrike/iterations:3/real_time", 2.5});
  floors.push_back({"restyle -a circled / /bin/echo, 100k TEXT arguments (<= 5x)",
                    "BM_Arguments/restyle100k/iterations:3/real_time",
                    "BM_Arguments/echo100k/iterations:3/real_time", 5});
  // Adds the suffix that the library gives to rows with 3 iterations and real time: "BM_Cat/ascii"
  // becomes "BM_Cat/ascii/iterations:3/real_time". Changing the iterations of the table's rows
  // means changing this too.
  const auto name = [](const std::string& row) { return row + "/iterations:3/real_time"; };
  // Each row: the floor's time over quillora-restyle's, so "at least 0.25" is "at most 4x".
  return quillora::bench::RunAndPrintRatios(
      argc, argv,
      {{"cat / restyle -i, ASCII file (<= 4x cat)", name("BM_Restyle/ascii"), name("BM_Cat/ascii"),
        1.0 / 4.0},
       {"cat / restyle -a 10 -i, ASCII file", name("BM_RestyleDecorative/ascii"),
        name("BM_Cat/ascii"), 0},
       {"cat / restyle -i, mixed-script file (<= 5x cat)", name("BM_Restyle/mixed"),
        name("BM_Cat/mixed"), 1.0 / 5.0},
       {"cat / restyle -a 10 -i, mixed-script file", name("BM_RestyleDecorative/mixed"),
        name("BM_Cat/mixed"), 0},
       {"cat / restyle with a 64-unit alphabet, mixed-script file",
        name("BM_RestyleLongAlphabet/mixed"), name("BM_Cat/mixed"), 0},
       {"file / piped input, restyle -i, mixed-script (<= 1.1x)", name("BM_RestylePiped/mixed"),
        name("BM_Restyle/mixed"), 1.0 / 1.1},
       {"file / piped input, cat itself: the pipe's own cost", name("BM_CatPiped/mixed"),
        name("BM_Cat/mixed"), 0},
       {"piped cat / piped restyle -i, mixed-script: against the pipe's floor",
        name("BM_RestylePiped/mixed"), name("BM_CatPiped/mixed"), 0},
       {"file / piped input, restyle -a 10 -i, mixed-script",
        name("BM_RestyleDecorativePiped/mixed"), name("BM_RestyleDecorative/mixed"), 0},
       {"iconv UTF-8 to UTF-16LE / restyle -i, mixed-script", name("BM_Restyle/mixed"),
        name("BM_Iconv/mixed"), 0},
       {"-t FILE -a 1 / --check-template FILE, 64 MiB one-line template",
        name("BM_CheckTemplate/longLine"), name("BM_LoadTemplate/longLine"), 0}},
      floors);
}
