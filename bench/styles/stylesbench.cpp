/*
 * Times the restylers, and the ways back to plain text, on 64 MiB of English, then sets each time
 * against a bare memcpy of the bold style's outcome. Every benchmark feeds its text in 1 MiB
 * pieces into one output buffer, overwritten piece after piece, and ends with Finish. The input
 * texts and styled outcomes are built on first use and kept in function statics that the
 * benchmarks share. main registers the benchmarks by name and passes a table of ratios that refers
 * to them by those names, so a renamed row has to change in both places.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "alphabets/builtinalphabets.h"
#include "bench/common/englishtext.h"
#include "bench/common/ratioreporter.h"
#include "styles/plain.h"
#include "styles/styles.h"

namespace {

// 67,108,864 bytes, which is exactly 64 pieces. BM_CopyOutcome divides by that count, so the input
// must never be shorter than one piece.
constexpr std::size_t InputBytes = std::size_t{64} << 20;
// What the command line reads at a time.
constexpr std::size_t PieceBytes = std::size_t{1} << 20;

const std::string& Input() {
  static const std::string text = quillora::bench::EnglishText(InputBytes).substr(0, InputBytes);
  return text;
}

// The same with some of its letters accented as French writes them, a few in a hundred: the
// letter sets take each through the way of characters that are not ASCII.
const std::string& AccentedInput() {
  // Each replacement turns one byte into two, so this text is longer than Input() and its pieces,
  // cut at fixed byte offsets, can end in the middle of a letter.
  static const std::string text = [] {
    std::string accented;
    const std::string& plain = Input();
    for (std::size_t k = 0; k < plain.size(); ++k) {
      // An "e" that ends a word before a space: "the end" becomes "thé end". The bounds check
      // leaves an "e" at the very end of the text alone.
      if (plain[k] == 'e' && k + 1 < plain.size() && plain[k + 1] == ' ') {
        accented += "\xC3\xA9";
      } else if (plain[k] == 'a' && k > 0 && plain[k - 1] == ' ') {
        // An "a" that starts a word after a space: " and" becomes " ànd".
        accented += "\xC3\xA0";
      } else {
        accented += plain[k];
      }
    }
    return accented;
  }();
  return text;
}

// The restyler, piece by piece into one output buffer, as the command line drives it.
std::size_t RestyleAll(const quillora::styles::Style& style, std::vector<char>& out,
                       const std::string& input = Input()) {
  // A new restyler for each pass, so nothing carried over from an earlier pass reaches this one.
  const auto restyler = quillora::styles::MakeStyleRestyler(style);
  std::size_t total = 0;
  for (std::size_t at = 0; at < input.size(); at += PieceBytes) {
    total +=
        restyler->Restyle(input.data() + at, std::min(PieceBytes, input.size() - at), out.data());
    // Makes the compiler treat the buffer as read, since the next piece overwrites it and only the
    // byte count is returned.
    benchmark::DoNotOptimize(out.data());
  }
  // Finish comes after the last piece, and what it writes counts towards the outcome too.
  return total + restyler->Finish(out.data());
}

void BM_Style(benchmark::State& state, std::string name) {
  const quillora::styles::Style& style = *quillora::styles::FindStyle(name);
  // This restyler is made only to ask for the buffer size. The buffer is allocated once, outside
  // the timed loop, and has to hold the largest outcome of one full piece.
  std::vector<char> out(quillora::styles::MakeStyleRestyler(style)->MaxOutputBytes(PieceBytes));
  std::size_t total = 0;
  for (auto _ : state) total = RestyleAll(style, out);
  // Throughput counts the bytes read, not the bytes written, so styles that widen letters
  // differently stay comparable.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Input().size()));
  state.counters["outcomeMiB"] = static_cast<double>(total) / (1 << 20);
}

void BM_StyleAccented(benchmark::State& state, std::string name) {
  const quillora::styles::Style& style = *quillora::styles::FindStyle(name);
  std::vector<char> out(quillora::styles::MakeStyleRestyler(style)->MaxOutputBytes(PieceBytes));
  std::size_t total = 0;
  for (auto _ : state) total = RestyleAll(style, out, AccentedInput());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(AccentedInput().size()));
  state.counters["outcomeMiB"] = static_cast<double>(total) / (1 << 20);
}

// The floor: copying an outcome of the bold style's size, in the pieces the restyler writes.
void BM_CopyOutcome(benchmark::State& state, std::string name) {
  const quillora::styles::Style& style = *quillora::styles::FindStyle(name);
  std::vector<char> out(quillora::styles::MakeStyleRestyler(style)->MaxOutputBytes(PieceBytes));
  // One untimed pass, to learn how many bytes the style writes.
  const std::size_t total = RestyleAll(style, out);
  // The average outcome of one input piece: an outcome of 200 MiB over 64 pieces gives copies of
  // 3,276,800 bytes. A remainder of the division goes into a shorter last copy.
  const std::size_t piece = total / (Input().size() / PieceBytes);
  const std::vector<char> outcome(total, 'x');
  for (auto _ : state) {
    for (std::size_t at = 0; at < total; at += piece) {
      std::memcpy(out.data(), outcome.data() + at, std::min(piece, total - at));
      benchmark::DoNotOptimize(out.data());
    }
  }
}

// The style's outcome on the input, once, for --plain to read back; the input itself for "".
const std::string& Styled(const std::string& name) {
  // The returned reference points into this vector, and adding another name can move its elements.
  // Use it only until the next call with a new name.
  static std::vector<std::pair<std::string, std::string>> made;
  for (const auto& [styleName, text] : made) {
    if (styleName == name) return text;
  }
  std::string text = Input();
  if (!name.empty()) {
    const auto restyler = quillora::styles::MakeStyleRestyler(*quillora::styles::FindStyle(name));
    std::vector<char> out(restyler->MaxOutputBytes(PieceBytes));
    text.clear();
    for (std::size_t at = 0; at < Input().size(); at += PieceBytes) {
      // Both arguments are evaluated before append reads the buffer, so Restyle has already filled
      // it by then.
      text.append(out.data(),
                  restyler->Restyle(Input().data() + at, std::min(PieceBytes, Input().size() - at),
                                    out.data()));
    }
    text.append(out.data(), restyler->Finish(out.data()));
  }
  made.emplace_back(name, std::move(text));
  return made.back().second;
}

// A way back made by `make` for each run, piece by piece, over what `name` wrote.
template <typename Make>
void RunPlain(benchmark::State& state, const std::string& name, Make make) {
  // Fetched before the loop, so that styling the text is not part of the time.
  const std::string& input = Styled(name);
  std::size_t total = 0;
  for (auto _ : state) {
    // The restyler and its buffer are made inside the loop, so their cost is part of each run's
    // time, whereas BM_Style allocates its buffer beforehand.
    const auto restyler = make();
    std::vector<char> out(restyler->MaxOutputBytes(PieceBytes));
    // Reset for each run, so that the counter shows the outcome of one run and not a sum.
    total = 0;
    for (std::size_t at = 0; at < input.size(); at += PieceBytes) {
      total +=
          restyler->Restyle(input.data() + at, std::min(PieceBytes, input.size() - at), out.data());
      benchmark::DoNotOptimize(out.data());
    }
    total += restyler->Finish(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
  state.counters["outcomeMiB"] = static_cast<double>(total) / (1 << 20);
}

// --plain as the command line runs it without -a.
void BM_Plain(benchmark::State& state, std::string name) {
  // Built once outside the timing. The lambda below captures it by reference, which holds because
  // RunPlain has made its last call before this function returns.
  const std::vector<std::u16string_view> known(quillora::BuiltInAlphabets.begin(),
                                               quillora::BuiltInAlphabets.end());
  RunPlain(state, name,
           [&] { return quillora::styles::MakePlainRestyler(std::nullopt, known, false); });
}

// --plain -s NAME: the named style's way back alone.
void BM_PlainStyle(benchmark::State& state, std::string name) {
  const quillora::styles::Style* const styles[] = {quillora::styles::FindStyle(name)};
  RunPlain(state, name, [&] { return quillora::styles::MakeReadBackRestyler(styles); });
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* name : {"bold", "fullwidth", "regional-indicator"}) {
    benchmark::RegisterBenchmark((std::string("BM_Style/") + name).c_str(), BM_Style, name)
        ->Repetitions(3)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_StyleAccented/bold", BM_StyleAccented, "bold")
      ->Repetitions(3)
      ->Unit(benchmark::kMillisecond);
  // The empty name stands for the unstyled input. Its row is called "english", as the name alone
  // would leave nothing after the slash.
  for (const char* name : {"", "bold", "strike"}) {
    benchmark::RegisterBenchmark((std::string("BM_Plain/") + (*name ? name : "english")).c_str(),
                                 BM_Plain, name)
        ->Repetitions(3)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_PlainStyle/bold", BM_PlainStyle, "bold")
      ->Repetitions(3)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_CopyOutcome/bold", BM_CopyOutcome, "bold")
      ->Repetitions(3)
      ->Unit(benchmark::kMillisecond);
  // Every row has the copy of bold's outcome as its floor, also where the style or the way back
  // writes a different number of bytes.
  return quillora::bench::RunAndPrintRatios(
      argc, argv, {},
      // The command line's own row (clibench) holds the target against cat; this one shows
      // the restyler alone.
      {{"-s bold restyler on 64 MiB of English / copying its outcome", "BM_Style/bold",
        "BM_CopyOutcome/bold", 0},
       {"-s fullwidth restyler / copying bold's outcome", "BM_Style/fullwidth",
        "BM_CopyOutcome/bold", 0},
       {"-s regional-indicator restyler / copying bold's outcome", "BM_Style/regional-indicator",
        "BM_CopyOutcome/bold", 0},
       {"-s bold restyler on English with accents / copying bold's outcome",
        "BM_StyleAccented/bold", "BM_CopyOutcome/bold", 0},
       {"--plain of 64 MiB of English / copying bold's outcome", "BM_Plain/english",
        "BM_CopyOutcome/bold", 0},
       {"--plain of -s bold's outcome / copying it", "BM_Plain/bold", "BM_CopyOutcome/bold", 0},
       {"--plain of -s strike's outcome / copying bold's outcome", "BM_Plain/strike",
        "BM_CopyOutcome/bold", 0},
       {"--plain -s bold of -s bold's outcome / copying it", "BM_PlainStyle/bold",
        "BM_CopyOutcome/bold", 0}});
}
