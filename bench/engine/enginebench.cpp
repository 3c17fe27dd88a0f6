/*
 * Times restyling UTF-16 text through an alphabet (compiled per call, compiled once, written into
 * a kept buffer, or forced to one pass) beside plain copies and a step-by-step variant. Texts and
 * alphabets sit in statics built on first use and shared by the benchmarks. The registrations fix
 * the argument order alphabet, ignoreCase, bytes; main rebuilds the same names with Name,
 * registers one more benchmark per usable pass and hands the pairs to RunAndPrintRatios. A summary
 * line needs both its names to match registered argument sets, so the registrations and main's
 * lists must change together.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "bench/common/ratioreporter.h"
#include "bench/engine/enginetext.h"
#include "engine/applyalphabet.h"
#include "engine/unitmapping.h"

namespace {

constexpr std::int64_t KB = 1024;
constexpr std::int64_t MB = 1024 * KB;

using quillora::bench::MixedText;
using quillora::bench::Styled;

// Builds each size once and keeps it. A std::map never moves its entries, so a reference handed
// out earlier stays valid when another size is added. The size is in bytes: 1 MB gives 524,288
// units.
const std::u16string& Text(std::int64_t bytes) {
  static std::map<std::int64_t, std::u16string> texts;
  auto found = texts.find(bytes);
  if (found == texts.end())
    found = texts.emplace(bytes, MixedText(static_cast<std::size_t>(bytes))).first;
  return found->second;
}

// The styled alphabet repeated to 65,536 units: every unit of the text is then looked up.
const std::u16string& FullAlphabet() {
  static const std::u16string alphabet = [] {
    std::u16string units;
    while (units.size() < 65536) units += Styled;
    // 26 units repeated 2,521 times make 65,546, so the last 10 are cut off.
    units.resize(65536);
    return units;
  }();
  return alphabet;
}

// Any kind but 0 selects the full alphabet. Styled is a view, so it is copied into a static string
// that can be returned by reference like the other one.
const std::u16string& AlphabetOfKind(std::int64_t kind) {
  static const std::u16string styled(Styled);
  return kind == 0 ? styled : FullAlphabet();
}

// The library expects the total over all rounds, not the bytes of one; call this after the timing
// loop, when the count is final.
void SetBytes(benchmark::State& state, std::int64_t bytes) {
  state.SetBytesProcessed(state.iterations() * bytes);
}

using ApplyFunction = std::u16string (*)(std::u16string_view, std::u16string_view, bool);

// range(0) is the alphabet (0: 26 units, 1: 65,536 units), range(1) ignoreCase, range(2) the
// text's size in bytes; each round makes a new string, compiling the alphabet again.
void ApplyToNewString(benchmark::State& state, ApplyFunction apply) {
  const std::u16string& alphabet = AlphabetOfKind(state.range(0));
  const bool ignoreCase = state.range(1) != 0;
  const std::u16string& text = Text(state.range(2));
  for (auto _ : state) {
    // The string is created and destroyed inside the loop, so its allocation and release are part
    // of the time.
    std::u16string outcome = apply(alphabet, text, ignoreCase);
    benchmark::DoNotOptimize(outcome.data());
  }
  SetBytes(state, state.range(2));
}

void BM_ApplyAlphabet(benchmark::State& state) { ApplyToNewString(state, quillora::ApplyAlphabet); }

void BM_StepByStep(benchmark::State& state) {
  ApplyToNewString(state, quillora::ApplyAlphabetStepByStep);
}

// As BM_ApplyAlphabet with the alphabet compiled once, as the window and the command line keep
// it: a fresh restyled string per round.
void BM_FreshRestyled(benchmark::State& state) {
  // Compiled before the loop, so only the mapping and the new string are timed.
  const quillora::CompiledAlphabet compiled(AlphabetOfKind(state.range(0)), state.range(1) != 0);
  const std::u16string& text = Text(state.range(2));
  for (auto _ : state) {
    std::u16string outcome = compiled.Apply(text);
    benchmark::DoNotOptimize(outcome.data());
  }
  SetBytes(state, state.range(2));
}

// The floor of a fresh restyled string: a fresh copy of the text.
void BM_FreshCopy(benchmark::State& state) {
  const std::u16string& text = Text(state.range(0));
  for (auto _ : state) {
    // Allocates on every round as BM_FreshRestyled does; copying into a kept buffer would make the
    // floor unfairly low.
    std::u16string copy(text);
    benchmark::DoNotOptimize(copy.data());
  }
  SetBytes(state, state.range(0));
}

// Compiled once and written into one buffer kept between rounds.
void BM_CompiledApplyInto(benchmark::State& state) {
  const quillora::CompiledAlphabet compiled(AlphabetOfKind(state.range(0)), state.range(1) != 0);
  const std::u16string& text = Text(state.range(2));
  // Apply gets only a raw pointer and the text's length, so the buffer must already hold one unit
  // for each unit of text.
  std::u16string out(text.size(), u'\0');
  for (auto _ : state) {
    compiled.Apply(text.data(), text.size(), out.data());
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat the buffer as read after each round; otherwise it could drop writes
    // that the next round overwrites.
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(2));
}

// One named pass into a kept buffer; the same inputs as BM_CompiledApplyInto.
void BM_Pass(benchmark::State& state, quillora::detail::Pass pass) {
  // The mapping is composed as usual and then switched to the given pass, all outside the timing.
  // The pass must be one that UsablePasses returns for this mapping, as main ensures when
  // registering.
  const quillora::detail::UnitMapping mapping = quillora::detail::WithPass(
      quillora::detail::ComposeMapping(AlphabetOfKind(state.range(0)), state.range(1) != 0), pass);
  const std::u16string& text = Text(state.range(2));
  std::u16string out(text.size(), u'\0');
  for (auto _ : state) {
    quillora::detail::RunPass(mapping, text.data(), text.size(), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(2));
}

// Times compilation alone on the largest alphabet. Looking up one unit afterwards gives the
// compiled result a use, so that the work is not optimised away.
void BM_CompileFullAlphabet(benchmark::State& state) {
  const bool ignoreCase = state.range(0) != 0;
  for (auto _ : state) {
    const quillora::CompiledAlphabet compiled(FullAlphabet(), ignoreCase);
    benchmark::DoNotOptimize(compiled.Map(u'A'));
  }
}

// The floor for the kept-buffer benchmarks: the same two barriers and no allocation in the loop.
void BM_Copy(benchmark::State& state) {
  const std::u16string& text = Text(state.range(0));
  std::u16string out(text.size(), u'\0');
  for (auto _ : state) {
    std::copy(text.begin(), text.end(), out.begin());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(0));
}

// Main makes summary lines for each of these sizes, so each must stay registered for
// BM_FreshRestyled, BM_ApplyAlphabet and BM_FreshCopy.
constexpr std::int64_t FreshSizes[] = {KB, 100 * KB, 4 * MB};

BENCHMARK(BM_ApplyAlphabet)->ArgsProduct({{0}, {0, 1}, {KB, 100 * KB, MB, 4 * MB, 16 * MB}});
BENCHMARK(BM_ApplyAlphabet)->ArgsProduct({{1}, {0, 1}, {MB}});
BENCHMARK(BM_FreshRestyled)->ArgsProduct({{0, 1}, {0, 1}, {KB, 100 * KB, MB, 4 * MB}});
BENCHMARK(BM_FreshCopy)->Arg(KB)->Arg(100 * KB)->Arg(MB)->Arg(4 * MB);
BENCHMARK(BM_CompiledApplyInto)->ArgsProduct({{0}, {0, 1}, {KB, MB, 16 * MB}});
BENCHMARK(BM_CompiledApplyInto)->ArgsProduct({{1}, {0, 1}, {MB}});
BENCHMARK(BM_StepByStep)->ArgsProduct({{0}, {0, 1}, {KB, MB}});
// The fixed count replaces the library's own choice of rounds and adds "/iterations:2" to the
// name, a part the summary's names may leave out.
BENCHMARK(BM_StepByStep)->ArgsProduct({{0}, {0, 1}, {16 * MB}})->Iterations(2);
BENCHMARK(BM_CompileFullAlphabet)->Arg(0)->Arg(1);
BENCHMARK(BM_Copy)->Arg(KB)->Arg(MB)->Arg(16 * MB);

// Gives the name the library builds from a benchmark's arguments: alphabet 0, ignoring case, 1 MB
// becomes "BM_ApplyAlphabet/0/1/1048576".
std::string Name(const char* base, std::int64_t alphabet, bool ignoreCase, std::int64_t bytes) {
  return std::string(base) + "/" + std::to_string(alphabet) + "/" + (ignoreCase ? "1" : "0") + "/" +
         std::to_string(bytes);
}

// Whole division, so the sizes should be exact multiples: 102,400 gives "100 KB", 4,194,304 gives
// "4 MB".
std::string SizeLabel(std::int64_t bytes) {
  return bytes >= MB ? std::to_string(bytes / MB) + " MB" : std::to_string(bytes / KB) + " KB";
}

// "shuffle window (AVX2)" becomes "shuffle_window_AVX2".
std::string PassBenchmark(quillora::detail::Pass pass) {
  std::string name = "BM_Pass_";
  for (char c : quillora::detail::PassName(pass)) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      name += c;
    } else if (name.back() != '_') {
      // A run of other characters becomes one underscore, as for the space and bracket before
      // "AVX2". The prefix already ends in one, so a leading run adds nothing, and name.back()
      // always has a character to read.
      name += '_';
    }
  }
  // Drops the underscore left by a closing bracket.
  if (name.back() == '_') name.pop_back();
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<quillora::bench::Ratio> ratios;
  std::vector<quillora::bench::FloorRatio> floors;
  for (bool ignoreCase : {false, true}) {
    const std::string flag = ignoreCase ? " (ignoreCase)" : "";
    for (const std::int64_t bytes : FreshSizes) {
      // These targets are ceilings: at 1 KB a restyled string may take twice as long as a copy, at
      // the larger sizes 1.3 times.
      floors.push_back({"fresh restyled string vs fresh copy, " + SizeLabel(bytes) + flag,
                        Name("BM_FreshRestyled", 0, ignoreCase, bytes),
                        "BM_FreshCopy/" + std::to_string(bytes), bytes == KB ? 2.0 : 1.3});
    }
    // Compares the two alphabets with each other rather than with a copy: the full one may cost up
    // to 1.5 times the small one.
    floors.push_back({"65,536-unit vs 26-unit alphabet, fresh string, 1 MB" + flag,
                      Name("BM_FreshRestyled", 1, ignoreCase, MB),
                      Name("BM_FreshRestyled", 0, ignoreCase, MB), 1.5});
    for (const std::int64_t bytes : FreshSizes) {
      floors.push_back(
          {"ApplyAlphabet, compiling each call, vs fresh copy, " + SizeLabel(bytes) + flag,
           Name("BM_ApplyAlphabet", 0, ignoreCase, bytes), "BM_FreshCopy/" + std::to_string(bytes),
           0});
    }
    floors.push_back({"65,536-unit vs 26-unit alphabet, compiling each call, 1 MB" + flag,
                      Name("BM_ApplyAlphabet", 1, ignoreCase, MB),
                      Name("BM_ApplyAlphabet", 0, ignoreCase, MB), 0});
    for (std::int64_t alphabet : {0, 1}) {
      // Composed only to learn which passes can run this alphabet and case setting; BM_Pass
      // composes its own mapping.
      const quillora::detail::UnitMapping mapping =
          quillora::detail::ComposeMapping(AlphabetOfKind(alphabet), ignoreCase);
      for (const quillora::detail::Pass pass : quillora::detail::UsablePasses(mapping)) {
        const std::string name = PassBenchmark(pass);
        // Must happen before RunAndPrintRatios runs the registered benchmarks. The same pass name
        // can be registered for several alphabets and case settings, since the arguments make the
        // full names differ.
        benchmark::RegisterBenchmark(name.c_str(), BM_Pass, pass)->Args({alphabet, ignoreCase, MB});
        // The floor's name spells out MB in digits, so it must follow if the size registered above
        // changes.
        floors.push_back({std::string(quillora::detail::PassName(pass)) + " vs std::copy, " +
                              (alphabet == 0 ? "26" : "65,536") + "-unit alphabet, 1 MB" + flag,
                          Name(name.c_str(), alphabet, ignoreCase, MB), "BM_Copy/1048576", 0});
      }
    }

    // Here a higher ratio is better: at 1 MB ApplyAlphabet must run at least 50 times faster than
    // the step chain, while the 1 KB line has no target.
    for (auto [bytes, target] : {std::tuple{KB, 0.0}, std::tuple{MB, 50.0}}) {
      ratios.push_back({"ApplyAlphabet vs step chain, " + SizeLabel(bytes) + flag,
                        Name("BM_ApplyAlphabet", 0, ignoreCase, bytes),
                        Name("BM_StepByStep", 0, ignoreCase, bytes), target});
    }
    ratios.push_back({"ApplyAlphabet vs step chain, 16 MB" + flag,
                      Name("BM_ApplyAlphabet", 0, ignoreCase, 16 * MB),
                      Name("BM_StepByStep", 0, ignoreCase, 16 * MB), 0});
    // The ratio is the copy's time over the restyling's, so it normally stays below 1. The target
    // of 0.25 at 16 MB lets restyling take up to four times as long as the copy.
    for (auto [bytes, target] : {std::tuple{MB, 0.0}, std::tuple{16 * MB, 0.25}}) {
      ratios.push_back({"std::copy vs ApplyAlphabet (new string), " + SizeLabel(bytes) + flag,
                        Name("BM_ApplyAlphabet", 0, ignoreCase, bytes),
                        "BM_Copy/" + std::to_string(bytes), target});
      ratios.push_back({"std::copy vs Apply into buffer, " + SizeLabel(bytes) + flag,
                        Name("BM_CompiledApplyInto", 0, ignoreCase, bytes),
                        "BM_Copy/" + std::to_string(bytes), target});
    }
    // At least 0.5 means the full alphabet may take at most twice as long as the small one,
    // compiling included.
    ratios.push_back({"65,536-unit vs 26-unit alphabet, 1 MB" + flag,
                      Name("BM_ApplyAlphabet", 1, ignoreCase, MB),
                      Name("BM_ApplyAlphabet", 0, ignoreCase, MB), 0.5});
  }
  return quillora::bench::RunAndPrintRatios(argc, argv, ratios, floors);
}
