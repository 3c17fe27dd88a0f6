#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "styles/streamrestyler.h"

namespace quillora::styles {

/// Restyles `input` cut at `cuts`, then finishes, and returns all the restyler wrote. Each piece
/// goes into a buffer of exactly `bound(piece size)` bytes, so that ASan sees any write past it.
/// Cuts past the end or before the one ahead of them are moved up to it.
template <typename Bound>
std::string RestyleInPieces(StreamRestyler& restyler, Bound bound, std::string_view input,
                            std::vector<std::size_t> cuts = {}) {
  std::string bytes;
  cuts.push_back(input.size());
  std::size_t start = 0;
  for (std::size_t end : cuts) {
    end = std::max(start, std::min(end, input.size()));
    std::vector<char> out(bound(end - start));
    bytes.append(out.data(), restyler.Restyle(input.data() + start, end - start, out.data()));
    start = end;
  }
  std::vector<char> last(bound(0));
  bytes.append(last.data(), restyler.Finish(last.data()));
  return bytes;
}

/// The same into buffers of the restyler's own bound.
inline std::string RestyleInPieces(StreamRestyler& restyler, std::string_view input,
                                   std::vector<std::size_t> cuts = {}) {
  return RestyleInPieces(
      restyler, [&restyler](std::size_t count) { return restyler.MaxOutputBytes(count); }, input,
      std::move(cuts));
}

}  // namespace quillora::styles
