#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "cli/platform.h"
#include "text/utf8codec.h"

namespace quillora::cli {

/// Standard input from a console, which hands over UTF-16 whatever its code page, read as the
/// UTF-8 bytes the streams expect. A surrogate pair split between two reads is joined; a read
/// that begins with Ctrl+Z ends the input, as on any Windows console.
class ConsoleInput {
 public:
  /// Reads up to `capacity` units into `units` and sets `got`; false on an error, with
  /// `error` an errno value. Waits for a line as a console does.
  using ReadUnits =
      std::function<bool(char16_t* units, std::size_t capacity, std::size_t& got, int& error)>;

  explicit ConsoleInput(ReadUnits reader) : readUnits(std::move(reader)) {}

  /// Up to `count` bytes; 0 bytes and no error at the end.
  platform::IoResult Read(void* buffer, std::size_t count);

 private:
  ReadUnits readUnits;
  text::Utf8Encoder encoder;
  // Bytes made from units already read that the last caller had no room for.
  std::string pending;
  std::size_t pendingStart = 0;
  bool ended = false;
};

}  // namespace quillora::cli
