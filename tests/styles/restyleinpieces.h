#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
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

/// What each of `restylers` writes for its text of `texts`, fed in turn `step` bytes at a time, so
/// that every text's pieces come between another's.
inline std::vector<std::string> FeedInTurn(
    const std::vector<std::unique_ptr<StreamRestyler>>& restylers,
    const std::vector<std::string>& texts, std::size_t step) {
  std::vector<std::string> outs(texts.size());
  std::size_t longest = 0;
  for (const std::string& text : texts) longest = std::max(longest, text.size());
  for (std::size_t from = 0; from < longest; from += step) {
    for (std::size_t k = 0; k < texts.size(); ++k) {
      if (from >= texts[k].size()) continue;
      const std::size_t count = std::min(step, texts[k].size() - from);
      std::string piece(restylers[k]->MaxOutputBytes(count), '\0');
      outs[k].append(piece.data(),
                     restylers[k]->Restyle(texts[k].data() + from, count, piece.data()));
    }
  }
  for (std::size_t k = 0; k < texts.size(); ++k) {
    std::string last(restylers[k]->MaxOutputBytes(0), '\0');
    outs[k].append(last.data(), restylers[k]->Finish(last.data()));
  }
  return outs;
}

}  // namespace quillora::styles
