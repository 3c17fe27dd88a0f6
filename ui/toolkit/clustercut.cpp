#include "ui/toolkit/clustercut.h"

#include <algorithm>

#include "text/graphemes.h"
#include "text/utf16.h"

namespace quillora::toolkit {

std::size_t ClusterCut(std::u16string_view text, std::size_t at) {
  using namespace text::utf16;
  at = std::min(at, text.size());
  if (at == text.size()) return at;
  // The rules look back as far as the run of regional indicators or the emoji sequence
  // reaches, so the clusters are found from the start.
  text::GraphemeBreaker breaker;
  std::size_t cut = 0;
  for (std::size_t k = 0; k <= at;) {
    char32_t point = text[k];
    std::size_t length = 1;
    if (IsHighSurrogate(text[k]) && k + 1 < text.size() && IsLowSurrogate(text[k + 1])) {
      point = CombineSurrogates(text[k], text[k + 1]);
      length = 2;
    }
    if (breaker.Next(point)) cut = k;
    k += length;
  }
  return cut;
}

}  // namespace quillora::toolkit
