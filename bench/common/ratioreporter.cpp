#include "bench/common/ratioreporter.h"

#include <cstdio>

namespace quillora::bench {
namespace {

// Keeps the time per iteration of every benchmark while the console reporter prints as usual.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int RunAndPrintRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (baseline time / subject time, same run):\n");
  for (const Ratio& ratio : ratios) {
    auto subject = reporter.seconds.find(ratio.subject);
    auto baseline = reporter.seconds.find(ratio.baseline);
    if (subject == reporter.seconds.end() || baseline == reporter.seconds.end() ||
        subject->second <= 0) {
      std::printf("  %-60s  (not measured)\n", ratio.label.c_str());
      continue;
    }
    const double value = baseline->second / subject->second;
    if (ratio.atLeast > 0) {
      std::printf("  %-60s %8.3f  (target >= %g: %s)\n", ratio.label.c_str(), value, ratio.atLeast,
                  value >= ratio.atLeast ? "met" : "MISSED");
    } else {
      std::printf("  %-60s %8.3f\n", ratio.label.c_str(), value);
    }
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace quillora::bench
