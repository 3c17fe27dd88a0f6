#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace quillora::bench {

/// One line of the summary: how many times faster `subject` ran than `baseline`
/// (baseline time / subject time), with the target the line is judged by.
struct Ratio {
  std::string label;
  std::string subject;   // benchmark name, e.g. "BM_Apply/1048576"
  std::string baseline;  // benchmark name
  double atLeast = 0;    // target: ratio must be >= this (0: no target)
};

/// One line of the summary as a cost against a floor: subject time / floor time, printed as
/// "1.23x", judged by a target the ratio must not exceed.
struct FloorRatio {
  std::string label;
  std::string subject;  // benchmark name
  std::string floor;    // benchmark name of the floor, e.g. a plain copy of the same input
  double atMost = 0;    // target: ratio must be <= this (0: no target)
};

/// Runs the registered benchmarks with the console reporter, then prints each ratio from
/// times measured in this same run. A name may leave out the parts the library appends
/// ("/iterations:3", "/repeats:3", "/real_time"...); with repetitions, the fastest one counts,
/// the one least disturbed by the rest of a busy machine. A name followed by "@counter" stands
/// for that user counter of the run instead of its time (e.g. a peak memory). Returns 0.
int RunAndPrintRatios(int argc, char** argv, const std::vector<Ratio>& ratios,
                      const std::vector<FloorRatio>& floorRatios = {});

}  // namespace quillora::bench
