#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "styles/combined.h"
#include "styles/styles.h"
#include "tests/styles/pipedstyles.h"
#include "tests/styles/restyleinpieces.h"

namespace {

using namespace quillora;

void Check(bool holds) {
  if (!holds) std::abort();
}

// The first byte picks a letter set (or none), the second how many marks (one to three) and
// in which order the styles are given, the next three the marks, the next three the cuts; the
// rest is the text. Restyled whole, cut there and one byte at a time, it must be what piping it
// through each style's own restyler gives.
constexpr std::size_t HeaderBytes = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < HeaderBytes) return 0;
  static const auto [letterSets, marks] = [] {
    std::pair<std::vector<const styles::Style*>, std::vector<const styles::Style*>> kinds;
    for (const styles::Style& style : styles::Styles()) {
      if (style.kind == styles::StyleKind::Letters) kinds.first.push_back(&style);
      if (style.kind == styles::StyleKind::Marks) kinds.second.push_back(&style);
    }
    return kinds;
  }();
  std::vector<const styles::Style*> chosen;
  if (const std::size_t letters = data[0] % (letterSets.size() + 1); letters < letterSets.size()) {
    chosen.push_back(letterSets[letters]);
  }
  for (std::size_t k = 0; k <= data[1] % 3; ++k)
    chosen.push_back(marks[data[2 + k] % marks.size()]);
  std::rotate(chosen.begin(),
              chosen.begin() + static_cast<std::ptrdiff_t>((data[1] / 3) % chosen.size()),
              chosen.end());
  Check(styles::CombinationError(chosen).empty());

  const std::string text(reinterpret_cast<const char*>(data) + HeaderBytes, size - HeaderBytes);
  std::vector<std::size_t> cuts;
  for (std::size_t k = 5; k < HeaderBytes; ++k) cuts.push_back(data[k] % (text.size() + 1));
  std::sort(cuts.begin(), cuts.end());

  const styles::Outcome piped = styles::Piped(chosen, text);
  const auto whole = styles::MakeCombinedRestyler(chosen);
  Check(styles::Feed(*whole, text) == piped);
  const auto cut = styles::MakeCombinedRestyler(chosen);
  Check(styles::Feed(*cut, text, cuts) == piped);
  if (text.size() <= 256) {
    std::vector<std::size_t> everyByte;
    for (std::size_t k = 1; k < text.size(); ++k) everyByte.push_back(k);
    const auto byByte = styles::MakeCombinedRestyler(chosen);
    Check(styles::Feed(*byByte, text, everyByte) == piped);
  }
  return 0;
}
