/*
 * Times restyling through the C interface at three scales: 1 MiB against the C++ stream restyler,
 * 1 KB with a restyler made per call against one that is kept, and 5-byte calls for a range of
 * restyler kinds. main registers the benchmarks by name and pairs them into ratio rows by the same
 * names, so the two have to change together. The 5-byte benchmark also leaves its best time per
 * kind in a map shared through CallTimes. PrintCallTimes reads that map, so it has to come after
 * the benchmarks have run.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "bench/common/englishtext.h"
#include "bench/common/ratioreporter.h"
#include "capi/quillora.h"
#include "styles/styles.h"

namespace {

constexpr std::size_t LargeBytes = std::size_t{1} << 20;
constexpr std::size_t SmallBytes = 1024;

// Any size other than LargeBytes gets the 1 KB text. Both strings are built on the first call, and
// `small` is cut from `large`, so their order matters.
const std::string& Text(std::size_t bytes) {
  static const std::string large = quillora::bench::EnglishText(LargeBytes).substr(0, LargeBytes);
  static const std::string small = large.substr(0, SmallBytes);
  return bytes == LargeBytes ? large : small;
}

// What a program calling in C does: one restyler made once, then one call per text.
void BM_CapiStyle(benchmark::State& state, std::string name) {
  quillora_restyler* restyler = nullptr;
  // A failed creation ends the benchmark here, before the handle is used or freed.
  if (quillora_restyler_new_style(name.c_str(), &restyler, nullptr) != QUILLORA_OK) {
    state.SkipWithError("no such style");
    return;
  }
  const std::string& text = Text(LargeBytes);
  // The bound is asked for and the buffer allocated before the loop, so neither is part of the
  // measured time.
  std::vector<char> out(quillora_restyle_bound(restyler, text.size()));
  for (auto _ : state) {
    std::size_t written = 0;
    quillora_restyle(restyler, text.data(), text.size(), out.data(), out.size(), &written, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  // The rate counts bytes read, not bytes written, so the C and C++ rows are measured over the
  // same quantity.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  quillora_restyler_free(restyler);
}

// The same text through the style's stream restyler in C++, made for the text with the
// style's shared tables, as the C API makes it: what is left is the cost of the C interface.
void BM_StreamStyle(benchmark::State& state, std::string name) {
  const quillora::styles::Style& style = *quillora::styles::FindStyle(name);
  const std::string& text = Text(LargeBytes);
  // This restyler exists only to give its output bound; the measured ones are made inside the
  // loop.
  std::vector<char> out(quillora::styles::MakeStyleRestyler(style)->MaxOutputBytes(text.size()) +
                        64);
  for (auto _ : state) {
    const auto restyler =
        quillora::styles::MakeStyleRestyler(style, quillora::styles::TableUse::Shared);
    std::size_t written = restyler->Restyle(text.data(), text.size(), out.data());
    // Finish writes whatever the restyler still holds, so it has to start right behind the bytes
    // Restyle has written.
    written += restyler->Finish(out.data() + written);
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// A binding that restyles by name each time: a restyler made, used once and freed, for every
// style in turn over 1 KB.
void BM_CapiEveryStyleByName(benchmark::State& state) {
  const std::string& text = Text(SmallBytes);
  // A fixed 64 * 1024 = 65,536 bytes serves every style, so the loop needs no bound query or
  // allocation per style.
  std::vector<char> out(64 * SmallBytes);
  for (auto _ : state) {
    for (std::size_t k = 0; k < quillora_style_count(); ++k) {
      quillora_restyler* restyler = nullptr;
      quillora_restyler_new_style(quillora_style_name(k), &restyler, nullptr);
      std::size_t written = 0;
      quillora_restyle(restyler, text.data(), text.size(), out.data(), out.size(), &written,
                       nullptr);
      benchmark::DoNotOptimize(out.data());
      quillora_restyler_free(restyler);
    }
  }
}

// The floor of that: as many calls of 1 KB with one restyler made once.
void BM_CapiOneStyleAsOften(benchmark::State& state) {
  const std::string& text = Text(SmallBytes);
  std::vector<char> out(64 * SmallBytes);
  quillora_restyler* restyler = nullptr;
  quillora_restyler_new_style("bold", &restyler, nullptr);
  for (auto _ : state) {
    // The inner loop runs once per style although the style stays the same, so one iteration makes
    // as many calls as one of BM_CapiEveryStyleByName and the two times divide directly.
    for (std::size_t k = 0; k < quillora_style_count(); ++k) {
      std::size_t written = 0;
      quillora_restyle(restyler, text.data(), text.size(), out.data(), out.size(), &written,
                       nullptr);
      benchmark::DoNotOptimize(out.data());
    }
  }
  quillora_restyler_free(restyler);
}

// One kind of restyler the C interface makes, for the calls on a short text.
struct CallKind {
  // Serves as the end of the benchmark's name, the key in CallTimes and the printed text, so two
  // kinds must not share a label.
  std::string label;
  // Stores a new restyler through the pointer; the caller owns it and has to free it.
  std::function<quillora_status(quillora_restyler**)> make;
};

// Per kind, the fewest nanoseconds a call took in any run of the benchmark.
std::map<std::string, double>& CallTimes() {
  static std::map<std::string, double> times;
  return times;
}

// What a program pays per text beside the text itself: one call on 5 bytes with a restyler made
// once, so that all that is left is what the call makes for itself.
void BM_CapiCall(benchmark::State& state, const CallKind& kind) {
  quillora_restyler* restyler = nullptr;
  if (kind.make(&restyler) != QUILLORA_OK) {
    state.SkipWithError("the restyler was not made");
    return;
  }
  const std::string text = "Hello";
  std::vector<char> out(quillora_restyle_bound(restyler, text.size()));
  // The loop is timed by hand as well, because PrintCallTimes takes its figures from CallTimes and
  // not from the library's report.
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    std::size_t written = 0;
    quillora_restyle(restyler, text.data(), text.size(), out.data(), out.size(), &written, nullptr);
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(written);
  }
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  if (state.iterations() > 0) {
    // This is the mean over one run: 1,000,000 iterations in 80 ms give 80 ns per call. The check
    // above keeps a run without iterations from dividing by zero.
    const double perCall = took.count() / static_cast<double>(state.iterations());
    // emplace leaves an existing entry as it is and returns it, so the lower figure is then kept
    // by hand: runs of 95, 82 and 88 ns leave 82. The library calls this function several times,
    // for trial runs and for repetitions.
    auto [entry, added] = CallTimes().emplace(kind.label, perCall);
    if (!added) entry->second = std::min(entry->second, perCall);
  }
  quillora_restyler_free(restyler);
}

// The makers capture nothing, so the list can be copied into the registered benchmarks. Each
// `auto**` takes its type from the signature of CallKind::make.
std::vector<CallKind> CallKinds() {
  return {
      {"bold", [](auto** r) { return quillora_restyler_new_style("bold", r, nullptr); }},
      {"regional-indicator",
       [](auto** r) { return quillora_restyler_new_style("regional-indicator", r, nullptr); }},
      {"alphabet 1", [](auto** r) { return quillora_restyler_new_builtin("1", 0, r, nullptr); }},
      {"alphabet 1, ignore case",
       [](auto** r) {
         return quillora_restyler_new_builtin("1", QUILLORA_IGNORE_CASE, r, nullptr);
       }},
      // Past 63 units an alphabet reaches beyond ASCII: decoded, mapped, encoded.
      {"alphabet of 72 units",
       [](auto** r) {
         const std::string letters(72, 'x');
         return quillora_restyler_new_alphabet(letters.data(), letters.size(), 0, r, nullptr);
       }},
      {"style text",
       [](auto** r) { return quillora_restyler_new_style_text("xyz", 3, r, nullptr); }},
      {"strike", [](auto** r) { return quillora_restyler_new_style("strike", r, nullptr); }},
      {"bold,strike",
       [](auto** r) { return quillora_restyler_new_style("bold,strike", r, nullptr); }},
      {"upside-down",
       [](auto** r) { return quillora_restyler_new_style("upside-down", r, nullptr); }},
      {"plain",
       [](auto** r) { return quillora_restyler_new_builtin(nullptr, QUILLORA_PLAIN, r, nullptr); }},
      {"bold read back",
       [](auto** r) { return quillora_restyler_new_style_plain("bold", r, nullptr); }},
  };
}

// Both targets are in nanoseconds. This one holds for the kind labelled "bold" and the next for
// the other kinds; a miss is only printed and leaves the exit status alone.
constexpr double CallTarget = 500;
constexpr double AnyCallTarget = 1000;

// Walks the list of kinds rather than the map, so the lines keep the list's order and a kind
// without a time still gets one.
void PrintCallTimes(const std::vector<CallKind>& kinds) {
  std::printf("\nOne call on 5 bytes with a restyler made once (ns per call):\n");
  for (const CallKind& kind : kinds) {
    const std::string label = "C API call, " + kind.label;
    // A kind has no entry when its benchmark did not run, for instance because a filter on the
    // command line left it out, or when its restyler was not made.
    const auto found = CallTimes().find(kind.label);
    if (found == CallTimes().end()) {
      std::printf("  %-72s  (not measured)\n", label.c_str());
      continue;
    }
    const double target = kind.label == "bold" ? CallTarget : AnyCallTarget;
    // At 620 ns "bold" prints MISSED against 500, while "strike" prints met against 1000.
    std::printf("  %-72s %8.1fns  (target <= %g ns: %s)\n", label.c_str(), found->second, target,
                found->second <= target ? "met" : "MISSED");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> names = {"bold", "fullwidth", "regional-indicator", "strike",
                                          "upside-down"};
  std::vector<quillora::bench::FloorRatio> rows;
  for (const std::string& name : names) {
    benchmark::RegisterBenchmark(("BM_CapiStyle/" + name).c_str(), BM_CapiStyle, name)
        ->Repetitions(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_StreamStyle/" + name).c_str(), BM_StreamStyle, name)
        ->Repetitions(3)
        ->Unit(benchmark::kMillisecond);
    // The second and third fields must spell the names registered just above. The last is the most
    // the first may take relative to the second: 1.2 allows 20% more time.
    rows.push_back({"C API -s " + name + " on 1 MB / its stream restyler", "BM_CapiStyle/" + name,
                    "BM_StreamStyle/" + name, 1.2});
  }
  benchmark::RegisterBenchmark("BM_CapiEveryStyleByName", BM_CapiEveryStyleByName)
      ->Repetitions(3)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_CapiOneStyleAsOften", BM_CapiOneStyleAsOften)
      ->Repetitions(3)
      ->Unit(benchmark::kMicrosecond);
  rows.push_back({"C API, every style by name over 1 KB / bold made once, as many calls",
                  "BM_CapiEveryStyleByName", "BM_CapiOneStyleAsOften", 10});
  // One list feeds both the registration and the printing, so the labels that store the times are
  // the ones that look them up.
  const std::vector<CallKind> kinds = CallKinds();
  for (const CallKind& kind : kinds) {
    benchmark::RegisterBenchmark(("BM_CapiCall/" + kind.label).c_str(), BM_CapiCall, kind)
        ->Repetitions(3)
        ->Unit(benchmark::kNanosecond);
  }
  // This runs the benchmarks and so fills CallTimes; printing any earlier would show every kind as
  // not measured.
  const int status = quillora::bench::RunAndPrintRatios(argc, argv, {}, rows);
  PrintCallTimes(kinds);
  return status;
}
