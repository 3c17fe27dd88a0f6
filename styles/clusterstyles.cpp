#include "styles/clusterstyles.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "text/graphemes.h"
#include "text/utf8sequence.h"
#include "text/utf8validate.h"

#if QUILLORA_CPU_X86
#include <immintrin.h>
#endif

namespace quillora::styles {
namespace {

constexpr TurnedForm TurnedFormRows[] = {
#include "styles/turnedforms.inc"
};

// The properties of ASCII characters, without a call into the library.
text::GraphemeProperties AsciiProperties(unsigned char byte) {
  if (byte == '\n') return {text::GraphemeBreak::LF, false};
  if (byte == '\r') return {text::GraphemeBreak::CR, false};
  if (byte < 0x20 || byte == 0x7F) return {text::GraphemeBreak::Control, false};
  return {};
}

// The library's answers for the code points seen last, so text in one script asks it little.
class PropertyCache {
 public:
  PropertyCache() : entries(CacheSize) {}

  text::GraphemeProperties operator()(char32_t point) {
    Entry& entry = entries[point & (CacheSize - 1)];
    if (entry.point != point) entry = {point, text::LookUpGraphemeProperties(point)};
    return entry.properties;
  }

 private:
  static constexpr std::size_t CacheSize = 4096;
  struct Entry {
    // No code point: nothing stored yet.
    char32_t point = 0xFFFFFFFF;
    text::GraphemeProperties properties;
  };
  std::vector<Entry> entries;
};

inline std::size_t Gap(const void* from, const void* to) {
  return static_cast<std::size_t>(static_cast<const char*>(to) - static_cast<const char*>(from));
}

inline bool IsPrintableAscii(unsigned char byte) {
  return static_cast<unsigned char>(byte - 0x20) < 0x5F;
}

#if QUILLORA_CPU_X86
// Where each of 48 output bytes comes from: a byte of 16 input bytes, or the mark (0x80 makes
// the shuffle write 0, which the mark's bytes fill).
constexpr std::array<unsigned char, 48> ExpandIndex = [] {
  std::array<unsigned char, 48> index{};
  for (std::size_t k = 0; k < 48; ++k) {
    index[k] = k % 3 == 2 ? static_cast<unsigned char>(k / 3) : 0x80;
  }
  return index;
}();

// Printable ASCII sixteen bytes at a time: each becomes mark, byte. Returns the bytes taken;
// stops at the first other byte or when fewer than 16 remain. Writes up to 47 bytes past what
// it keeps, which the bound has room for.
__attribute__((target("ssse3"))) std::size_t ExpandSsse3(const unsigned char* in, std::size_t count,
                                                         const unsigned char* fill, char* out) {
  __m128i shuffles[3];
  __m128i fills[3];
  for (int v = 0; v < 3; ++v) {
    shuffles[v] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ExpandIndex.data() + 16 * v));
    fills[v] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fill + 16 * v));
  }
  // Signed: bytes from 0x80 up are below 0x20.
  const __m128i below = _mm_set1_epi8(0x1F);
  const __m128i above = _mm_set1_epi8(0x7F);
  std::size_t done = 0;
  while (done + 16 <= count) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
    const __m128i printable =
        _mm_and_si128(_mm_cmpgt_epi8(chunk, below), _mm_cmplt_epi8(chunk, above));
    for (int v = 0; v < 3; ++v) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * done + 16 * v),
                       _mm_or_si128(_mm_shuffle_epi8(chunk, shuffles[v]), fills[v]));
    }
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(printable));
    if (mask != 0xFFFF) return done + static_cast<std::size_t>(std::countr_one(mask));
    done += 16;
  }
  return done;
}
#endif

// Splits pieces of UTF-8 into code points, carrying a sequence cut by the end of a piece, and
// stops at the first byte that starts no valid sequence. `Derived` supplies
//   char* Put(char32_t point, const unsigned char* bytes, std::size_t length, char* out),
//   const unsigned char* Run(const unsigned char* in, const unsigned char* end, char*& out)
// (which may take a run of ASCII at once and returns where it stopped) and
//   char* End(char* out), which writes what the end of the text (or the bad byte) lets out.
template <typename Derived>
class CodePointRestyler : public StreamRestyler {
 public:
  std::size_t Restyle(const char* input, std::size_t count, char* out) final {
    if (failed || count == 0) return 0;
    auto* in = reinterpret_cast<const unsigned char*>(input);
    const unsigned char* const end = in + count;
    const std::uint64_t pieceStart = consumed;
    consumed += count;
    char* o = out;
    const unsigned char* p = in;
    if (carry.count != 0) {
      std::size_t taken = 0;
      const text::Utf8Carry::Step step = carry.Complete(in, count, taken);
      if (step == text::Utf8Carry::Step::Bad) {
        return Gap(out, Stop(pieceStart + taken - carry.count, carry.bytes[0], o));
      }
      if (step == text::Utf8Carry::Step::Open) return 0;
      o = Self().Put(text::DecodeUtf8Sequence(carry.bytes, carry.count), carry.bytes, carry.count,
                     o);
      carry.count = 0;
      p += taken;
    }
    while (p < end) {
      p = Self().Run(p, end, o);
      if (p == end) break;
      const std::size_t length = text::Utf8SequenceLength(*p);
      const std::size_t left = Gap(p, end);
      if (length > left) {
        // The sequence waits for the rest of it in the next piece.
        if (carry.KeepRest(p, left, 0, 0) == left) break;
        return Gap(out, Stop(pieceStart + Gap(in, p), *p, o));
      }
      if (length == 0 || !text::Utf8ValidSoFar(p, length)) {
        return Gap(out, Stop(pieceStart + Gap(in, p), *p, o));
      }
      o = Self().Put(text::DecodeUtf8Sequence(p, length), p, length, o);
      p += length;
    }
    return Gap(out, o);
  }

  std::size_t Finish(char* out) final {
    if (failed) return 0;
    if (carry.count != 0) return Gap(out, Stop(consumed - carry.count, carry.bytes[0], out));
    return Gap(out, Self().End(out));
  }

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }

  char* Stop(std::uint64_t offset, unsigned char byte, char* out) {
    Fail(offset, byte);
    carry.count = 0;
    return Self().End(out);
  }

  // A sequence cut by the end of the last piece.
  text::Utf8Carry carry;
  std::uint64_t consumed = 0;
};

class MarkRestyler final : public CodePointRestyler<MarkRestyler> {
 public:
  MarkRestyler(char32_t mark, MarkPass markPass) : pass(markPass) {
    char bytes[4] = {};
    text::PutUtf8(mark, bytes);
    markBytes[0] = bytes[0];
    markBytes[1] = bytes[1];
    for (std::size_t k = 0; k < fill.size(); ++k) {
      fill[k] = k % 3 == 2 ? 0 : static_cast<unsigned char>(markBytes[k % 3]);
    }
  }

  // A mark of two bytes after each one-byte cluster.
  std::size_t MaxOutputBytes(std::size_t count) const override { return 3 * count + 32; }

  // Between two printable ASCII characters there is always a boundary, and after one the
  // state of the rules is the same whatever came before: such runs need no lookups.
  const unsigned char* Run(const unsigned char* p, const unsigned char* end, char*& out) {
    if (!breaker.AfterOther()) {
      if (*p >= 0x80) return p;
      out = Put(*p, p, 1, out);
      ++p;
      if (!breaker.AfterOther()) return p;
    }
    char* o = out;
#if QUILLORA_CPU_X86
    if (pass == MarkPass::Ssse3) {
      const std::size_t done = ExpandSsse3(p, Gap(p, end), fill.data(), o);
      p += done;
      o += 3 * done;
    }
#endif
    // Writes four bytes, keeps three: the bound leaves room for the spare one.
    std::uint32_t word = 0;
    unsigned char bytes[4] = {static_cast<unsigned char>(markBytes[0]),
                              static_cast<unsigned char>(markBytes[1]), 0, 0};
    while (p < end && IsPrintableAscii(*p)) {
      bytes[2] = *p++;
      std::memcpy(&word, bytes, 4);
      std::memcpy(o, &word, 4);
      o += 3;
    }
    out = o;
    return p;
  }

  char* Put(char32_t point, const unsigned char* bytes, std::size_t length, char* out) {
    const text::GraphemeProperties properties =
        point < 0x80 ? AsciiProperties(static_cast<unsigned char>(point)) : lookUp(point);
    if (breaker.Next(properties)) {
      out = End(out);
      const text::GraphemeBreak property = properties.property;
      pending = property != text::GraphemeBreak::Control && property != text::GraphemeBreak::CR &&
                property != text::GraphemeBreak::LF;
    }
    std::memcpy(out, bytes, length);
    return out + length;
  }

  char* End(char* out) {
    if (!pending) return out;
    pending = false;
    out[0] = markBytes[0];
    out[1] = markBytes[1];
    return out + 2;
  }

 private:
  text::GraphemeBreaker breaker;
  PropertyCache lookUp;
  char markBytes[2] = {};
  MarkPass pass;
  // The mark's bytes where ExpandSsse3 puts them.
  std::array<unsigned char, 48> fill{};
  // The open cluster takes a mark when it ends.
  bool pending = false;
};

class UpsideDownRestyler final : public CodePointRestyler<UpsideDownRestyler> {
 public:
  UpsideDownRestyler() : held(HeldSlack + UpsideDownHeldBytes) {
    for (char32_t c = 0; c < 0x80; ++c) {
      Turned& turned = ascii[c];
      turned.length = static_cast<unsigned char>(text::PutUtf8(TurnCodePoint(c), turned.bytes));
      std::memcpy(turned.endsWith + 4 - turned.length, turned.bytes, turned.length);
    }
    open.reserve(64);
  }

  // A held line may come out with them.
  std::size_t MaxOutputBytes(std::size_t count) const override {
    return 4 * count + UpsideDownHeldBytes + 32;
  }

  // Each printable ASCII character after one is a cluster of its own.
  const unsigned char* Run(const unsigned char* p, const unsigned char* end, char*& out) {
    if (!breaker.AfterOther() || p == end || !IsPrintableAscii(*p)) return p;
    CloseCluster();
    // All but the last of the run are whole clusters: they go straight in front of the rest.
    for (; p + 1 < end && IsPrintableAscii(p[1]); ++p) {
      const Turned& turned = ascii[*p];
      if (HeldBytes() + turned.length > UpsideDownHeldBytes) out = WriteHeld(out);
      // Four bytes that end with the turned form: those before it land in the free room.
      std::memcpy(Held() + heldStart - 4, turned.endsWith, 4);
      heldStart -= turned.length;
    }
    const Turned& last = ascii[*p++];
    if (HeldBytes() + last.length > UpsideDownHeldBytes) out = WriteHeld(out);
    open.assign(last.bytes, last.length);
    return p;
  }

  char* Put(char32_t point, const unsigned char* bytes, std::size_t length, char* out) {
    const text::GraphemeProperties properties =
        point < 0x80 ? AsciiProperties(static_cast<unsigned char>(point)) : lookUp(point);
    if (breaker.Next(properties)) {
      CloseCluster();
      whole = false;
      lineEnd = properties.property == text::GraphemeBreak::CR ||
                properties.property == text::GraphemeBreak::LF;
      if (lineEnd) out = WriteHeld(out);
    }
    if (lineEnd) {
      // A line end stays where it is.
      std::memcpy(out, bytes, length);
      return out + length;
    }
    char turned[4];
    std::size_t turnedLength = 0;
    if (point < 0x80) {
      std::memcpy(turned, ascii[point].bytes, 4);
      turnedLength = ascii[point].length;
    } else {
      turnedLength = text::PutUtf8(TurnCodePoint(point), turned);
    }
    if (whole) {
      std::memcpy(out, turned, turnedLength);
      return out + turnedLength;
    }
    if (HeldBytes() + open.size() + turnedLength > UpsideDownHeldBytes) {
      // The line so far goes out reversed; the open cluster starts the next piece of it.
      out = WriteHeld(out);
      if (open.size() + turnedLength > UpsideDownHeldBytes) {
        // A cluster too long to hold goes out in its own order.
        std::memcpy(out, open.data(), open.size());
        out += open.size();
        open.clear();
        whole = true;
        std::memcpy(out, turned, turnedLength);
        return out + turnedLength;
      }
    }
    open.append(turned, turnedLength);
    return out;
  }

  char* End(char* out) {
    CloseCluster();
    return WriteHeld(out);
  }

 private:
  struct Turned {
    char bytes[4] = {};
    // The same bytes at the end of four.
    char endsWith[4] = {};
    unsigned char length = 0;
  };

  // Room before the held line for the spare bytes of a four-byte store.
  static constexpr std::size_t HeldSlack = 4;

  char* Held() { return held.data() + HeldSlack; }

  std::size_t HeldBytes() const { return UpsideDownHeldBytes - heldStart; }

  // The open cluster goes in front of the clusters held before it; the room is always there.
  void CloseCluster() {
    heldStart -= open.size();
    std::memcpy(Held() + heldStart, open.data(), open.size());
    open.clear();
  }

  char* WriteHeld(char* out) {
    std::memcpy(out, Held() + heldStart, HeldBytes());
    out += HeldBytes();
    heldStart = UpsideDownHeldBytes;
    return out;
  }

  text::GraphemeBreaker breaker;
  PropertyCache lookUp;
  std::array<Turned, 128> ascii{};
  // The clusters of the line so far, turned and last first, fill `held` from its end; the
  // open cluster waits in `open`. Together they never pass UpsideDownHeldBytes.
  std::vector<char> held;
  std::size_t heldStart = UpsideDownHeldBytes;
  std::string open;
  // The open cluster is a line end.
  bool lineEnd = false;
  // The open cluster outgrew the held bytes and is written as it comes.
  bool whole = false;
};

}  // namespace

std::span<const TurnedForm> TurnedForms() { return TurnedFormRows; }

char32_t TurnCodePoint(char32_t point) {
  const auto* found =
      std::lower_bound(std::begin(TurnedFormRows), std::end(TurnedFormRows), point,
                       [](const TurnedForm& form, char32_t p) { return form.from < p; });
  return found != std::end(TurnedFormRows) && found->from == point ? found->to : point;
}

std::string_view MarkPassName(MarkPass pass) {
  switch (pass) {
    case MarkPass::Ssse3:
      return "mark run (SSSE3)";
    case MarkPass::Scalar:
      return "mark run (scalar)";
  }
  return "unknown";
}

bool CanRun(MarkPass pass) {
  switch (pass) {
    case MarkPass::Ssse3:
      return cpu::Has(cpu::Feature::Ssse3);
    case MarkPass::Scalar:
      return true;
  }
  return false;
}

MarkPass ChooseMarkPass() {
  for (const MarkPass pass : AllMarkPasses) {
    if (CanRun(pass)) return pass;
  }
  return MarkPass::Scalar;
}

std::unique_ptr<StreamRestyler> MakeMarkRestyler(char32_t mark, MarkPass pass) {
  // MaxOutputBytes counts two bytes a mark.
  if (mark < 0x80 || mark > 0x7FF) return nullptr;
  return std::make_unique<MarkRestyler>(mark, pass);
}

std::unique_ptr<StreamRestyler> MakeUpsideDownRestyler() {
  return std::make_unique<UpsideDownRestyler>();
}

}  // namespace quillora::styles
