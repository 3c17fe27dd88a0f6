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
  std::string subject;   // full benchmark name, e.g. "BM_Apply/1048576"
  std::string baseline;  // full benchmark name
  double atLeast = 0;    // target: ratio must be >= this (0: no target)
};

/// Runs the registered benchmarks with the console reporter, then prints each ratio from
/// times measured in this same run. Returns 0.
int RunAndPrintRatios(int argc, char** argv, const std::vector<Ratio>& ratios);

}  // namespace quillora::bench
