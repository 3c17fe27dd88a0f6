/*
 * Times LoadAlphabets against a bare fread loop over the same three generated template files and
 * prints how the two compare. main first writes the files into a fresh temporary folder and leaves
 * their paths and sizes in globals that the benchmarks read, then adds one loader variant for each
 * line scan that can run here, runs everything and removes the folder.
 */
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "alphabets/builtinalphabets.h"
#include "alphabets/loadalphabets.h"
#include "alphabets/templateformat.h"
#include "alphabets/utf16textreader.h"
#include "bench/common/ratioreporter.h"
#include "tests/common/testsupport.h"

namespace {

// A value here is the benchmark's argument, the index into files, sizes and FileLabels, and the
// digit in names such as "BM_Fread/file:0". Reordering them means changing the labels and names in
// main too; FileCount stays last, since it sizes the arrays.
enum File : std::int64_t { ShortLines, LongestLine, AlphabetLine, FileCount };

std::filesystem::path folder;
std::vector<std::filesystem::path> files(FileCount);
std::vector<std::int64_t> sizes(FileCount);

bool Write(File which, const std::string& bytes) {
  files[which] = folder / ("template-" + std::to_string(which) + ".txt");
  sizes[which] = static_cast<std::int64_t>(bytes.size());
  std::ofstream out(files[which], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Appends whole alphabets until the line is long enough, then cuts it to exactly `units`.
std::string OneLine(std::size_t units) {
  std::u16string line;
  line.reserve(units);
  while (line.size() < units) line += quillora::BuiltInAlphabets[4];
  line.resize(units);
  return quillora::testing::TemplateBytes({line});
}

bool MakeFiles() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillora-bench-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer, and
  // `pattern` holds the real folder afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  folder = pattern;

  // As many 26-unit alphabets as a template may hold.
  std::vector<std::u16string_view> lines;
  for (std::size_t i = 0; i < quillora::TemplateLineBudget; ++i) {
    lines.push_back(quillora::BuiltInAlphabets[i % quillora::BuiltInAlphabetCount]);
  }
  // The longest line: the mark and one line fill the byte budget exactly, with no line end.
  std::string longest = OneLine(quillora::TemplateByteBudget / 2 - 1);
  // The budget is 67,108,864 bytes: 2 for the mark and 2 * 33,554,431 for the units. Cutting to
  // that size drops whatever follows the last unit.
  longest.resize(quillora::TemplateByteBudget);
  return Write(ShortLines, quillora::testing::TemplateBytes(lines)) &&
         Write(LongestLine, longest) && Write(AlphabetLine, OneLine(65536));
}

void LoadEach(benchmark::State& state, const quillora::ReaderOptions& options) {
  const auto which = static_cast<File>(state.range(0));
  for (auto _ : state) {
    // Declared inside the loop, so the time covers freeing the alphabets as well as loading them.
    quillora::LoadedAlphabets loaded = quillora::LoadAlphabets(files[which], options);
    // A load that was cut short or came from another source would be timed over less work than
    // fread does, so it ends the run with an error instead of giving a flattering ratio.
    if (!loaded.Complete() || loaded.source != quillora::AlphabetSource::TemplateFile) {
      state.SkipWithError("the template did not load whole");
      break;
    }
    benchmark::DoNotOptimize(loaded.alphabets.back().data());
  }
  state.SetBytesProcessed(state.iterations() * sizes[which]);
}

void BM_LoadAlphabets(benchmark::State& state) { LoadEach(state, {}); }

// One line scan forced, against the same floor.
void BM_LoadAlphabetsScan(benchmark::State& state, quillora::LineScan scan) {
  LoadEach(state, {.lineScan = scan});
}

// The floor: the same file's bytes through fread in 64 KiB pieces, doing nothing with them.
void BM_Fread(benchmark::State& state) {
  const auto which = static_cast<File>(state.range(0));
  static char buffer[64 << 10];
  for (auto _ : state) {
    std::FILE* file = std::fopen(files[which].c_str(), "rb");
    while (std::fread(buffer, 1, sizeof buffer, file) > 0) benchmark::ClobberMemory();
    std::fclose(file);
  }
  state.SetBytesProcessed(state.iterations() * sizes[which]);
}

// Loader and floor over the same files, alike.
void OverEachFile(benchmark::internal::Benchmark* bench) {
  // The argument's name becomes part of the benchmark's name, as in "BM_LoadAlphabets/file:0", and
  // the ratios in main refer to benchmarks by that text.
  bench->ArgName("file")
      ->Arg(ShortLines)
      ->Arg(LongestLine)
      ->Arg(AlphabetLine)
      ->Repetitions(5)
      ->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_LoadAlphabets)->Apply(OverEachFile);
BENCHMARK(BM_Fread)->Apply(OverEachFile);

}  // namespace

int main(int argc, char** argv) {
  if (!MakeFiles()) {
    std::fprintf(stderr, "cannot write the benchmark files\n");
    return 1;
  }
  // Targets: loading takes at most 3 times as long as reading the same bytes.
  std::vector<quillora::bench::FloorRatio> floors = {
      {"65,536 alphabets of 26 units: LoadAlphabets vs fread 64 KiB", "BM_LoadAlphabets/file:0",
       "BM_Fread/file:0", 3},
      {"one 32M-unit line: LoadAlphabets vs fread 64 KiB", "BM_LoadAlphabets/file:1",
       "BM_Fread/file:1", 3},
      {"one 65,536-unit line: LoadAlphabets vs fread 64 KiB", "BM_LoadAlphabets/file:2",
       "BM_Fread/file:2", 3}};
  static constexpr const char* FileLabels[] = {"65,536 alphabets of 26 units", "one 32M-unit line",
                                               "one 65,536-unit line"};
  for (const quillora::LineScan scan : quillora::AllLineScans) {
    if (!quillora::CanRun(scan)) continue;
    const std::string name = scan == quillora::LineScan::Sse2 ? "BM_LoadAlphabetsSse2Scan"
                                                              : "BM_LoadAlphabetsPortableScan";
    // Registered at run time because the set depends on CanRun; this has to happen before
    // RunAndPrintRatios starts the benchmarks.
    benchmark::RegisterBenchmark(name.c_str(), BM_LoadAlphabetsScan, scan)->Apply(OverEachFile);
    for (std::int64_t file = 0; file < FileCount; ++file) {
      // These entries carry 0 where the ones above carry their limit of 3.
      floors.push_back({std::string(FileLabels[file]) + ": " +
                            std::string(quillora::LineScanName(scan)) + " vs fread 64 KiB",
                        name + "/file:" + std::to_string(file),
                        "BM_Fread/file:" + std::to_string(file), 0});
    }
  }
  const int status = quillora::bench::RunAndPrintRatios(argc, argv, {}, floors);
  // With the error code passed in, a folder that cannot be removed neither throws nor changes the
  // exit status.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}
