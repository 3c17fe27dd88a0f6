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
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        const double time = run.GetAdjustedRealTime();
        Keep(run.benchmark_name(), time);
        const benchmark::BenchmarkName& name = run.run_name;
        Keep(name.args.empty() ? name.function_name : name.function_name + "/" + name.args, time);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  std::optional<double> Time(const std::string& name) const {
    const auto found = seconds.find(name);
    if (found == seconds.end() || found->second <= 0) return std::nullopt;
    return found->second;
  }

 private:
  void Keep(const std::string& name, double time) {
    auto [entry, added] = seconds.emplace(name, time);
    if (!added) entry->second = std::min(entry->second, time);
  }

  std::map<std::string, double> seconds;
};

}  // namespace

int RunAndPrintRatios(int argc, char** argv, const std::vector<Ratio>& ratios,
                      const std::vector<FloorRatio>& floorRatios) {
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (!ratios.empty()) std::printf("\nRatios (baseline time / subject time, same run):\n");
  for (const Ratio& ratio : ratios) {
    const std::optional<double> subject = reporter.Time(ratio.subject);
    const std::optional<double> baseline = reporter.Time(ratio.baseline);
    if (!subject || !baseline) {
      std::printf("  %-72s  (not measured)\n", ratio.label.c_str());
      continue;
    }
    const double value = *baseline / *subject;
    if (ratio.atLeast > 0) {
      std::printf("  %-72s %8.3f  (target >= %g: %s)\n", ratio.label.c_str(), value, ratio.atLeast,
                  value >= ratio.atLeast ? "met" : "MISSED");
    } else {
      std::printf("  %-72s %8.3f\n", ratio.label.c_str(), value);
    }
  }
  if (!floorRatios.empty()) std::printf("\nAgainst the floor (subject time / floor time):\n");
  for (const FloorRatio& ratio : floorRatios) {
    const std::optional<double> subject = reporter.Time(ratio.subject);
    const std::optional<double> floor = reporter.Time(ratio.floor);
    if (!subject || !floor) {
      std::printf("  %-72s  (not measured)\n", ratio.label.c_str());
      continue;
    }
    const double value = *subject / *floor;
    if (ratio.atMost > 0) {
      std::printf("  %-72s %7.2fx  (target <= %g: %s)\n", ratio.label.c_str(), value, ratio.atMost,
                  value <= ratio.atMost ? "met" : "MISSED");
    } else {
      std::printf("  %-72s %7.2fx\n", ratio.label.c_str(), value);
    }
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace quillora::bench
