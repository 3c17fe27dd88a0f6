#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "styles/clusterstyles.h"
#include "tests/styles/restyleinpieces.h"

namespace quillora::styles {

/// A spill in memory that can be told to fail past a size, with the output it was given.
class MemorySpill final : public LineSpill {
 public:
  explicit MemorySpill(std::uint64_t writable = std::numeric_limits<std::uint64_t>::max())
      : limit(writable) {}

  bool WriteAt(std::uint64_t offset, const char* bytes, std::size_t count) override {
    if (offset > kept.size() || offset + count > limit) return false;
    kept.resize(std::max<std::size_t>(kept.size(), offset + count));
    std::memcpy(kept.data() + offset, bytes, count);
    return true;
  }

  bool ReadAt(std::uint64_t offset, char* bytes, std::size_t count) override {
    if (offset + count > kept.size()) return false;
    std::memcpy(bytes, kept.data() + offset, count);
    return true;
  }

  void Emit(const char* bytes, std::size_t count) override {
    if (output != nullptr) output->append(bytes, count);
  }

  /// Where emitted bytes go: the output so far, so that they come before the call's own.
  std::string* output = nullptr;
  /// Bytes ever kept.
  std::size_t KeptBytes() const { return kept.size(); }

 private:
  std::uint64_t limit;
  std::string kept;
};

/// Upside-down holding `heldBytes` in memory over `spill`, fed `input` cut at `cuts` into
/// buffers of exactly its bound.
inline Outcome FeedUpsideDown(MemorySpill& spill, std::size_t heldBytes, std::string_view input,
                              std::vector<std::size_t> cuts = {}) {
  auto restyler = MakeUpsideDownRestyler(spill, heldBytes);
  Outcome outcome;
  spill.output = &outcome.bytes;
  cuts.push_back(input.size());
  std::size_t start = 0;
  for (std::size_t end : cuts) {
    end = std::max(start, std::min(end, input.size()));
    std::vector<char> out(restyler->MaxOutputBytes(end - start));
    outcome.bytes.append(out.data(),
                         restyler->Restyle(input.data() + start, end - start, out.data()));
    start = end;
  }
  std::vector<char> last(restyler->MaxOutputBytes(0));
  outcome.bytes.append(last.data(), restyler->Finish(last.data()));
  spill.output = nullptr;
  outcome.failed = restyler->Failed();
  outcome.errorOffset = restyler->ErrorOffset();
  outcome.errorByte = restyler->ErrorByte();
  return outcome;
}

inline Outcome FeedUpsideDown(std::size_t heldBytes, std::string_view input,
                              std::vector<std::size_t> cuts = {}) {
  MemorySpill spill;
  return FeedUpsideDown(spill, heldBytes, input, std::move(cuts));
}

}  // namespace quillora::styles
