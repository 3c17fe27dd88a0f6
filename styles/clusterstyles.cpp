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
#include "styles/propertycache.h"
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
//   char* End(char* out), which writes what the end of the text (or the bad byte) lets out,
// and StopsWithinAPiece, whether Put or Run may fail for reasons of its own.
template <typename Derived>
class CodePointRestyler : public StreamRestyler {
 public:
  std::size_t Restyle(const char* input, std::size_t count, char* out) final {
    if (failed || count == 0) return 0;
    auto* in = reinterpret_cast<const unsigned char*>(input);
    const unsigned char* const end = in + count;
    const std::uint64_t pieceStart = consumed;
    consumed += count;
    pieceOut = out;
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
      if (p == end || (Derived::StopsWithinAPiece && failed)) break;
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
      if (Derived::StopsWithinAPiece && failed) break;
    }
    return Gap(out, o);
  }

  std::size_t Finish(char* out) final {
    if (failed) return 0;
    pieceOut = out;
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

 protected:
  // Where the current call's output begins.
  char* pieceOut = nullptr;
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

  static constexpr bool StopsWithinAPiece = false;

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

// Writes `count` bytes from `from` to `to` last first, eight at a time where it can.
void ReverseCopy(const char* from, std::size_t count, char* to) {
  for (; count >= 8; count -= 8, to += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, from + count - 8, 8);
    word = __builtin_bswap64(word);
    std::memcpy(to, &word, 8);
  }
  while (count > 0) *to++ = from[--count];
}

// What upside-down does without a spill: it has nowhere to keep a longer line.
class NoSpill final : public LineSpill {
 public:
  bool WriteAt(std::uint64_t, const char*, std::size_t) override { return false; }
  bool ReadAt(std::uint64_t, char*, std::size_t) override { return false; }
  void Emit(const char*, std::size_t) override {}
};

inline bool EndsLine(char32_t point, text::GraphemeBreak property) {
  return property == text::GraphemeBreak::CR || property == text::GraphemeBreak::LF ||
         point == 0x85 || point == 0x2028 || point == 0x2029;
}

// The line so far is kept as one run of bytes whose reverse is the line turned: each closed
// cluster is in it reversed, so writing the run out backwards gives the clusters last first and
// each in its own order. No index is needed, and the run can go to a file in any pieces.
// Memory holds its last `bound` bytes; what came before is in the spill.
class UpsideDownRestyler final : public CodePointRestyler<UpsideDownRestyler> {
 public:
  // Without a spill, a line longer than memory holds stops it.
  UpsideDownRestyler(LineSpill* lineSpill, std::size_t heldBytes)
      : spill(lineSpill != nullptr ? *lineSpill : none),
        bound(std::max<std::size_t>(heldBytes, 16)),
        // Each byte is written before it is read: no need to clear them.
        memory(new char[bound]) {}

  // When its spill fails.
  static constexpr bool StopsWithinAPiece = true;

  // A held line may come out with them.
  std::size_t MaxOutputBytes(std::size_t count) const override { return 4 * count + bound + 32; }

  // Each printable ASCII character after one is a cluster of its own.
  const unsigned char* Run(const unsigned char* p, const unsigned char* end, char*& /*out*/) {
    if (!breaker.AfterOther() || p == end || !IsPrintableAscii(*p)) return p;
    if (!CloseCluster()) return p;
    // All but the last of the run are whole clusters. Locals: the stores below may alias any
    // member.
    char* const held = memory.get();
    const std::array<Turned, 128>& turnedAscii = ascii;
    const std::size_t most = bound - 4;
    std::size_t at = used;
    for (; p + 1 < end && IsPrintableAscii(p[1]); ++p) {
      if (at > most) {
        used = at;
        if (!Spill()) return p;
        at = 0;
      }
      // Four bytes that begin with the reversed form: the rest is overwritten next.
      const Turned& turned = turnedAscii[*p];
      std::memcpy(held + at, turned.bytes, 4);
      at += turned.length;
    }
    used = at;
    OpenCluster(*p, p, 1);
    return p + 1;
  }

  char* Put(char32_t point, const unsigned char* bytes, std::size_t length, char* out) {
    if (escape == Escape::Sequence) {
      if (point >= 0x20 && point <= 0x7E) {
        // Parameters and intermediates up to the final byte, as they stand.
        *out++ = static_cast<char>(point);
        if (point >= 0x40) escape = Escape::None;
        return out;
      }
      // Cut short: what follows is text again.
      escape = Escape::None;
    }
    if (escape == Escape::Introducer) {
      escape = Escape::None;
      if (point == '[') {
        out = PutOutLine(out);
        *out++ = '\x1B';
        *out++ = '[';
        escape = Escape::Sequence;
        // What follows the sequence starts a cluster, as after a line end.
        breaker = {};
        return out;
      }
      // A lone ESC is a cluster of the line.
      if (!Append("\x1B", 1)) return out;
    }
    const text::GraphemeProperties properties =
        point < 0x80 ? AsciiProperties(static_cast<unsigned char>(point)) : lookUp(point);
    const bool starts = breaker.Next(properties);
    if (starts) {
      if (!CloseCluster()) return out;
      lineEnd = EndsLine(point, properties.property);
      if (lineEnd) out = PutOutLine(out);
      if (point == 0x1B) {
        escape = Escape::Introducer;
        return out;
      }
    }
    if (lineEnd) {
      std::memcpy(out, bytes, length);
      return out + length;
    }
    if (starts) {
      OpenCluster(point, bytes, length);
      open.emoji = properties.extendedPictographic;
      return out;
    }
    // A keycap: a digit, # or *, then U+20E3 COMBINING ENCLOSING KEYCAP.
    if (point == 0x20E3 && open.point < 0x80) {
      open.emoji = open.emoji || (open.point >= '0' && open.point <= '9') || open.point == '#' ||
                   open.point == '*';
    }
    char turned[4];
    std::size_t turnedLength = 0;
    if (point < 0x80) {
      turnedLength = ascii[point].length;
      std::reverse_copy(ascii[point].bytes, ascii[point].bytes + turnedLength, turned);
    } else {
      turnedLength = text::PutUtf8(TurnCodePoint(point), turned);
    }
    Append(turned, turnedLength);
    return out;
  }

  char* End(char* out) {
    if (escape == Escape::Introducer && !Append("\x1B", 1)) return out;
    escape = Escape::None;
    if (!CloseCluster()) return out;
    return PutOutLine(out);
  }

 private:
  struct Turned {
    // The turned form's bytes reversed.
    char bytes[4] = {};
    unsigned char length = 0;
  };

  // The same for every restyler: made once in the process.
  static const std::array<Turned, 128>& AsciiTurned() {
    static const std::array<Turned, 128> table = [] {
      std::array<Turned, 128> made{};
      for (char32_t c = 0; c < 0x80; ++c) {
        Turned& turned = made[c];
        turned.length = static_cast<unsigned char>(text::PutUtf8(TurnCodePoint(c), turned.bytes));
        std::reverse(turned.bytes, turned.bytes + turned.length);
      }
      return made;
    }();
    return table;
  }

  // Where a terminal control sequence stands.
  enum class Escape : unsigned char { None, Introducer, Sequence };

  std::uint64_t LineBytes() const { return spilled + used; }

  bool Broken() {
    Fail(0, 0);
    used = 0;
    spilled = 0;
    open.present = false;
    return false;
  }

  // The bytes in memory go to the spill.
  bool Spill() {
    if (!spill.WriteAt(spilled, memory.get(), used)) return Broken();
    spilled += used;
    used = 0;
    return true;
  }

  bool Append(const char* bytes, std::size_t count) {
    if (used + count > bound && !Spill()) return false;
    std::memcpy(memory.get() + used, bytes, count);
    used += count;
    return true;
  }

  // The first code point of a cluster waits for its end: an emoji keeps it as it is.
  void OpenCluster(char32_t point, const unsigned char* bytes, std::size_t length) {
    open.present = true;
    open.emoji = false;
    open.point = point;
    open.length = static_cast<unsigned char>(length);
    std::memcpy(open.bytes, bytes, length);
    open.rest = LineBytes();
  }

  // The rest of the open cluster, in its order so far, is reversed; its first code point goes
  // after it reversed.
  bool CloseCluster() {
    if (!open.present) return true;
    if (open.point < 0x80 && open.rest == LineBytes() && used + 4 <= bound) {
      // Printable ASCII alone, the most common cluster.
      open.present = false;
      std::memcpy(memory.get() + used, ascii[open.point].bytes, 4);
      used += ascii[open.point].length;
      return true;
    }
    return CloseLongerCluster();
  }

  bool CloseLongerCluster() {
    open.present = false;
    if (LineBytes() - open.rest > 1 && !Reverse(open.rest, LineBytes())) return false;
    char first[4];
    std::size_t length = open.length;
    if (open.point < 0x80 && !open.emoji) {
      length = ascii[open.point].length;
      std::memcpy(first, ascii[open.point].bytes, 4);
    } else {
      if (open.emoji) {
        std::memcpy(first, open.bytes, length);
      } else {
        length = text::PutUtf8(TurnCodePoint(open.point), first);
      }
      std::reverse(first, first + length);
    }
    return Append(first, length);
  }

  // Reverses the line's bytes from `begin` to `end`, swapping pieces from both ends where they
  // are not all in memory.
  bool Reverse(std::uint64_t begin, std::uint64_t end) {
    if (begin >= spilled) {
      std::reverse(memory.get() + (begin - spilled), memory.get() + used);
      return true;
    }
    front.resize(SwapBytes);
    back.resize(SwapBytes);
    while (end - begin > 1) {
      const auto count =
          static_cast<std::size_t>(std::min<std::uint64_t>(SwapBytes, (end - begin) / 2));
      if (!Read(begin, front.data(), count) || !Read(end - count, back.data(), count)) {
        return Broken();
      }
      std::reverse(front.begin(), front.begin() + static_cast<std::ptrdiff_t>(count));
      std::reverse(back.begin(), back.begin() + static_cast<std::ptrdiff_t>(count));
      if (!Write(begin, back.data(), count) || !Write(end - count, front.data(), count)) {
        return Broken();
      }
      begin += count;
      end -= count;
    }
    return true;
  }

  // Bytes of the line wherever they are: the spill before `spilled`, memory after it.
  bool Read(std::uint64_t at, char* bytes, std::size_t count) {
    if (at < spilled) {
      const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(count, spilled - at));
      if (!spill.ReadAt(at, bytes, part)) return false;
      at += part;
      bytes += part;
      count -= part;
    }
    if (count > 0) std::memcpy(bytes, memory.get() + (at - spilled), count);
    return true;
  }

  bool Write(std::uint64_t at, const char* bytes, std::size_t count) {
    if (at < spilled) {
      const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(count, spilled - at));
      if (!spill.WriteAt(at, bytes, part)) return false;
      at += part;
      bytes += part;
      count -= part;
    }
    if (count > 0) std::memcpy(memory.get() + (at - spilled), bytes, count);
    return true;
  }

  // The line so far, read backwards. A line that fits goes into `out`; a longer one goes
  // through the spill after what this call has written, and `out` starts again.
  char* PutOutLine(char* out) {
    if (spilled == 0) {
      ReverseCopy(memory.get(), used, out);
      out += used;
      used = 0;
      return out;
    }
    spill.Emit(pieceOut, Gap(pieceOut, out));
    std::reverse(memory.get(), memory.get() + used);
    spill.Emit(memory.get(), used);
    for (std::uint64_t at = spilled; at > 0;) {
      const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(bound, at));
      at -= count;
      if (!spill.ReadAt(at, memory.get(), count)) {
        Broken();
        return pieceOut;
      }
      std::reverse(memory.get(), memory.get() + count);
      spill.Emit(memory.get(), count);
    }
    used = 0;
    spilled = 0;
    return pieceOut;
  }

  // Bytes swapped at a time where a reversal reaches the spill.
  static constexpr std::size_t SwapBytes = std::size_t{1} << 16;

  NoSpill none;
  LineSpill& spill;
  std::size_t bound;
  text::GraphemeBreaker breaker;
  PropertyCache lookUp;
  const std::array<Turned, 128>& ascii = AsciiTurned();
  // The line's last bytes; those before them, `spilled` bytes, are in the spill.
  std::unique_ptr<char[]> memory;
  std::size_t used = 0;
  std::uint64_t spilled = 0;
  std::vector<char> front;
  std::vector<char> back;
  struct {
    bool present = false;
    // It is an emoji (it begins with a pictograph, or it is a keycap): nothing in it is turned.
    // What follows a first code point of these is never turned anyway.
    bool emoji = false;
    unsigned char length = 0;
    char bytes[4] = {};
    char32_t point = 0;
    // Where the rest of it begins in the line.
    std::uint64_t rest = 0;
  } open;
  // The open cluster is a line end.
  bool lineEnd = false;
  Escape escape = Escape::None;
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

std::unique_ptr<StreamRestyler> MakeUpsideDownRestyler(LineSpill& spill, std::size_t heldBytes) {
  return std::make_unique<UpsideDownRestyler>(&spill, heldBytes);
}

std::unique_ptr<StreamRestyler> MakeUpsideDownRestyler() {
  return std::make_unique<UpsideDownRestyler>(nullptr, UpsideDownHeldBytes);
}

}  // namespace quillora::styles
