#include "cli/clusterstyles.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "cli/graphemes.h"
#include "cli/utf8validate.h"

namespace quillora::cli {
namespace {

constexpr TurnedForm turnedForms[] = {
#include "cli/turnedforms.inc"
};

std::size_t PutUtf8(char32_t point, char* out) {
  if (point < 0x80) {
    out[0] = static_cast<char>(point);
    return 1;
  }
  if (point < 0x800) {
    out[0] = static_cast<char>(0xC0 | (point >> 6));
    out[1] = static_cast<char>(0x80 | (point & 0x3F));
    return 2;
  }
  if (point < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (point >> 12));
    out[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (point & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (point >> 18));
  out[1] = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (point & 0x3F));
  return 4;
}

char32_t DecodeSequence(const unsigned char* bytes, std::size_t length) {
  if (length == 1) return bytes[0];
  char32_t point = bytes[0] & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) point = (point << 6) | (bytes[k] & 0x3F);
  return point;
}

// The properties of ASCII characters, without a call into the library.
GraphemeProperties AsciiProperties(unsigned char byte) {
  if (byte == '\n') return {GraphemeBreak::LF, false};
  if (byte == '\r') return {GraphemeBreak::CR, false};
  if (byte < 0x20 || byte == 0x7F) return {GraphemeBreak::Control, false};
  return {};
}

inline std::size_t Gap(const void* from, const void* to) {
  return static_cast<std::size_t>(static_cast<const char*>(to) - static_cast<const char*>(from));
}

inline bool IsPrintableAscii(unsigned char byte) {
  return static_cast<unsigned char>(byte - 0x20) < 0x5F;
}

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
    if (carryCount != 0) {
      const std::size_t need = Utf8SequenceLength(carry[0]);
      while (carryCount < need && p < end) {
        if (!Utf8ValidContinuation(carry[0], carryCount, *p)) {
          return Gap(out, Stop(carryOffset, carry[0], o));
        }
        carry[carryCount++] = *p++;
      }
      if (carryCount < need) return 0;
      o = Self().Put(DecodeSequence(carry, need), carry, need, o);
      carryCount = 0;
    }
    while (p < end) {
      p = Self().Run(p, end, o);
      if (p == end) break;
      const std::size_t length = Utf8SequenceLength(*p);
      if (length == 0) return Gap(out, Stop(pieceStart + Gap(in, p), *p, o));
      const std::size_t available = std::min(length, Gap(p, end));
      for (std::size_t k = 1; k < available; ++k) {
        if (!Utf8ValidContinuation(*p, k, p[k])) {
          return Gap(out, Stop(pieceStart + Gap(in, p), *p, o));
        }
      }
      if (available < length) {
        std::memcpy(carry, p, available);
        carryCount = available;
        carryOffset = pieceStart + Gap(in, p);
        break;
      }
      o = Self().Put(DecodeSequence(p, length), p, length, o);
      p += length;
    }
    return Gap(out, o);
  }

  std::size_t Finish(char* out) final {
    if (failed) return 0;
    if (carryCount != 0) return Gap(out, Stop(carryOffset, carry[0], out));
    return Gap(out, Self().End(out));
  }

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }

  char* Stop(std::uint64_t offset, unsigned char byte, char* out) {
    Fail(offset, byte);
    carryCount = 0;
    return Self().End(out);
  }

  unsigned char carry[4] = {};
  std::size_t carryCount = 0;
  std::uint64_t carryOffset = 0;
  std::uint64_t consumed = 0;
};

class MarkRestyler final : public CodePointRestyler<MarkRestyler> {
 public:
  explicit MarkRestyler(char32_t mark) {
    char bytes[4];
    PutUtf8(mark, bytes);
    markBytes[0] = bytes[0];
    markBytes[1] = bytes[1];
  }

  std::size_t MaxOutputBytes(std::size_t count) const override { return MarkMaxBytes(count); }

  // Between two printable ASCII characters there is always a boundary, and after one the
  // state of the rules is the same whatever came before: such runs need no lookups.
  const unsigned char* Run(const unsigned char* p, const unsigned char* end, char*& out) {
    if (!breaker.AfterOther()) {
      if (*p >= 0x80) return p;
      out = Put(*p, p, 1, out);
      ++p;
      if (!breaker.AfterOther()) return p;
    }
    // Writes four bytes, keeps three: the bound leaves room for the spare one.
    std::uint32_t word = 0;
    unsigned char bytes[4] = {static_cast<unsigned char>(markBytes[0]),
                              static_cast<unsigned char>(markBytes[1]), 0, 0};
    char* o = out;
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
    const GraphemeProperties properties = point < 0x80
                                              ? AsciiProperties(static_cast<unsigned char>(point))
                                              : LookUpGraphemeProperties(point);
    if (breaker.Next(properties)) {
      out = End(out);
      const GraphemeBreak property = properties.property;
      pending = property != GraphemeBreak::Control && property != GraphemeBreak::CR &&
                property != GraphemeBreak::LF;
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
  GraphemeBreaker breaker;
  char markBytes[2] = {};
  // The open cluster takes a mark when it ends.
  bool pending = false;
};

class UpsideDownRestyler final : public CodePointRestyler<UpsideDownRestyler> {
 public:
  UpsideDownRestyler() {
    for (char32_t c = 0; c < 0x80; ++c) ascii[c] = TurnCodePoint(c);
  }

  std::size_t MaxOutputBytes(std::size_t count) const override { return UpsideDownMaxBytes(count); }

  const unsigned char* Run(const unsigned char* p, const unsigned char*, char*&) { return p; }

  char* Put(char32_t point, const unsigned char* bytes, std::size_t length, char* out) {
    const bool ascii7 = point < 0x80;
    const GraphemeProperties properties = ascii7
                                              ? AsciiProperties(static_cast<unsigned char>(point))
                                              : LookUpGraphemeProperties(point);
    const bool begins = breaker.Next(properties);
    const GraphemeBreak property = properties.property;
    if (begins) {
      lineEnd = property == GraphemeBreak::CR || property == GraphemeBreak::LF;
      whole = false;
      if (lineEnd) out = End(out);
    }
    if (lineEnd || whole) {
      // A line end stays where it is; a cluster too long to hold goes out in its own order.
      std::memcpy(out, bytes, length);
      return out + length;
    }
    if (line.size() + 4 > upsideDownHeldBytes) {
      if (begins || starts.size() > 1) {
        // Reverses what is held and starts again: the cluster open now stays held.
        const std::size_t open = begins ? line.size() : starts.back();
        if (!begins) starts.pop_back();
        out = WriteReversed(open, out);
        line.erase(0, open);
        starts.clear();
        if (!begins) starts.push_back(0);
      } else {
        std::memcpy(out, line.data(), line.size());
        out += line.size();
        line.clear();
        starts.clear();
        whole = true;
        std::memcpy(out, bytes, length);
        return out + length;
      }
    }
    if (begins) starts.push_back(static_cast<std::uint32_t>(line.size()));
    char turned[4];
    const std::size_t turnedLength = PutUtf8(ascii7 ? ascii[point] : TurnCodePoint(point), turned);
    line.append(turned, turnedLength);
    return out;
  }

  char* End(char* out) {
    out = WriteReversed(line.size(), out);
    line.clear();
    starts.clear();
    return out;
  }

 private:
  // Writes the held clusters that lie before `size`, last first.
  char* WriteReversed(std::size_t size, char* out) {
    std::size_t stop = size;
    for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
      if (*start >= size) continue;
      std::memcpy(out, line.data() + *start, stop - *start);
      out += stop - *start;
      stop = *start;
    }
    return out;
  }

  GraphemeBreaker breaker;
  std::array<char32_t, 128> ascii{};
  // The line so far, turned, and where each of its clusters begins.
  std::string line;
  std::vector<std::uint32_t> starts;
  // The open cluster is a line end.
  bool lineEnd = false;
  // The open cluster outgrew the held bytes and is written as it comes.
  bool whole = false;
};

}  // namespace

std::span<const TurnedForm> TurnedForms() { return turnedForms; }

char32_t TurnCodePoint(char32_t point) {
  const auto* found =
      std::lower_bound(std::begin(turnedForms), std::end(turnedForms), point,
                       [](const TurnedForm& form, char32_t p) { return form.from < p; });
  return found != std::end(turnedForms) && found->from == point ? found->to : point;
}

std::unique_ptr<StreamRestyler> MakeMarkRestyler(char32_t mark) {
  return std::make_unique<MarkRestyler>(mark);
}

std::unique_ptr<StreamRestyler> MakeUpsideDownRestyler() {
  return std::make_unique<UpsideDownRestyler>();
}

}  // namespace quillora::cli
