#include "styles/streamrestyler.h"

#include <bit>
#include <cstring>
#include <string>

#include "cpu/cpu.h"
#include "text/utf16.h"
#include "text/utf8sequence.h"
#include "text/utf8validate.h"

#if QUILLORA_CPU_X86
#include <immintrin.h>
#endif

namespace quillora::styles {
namespace {

using text::utf16::IsHighSurrogate;
using text::utf16::IsLowSurrogate;

// A table entry as its bytes lie in memory: the UTF-8 bytes, then their count, so that one
// 4-byte store writes them and the count says how far to move on.
std::uint32_t Entry(const std::string& utf8) {
  unsigned char bytes[4] = {};
  std::memcpy(bytes, utf8.data(), utf8.size());
  bytes[3] = static_cast<unsigned char>(utf8.size());
  std::uint32_t entry = 0;
  std::memcpy(&entry, bytes, 4);
  return entry;
}

inline std::size_t EntryLength(std::uint32_t entry) {
  if constexpr (std::endian::native == std::endian::little) {
    return entry >> 24;
  } else {
    return entry & 0xFF;
  }
}

inline std::size_t PutPair(char16_t high, char16_t low, char* out) {
  const char32_t point = text::utf16::CombineSurrogates(high, low);
  out[0] = static_cast<char>(0xF0 | (point >> 18));
  out[1] = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (point & 0x3F));
  return 4;
}

void MapBytes(const std::array<unsigned char, 256>& bytes, const unsigned char* in,
              std::size_t count, char* out) {
  for (std::size_t k = 0; k < count; ++k) out[k] = static_cast<char>(bytes[in[k]]);
}

#if QUILLORA_CPU_X86
// Sixteen bytes at a time: only 0x40-0x7F can change, so four 16-entry shuffles, one per high
// nibble, give their outcomes; all other bytes are kept as they are.
__attribute__((target("ssse3"))) void MapBytesSsse3(const std::array<unsigned char, 256>& bytes,
                                                    const unsigned char* in, std::size_t count,
                                                    char* out) {
  __m128i tables[4];
  for (int h = 0; h < 4; ++h) {
    tables[h] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + 0x40 + 16 * h));
  }
  const __m128i nibble = _mm_set1_epi8(0x0F);
  std::size_t k = 0;
  for (; k + 16 <= count; k += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
    const __m128i high = _mm_and_si128(_mm_srli_epi16(chunk, 4), nibble);
    // Signed: 0x00-0x3F and 0x80-0xFF are below 0x40.
    __m128i mapped = _mm_and_si128(chunk, _mm_cmplt_epi8(chunk, _mm_set1_epi8(0x40)));
    for (int h = 0; h < 4; ++h) {
      const __m128i selected = _mm_cmpeq_epi8(high, _mm_set1_epi8(static_cast<char>(4 + h)));
      mapped = _mm_or_si128(mapped, _mm_and_si128(selected, _mm_shuffle_epi8(tables[h], chunk)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), mapped);
  }
  MapBytes(bytes, in + k, count - k, out + k);
}
#endif

#if QUILLORA_CPU_AVX2
// The same 32 bytes at a time.
__attribute__((target("avx2"))) void MapBytesAvx2(const std::array<unsigned char, 256>& bytes,
                                                  const unsigned char* in, std::size_t count,
                                                  char* out) {
  __m256i tables[4];
  for (int h = 0; h < 4; ++h) {
    tables[h] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + 0x40 + 16 * h)));
  }
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  std::size_t k = 0;
  for (; k + 32 <= count; k += 32) {
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k));
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(chunk, 4), nibble);
    // Signed: 0x00-0x3F and 0x80-0xFF are below 0x40.
    __m256i mapped = _mm256_and_si256(chunk, _mm256_cmpgt_epi8(_mm256_set1_epi8(0x40), chunk));
    for (int h = 0; h < 4; ++h) {
      const __m256i selected = _mm256_cmpeq_epi8(high, _mm256_set1_epi8(static_cast<char>(4 + h)));
      mapped = _mm256_or_si256(mapped,
                               _mm256_and_si256(selected, _mm256_shuffle_epi8(tables[h], chunk)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), mapped);
  }
  MapBytesSsse3(bytes, in + k, count - k, out + k);
}
#endif

}  // namespace

std::string_view BytePassName(BytePass pass) {
  switch (pass) {
    case BytePass::Avx2:
      return "byte map (AVX2)";
    case BytePass::Ssse3:
      return "byte map (SSSE3)";
    case BytePass::Scalar:
      return "byte map (scalar)";
  }
  return "unknown";
}

bool CanRun(BytePass pass) {
  switch (pass) {
    case BytePass::Avx2:
      return cpu::Has(cpu::Feature::Avx2);
    case BytePass::Ssse3:
      return cpu::Has(cpu::Feature::Ssse3);
    case BytePass::Scalar:
      return true;
  }
  return false;
}

BytePass ChooseBytePass() {
  for (const BytePass pass : AllBytePasses) {
    if (CanRun(pass)) return pass;
  }
  return BytePass::Scalar;
}

Utf16StreamRestyler::Utf16StreamRestyler(const CompiledAlphabet& mapping, bool asCodeUnits)
    : compiled(mapping), encoder(asCodeUnits) {}

std::size_t Utf16StreamRestyler::Encode(const char16_t* in, std::size_t count, char* out) {
  const std::size_t written = encoder.Encode(in, count, out);
  loneSurrogates = encoder.LoneSurrogates();
  return written;
}

std::size_t Utf16StreamRestyler::EndText(char* out) {
  const std::size_t written = encoder.EndText(out);
  loneSurrogates = encoder.LoneSurrogates();
  return written;
}

std::size_t Utf16StreamRestyler::Restyle(const char* in, std::size_t count, char* out) {
  if (failed) return 0;
  units.resize(text::Utf8Decoder::MaxUnits(count));
  const std::size_t decoded = decoder.Decode(in, count, units.data());
  compiled.Apply(units.data(), decoded, units.data());
  std::size_t written = Encode(units.data(), decoded, out);
  if (decoder.Failed()) {
    Fail(decoder.ErrorOffset(), decoder.ErrorByte());
    written += EndText(out + written);
  }
  return written;
}

std::size_t Utf16StreamRestyler::Finish(char* out) {
  if (failed) return 0;
  decoder.Finish();
  if (decoder.Failed()) Fail(decoder.ErrorOffset(), decoder.ErrorByte());
  return EndText(out);
}

AsciiStreamRestyler::AsciiStreamRestyler(const CompiledAlphabet& mapping, BytePass pass)
    : bytePass(pass) {
  bytesToBytes = true;
  for (unsigned byte = 0; byte < 256; ++byte) {
    bytes[byte] = static_cast<unsigned char>(byte);
    if (byte >= 0x80) {
      // Valid UTF-8 is checked before it gets here: its other bytes are copied as they are.
      table[byte] = Entry(std::string(1, static_cast<char>(byte)));
      continue;
    }
    const char16_t unit = mapping.Map(static_cast<char16_t>(byte));
    outcome[byte] = unit;
    if (unit < 0x80) {
      bytes[byte] = static_cast<unsigned char>(unit);
    } else {
      bytesToBytes = false;
    }
    if (text::utf16::IsSurrogate(unit)) {
      table[byte] = 0;
      anyHalves = true;
    } else {
      table[byte] = Entry(text::EncodeUtf8(std::u16string_view(&unit, 1)));
    }
  }
}

std::size_t AsciiStreamRestyler::Lone(char* out) {
  ++loneSurrogates;
  std::memcpy(out, "\xEF\xBF\xBD", 3);
  return 3;
}

std::size_t AsciiStreamRestyler::WriteHeldHigh(char* out) {
  if (heldHigh == 0) return 0;
  heldHigh = 0;
  return Lone(out);
}

std::size_t AsciiStreamRestyler::Translate(const unsigned char* in, std::size_t count, char* out) {
  if (anyHalves) return TranslateWithHalves(in, count, out);
  if (bytesToBytes) {
    switch (bytePass) {
#if QUILLORA_CPU_AVX2
      case BytePass::Avx2:
        MapBytesAvx2(bytes, in, count, out);
        return count;
#endif
#if QUILLORA_CPU_X86
      case BytePass::Ssse3:
        MapBytesSsse3(bytes, in, count, out);
        return count;
#endif
      default:
        MapBytes(bytes, in, count, out);
        return count;
    }
  }
  char* at = out;
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint32_t entry = table[in[k]];
    // Writes four bytes and keeps the entry's own count of them; MaxBytes leaves the room.
    std::memcpy(at, &entry, 4);
    at += EntryLength(entry);
  }
  return static_cast<std::size_t>(at - out);
}

// Pairs halves as Utf8Encoder does: a high outcome takes a low outcome right after it; every
// other half is lone. Only ASCII bytes have outcomes that are halves.
std::size_t AsciiStreamRestyler::TranslateWithHalves(const unsigned char* in, std::size_t count,
                                                     char* out) {
  char* at = out;
  std::size_t k = 0;
  if (heldHigh != 0 && count > 0) {
    if (in[0] < 0x80 && IsLowSurrogate(outcome[in[0]])) {
      at += PutPair(heldHigh, outcome[in[0]], at);
      k = 1;
    } else {
      at += Lone(at);
    }
    heldHigh = 0;
  }
  for (; k < count; ++k) {
    const std::uint32_t entry = table[in[k]];
    if (EntryLength(entry) != 0) {
      std::memcpy(at, &entry, 4);
      at += EntryLength(entry);
      continue;
    }
    const char16_t unit = outcome[in[k]];
    if (IsHighSurrogate(unit)) {
      if (k + 1 == count) {
        heldHigh = unit;
        break;
      }
      const unsigned char next = in[k + 1];
      if (next < 0x80 && IsLowSurrogate(outcome[next])) {
        at += PutPair(unit, outcome[next], at);
        ++k;
        continue;
      }
    }
    at += Lone(at);
  }
  return static_cast<std::size_t>(at - out);
}

std::size_t AsciiStreamRestyler::Restyle(const char* input, std::size_t count, char* out) {
  if (failed) return 0;
  const auto* in = reinterpret_cast<const unsigned char*>(input);
  const std::uint64_t base = consumed;
  consumed += count;
  std::size_t written = 0;
  std::size_t i = 0;

  if (carry.count > 0) {
    const text::Utf8Carry::Step step = carry.Complete(in, count, i);
    if (step == text::Utf8Carry::Step::Bad) {
      Fail(base + i - carry.count, carry.bytes[0]);
      carry.count = 0;
      return WriteHeldHigh(out);
    }
    if (step == text::Utf8Carry::Step::Open) return 0;
    // A character that is not ASCII: a held high half gets no partner.
    written += WriteHeldHigh(out);
    std::memcpy(out + written, carry.bytes, carry.count);
    written += carry.count;
    carry.count = 0;
  }

  const unsigned char* piece = in + i;
  const std::size_t size = count - i;
  const std::size_t complete = text::Utf8CompleteLength(reinterpret_cast<const char*>(piece), size);
  const std::size_t valid = text::Utf8ValidLength(reinterpret_cast<const char*>(piece), complete);
  written += Translate(piece, valid, out + written);
  const std::size_t bad = carry.KeepRest(piece, size, complete, valid);
  if (bad < size) {
    written += WriteHeldHigh(out + written);
    Fail(base + i + bad, piece[bad]);
  }
  return written;
}

std::size_t AsciiStreamRestyler::Finish(char* out) {
  if (failed) return 0;
  const std::size_t written = WriteHeldHigh(out);
  if (carry.count > 0) {
    Fail(consumed - carry.count, carry.bytes[0]);
    carry.count = 0;
  }
  return written;
}

std::unique_ptr<StreamRestyler> MakeStreamRestyler(const CompiledAlphabet& compiled,
                                                   std::size_t alphabetLength, bool codeUnits) {
  // Position i searches for the unit 64 + i: up to 63 positions reach only U+0041 to U+007F.
  if (!codeUnits && alphabetLength <= 63) return std::make_unique<AsciiStreamRestyler>(compiled);
  return std::make_unique<Utf16StreamRestyler>(compiled, codeUnits);
}

}  // namespace quillora::styles
