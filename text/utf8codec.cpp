/*
 * Converts between UTF-8 and UTF-16 piece by piece, and prints UTF-16 units as hex. Both
 * conversions first settle what the previous call left open, then alternate between copying a run
 * of ASCII by the word and handling one other character. Between calls the decoder keeps a cut-off
 * sequence and the encoder a high surrogate, so the input must be closed with Finish or that
 * remainder goes unreported. The decoder stops at its first error, while the encoder substitutes
 * and counts.
 */
#include "text/utf8codec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "text/utf16.h"
#include "text/utf8sequence.h"
#include "text/utf8validate.h"

namespace quillora::text {
namespace {

constexpr std::uint64_t AsciiMask8 = 0x8080808080808080ull;
constexpr std::uint64_t AsciiMask4Units = 0xFF80FF80FF80FF80ull;

// How many elements of `bitsPerElement` bits lead a little-endian word before the first one
// with a bit of `high` set.
inline std::size_t AsciiPrefix(std::uint64_t high, unsigned bitsPerElement) {
  // The lowest set bit belongs to the first non-ASCII element in memory: for bytes 41 42 C3 it is
  // bit 23, and 23 / 8 = 2 elements lead.
  if constexpr (std::endian::native == std::endian::little) {
    return high == 0 ? 64 / bitsPerElement
                     : static_cast<std::size_t>(std::countr_zero(high)) / bitsPerElement;
  } else {
    // Here the low bits hold the last element, so a mixed word reports 0 and the caller's
    // one-at-a-time path moves on.
    return high == 0 ? 64 / bitsPerElement : 0;
  }
}

// Returns the units `point` takes and stores them only if Write is set, so `out` may be null when
// counting. U+1F600 less 0x10000 is 0xF600, which splits into 0x3D and 0x200: D83D DE00.
template <bool Write>
inline std::size_t PutCodePoint(char32_t point, char16_t* out, std::size_t at) {
  if (point < 0x10000) {
    if constexpr (Write) out[at] = static_cast<char16_t>(point);
    return 1;
  }
  if constexpr (Write) {
    out[at] = utf16::HighSurrogateOf(point);
    out[at + 1] = utf16::LowSurrogateOf(point);
  }
  return 2;
}

using utf16::IsHighSurrogate;
using utf16::IsLowSurrogate;
using utf16::IsSurrogate;

constexpr char32_t Replacement = 0xFFFD;

}  // namespace

void Utf8Decoder::Fail(std::uint64_t offset, unsigned char byte) {
  failed = true;
  errorOffset = offset;
  errorByte = byte;
  carry.count = 0;
}

template <bool Write>
std::size_t Utf8Decoder::Run(const unsigned char* in, std::size_t count, char16_t* out) {
  const std::uint64_t base = consumed;
  consumed += count;
  if (failed) return 0;
  std::size_t written = 0;
  std::size_t i = 0;

  if (carry.count > 0) {
    const Utf8Carry::Step step = carry.Complete(in, count, i);
    if (step == Utf8Carry::Step::Bad) {
      // carry.count now includes the bytes just taken, so this steps back to the lead in an
      // earlier piece: with base 10, E2 carried and two bytes taken, 10 + 2 - 3 = 9.
      Fail(base + i - carry.count, carry.bytes[0]);
      return 0;
    }
    if (step == Utf8Carry::Step::Open) return 0;
    // One new byte can complete a four-byte sequence and yield two units, hence the extra unit in
    // MaxUnits. After this, no step counts more units than it reads bytes.
    written += PutCodePoint<Write>(DecodeUtf8Sequence(carry.bytes, carry.count), out, written);
    carry.count = 0;
  }

  while (i < count) {
    // Most text is mostly ASCII: take up to eight such bytes at a time. Writing all eight
    // stays inside MaxUnits, since eight more bytes remain.
    while (count - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, in + i, 8);
      if constexpr (Write) {
        // Units copied from beyond the ASCII prefix are junk, but `written` stops before them, so
        // they are overwritten or lie past the returned count.
        for (std::size_t k = 0; k < 8; ++k) out[written + k] = in[i + k];
      }
      const std::size_t ascii = AsciiPrefix(word & AsciiMask8, 8);
      written += ascii;
      i += ascii;
      if (ascii < 8) break;
    }
    if (i == count) break;
    const unsigned char lead = in[i];
    if (lead < 0x80) {
      if constexpr (Write) out[written] = lead;
      ++written;
      ++i;
      continue;
    }
    // The common two- and three-byte forms, whole in this piece.
    if (lead >= 0xC2 && lead < 0xE0 && count - i >= 2 && (in[i + 1] & 0xC0) == 0x80) {
      if constexpr (Write) out[written] = static_cast<char16_t>(DecodeUtf8Sequence(in + i, 2));
      ++written;
      i += 2;
      continue;
    }
    if (lead >= 0xE0 && lead < 0xF0 && count - i >= 3 &&
        Utf8ValidContinuation(lead, 1, in[i + 1]) && (in[i + 2] & 0xC0) == 0x80) {
      if constexpr (Write) out[written] = static_cast<char16_t>(DecodeUtf8Sequence(in + i, 3));
      ++written;
      i += 3;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(lead);
    if (length == 0) {
      Fail(base + i, lead);
      return written;
    }
    const std::size_t available = std::min(length, count - i);
    // Checked before the cut-off case, so a wrong byte is reported now and the carry holds only a
    // valid beginning: E0 80 at the end of a piece fails here.
    if (!Utf8ValidSoFar(in + i, available)) {
      Fail(base + i, lead);
      return written;
    }
    if (available < length) {
      // Cut off by the end of this piece: the rest comes with the next one.
      carry.Hold(in + i, available);
      break;
    }
    written += PutCodePoint<Write>(DecodeUtf8Sequence(in + i, length), out, written);
    i += length;
  }
  return written;
}

std::size_t Utf8Decoder::Decode(const char* in, std::size_t count, char16_t* out) {
  return Run<true>(reinterpret_cast<const unsigned char*>(in), count, out);
}

void Utf8Decoder::Validate(const char* in, std::size_t count) {
  Run<false>(reinterpret_cast<const unsigned char*>(in), count, nullptr);
}

void Utf8Decoder::Finish() {
  // The carry is the tail of the input, so its lead is carry.count bytes back: after 5 bytes
  // ending in E2 82, offset 3.
  if (!failed && carry.count > 0) Fail(consumed - carry.count, carry.bytes[0]);
}

std::size_t Utf8Encoder::Encode(const char16_t* in, std::size_t count, char* out) {
  std::size_t written = 0;
  std::size_t i = 0;
  if (heldHigh != 0 && count > 0) {
    if (IsLowSurrogate(in[0])) {
      const char32_t point = utf16::CombineSurrogates(heldHigh, in[0]);
      written += PutUtf8(point, out);
      i = 1;
    } else {
      // in[0] is not used up: `i` stays 0 and the loop below encodes it.
      written += PutUtf8(Replacement, out);
      ++loneSurrogates;
    }
    heldHigh = 0;
  }
  while (i < count) {
    while (count - i >= 4) {
      std::uint64_t word;
      std::memcpy(&word, in + i, 8);
      for (std::size_t k = 0; k < 4; ++k) out[written + k] = static_cast<char>(in[i + k]);
      const std::size_t ascii = AsciiPrefix(word & AsciiMask4Units, 16);
      written += ascii;
      i += ascii;
      if (ascii < 4) break;
    }
    if (i == count) break;
    const char16_t unit = in[i];
    if (!IsSurrogate(unit)) {
      written += PutUtf8(unit, out + written);
      ++i;
    } else if (IsHighSurrogate(unit)) {
      if (i + 1 == count) {
        heldHigh = unit;
        ++i;
      } else if (IsLowSurrogate(in[i + 1])) {
        const char32_t point = utf16::CombineSurrogates(unit, in[i + 1]);
        written += PutUtf8(point, out + written);
        i += 2;
      } else {
        // Only the high surrogate is replaced and the next unit is looked at afresh, so D83D D83D
        // DE00 becomes U+FFFD and then U+1F600.
        written += PutUtf8(Replacement, out + written);
        ++loneSurrogates;
        ++i;
      }
    } else {
      written += PutUtf8(Replacement, out + written);
      ++loneSurrogates;
      ++i;
    }
  }
  return written;
}

std::size_t Utf8Encoder::Finish(char* out) {
  if (heldHigh == 0) return 0;
  heldHigh = 0;
  ++loneSurrogates;
  return PutUtf8(Replacement, out);
}

std::size_t CodeUnitWriter::Write(const char16_t* in, std::size_t count, char* out) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // `first` outlives the call, so pieces join with one space between them.
    if (!first) out[written++] = ' ';
    first = false;
    const char16_t unit = in[i];
    out[written++] = utf16::HexDigit(unit >> 12u);
    out[written++] = utf16::HexDigit(unit >> 8u);
    out[written++] = utf16::HexDigit(unit >> 4u);
    out[written++] = utf16::HexDigit(unit);
  }
  return written;
}

DecodedText DecodeUtf8(std::string_view bytes) {
  DecodedText result;
  Utf8Decoder decoder;
  result.text.resize(Utf8Decoder::MaxUnits(bytes.size()));
  const std::size_t units = decoder.Decode(bytes.data(), bytes.size(), result.text.data());
  decoder.Finish();
  result.text.resize(units);
  if (decoder.Failed()) {
    result.ok = false;
    result.errorOffset = decoder.ErrorOffset();
    result.errorByte = decoder.ErrorByte();
  }
  return result;
}

std::string EncodeUtf8(std::u16string_view text, std::uint64_t* loneSurrogates) {
  Utf8Encoder encoder;
  std::string bytes(Utf8Encoder::MaxBytes(text.size()), '\0');
  std::size_t written = encoder.Encode(text.data(), text.size(), bytes.data());
  // The room suffices: a held unit has written nothing yet, and its three bytes fall within its
  // share of MaxBytes.
  written += encoder.Finish(bytes.data() + written);
  bytes.resize(written);
  if (loneSurrogates != nullptr) *loneSurrogates += encoder.LoneSurrogates();
  return bytes;
}

}  // namespace quillora::text
