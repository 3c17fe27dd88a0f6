#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "alphabets/builtinalphabets.h"
#include "alphabets/loadalphabets.h"
#include "bench/common/ratioreporter.h"

namespace {

constexpr std::size_t FileBytes = 64 << 20;

std::filesystem::path folder;
std::filesystem::path shortLinesFile;
std::filesystem::path oneLineFile;

void AppendLe(std::string& bytes, std::u16string_view units) {
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
}

bool Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool MakeFiles() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillora-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  folder = pattern;
  shortLinesFile = folder / "short-lines.txt";
  oneLineFile = folder / "one-line.txt";

  std::string bytes = "\xFF\xFE";
  for (std::size_t i = 0; bytes.size() < FileBytes; ++i) {
    AppendLe(bytes, quillora::BuiltInAlphabets[i % quillora::BuiltInAlphabetCount]);
    AppendLe(bytes, u"\r\n");
  }
  bytes.resize(FileBytes);
  if (!Write(shortLinesFile, bytes)) return false;

  bytes = "\xFF\xFE";
  while (bytes.size() < FileBytes) AppendLe(bytes, quillora::BuiltInAlphabets[4]);
  bytes.resize(FileBytes);
  return Write(oneLineFile, bytes);
}

const std::filesystem::path& FileFor(const benchmark::State& state) {
  return state.range(0) == 0 ? shortLinesFile : oneLineFile;
}

void BM_LoadAlphabets(benchmark::State& state) {
  for (auto _ : state) {
    quillora::AlphabetList alphabets = quillora::LoadAlphabets(FileFor(state)).alphabets;
    benchmark::DoNotOptimize(alphabets.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(FileBytes));
}

// The floor: the same file in 4096-byte reads that do nothing with the bytes.
void BM_PlainReads(benchmark::State& state) {
  static char buffer[4096];
  for (auto _ : state) {
    const int fd = ::open(FileFor(state).c_str(), O_RDONLY | O_CLOEXEC);
    while (::read(fd, buffer, sizeof buffer) > 0) benchmark::ClobberMemory();
    ::close(fd);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(FileBytes));
}

// What the result alone costs: the same list copied into fresh memory, with no file to read.
void BM_CopyResult(benchmark::State& state) {
  const quillora::AlphabetList loaded = quillora::LoadAlphabets(FileFor(state)).alphabets;
  for (auto _ : state) {
    quillora::AlphabetList copy = loaded;
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(FileBytes));
}

BENCHMARK(BM_LoadAlphabets)->ArgName("oneLine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReads)->ArgName("oneLine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyResult)->ArgName("oneLine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!MakeFiles()) {
    std::fprintf(stderr, "cannot write the benchmark files\n");
    return 1;
  }
  const int status = quillora::bench::RunAndPrintRatios(
      argc, argv,
      {{"64 MB of short lines: LoadAlphabets vs plain 4096-byte reads",
        "BM_LoadAlphabets/oneLine:0", "BM_PlainReads/oneLine:0", 0.333},
       {"one 64 MB line: LoadAlphabets vs plain 4096-byte reads", "BM_LoadAlphabets/oneLine:1",
        "BM_PlainReads/oneLine:1", 0.333},
       {"64 MB of short lines: LoadAlphabets vs copying its result", "BM_LoadAlphabets/oneLine:0",
        "BM_CopyResult/oneLine:0", 0},
       {"one 64 MB line: LoadAlphabets vs copying its result", "BM_LoadAlphabets/oneLine:1",
        "BM_CopyResult/oneLine:1", 0}});
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}
