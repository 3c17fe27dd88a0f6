/*
 * Runs the registered benchmarks once and then prints quotients of their results.
 * RecordingReporter sees each finished run, stores its time and counters by name and lets the
 * console output go on as usual. RunAndPrintRatios then looks up pairs of names through Quotient
 * and prints them with PrintLine, so the lookups must come after the run.
 */
#include "bench/common/ratioreporter.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace quillora::bench {
namespace {

// Keeps the time per iteration of every benchmark while the console reporter prints as usual.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Aggregates such as mean and median are left out, as are failed runs, so a skipped
      // benchmark later shows as not measured.
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        // This is the time per iteration in the run's own time unit. A quotient therefore makes
        // sense only between benchmarks registered with the same unit.
        const double time = run.GetAdjustedRealTime();
        const benchmark::BenchmarkName& name = run.run_name;
        // For "BM_StepByStep/0/0/16777216/iterations:2" the short name is
        // "BM_StepByStep/0/0/16777216". Both are stored, so a row may use either.
        const std::string shortName =
            name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
        Keep(run.benchmark_name(), time);
        Keep(shortName, time);
        for (const auto& [counter, value] : run.counters) {
          Keep(run.benchmark_name() + "@" + counter, value.value);
          Keep(shortName + "@" + counter, value.value);
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  std::optional<double> Time(const std::string& name) const {
    const auto found = seconds.find(name);
    // Zero and negative values count as missing, which also keeps Quotient from dividing by zero.
    if (found == seconds.end() || found->second <= 0) return std::nullopt;
    return found->second;
  }

 private:
  void Keep(const std::string& name, double time) {
    auto [entry, added] = seconds.emplace(name, time);
    // Repetitions of 12, 10 and 11 leave 10. Counters pass through here too, so their smallest
    // value is kept.
    if (!added) entry->second = std::min(entry->second, time);
  }

  std::map<std::string, double> seconds;
};

// time(numerator) / time(denominator), where both were measured.
std::optional<double> Quotient(const RecordingReporter& reporter, const std::string& numerator,
                               const std::string& denominator) {
  const std::optional<double> top = reporter.Time(numerator);
  const std::optional<double> bottom = reporter.Time(denominator);
  if (!top || !bottom) return std::nullopt;
  return *top / *bottom;
}

// One line of the summary; a target of 0 gives no verdict.
void PrintLine(const std::string& label, std::optional<double> value, const char* unit,
               const char* relation, double target, bool met) {
  if (!value) {
    std::printf("  %-72s  (not measured)\n", label.c_str());
  } else if (target > 0) {
    std::printf("  %-72s %8.3f%s  (target %s %g: %s)\n", label.c_str(), *value, unit, relation,
                target, met ? "met" : "MISSED");
  } else {
    std::printf("  %-72s %8.3f%s\n", label.c_str(), *value, unit);
  }
}

}  // namespace

int RunAndPrintRatios(int argc, char** argv, const std::vector<Ratio>& ratios,
                      const std::vector<FloorRatio>& floorRatios) {
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (!ratios.empty()) std::printf("\nRatios (baseline time / subject time, same run):\n");
  for (const Ratio& ratio : ratios) {
    const std::optional<double> value = Quotient(reporter, ratio.baseline, ratio.subject);
    // A missing value yields false here, but PrintLine tests for it first and prints no verdict.
    PrintLine(ratio.label, value, " ", ">=", ratio.atLeast, value && *value >= ratio.atLeast);
  }
  if (!floorRatios.empty()) std::printf("\nAgainst the floor (subject time / floor time):\n");
  for (const FloorRatio& ratio : floorRatios) {
    const std::optional<double> value = Quotient(reporter, ratio.subject, ratio.floor);
    PrintLine(ratio.label, value, "x", "<=", ratio.atMost, value && *value <= ratio.atMost);
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace quillora::bench
