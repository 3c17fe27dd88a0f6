// The engine bench's core without Google Benchmark, which the Windows build lacks: a compiled
// alphabet applied into a kept buffer over 1 MB of mixed text, matching case and ignoring it.
// Prints per case the fastest round in nanoseconds and the pass that ran it, so that
// tools/bench.sh can hold the Windows build under Wine against the Linux build.
// Usage: quillora_enginecore [ROUNDS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "bench/engine/enginetext.h"
#include "engine/applyalphabet.h"
#include "engine/unitmapping.h"

int main(int argc, char** argv) {
  const long rounds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2000;
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: %s [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::u16string text = quillora::bench::MixedText(std::size_t{1} << 20);
  std::u16string out(text.size(), u'\0');
  unsigned sink = 0;
  for (const bool ignoreCase : {false, true}) {
    const quillora::CompiledAlphabet compiled(quillora::bench::Styled, ignoreCase);
    auto best = std::chrono::nanoseconds::max();
    for (long round = 0; round < rounds; ++round) {
      const auto start = std::chrono::steady_clock::now();
      compiled.Apply(text.data(), text.size(), out.data());
      const auto took = std::chrono::steady_clock::now() - start;
      best = std::min(best, std::chrono::duration_cast<std::chrono::nanoseconds>(took));
      sink += out[static_cast<std::size_t>(round) % out.size()];
    }
    const quillora::detail::Pass pass =
        quillora::detail::ComposeMapping(quillora::bench::Styled, ignoreCase).pass;
    std::printf("%s\t%lld\t%s\n", ignoreCase ? "ignoreCase" : "matchCase",
                static_cast<long long>(best.count()),
                std::string(quillora::detail::PassName(pass)).c_str());
  }
  // Keeps the rounds from being optimised away.
  return sink == std::numeric_limits<unsigned>::max() ? 1 : 0;
}
