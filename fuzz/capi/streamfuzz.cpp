// Random text through every kind of restyler of the C interface, fed to a stream in random
// pieces: the stream's outcome, status and offset are the one call's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "capi/quillora.h"

namespace {

// Lets unique_ptr hand each restyler back through the C interface's own free call, so the list
// below owns its handles.
struct Free {
  void operator()(quillora_restyler* restyler) const { quillora_restyler_free(restyler); }
};
using Restyler = std::unique_ptr<quillora_restyler, Free>;

// Made once: the fuzzer runs input after input through the same restylers, as programs would.
const std::vector<Restyler>& Restylers() {
  static const std::vector<Restyler> restylers = [] {
    std::vector<Restyler> made;
    quillora_restyler* restyler = nullptr;
    // The constructor call in the argument runs before this body, so `restyler` already holds the
    // new handle when it is stored. A status other than OK aborts, so the list has no gaps.
    const auto keep = [&made, &restyler](quillora_status status) {
      if (status != QUILLORA_OK) std::abort();
      made.emplace_back(restyler);
    };
    for (std::size_t k = 0; k < quillora_style_count(); ++k) {
      keep(quillora_restyler_new_style(quillora_style_name(k), &restyler, nullptr));
    }
    for (const char* names : {"bold,strike", "sans,underline,overline", "strike,slash"}) {
      keep(quillora_restyler_new_style(names, &restyler, nullptr));
    }
    for (const char* names : {"bold", "regional-indicator,strike", "upside-down"}) {
      keep(quillora_restyler_new_style_plain(names, &restyler, nullptr));
    }
    for (std::size_t k = 0; k < quillora_alphabet_count(); ++k) {
      keep(quillora_restyler_new_builtin(quillora_alphabet_name(k), QUILLORA_IGNORE_CASE, &restyler,
                                         nullptr));
    }
    keep(quillora_restyler_new_builtin(nullptr, QUILLORA_PLAIN, &restyler, nullptr));
    keep(quillora_restyler_new_builtin("circled", QUILLORA_PLAIN, &restyler, nullptr));
    const std::string halves = "\xF0\x9D\x94\x84\xF0\x9D\x94\x85\xE2\x84\xAD";
    keep(quillora_restyler_new_alphabet(halves.data(), halves.size(), 0, &restyler, nullptr));
    keep(quillora_restyler_new_style_text(halves.data(), halves.size(), &restyler, nullptr));
    return made;
  }();
  return restylers;
}

// What waits in the stream beyond the last call's room.
void Take(quillora_stream* stream, std::string& out) {
  char piece[256];
  std::size_t written = 0;
  // One call may bring fewer bytes than `piece` holds, so the loop goes by what is still pending
  // and appends only `written` bytes.
  while (quillora_stream_pending(stream) > 0) {
    if (quillora_stream_take(stream, piece, sizeof piece, &written, nullptr) != QUILLORA_OK) {
      std::abort();
    }
    out.append(piece, written);
  }
}

}  // namespace

// Before the first input, so that the fuzzer does not count what they hold as its leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Restylers();
  return 0;
}

// Byte 0 picks the restyler, byte 1 seeds the cuts and the rest is the text. Adding or reordering
// restylers changes which one a kept input reaches.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::vector<Restyler>& restylers = Restylers();
  const quillora_restyler* restyler = restylers[data[0] % restylers.size()].get();
  std::uint32_t cutter = data[1] * 2654435761u + 1;
  const char* text = reinterpret_cast<const char*>(data + 2);
  const std::size_t length = size - 2;

  quillora_error wholeError;
  std::string whole(quillora_restyle_bound(restyler, length), '\0');
  std::size_t written = 0;
  const quillora_status wholeStatus =
      quillora_restyle(restyler, text, length, whole.data(), whole.size(), &written, &wholeError);
  // Cut to what was written even when the call failed, so the output before a bad byte is compared
  // too.
  whole.resize(written);

  quillora_error error;
  quillora_stream* stream = nullptr;
  if (quillora_stream_new(restyler, &stream, &error) != QUILLORA_OK) std::abort();
  std::string pieces;
  quillora_status status = QUILLORA_OK;
  for (std::size_t at = 0; at < length && status == QUILLORA_OK;) {
    cutter = cutter * 1103515245u + 12345u;
    // Pieces run from 0 to 16 bytes, so they may split a multi-byte character, and empty feeds
    // occur. With data[1] = 0 the seed is 1, the next state 1103527590, its upper half 16838, and
    // 16838 % 17 gives a first piece of 8 bytes.
    const std::size_t piece = std::min<std::size_t>(length - at, (cutter >> 16) % 17);
    std::string out(quillora_stream_bound(stream, piece), '\0');
    status =
        quillora_stream_feed(stream, text + at, piece, out.data(), out.size(), &written, &error);
    pieces.append(out.data(), written);
    Take(stream, pieces);
    at += piece;
  }
  // A failed feed is final and skips this. For empty text the loop never runs, and finish alone
  // must match the one call.
  if (status == QUILLORA_OK) {
    std::string out(quillora_stream_bound(stream, 0), '\0');
    status = quillora_stream_finish(stream, out.data(), out.size(), &written, &error);
    pieces.append(out.data(), written);
    Take(stream, pieces);
  }
  quillora_stream_free(stream);
  if (status != wholeStatus || pieces != whole) std::abort();
  // The offsets are read only for this status, as neither error struct is initialised here. The
  // statuses are equal by now, so both calls reported bad UTF-8.
  if (status == QUILLORA_BAD_UTF8 && error.offset != wholeError.offset) std::abort();
  return 0;
}
