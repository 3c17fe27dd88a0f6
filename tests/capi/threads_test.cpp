#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "capi/quillora.h"
#include "tests/capi/capicases.h"

namespace quillora::testing {
namespace {

// Restylers of every kind, each shared by many threads that restyle with it at once, whole and
// as streams: every thread gets what one thread alone got.
TEST(CapiThreads, SharedRestylersGiveWhatOneThreadGets) {
  const TempFolder folder;
  std::vector<Restyler> restylers;
  std::vector<std::string> inputs;
  std::vector<std::string> expected;
  for (const CapiCase& row : Cases()) {
    if (row.status != "ok") continue;
    Restyler restyler;
    quillora_error error{};
    ASSERT_EQ(MakeRestyler(row, folder, restyler, error), QUILLORA_OK) << row.name;
    std::string out;
    ASSERT_EQ(RestyleWhole(restyler.get(), row.input, out, error), QUILLORA_OK) << row.name;
    restylers.push_back(std::move(restyler));
    inputs.push_back(row.input + row.input);
    RestyleWhole(restylers.back().get(), inputs.back(), out, error);
    expected.push_back(out);
  }
  constexpr int Threads = 8;
  std::vector<int> mismatches(Threads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < Threads; ++t) {
    threads.emplace_back([&, t] {
      // Every thread starts at another restyler, so that each is used by several at once.
      for (std::size_t round = 0; round < 3 * restylers.size(); ++round) {
        const std::size_t k = (round + static_cast<std::size_t>(t) * 5) % restylers.size();
        std::string out;
        quillora_error error{};
        if (RestyleWhole(restylers[k].get(), inputs[k], out, error) != QUILLORA_OK ||
            out != expected[k]) {
          ++mismatches[static_cast<std::size_t>(t)];
        }
        const std::size_t half = inputs[k].size() / 2;
        if (RestyleInPieces(restylers[k].get(), inputs[k], {half}, out, error) != QUILLORA_OK ||
            out != expected[k]) {
          ++mismatches[static_cast<std::size_t>(t)];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < Threads; ++t) EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << t;
}

}  // namespace
}  // namespace quillora::testing
