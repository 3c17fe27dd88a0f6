#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/common/englishtext.h"
#include "bench/common/ratioreporter.h"
#include "styles/combined.h"
#include "styles/styles.h"

namespace {

constexpr std::size_t TextBytes = std::size_t{64} << 20;
constexpr std::size_t PieceBytes = std::size_t{64} << 10;

const std::string& EnglishText() {
  static const std::string text = quillora::bench::EnglishText(TextBytes).substr(0, TextBytes);
  return text;
}

// English words with what goes through the letter set's own restyler: about one word in six
// holds an accented letter (composed or not), a keycap, an emoji or a flag.
const std::string& AccentedText() {
  static const std::string text = [] {
    static constexpr std::string_view Others[] = {"\xC3\xA9",
                                                  "e\xCC\x81",
                                                  "\xC3\xB1",
                                                  "\xC3\x85",
                                                  "3\xEF\xB8\x8F\xE2\x83\xA3",
                                                  "#\xE2\x83\xA3",
                                                  "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
                                                  "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
                                                  "\xE2\x9D\xA4\xEF\xB8\x8F"};
    std::mt19937 random(11);
    std::string block;
    block.reserve(TextBytes + 64);
    while (block.size() < TextBytes) {
      for (std::size_t k = 1 + random() % 8; k > 0; --k) {
        block += static_cast<char>('a' + random() % 26);
      }
      if (random() % 6 == 0) block += Others[random() % std::size(Others)];
      block += random() % 12 == 0 ? '\n' : ' ';
    }
    return block;
  }();
  return text;
}

std::unique_ptr<quillora::styles::StreamRestyler> Combined(
    const std::vector<std::string_view>& names) {
  std::vector<const quillora::styles::Style*> styles;
  for (const std::string_view name : names) styles.push_back(quillora::styles::FindStyle(name));
  return quillora::styles::MakeCombinedRestyler(styles);
}

// Restyles the text piece by piece into one output buffer, as the stream loop does, and says
// how long its outcome is.
void BM_Combined(benchmark::State& state, std::vector<std::string_view> names,
                 const std::string& (*text)()) {
  std::vector<char> out(Combined(names)->MaxOutputBytes(PieceBytes));
  std::size_t written = 0;
  for (auto _ : state) {
    const auto restyler = Combined(names);
    written = 0;
    for (std::size_t at = 0; at < text().size(); at += PieceBytes) {
      written += restyler->Restyle(text().data() + at, std::min(PieceBytes, text().size() - at),
                                   out.data());
      benchmark::DoNotOptimize(out.data());
    }
    written += restyler->Finish(out.data());
  }
  state.counters["outcome_bytes"] = static_cast<double>(written);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text().size()));
}

// The floor: copying an outcome of `multiple` times the text's size, in the same pieces.
void BM_CopyOutcome(benchmark::State& state) {
  const auto multiple = static_cast<std::size_t>(state.range(0));
  const std::string outcome(multiple * TextBytes, 'x');
  std::vector<char> out(multiple * PieceBytes);
  for (auto _ : state) {
    for (std::size_t at = 0; at < outcome.size(); at += out.size()) {
      std::memcpy(out.data(), outcome.data() + at, out.size());
      benchmark::DoNotOptimize(out.data());
    }
  }
}

BENCHMARK_CAPTURE(BM_Combined, BoldStrike, {"bold", "strike"}, EnglishText)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);
BENCHMARK_CAPTURE(BM_Combined, BoldStrikeAccented, {"bold", "strike"}, AccentedText)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);
BENCHMARK_CAPTURE(BM_Combined, ItalicThreeMarks, {"italic", "strike", "underline", "overline"},
                  EnglishText)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);
BENCHMARK_CAPTURE(BM_Combined, StrikeUnderline, {"strike", "underline"}, EnglishText)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);
// The regional indicators go through the letter set's restyler: none goes straight.
BENCHMARK_CAPTURE(BM_Combined, RegionalStrike, {"regional-indicator", "strike"}, EnglishText)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);
// English text in bold and struck is about five times its size (four bytes a letter and a
// two-byte mark), with three marks seven; struck and underlined five.
BENCHMARK(BM_CopyOutcome)->Arg(5)->Arg(7)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  const std::vector<quillora::bench::FloorRatio> floors = {
      {"bold,strike, 64 MB of English text, against copying five times its size",
       "BM_Combined/BoldStrike", "BM_CopyOutcome/5", 0},
      {"bold,strike, 64 MB of English with accents, keycaps, emoji, against copying five times",
       "BM_Combined/BoldStrikeAccented", "BM_CopyOutcome/5", 0},
      {"italic,strike,underline,overline, 64 MB of English, against copying seven times",
       "BM_Combined/ItalicThreeMarks", "BM_CopyOutcome/7", 0},
      {"strike,underline, 64 MB of English text, against copying five times its size",
       "BM_Combined/StrikeUnderline", "BM_CopyOutcome/5", 0},
      {"regional-indicator,strike, 64 MB of English, against copying five times its size",
       "BM_Combined/RegionalStrike", "BM_CopyOutcome/5", 0},
  };
  return quillora::bench::RunAndPrintRatios(argc, argv, {}, floors);
}
