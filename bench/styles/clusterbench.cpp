/*
 * Times the restylers that strike text through or turn it upside down, over about 64 MB of UTF-8
 * fed in 64 KB pieces. Each benchmark sizes one output buffer from MaxOutputBytes, then makes a
 * new restyler per round, which RunRestyler feeds and ends with Finish. The input texts are
 * statics built on first use. BM_CopyOutcome supplies the floors, and main adds one strike
 * benchmark per mark pass that can run here before handing all the pairs to RunAndPrintRatios.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/common/englishtext.h"
#include "bench/common/ratioreporter.h"
#include "styles/clusterstyles.h"
#include "styles/styles.h"

namespace {

// A whole multiple of PieceBytes: the English text is exactly 1,024 pieces.
constexpr std::size_t TextBytes = std::size_t{64} << 20;
constexpr std::size_t PieceBytes = std::size_t{64} << 10;

const std::string& EnglishText() {
  // The generator stops at a word end, possibly past the size asked for, so the text is cut to
  // exactly TextBytes. It is pure ASCII, so the cut cannot split a character.
  static const std::string text = quillora::bench::EnglishText(TextBytes).substr(0, TextBytes);
  return text;
}

// Mostly Latin letters with accented ones, Greek, Cyrillic, CJK, emoji and combining marks:
// about one character in eight takes more than one byte, and each of those a library lookup.
const std::string& MixedText() {
  static const std::string text = [] {
    static constexpr const char* Others[] = {"\xC3\xA9",
                                             "\xC3\xBC",
                                             "\xC3\x9F",
                                             "\xCE\xB1",
                                             "\xD0\x96",
                                             "e\xCC\x81",
                                             "\xE4\xB8\xAD",
                                             "\xE6\x96\x87",
                                             "\xE2\x82\xAC",
                                             "\xF0\x9F\x98\x80",
                                             "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
                                             "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"};
    std::mt19937 random(42);
    std::string block;
    // The longest entry has 8 bytes, so the text ends at most 7 past TextBytes and fits the
    // reserve. It is not cut back, which could split a character.
    block.reserve(TextBytes + 16);
    while (block.size() < TextBytes) {
      const auto pick = random() % 100;
      if (pick < 76) {
        block += static_cast<char>('a' + random() % 26);
      } else if (pick < 88) {
        block += ' ';
      } else if (pick < 90) {
        block += '\n';
      } else {
        block += Others[random() % std::size(Others)];
      }
    }
    return block;
  }();
  return text;
}

// Restyles the text piece by piece into one output buffer, as the stream loop does.
std::size_t RunRestyler(quillora::styles::StreamRestyler& restyler, const std::string& text,
                        std::vector<char>& out) {
  std::size_t total = 0;
  // Pieces are cut at byte offsets, so a character or a cluster may be split between two calls.
  // The last piece may be shorter.
  for (std::size_t at = 0; at < text.size(); at += PieceBytes) {
    // Each call writes from the start of the buffer again, so only the lengths add up. The buffer
    // must hold MaxOutputBytes(PieceBytes).
    total += restyler.Restyle(text.data() + at, std::min(PieceBytes, text.size() - at), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  // Finish writes out what the restyler still holds back, so it must come last, and its bytes
  // count towards the outcome.
  return total + restyler.Finish(out.data());
}

void BM_Strike(benchmark::State& state) {
  const std::string& text = EnglishText();
  // This restyler exists only to tell the buffer size. FindStyle's result is used directly, so
  // "strike" must remain a known style name.
  std::vector<char> out(
      quillora::styles::MakeMarkRestyler(quillora::styles::FindStyle("strike")->mark)
          ->MaxOutputBytes(PieceBytes));
  std::size_t written = 0;
  for (auto _ : state) {
    auto restyler = quillora::styles::MakeMarkRestyler(quillora::styles::FindStyle("strike")->mark);
    written = RunRestyler(*restyler, text, out);
  }
  // Every round restyles the same text, so the last round's length stands for all. Divided by the
  // text's size, it shows which multiple BM_CopyOutcome should copy.
  state.counters["outcome_bytes"] = static_cast<double>(written);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// The chosen pass's row above, forced to each pass.
void BM_StrikePass(benchmark::State& state, quillora::styles::MarkPass pass) {
  const std::string& text = EnglishText();
  const char32_t mark = quillora::styles::FindStyle("strike")->mark;
  // The size is asked of a restyler with the same pass, so the bound holds for the one being
  // timed.
  std::vector<char> out(quillora::styles::MakeMarkRestyler(mark, pass)->MaxOutputBytes(PieceBytes));
  for (auto _ : state) {
    auto restyler = quillora::styles::MakeMarkRestyler(mark, pass);
    benchmark::DoNotOptimize(RunRestyler(*restyler, text, out));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// "mark run (SSSE3)" becomes "BM_Strike/mark_run_SSSE3".
std::string PassBenchmark(std::string_view pass) {
  std::string name = "BM_Strike/";
  for (const char c : pass) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      name += c;
    } else if (name.back() != '_' && name.back() != '/') {
      // A run of other characters gives one underscore, and none right after the slash. In "mark
      // run (SSSE3)" the space and the bracket share one.
      name += '_';
    }
  }
  // Removes the underscore that a closing bracket leaves at the end.
  if (name.back() == '_') name.pop_back();
  return name;
}

// Leaves the choice of pass to MakeMarkRestyler, as BM_Strike does, so the two differ only in
// their text.
void BM_StrikeMixed(benchmark::State& state) {
  const std::string& text = MixedText();
  std::vector<char> out(
      quillora::styles::MakeMarkRestyler(quillora::styles::FindStyle("strike")->mark)
          ->MaxOutputBytes(PieceBytes));
  for (auto _ : state) {
    auto restyler = quillora::styles::MakeMarkRestyler(quillora::styles::FindStyle("strike")->mark);
    benchmark::DoNotOptimize(RunRestyler(*restyler, text, out));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Runs without a spill: the English text breaks its lines after about 70 characters, so no line
// grows long.
void BM_UpsideDown(benchmark::State& state) {
  const std::string& text = EnglishText();
  std::vector<char> out(quillora::styles::MakeUpsideDownRestyler()->MaxOutputBytes(PieceBytes));
  for (auto _ : state) {
    auto restyler = quillora::styles::MakeUpsideDownRestyler();
    benchmark::DoNotOptimize(RunRestyler(*restyler, text, out));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// About one draw in fifty is a line break in the mixed text, so lines stay short here too.
void BM_UpsideDownMixed(benchmark::State& state) {
  const std::string& text = MixedText();
  std::vector<char> out(quillora::styles::MakeUpsideDownRestyler()->MaxOutputBytes(PieceBytes));
  for (auto _ : state) {
    auto restyler = quillora::styles::MakeUpsideDownRestyler();
    benchmark::DoNotOptimize(RunRestyler(*restyler, text, out));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Held in memory here, to time the restyler's side of a line too long to hold.
class MemorySpill final : public quillora::styles::LineSpill {
 public:
  bool WriteAt(std::uint64_t offset, const char* bytes, std::size_t count) override {
    // Grows only when the range ends past what is kept, so writing over an earlier range leaves
    // the rest alone.
    if (kept.size() < offset + count) kept.resize(offset + count);
    std::memcpy(kept.data() + offset, bytes, count);
    return true;
  }
  // Does not check the range: it must lie within what WriteAt has already stored.
  bool ReadAt(std::uint64_t offset, char* bytes, std::size_t count) override {
    std::memcpy(bytes, kept.data() + offset, count);
    return true;
  }
  // Only counts the bytes; the barrier keeps the work of producing them from being optimised away.
  void Emit(const char* bytes, std::size_t count) override {
    benchmark::DoNotOptimize(bytes);
    emitted += count;
  }
  // Sums over all rounds, as one spill serves the whole benchmark and nothing resets it.
  std::size_t emitted = 0;

 private:
  // Never shrinks, so later rounds write into the storage that the first one grew.
  std::vector<char> kept;
};

// The English text as one line: all of it goes through the spill.
void BM_UpsideDownOneLine(benchmark::State& state) {
  static const std::string text = [] {
    std::string line = EnglishText();
    // Replaces byte for byte, so the length stays the same as BM_UpsideDown's text and the times
    // can be compared.
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
  }();
  // Declared outside the loop so that it outlives each restyler that uses it, and so that growing
  // its storage weighs on the first round rather than on each.
  MemorySpill spill;
  std::vector<char> out(
      quillora::styles::MakeUpsideDownRestyler(spill)->MaxOutputBytes(PieceBytes));
  for (auto _ : state) {
    auto restyler = quillora::styles::MakeUpsideDownRestyler(spill);
    benchmark::DoNotOptimize(RunRestyler(*restyler, text, out));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// The floor: copying an outcome of `multiple` times the text's size, in the same pieces.
void BM_CopyOutcome(benchmark::State& state) {
  const auto multiple = static_cast<std::size_t>(state.range(0));
  const std::string outcome(multiple * TextBytes, 'x');
  std::vector<char> out(multiple * PieceBytes);
  for (auto _ : state) {
    // Both sizes carry the same multiple, so the pieces fit exactly: for 3, 192 MB goes in 1,024
    // copies of 192 KB, and no copy reads past the end.
    for (std::size_t at = 0; at < outcome.size(); at += out.size()) {
      std::memcpy(out.data(), outcome.data() + at, out.size());
      benchmark::DoNotOptimize(out.data());
    }
  }
}

// Of the three repetitions the summary counts the fastest.
BENCHMARK(BM_Strike)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_StrikeMixed)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_UpsideDown)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_UpsideDownMixed)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_UpsideDownOneLine)->Unit(benchmark::kMillisecond)->Repetitions(3);
// A struck text is three times its size (each ASCII byte gains a two-byte mark); upside-down
// English text is about one and a half.
BENCHMARK(BM_CopyOutcome)->Arg(3)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  // Only plain strike on English text has a target: at most five times the time of copying its
  // outcome. BM_CopyOutcome takes whole multiples, so the upside-down rows are set against twice
  // the size although their outcome is smaller.
  std::vector<quillora::bench::FloorRatio> floors = {
      {"strike, 64 MB of English text, against copying its outcome", "BM_Strike",
       "BM_CopyOutcome/3", 5.0},
      {"strike, 64 MB of mixed text, against copying three times its size", "BM_StrikeMixed",
       "BM_CopyOutcome/3", 0},
      {"upside-down, 64 MB of English text, against copying twice its size", "BM_UpsideDown",
       "BM_CopyOutcome/2", 0},
      {"upside-down, 64 MB of mixed text, against copying twice its size", "BM_UpsideDownMixed",
       "BM_CopyOutcome/2", 0},
      {"upside-down, 64 MB of English text as one line through the spill, against copying "
       "twice its size",
       "BM_UpsideDownOneLine", "BM_CopyOutcome/2", 0},
  };
  for (const quillora::styles::MarkPass pass : quillora::styles::AllMarkPasses) {
    // A refused pass gets neither a benchmark nor a summary line, so no line lacks its run.
    if (!quillora::styles::CanRun(pass)) continue;
    const std::string_view name = quillora::styles::MarkPassName(pass);
    const std::string bench = PassBenchmark(name);
    // Registered here because the usable passes are known only at run time; it must precede
    // RunAndPrintRatios. The repetitions match BM_Strike's, so the fastest is picked from as many
    // runs.
    benchmark::RegisterBenchmark(bench.c_str(), BM_StrikePass, pass)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3);
    floors.push_back(
        {"strike, " + std::string(name) + ", English text, against copying its outcome", bench,
         "BM_CopyOutcome/3", 0});
  }
  return quillora::bench::RunAndPrintRatios(argc, argv, {}, floors);
}
