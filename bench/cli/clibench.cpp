#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/common/ratioreporter.h"
#include "tests/common/testsupport.h"

extern char** environ;

namespace {

using quillora::testing::AppendUtf8;

constexpr std::size_t FileBytes = std::size_t{256} << 20;

std::filesystem::path inputPath;

// Mostly English-like ASCII with accented Latin, Greek, Cyrillic, CJK and emoji mixed in:
// about 8 in 100 characters take more than one byte.
std::string MixedBlock(std::size_t bytes) {
  std::mt19937 random(42);
  static constexpr char32_t Others[] = {0x00E9, 0x00FC, 0x00DF, 0x03B1, 0x03A9, 0x0416,
                                        0x0436, 0x4E2D, 0x6587, 0x3042, 0x20AC, 0x1F600};
  std::string block;
  while (block.size() < bytes) {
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

bool WriteInput(const std::filesystem::path& path) {
  const std::string block = MixedBlock(std::size_t{4} << 20);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::size_t written = 0; written < FileBytes; written += block.size()) {
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  return static_cast<bool>(out);
}

// Runs a program with the input file as standard input and /dev/null as standard output.
bool Spawn(const std::vector<std::string>& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_Command(benchmark::State& state, std::vector<std::string> command) {
  for (auto _ : state) {
    if (!Spawn(command)) {
      state.SkipWithError(("failed: " + command[0]).c_str());
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(FileBytes));
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<quillora::testing::TempFolder> folder;
  try {
    folder.emplace("quillora-bench-");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  inputPath = *folder / "mixed.txt";
  if (!WriteInput(inputPath)) {
    std::fprintf(stderr, "cannot write %s\n", inputPath.c_str());
    return 1;
  }
  const std::string file = inputPath.string();
  for (const auto& [name, command] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"BM_Restyle", {QUILLORA_RESTYLE_PATH, "-i"}},
           {"BM_Cat", {"cat"}},
           {"BM_Iconv", {"iconv", "-f", "UTF-8", "-t", "UTF-16LE", file}},
       }) {
    benchmark::RegisterBenchmark(name.c_str(), BM_Command, command)
        ->Iterations(3)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  const int status = quillora::bench::RunAndPrintRatios(
      argc, argv,
      {{"iconv UTF-8 to UTF-16LE / quillora-restyle -i (256 MB)",
        "BM_Restyle/iterations:3/real_time", "BM_Iconv/iterations:3/real_time", 1.0 / 3.0},
       {"cat / quillora-restyle -i (256 MB)", "BM_Restyle/iterations:3/real_time",
        "BM_Cat/iterations:3/real_time", 0}});
  return status;
}
