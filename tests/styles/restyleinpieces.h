#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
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

/// All a restyler wrote and where it stopped, to compare whole and in pieces.
struct Outcome {
  std::string bytes;
  bool failed = false;
  std::uint64_t errorOffset = 0;
  unsigned errorByte = 0;
  std::uint64_t loneSurrogates = 0;

  bool operator==(const Outcome&) const = default;
};

inline void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << outcome.bytes.size() << " bytes \"";
  for (const char byte : outcome.bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c < 0x7F) {
      *out << c;
    } else {
      *out << "\\x"
           << "0123456789ABCDEF"[c >> 4] << "0123456789ABCDEF"[c & 15];
    }
  }
  *out << '"';
  if (outcome.failed) *out << ", bad byte " << outcome.errorByte << " at " << outcome.errorOffset;
  if (outcome.loneSurrogates != 0) *out << ", " << outcome.loneSurrogates << " lone";
}

/// Restyles `input` cut at `cuts` into buffers of the restyler's own bound.
inline Outcome Feed(StreamRestyler& restyler, std::string_view input,
                    std::vector<std::size_t> cuts = {}) {
  Outcome outcome;
  outcome.bytes = RestyleInPieces(restyler, input, std::move(cuts));
  outcome.failed = restyler.Failed();
  outcome.errorOffset = restyler.ErrorOffset();
  outcome.errorByte = restyler.ErrorByte();
  outcome.loneSurrogates = restyler.LoneSurrogates();
  return outcome;
}

}  // namespace quillora::styles
