#include "cli/consoleinput.h"

#include <algorithm>
#include <cstring>

namespace quillora::cli {

namespace {

constexpr char16_t EndOfInputKey = 0x1A;  // Ctrl+Z
// One typed line is short; a pasted text comes in pieces of this many units.
constexpr std::size_t UnitsPerRead = 4096;

}  // namespace

platform::IoResult ConsoleInput::Read(void* buffer, std::size_t count) {
  while (pendingStart == pending.size() && !ended && count > 0) {
    char16_t units[UnitsPerRead];
    std::size_t got = 0;
    int error = 0;
    if (!readUnits(units, UnitsPerRead, got, error)) return {0, error};
    pending.resize(text::Utf8Encoder::MaxBytes(got));
    pendingStart = 0;
    std::size_t made = 0;
    if (got == 0 || units[0] == EndOfInputKey) {
      ended = true;
    } else {
      made = encoder.Encode(units, got, pending.data());
    }
    // A high surrogate still held at the end has no partner to come.
    if (ended) made += encoder.Finish(pending.data() + made);
    pending.resize(made);
  }
  const std::size_t bytes = std::min(count, pending.size() - pendingStart);
  std::memcpy(buffer, pending.data() + pendingStart, bytes);
  pendingStart += bytes;
  return {bytes, 0};
}

}  // namespace quillora::cli
