#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/utf8sequence.h"

// UTF-8 at the edges of quillora-restyle: arguments, standard input and standard output.
// Inside, text stays UTF-16 code units.
namespace quillora::text {

/// Strict, streaming UTF-8 to UTF-16 decoder. Overlong forms, surrogates encoded in UTF-8,
/// values above U+10FFFF and stray continuation bytes are errors. A sequence may be split
/// across calls; the decoder carries the missing part to the next call.
class Utf8Decoder {
 public:
  /// Most units Decode can write for `count` bytes (a carried sequence may add one).
  static constexpr std::size_t MaxUnits(std::size_t count) { return count + 1; }

  /// Decodes `count` bytes into `out`, returns the number of units written. After the first
  /// error it writes nothing more: Failed() and ErrorOffset() tell where.
  std::size_t Decode(const char* in, std::size_t count, char16_t* out);
  /// Checks `count` bytes the way Decode would, without writing anything.
  void Validate(const char* in, std::size_t count);
  /// Ends the input: a sequence still open is an error at its first byte.
  void Finish();

  bool Failed() const { return failed; }
  /// Offset, counted from the first byte ever given, of the first byte that starts no valid
  /// sequence (for a cut-off or malformed sequence, its lead byte).
  std::uint64_t ErrorOffset() const { return errorOffset; }
  /// The value of that byte.
  unsigned char ErrorByte() const { return errorByte; }

 private:
  template <bool Write>
  std::size_t Run(const unsigned char* in, std::size_t count, char16_t* out);
  void Fail(std::uint64_t offset, unsigned char byte);

  // A sequence begun in an earlier call.
  Utf8Carry carry;
  std::uint64_t consumed = 0;
  bool failed = false;
  std::uint64_t errorOffset = 0;
  unsigned char errorByte = 0;
};

/// Streaming UTF-16 to UTF-8 encoder. A surrogate pair split across calls is joined; a lone
/// surrogate, which UTF-8 cannot hold, is written as U+FFFD and counted.
class Utf8Encoder {
 public:
  /// Most bytes Encode can write for `count` units (a carried high surrogate may add three).
  static constexpr std::size_t MaxBytes(std::size_t count) { return 3 * count + 3; }

  /// Encodes `count` units into `out`, returns the number of bytes written. A high surrogate
  /// at the end is held back until the next call or Finish.
  std::size_t Encode(const char16_t* in, std::size_t count, char* out);
  /// Writes a held-back high surrogate (as U+FFFD); returns the bytes written, at most 3.
  std::size_t Finish(char* out);

  /// Lone surrogates written as U+FFFD so far.
  std::uint64_t LoneSurrogates() const { return loneSurrogates; }

 private:
  char16_t heldHigh = 0;
  std::uint64_t loneSurrogates = 0;
};

/// Writes code units as four upper-case hex digits each, separated by single spaces, across
/// any number of calls.
class CodeUnitWriter {
 public:
  static constexpr std::size_t MaxBytes(std::size_t count) { return 5 * count; }

  std::size_t Write(const char16_t* in, std::size_t count, char* out);
  /// Starts a new text: its first unit gets no leading space.
  void Restart() { first = true; }

 private:
  bool first = true;
};

/// UTF-16 on its way out, as UTF-8 (Utf8Encoder) or as code units in hex (CodeUnitWriter):
/// the one encoding of restyled and listed text, in pieces of any size.
class TextEncoder {
 public:
  explicit TextEncoder(bool asCodeUnits) : codeUnits(asCodeUnits) {}

  /// Most bytes Encode or EndText can write for `count` units.
  static constexpr std::size_t MaxBytes(std::size_t count) {
    return std::max(Utf8Encoder::MaxBytes(count), CodeUnitWriter::MaxBytes(count));
  }

  /// Encodes the next `count` units of the text into `out`; returns the bytes written.
  std::size_t Encode(const char16_t* in, std::size_t count, char* out) {
    return codeUnits ? hex.Write(in, count, out) : utf8.Encode(in, count, out);
  }
  /// Ends one text (a high surrogate held back is lone); the next begins afresh. Returns the
  /// bytes written, at most 3.
  std::size_t EndText(char* out) {
    hex.Restart();
    return codeUnits ? 0 : utf8.Finish(out);
  }

  /// Lone surrogates written as U+FFFD so far, over every text.
  std::uint64_t LoneSurrogates() const { return utf8.LoneSurrogates(); }

 private:
  bool codeUnits;
  Utf8Encoder utf8;
  CodeUnitWriter hex;
};

/// What decoding one whole UTF-8 string gave.
struct DecodedText {
  std::u16string text;
  bool ok = true;
  /// Where `ok` is false: the offset and value of the first bad byte.
  std::uint64_t errorOffset = 0;
  unsigned char errorByte = 0;
};

/// Decodes a whole UTF-8 string strictly. On an error, `text` holds the units before it.
DecodedText DecodeUtf8(std::string_view bytes);

/// Encodes UTF-16 as UTF-8; lone surrogates become U+FFFD and are added to `loneSurrogates`
/// when given.
std::string EncodeUtf8(std::u16string_view text, std::uint64_t* loneSurrogates = nullptr);

}  // namespace quillora::text
