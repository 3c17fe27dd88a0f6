#include "styles/streamrestyler.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cpu/cpu.h"
#include "styles/regionalindicators.h"
#include "text/decompositions.h"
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

// The pair table and the entries read and write words as their bytes lie in memory, first byte
// lowest.
static_assert(std::endian::native == std::endian::little, "the ASCII table is little-endian only");

// The pair of ASCII bytes `first`, `second` as a 16-bit word of them indexes the pair table.
constexpr std::size_t PairIndex(std::size_t first, std::size_t second) {
  return first | second << 8;
}

constexpr std::size_t PairCount = PairIndex(127, 127) + 1;

// Where the pairs after a regional indicator begin: a power of two, a shift away.
constexpr std::size_t AfterRegionalPairs = std::size_t{1} << 15;
static_assert(AfterRegionalPairs >= PairCount);

// Every eight-byte word of ASCII; a word with another byte is taken a byte at a time.
constexpr std::uint64_t NotAscii = 0x8080808080808080;

// An entry: the UTF-8 of `point` in the low bytes of a word, their count in the top byte.
std::uint64_t EntryOf(char32_t point) {
  char utf8[8] = {};
  utf8[7] = static_cast<char>(text::PutUtf8(point, utf8));
  std::uint64_t entry = 0;
  std::memcpy(&entry, utf8, 8);
  return entry;
}

constexpr std::size_t Length(std::uint64_t entry) { return entry >> 56; }

constexpr std::uint64_t Bytes(std::uint64_t entry) { return entry & 0x00FFFFFFFFFFFFFF; }

// `second` written right after `first`, as one entry of at most seven bytes.
constexpr std::uint64_t Joined(std::uint64_t first, std::uint64_t second) {
  return Bytes(first) | Bytes(second) << (8 * Length(first)) |
         static_cast<std::uint64_t>(Length(first) + Length(second)) << 56;
}

// A keycap: one of its bases, U+FE0F (emoji presentation) or not, then the enclosing keycap.
constexpr char32_t EmojiPresentation = U'\uFE0F';
constexpr char32_t EnclosingKeycap = U'\u20E3';
constexpr std::string_view KeycapBases = "0123456789#*";

// A character whose full canonical decomposition begins with printable ASCII, as the letter
// sets write it: the base's outcome, then the rest as it is. In Unicode's data the rest is
// always combining marks, and every such character lies below U+10000.
struct Accented {
  unsigned char base = 0;
  unsigned char marksLength = 0;
  char marks[12] = {};
};

struct AccentedLetters {
  std::vector<Accented> letters;
  // Per code point below its size, where in `letters` it is; 0 for none (letters[0] is none).
  std::vector<std::uint16_t> index;
};

const AccentedLetters& Accents() {
  static const AccentedLetters accents = [] {
    AccentedLetters made;
    made.letters.emplace_back();
    for (char32_t point = 0x80; point < 0x10000; ++point) {
      const std::span<const char32_t> parts = text::CanonicalDecomposition(point);
      if (parts.empty() || parts[0] < 0x20 || parts[0] > 0x7E) continue;
      Accented letter;
      letter.base = static_cast<unsigned char>(parts[0]);
      for (const char32_t mark : parts.subspan(1)) {
        letter.marksLength +=
            static_cast<unsigned char>(text::PutUtf8(mark, letter.marks + letter.marksLength));
      }
      made.index.resize(point + 1);
      made.index[point] = static_cast<std::uint16_t>(made.letters.size());
      made.letters.push_back(letter);
    }
    return made;
  }();
  return accents;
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

namespace {

std::array<char32_t, 128> AlphabetOutcomes(const CompiledAlphabet& mapping) {
  std::array<char32_t, 128> points{};
  for (unsigned byte = 0; byte < 128; ++byte) {
    points[byte] = mapping.Map(static_cast<char16_t>(byte));
  }
  return points;
}

std::array<char32_t, 128> FormOutcomes(std::span<const char32_t, 128> forms) {
  std::array<char32_t, 128> points{};
  for (unsigned byte = 0; byte < 128; ++byte) points[byte] = forms[byte] != 0 ? forms[byte] : byte;
  return points;
}

}  // namespace

// The alphabets' text is any script, where a word of eight ASCII bytes is no safe bet: their
// bytes go one by one. The letter sets' text is mostly ASCII: its bytes go two by two.
AsciiStreamRestyler::AsciiStreamRestyler(const CompiledAlphabet& mapping, BytePass pass)
    : tables(MakeTables(mapping, pass)) {}

AsciiStreamRestyler::AsciiStreamRestyler(std::span<const char32_t, 128> forms, BytePass pass)
    : tables(MakeTables(forms, pass)) {}

AsciiStreamRestyler::AsciiStreamRestyler(std::span<const char32_t, 128> forms,
                                         std::shared_ptr<const PairTables> pairs, BytePass pass)
    : tables(MakeTables(forms, pass, std::move(pairs))) {}

AsciiStreamRestyler::AsciiStreamRestyler(std::shared_ptr<const Tables> made)
    : tables(std::move(made)) {}

// The alphabets' text is any script, where a word of eight ASCII bytes is no safe bet: their
// bytes go one by one. The letter sets' text is mostly ASCII: its bytes go two by two.
std::shared_ptr<const AsciiStreamRestyler::Tables> AsciiStreamRestyler::MakeTables(
    const CompiledAlphabet& mapping, BytePass pass) {
  auto made = std::make_shared<Tables>();
  made->bytePass = pass;
  made->Build(AlphabetOutcomes(mapping), false);
  return made;
}

std::shared_ptr<const AsciiStreamRestyler::Tables> AsciiStreamRestyler::MakeTables(
    std::span<const char32_t, 128> forms, BytePass pass, std::shared_ptr<const PairTables> pairs) {
  auto made = std::make_shared<Tables>();
  made->bytePass = pass;
  made->letters = true;
  made->Build(FormOutcomes(forms), true, std::move(pairs));
  return made;
}

std::shared_ptr<const AsciiStreamRestyler::PairTables> AsciiStreamRestyler::MakePairTables(
    std::span<const char32_t, 128> forms) {
  return MakeTables(forms)->pairTables;
}

void AsciiStreamRestyler::Tables::Build(const std::array<char32_t, 128>& points, bool pairs,
                                        std::shared_ptr<const PairTables> shared) {
  bytesToBytes = true;
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char32_t point = byte < 128 ? points[byte] : byte;
    bytes[byte] = static_cast<unsigned char>(byte);
    if (byte >= 0x80) {
      // Valid UTF-8 is checked before it gets here: its other bytes are copied as they are.
      entries[byte] = byte | std::uint64_t{1} << 56;
    } else if (point < 0x10000 && text::utf16::IsSurrogate(static_cast<char16_t>(point))) {
      halves[byte] = static_cast<char16_t>(point);
      anyHalves = true;
    } else {
      entries[byte] = EntryOf(point);
    }
    if (byte >= 0x80 || (point < 0x80 && (byte >= 0x40 || point == byte))) {
      bytes[byte] = static_cast<unsigned char>(point);
    } else {
      // The byte passes change only U+0040 to U+007F, each into one byte.
      bytesToBytes = false;
    }
    afterRegional[byte] = entries[byte];
    if (IsRegionalIndicator(point)) {
      regional[byte] = true;
      anyRegional = true;
      afterRegional[byte] = Joined(EntryOf(InvisibleSeparator), entries[byte]);
    }
  }
  if (anyRegional) mostPerByte = 7;
  if (letters) {
    for (unsigned byte = 0; byte < 128; ++byte) styled[byte] = points[byte] != byte;
    for (const char base : KeycapBases) {
      keycapBase[static_cast<unsigned char>(base)] = styled[static_cast<unsigned char>(base)];
      anyKeycaps = anyKeycaps || styled[static_cast<unsigned char>(base)];
    }
    // An accented letter of two or three bytes may grow more than a byte does.
    const AccentedLetters& accents = Accents();
    for (char32_t point = 0; point < accents.index.size(); ++point) {
      const Accented& letter = accents.letters[accents.index[point]];
      if (!styled[letter.base]) continue;
      const std::size_t grown = Length(afterRegional[letter.base]) + letter.marksLength;
      const std::size_t length = point < 0x800 ? 2 : 3;
      mostPerByte = std::max(mostPerByte, (grown + length - 1) / length);
    }
  }
  twoByTwo = pairs && !bytesToBytes && !anyHalves;
  if (!twoByTwo) return;
  if (shared != nullptr) {
    pairTables = std::move(shared);
    return;
  }
  auto built = std::make_shared<PairTables>();
  pairTables = built;
  auto& [pairBytes, pairLengths, regionalPairs, regionalPairLengths] = *built;
  if (!anyRegional) {
    pairBytes.resize(PairCount);
    pairLengths.resize(PairCount);
    for (std::size_t first = 0; first < 128; ++first) {
      for (std::size_t second = 0; second < 128; ++second) {
        // Two outcomes of at most four bytes each.
        const std::size_t index = PairIndex(first, second);
        pairBytes[index] = Bytes(entries[first]) | Bytes(entries[second])
                                                       << (8 * Length(entries[first]));
        pairLengths[index] =
            static_cast<unsigned char>(Length(entries[first]) + Length(entries[second]));
      }
    }
    return;
  }
  // The same for each state: whether a regional indicator this restyler made comes first.
  regionalPairs.resize(AfterRegionalPairs + PairCount);
  regionalPairLengths.resize(AfterRegionalPairs + PairCount);
  for (std::size_t state = 0; state < 2; ++state) {
    for (std::size_t first = 0; first < 128; ++first) {
      for (std::size_t second = 0; second < 128; ++second) {
        const std::uint64_t one = Bytes(state ? afterRegional[first] : entries[first]);
        const std::size_t oneLength = Length(state ? afterRegional[first] : entries[first]);
        const std::uint64_t two = regional[first] ? afterRegional[second] : entries[second];
        const std::size_t index = state * AfterRegionalPairs + PairIndex(first, second);
        const std::uint64_t twoBytes = Bytes(two);
        std::memcpy(regionalPairs[index].bytes, &one, 8);
        std::memcpy(regionalPairs[index].bytes + oneLength, &twoBytes, 8);
        regionalPairLengths[index] = static_cast<unsigned char>(oneLength + Length(two));
      }
    }
  }
}

std::size_t AsciiStreamRestyler::MaxOutputBytes(std::size_t count) const {
  const Tables& t = *tables;
  // Each entry and pair is written whole and the position moves on by its length: the slack
  // holds the widest write past the end, a held half and a carried sequence.
  return t.mostPerByte * count + 32;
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
  const Tables& t = *tables;
  if (t.anyHalves) return TranslateWithHalves(in, count, out);
  if (t.letters && !t.bytesToBytes) {
    if (t.anyRegional) {
      return t.anyKeycaps ? TranslateLetters<true, true>(in, count, out)
                          : TranslateLetters<true, false>(in, count, out);
    }
    return t.anyKeycaps ? TranslateLetters<false, true>(in, count, out)
                        : TranslateLetters<false, false>(in, count, out);
  }
  if (t.letters) return TranslateLetterBytes(in, count, out);
  if (!t.bytesToBytes) return TranslateBytes(in, count, out);
  switch (t.bytePass) {
#if QUILLORA_CPU_AVX2
    case BytePass::Avx2:
      MapBytesAvx2(t.bytes, in, count, out);
      return count;
#endif
#if QUILLORA_CPU_X86
    case BytePass::Ssse3:
      MapBytesSsse3(t.bytes, in, count, out);
      return count;
#endif
    default:
      MapBytes(t.bytes, in, count, out);
      return count;
  }
}

std::size_t AsciiStreamRestyler::WriteHeldKeycap(char* out) {
  const Tables& t = *tables;
  if (heldKeycap == 0) return 0;
  const std::uint64_t entry =
      lastRegional != Last::Other ? t.afterRegional[heldKeycap] : t.entries[heldKeycap];
  std::memcpy(out, &entry, 8);
  std::size_t written = Length(entry);
  lastRegional = t.regional[heldKeycap] ? Last::MadeRegional : Last::Other;
  if (heldSelector) {
    written += text::PutUtf8(EmojiPresentation, out + written);
    lastRegional = Last::Other;
  }
  heldKeycap = 0;
  heldSelector = false;
  return written;
}

// Apart from the word loop, which it would crowd.
[[gnu::noinline]] std::size_t AsciiStreamRestyler::Letter(const unsigned char* in, char*& at) {
  const Tables& t = *tables;
  const std::size_t length = text::Utf8SequenceLength(in[0]);
  const char32_t point = text::DecodeUtf8Sequence(in, length);
  if (heldKeycap != 0) {
    if (point == EmojiPresentation && !heldSelector) {
      heldSelector = true;
      return length;
    }
    if (point == EnclosingKeycap) {
      // A keycap is an emoji: its base stays as it is.
      *at++ = static_cast<char>(heldKeycap);
      if (heldSelector) at += text::PutUtf8(EmojiPresentation, at);
      heldKeycap = 0;
      heldSelector = false;
      lastRegional = Last::Other;
      std::memcpy(at, in, length);
      at += length;
      return length;
    }
    at += WriteHeldKeycap(at);
  }
  if (length == 1) {
    if (t.keycapBase[point]) {
      heldKeycap = static_cast<unsigned char>(point);
      return 1;
    }
    const std::uint64_t entry =
        lastRegional != Last::Other ? t.afterRegional[point] : t.entries[point];
    std::memcpy(at, &entry, 8);
    at += Length(entry);
    lastRegional = t.regional[point] ? Last::MadeRegional : Last::Other;
    return 1;
  }
  const AccentedLetters& accents = Accents();
  if (point < accents.index.size() && accents.index[point] != 0) {
    const Accented& letter = accents.letters[accents.index[point]];
    if (t.styled[letter.base]) {
      const std::uint64_t entry =
          lastRegional != Last::Other ? t.afterRegional[letter.base] : t.entries[letter.base];
      std::memcpy(at, &entry, 8);
      at += Length(entry);
      std::memcpy(at, letter.marks, letter.marksLength);
      at += letter.marksLength;
      lastRegional =
          t.regional[letter.base] && letter.marksLength == 0 ? Last::MadeRegional : Last::Other;
      return length;
    }
  }
  if (IsRegionalIndicator(point)) {
    // One found next to one made would make a flag of the two.
    if (lastRegional == Last::MadeRegional) at += text::PutUtf8(InvisibleSeparator, at);
    lastRegional = Last::FoundRegional;
  } else {
    lastRegional = Last::Other;
  }
  std::memcpy(at, in, length);
  at += length;
  return length;
}

// Eight ASCII bytes at a time where it can, two by two through the table of pairs (by the state
// of the byte before where Regional), else a character at a time. A keycap's base must wait
// for what follows it: where Keycaps, a base the words wrote last is taken back when they
// stop, and with regional indicators, whose separators a word's bytes may have taken, a word
// goes whole only when an ASCII byte follows it.
template <bool Regional, bool Keycaps>
std::size_t AsciiStreamRestyler::TranslateLetters(const unsigned char* in, std::size_t count,
                                                  char* out) {
  const Tables& t = *tables;
  constexpr bool LookAhead = Regional && Keycaps;
  constexpr bool TakeBack = !Regional && Keycaps;
  char* at = out;
  std::size_t k = 0;
  // A keycap left open by the last piece.
  while (Keycaps && heldKeycap != 0 && k < count) k += Letter(in + k, at);
  // The byte before k was written by the words.
  bool afterWords = false;
  const auto takeBack = [&] {
    if (TakeBack && afterWords && t.keycapBase[in[k - 1]]) {
      at -= Length(t.entries[in[k - 1]]);
      heldKeycap = in[k - 1];
    }
    afterWords = false;
  };
  // Kept here while the words go, in the member for Letter.
  Last last = lastRegional;
  // Held apart from the members, which the text written might alias.
  const std::uint64_t* const pairs = t.pairTables->pairBytes.data();
  const unsigned char* const lengths = t.pairTables->pairLengths.data();
  const PairTables::RegionalPair* const statePairs = t.pairTables->regionalPairs.data();
  const unsigned char* const stateLengths = t.pairTables->regionalPairLengths.data();
  const bool* const made = t.regional.data();
  const std::size_t wordsEnd = LookAhead && count > 0 ? count - 1 : count;
  while (k + 8 <= wordsEnd) {
    std::uint64_t word;
    std::memcpy(&word, in + k, 8);
    // One test for both: the byte after the word shows in the word's top bit.
    if (((word & NotAscii) | (LookAhead ? in[k + 8] & 0x80u : 0u)) != 0) {
      // A character at a time, and on until no keycap is left open.
      takeBack();
      for (const std::size_t end = k + 8; k < end || (Keycaps && heldKeycap != 0 && k < count);) {
        // ASCII beside the other characters without the call.
        if (const unsigned char byte = in[k];
            byte < 0x80 && !(Keycaps && (t.keycapBase[byte] || heldKeycap != 0))) {
          const std::uint64_t entry = last != Last::Other ? t.afterRegional[byte] : t.entries[byte];
          std::memcpy(at, &entry, 8);
          at += Length(entry);
          last = made[byte] ? Last::MadeRegional : Last::Other;
          ++k;
          continue;
        }
        lastRegional = last;
        k += Letter(in + k, at);
        last = lastRegional;
      }
      continue;
    }
    if constexpr (Regional) {
      for (std::size_t half = 0; half < 4; ++half) {
        const std::size_t index =
            (last != Last::Other ? AfterRegionalPairs : 0) + ((word >> (16 * half)) & 0x7F7F);
        std::memcpy(at, statePairs[index].bytes, 16);
        at += stateLengths[index];
        last = made[in[k + 2 * half + 1]] ? Last::MadeRegional : Last::Other;
      }
    } else {
      for (int half = 0; half < 4; ++half) {
        const std::size_t index = (word >> (16 * half)) & 0x7F7F;
        std::memcpy(at, pairs + index, 8);
        at += lengths[index];
      }
    }
    k += 8;
    afterWords = TakeBack;
  }
  takeBack();
  lastRegional = last;
  while (k < count) k += Letter(in + k, at);
  return static_cast<std::size_t>(at - out);
}

// Runs of ASCII through the byte pass, each character of other scripts on its own.
std::size_t AsciiStreamRestyler::TranslateLetterBytes(const unsigned char* in, std::size_t count,
                                                      char* out) {
  const Tables& t = *tables;
  char* at = out;
  std::size_t k = 0;
  while (k < count) {
    std::size_t run = k;
    for (std::uint64_t word; run + 8 <= count; run += 8) {
      std::memcpy(&word, in + run, 8);
      if ((word & NotAscii) != 0) break;
    }
    while (run < count && in[run] < 0x80) ++run;
    switch (t.bytePass) {
#if QUILLORA_CPU_AVX2
      case BytePass::Avx2:
        MapBytesAvx2(t.bytes, in + k, run - k, at);
        break;
#endif
#if QUILLORA_CPU_X86
      case BytePass::Ssse3:
        MapBytesSsse3(t.bytes, in + k, run - k, at);
        break;
#endif
      default:
        MapBytes(t.bytes, in + k, run - k, at);
        break;
    }
    at += run - k;
    for (k = run; k < count && in[k] >= 0x80;) k += Letter(in + k, at);
  }
  return static_cast<std::size_t>(at - out);
}

std::size_t AsciiStreamRestyler::TranslateBytes(const unsigned char* in, std::size_t count,
                                                char* out) const {
  const Tables& t = *tables;
  char* at = out;
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint64_t entry = t.entries[in[k]];
    std::memcpy(at, &entry, 8);
    at += Length(entry);
  }
  return static_cast<std::size_t>(at - out);
}

// Pairs halves as Utf8Encoder does: a high outcome takes a low outcome right after it; every
// other half is lone. Only ASCII bytes have outcomes that are halves.
std::size_t AsciiStreamRestyler::TranslateWithHalves(const unsigned char* in, std::size_t count,
                                                     char* out) {
  const Tables& t = *tables;
  char* at = out;
  const auto pair = [&](char16_t high, char16_t low) {
    at += text::PutUtf8(text::utf16::CombineSurrogates(high, low), at);
  };
  std::size_t k = 0;
  if (heldHigh != 0 && count > 0) {
    if (in[0] < 0x80 && IsLowSurrogate(t.halves[in[0]])) {
      pair(heldHigh, t.halves[in[0]]);
      k = 1;
    } else {
      at += Lone(at);
    }
    heldHigh = 0;
  }
  for (; k < count; ++k) {
    const unsigned char byte = in[k];
    if (const std::uint64_t entry = t.entries[byte]; Length(entry) != 0) {
      std::memcpy(at, &entry, 8);
      at += Length(entry);
      continue;
    }
    const char16_t unit = t.halves[byte];
    if (IsHighSurrogate(unit)) {
      if (k + 1 == count) {
        heldHigh = unit;
        break;
      }
      const unsigned char next = in[k + 1];
      if (next < 0x80 && IsLowSurrogate(t.halves[next])) {
        pair(unit, t.halves[next]);
        ++k;
        continue;
      }
    }
    at += Lone(at);
  }
  return static_cast<std::size_t>(at - out);
}

std::size_t AsciiStreamRestyler::Restyle(const char* input, std::size_t count, char* out) {
  const Tables& t = *tables;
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
      const std::size_t high = WriteHeldHigh(out);
      return high + WriteHeldKeycap(out + high);
    }
    if (step == text::Utf8Carry::Step::Open) return 0;
    if (t.letters) {
      char* at = out;
      Letter(carry.bytes, at);
      written = static_cast<std::size_t>(at - out);
    } else {
      // A character that is not ASCII: a held high half gets no partner.
      written += WriteHeldHigh(out);
      std::memcpy(out + written, carry.bytes, carry.count);
      written += carry.count;
    }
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
    written += WriteHeldKeycap(out + written);
    Fail(base + i + bad, piece[bad]);
  }
  return written;
}

std::size_t AsciiStreamRestyler::Finish(char* out) {
  if (failed) return 0;
  std::size_t written = WriteHeldHigh(out);
  written += WriteHeldKeycap(out + written);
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

StreamRestylerMaker StreamRestylerMakerFor(const CompiledAlphabet& compiled,
                                           std::size_t alphabetLength, bool codeUnits) {
  if (!codeUnits && alphabetLength <= 63) {
    return [tables = AsciiStreamRestyler::MakeTables(compiled)] {
      return std::make_unique<AsciiStreamRestyler>(tables);
    };
  }
  return
      [&compiled, codeUnits] { return std::make_unique<Utf16StreamRestyler>(compiled, codeUnits); };
}

}  // namespace quillora::styles
