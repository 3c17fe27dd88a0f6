#include "styles/combined.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/graphemes.h"
#include "text/utf8sequence.h"
#include "text/utf8validate.h"

namespace quillora::styles {
namespace {

inline std::size_t Gap(const void* from, const void* to) {
  return static_cast<std::size_t>(static_cast<const char*>(to) - static_cast<const char*>(from));
}

text::GraphemeProperties AsciiProperties(unsigned char byte) {
  if (byte == '\n') return {text::GraphemeBreak::LF, false};
  if (byte == '\r') return {text::GraphemeBreak::CR, false};
  if (byte < 0x20 || byte == 0x7F) return {text::GraphemeBreak::Control, false};
  return {};
}

// Clusters that begin with one of these take no mark, as the mark styles have it.
bool TakesMark(text::GraphemeBreak property) {
  return property != text::GraphemeBreak::Control && property != text::GraphemeBreak::CR &&
         property != text::GraphemeBreak::LF;
}

// The marks after each cluster, in one pass: a mark added at a cluster's end leaves every
// boundary where it was, so the marks in turn are all the marks after each cluster.
class MarksRestyler final : public StreamRestyler {
 public:
  explicit MarksRestyler(std::string markBytes) : marks(std::move(markBytes)), cache(CacheSize) {
    stride = (marks.size() + 1 + 15) / 16 * 16;
    runs.resize(128 * stride);
    for (unsigned byte = 0; byte < 128; ++byte) {
      // Only the printable bytes are Other; from the state after Other such a byte begins a
      // cluster and leaves that state.
      properties[byte] = AsciiProperties(static_cast<unsigned char>(byte));
      char* run = runs.data() + byte * stride;
      std::memcpy(run, marks.data(), marks.size());
      run[marks.size()] = static_cast<char>(byte);
      if (byte >= 0x20 && byte < 0x7F) {
        plainLengths[byte] = static_cast<unsigned char>(marks.size() + 1);
      }
    }
    if (2 * (marks.size() + 1) > 16) return;
    pairRuns.resize(128 * 128 * 16);
    pairLengths.resize(128 * 128);
    for (std::size_t first = 0x20; first < 0x7F; ++first) {
      for (std::size_t second = 0x20; second < 0x7F; ++second) {
        const std::size_t pair = first << 7 | second;
        char* run = pairRuns.data() + pair * 16;
        std::memcpy(run, runs.data() + first * stride, plainLengths[first]);
        std::memcpy(run + plainLengths[first], runs.data() + second * stride, plainLengths[second]);
        pairLengths[pair] = static_cast<unsigned char>(plainLengths[first] + plainLengths[second]);
      }
    }
  }

  // Per byte at most the marks of the cluster before it; a run writes up to a stride past what
  // it keeps.
  std::size_t MaxOutputBytes(std::size_t count) const override {
    return (marks.size() + 1) * count + marks.size() + stride + 32;
  }

  std::size_t Restyle(const char* input, std::size_t count, char* out) override {
    if (failed || count == 0) return 0;
    const auto* in = reinterpret_cast<const unsigned char*>(input);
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
      o = PutOther(carry.bytes, carry.count, o);
      carry.count = 0;
      p += taken;
    }
    while (p < end) {
      if (*p < 0x80) {
        p = AsciiRun(p, end, o);
        continue;
      }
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
      o = PutOther(p, length, o);
      p += length;
    }
    return Gap(out, o);
  }

  std::size_t Finish(char* out) override {
    if (failed) return 0;
    if (carry.count != 0) return Gap(out, Stop(consumed - carry.count, carry.bytes[0], out));
    return Gap(out, End(out));
  }

 private:
  // A run of ASCII: plain bytes after Other go straight from the table, marks first.
  const unsigned char* AsciiRun(const unsigned char* p, const unsigned char* end, char*& out) {
    char* o = out;
    while (p < end && *p < 0x80) {
      if (!breaker.AfterOther() || plainLengths[*p] == 0) {
        o = Put(properties[*p], reinterpret_cast<const char*>(p), 1, o);
        ++p;
        continue;
      }
      // After Other the open cluster's marks are pending; a run of plain bytes leaves it so.
      if (!pairLengths.empty()) p = PlainPairs(p, end, o);
      p = stride == 16   ? PlainRun<16>(p, end, o)
          : stride == 32 ? PlainRun<32>(p, end, o)
                         : PlainRun<0>(p, end, o);
    }
    out = o;
    return p;
  }

  // Two plain bytes' runs a step, from a table over the pairs of ASCII bytes.
  const unsigned char* PlainPairs(const unsigned char* p, const unsigned char* end, char*& out) {
    const char* const from = pairRuns.data();
    const unsigned char* const lengths = pairLengths.data();
    char* o = out;
    while (Gap(p, end) >= 4) {
      std::uint32_t word;
      std::memcpy(&word, p, 4);
      if ((word & 0x80808080u) != 0) break;
      const std::size_t one = std::size_t{p[0]} << 7 | p[1];
      const std::size_t two = std::size_t{p[2]} << 7 | p[3];
      const unsigned oneLength = lengths[one];
      const unsigned twoLength = lengths[two];
      if (oneLength == 0 || twoLength == 0) break;
      std::memcpy(o, from + one * 16, 16);
      o += oneLength;
      std::memcpy(o, from + two * 16, 16);
      o += twoLength;
      p += 4;
    }
    while (Gap(p, end) >= 2) {
      const unsigned a = p[0];
      const unsigned b = p[1];
      if ((a | b) >= 0x80) break;
      const std::size_t pair = a << 7 | b;
      const unsigned length = lengths[pair];
      if (length == 0) break;
      std::memcpy(o, from + pair * 16, 16);
      o += length;
      p += 2;
    }
    out = o;
    return p;
  }

  // Each plain byte's run, `Stride` bytes at a time (0: `stride`), four bytes a round where
  // all four are plain.
  template <std::size_t Stride>
  const unsigned char* PlainRun(const unsigned char* p, const unsigned char* end, char*& out) {
    const std::size_t size = Stride != 0 ? Stride : stride;
    const char* const from = runs.data();
    const unsigned char* const lengths = plainLengths.data();
    char* o = out;
    while (Gap(p, end) >= 4) {
      const unsigned a = lengths[p[0]], b = lengths[p[1]], c = lengths[p[2]], d = lengths[p[3]];
      if (a == 0 || b == 0 || c == 0 || d == 0) break;
      std::memcpy(o, from + p[0] * size, size);
      o += a;
      std::memcpy(o, from + p[1] * size, size);
      o += b;
      std::memcpy(o, from + p[2] * size, size);
      o += c;
      std::memcpy(o, from + p[3] * size, size);
      o += d;
      p += 4;
    }
    while (p < end && lengths[*p] != 0) {
      std::memcpy(o, from + *p * size, size);
      o += lengths[*p++];
    }
    out = o;
    return p;
  }

  // One whole, valid sequence. The letter sets write most of their letters past ASCII, so a
  // plain one after Other is written as the ASCII runs are, without the breaker.
  char* PutOther(const unsigned char* bytes, std::size_t length, char* out) {
    const text::GraphemeProperties found = LookUp(text::DecodeUtf8Sequence(bytes, length));
    if (breaker.AfterOther() && found.property == text::GraphemeBreak::Other &&
        !found.extendedPictographic) {
      std::memcpy(out, marks.data(), marks.size());
      out += marks.size();
      std::memcpy(out, bytes, length);
      return out + length;
    }
    return Put(found, reinterpret_cast<const char*>(bytes), length, out);
  }

  char* Put(text::GraphemeProperties next, const char* bytes, std::size_t length, char* out) {
    if (breaker.Next(next)) {
      out = End(out);
      pending = TakesMark(next.property);
    }
    std::memcpy(out, bytes, length);
    return out + length;
  }

  // The open cluster's marks, where it takes them.
  char* End(char* out) {
    if (!pending) return out;
    pending = false;
    std::memcpy(out, marks.data(), marks.size());
    return out + marks.size();
  }

  char* Stop(std::uint64_t offset, unsigned char byte, char* out) {
    Fail(offset, byte);
    carry.count = 0;
    return End(out);
  }

  // The library's answers for the code points seen last, so text in one script asks it little.
  text::GraphemeProperties LookUp(char32_t point) {
    Cached& entry = cache[point & (CacheSize - 1)];
    if (entry.point != point) entry = {point, text::LookUpGraphemeProperties(point)};
    return entry.properties;
  }

  static constexpr std::size_t CacheSize = 4096;
  struct Cached {
    // No code point: nothing stored yet.
    char32_t point = 0xFFFFFFFF;
    text::GraphemeProperties properties;
  };

  // Where two runs fit in sixteen bytes: per pair of ASCII bytes, first << 7 | second, both
  // runs, sixteen bytes apart, and their length where both are plain, else 0.
  std::vector<char> pairRuns;
  std::vector<unsigned char> pairLengths;
  // Every mark's bytes, in the order they are written after a cluster.
  std::string marks;
  std::vector<Cached> cache;
  std::array<text::GraphemeProperties, 128> properties{};
  // Per byte the length of its run where it is printable ASCII, else 0 (past ASCII too, so that
  // a run stops at a lead byte).
  std::array<unsigned char, 256> plainLengths{};
  // Per ASCII byte, `stride` bytes apart: the marks, then the byte.
  std::vector<char> runs;
  std::size_t stride = 16;
  text::GraphemeBreaker breaker;
  // The open cluster takes the marks when it ends.
  bool pending = false;
  text::Utf8Carry carry;
  std::uint64_t consumed = 0;
};

// A letter set and marks: the letter set's own restyler, its outcome through the marks. The
// letter set's rules (accented letters, keycaps, regional indicators) are its restyler's alone.
class LettersThenMarks final : public StreamRestyler {
 public:
  LettersThenMarks(std::unique_ptr<StreamRestyler> letterSet, std::string markBytes)
      : letters(std::move(letterSet)), marks(std::move(markBytes)) {}

  std::size_t MaxOutputBytes(std::size_t count) const override {
    return marks.MaxOutputBytes(letters->MaxOutputBytes(count));
  }

  std::size_t Restyle(const char* in, std::size_t count, char* out) override {
    if (failed) return 0;
    return Through(letters->Restyle(in, count, Room(count)), out);
  }

  std::size_t Finish(char* out) override {
    if (failed) return 0;
    const std::size_t written = Through(letters->Finish(Room(0)), out);
    return failed ? written : written + marks.Finish(out + written);
  }

 private:
  char* Room(std::size_t count) {
    const std::size_t size = letters->MaxOutputBytes(count);
    if (between.size() < size) between.resize(size);
    return between.data();
  }

  // The letter set's `count` bytes through the marks; where the letter set stopped at a bad
  // byte, the marks end there.
  std::size_t Through(std::size_t count, char* out) {
    std::size_t written = marks.Restyle(between.data(), count, out);
    loneSurrogates = letters->LoneSurrogates();
    if (letters->Failed()) {
      written += marks.Finish(out + written);
      Fail(letters->ErrorOffset(), letters->ErrorByte());
    }
    return written;
  }

  std::unique_ptr<StreamRestyler> letters;
  MarksRestyler marks;
  std::vector<char> between;
};

}  // namespace

std::string CombinationError(std::span<const Style* const> styles) {
  // Appended piece by piece: GCC 12 takes a chain of + on these for an overlapping copy.
  std::string message;
  const auto quoted = [&message](std::string_view name) {
    message += '\'';
    message += name;
    message += '\'';
  };
  const Style* letters = nullptr;
  for (const Style* style : styles) {
    if (style->kind == StyleKind::UpsideDown && styles.size() > 1) {
      quoted(style->name);
      message += " cannot be combined with ";
      quoted((style == styles.front() ? styles[1] : styles.front())->name);
      message += ": it turns whole lines round, so it goes alone";
      return message;
    }
    if (style->kind != StyleKind::Letters) continue;
    if (letters != nullptr && letters != style) {
      quoted(letters->name);
      message += " and ";
      quoted(style->name);
      message += " are both letter sets: styles combine one letter set with any number of marks";
      return message;
    }
    letters = style;
  }
  return message;
}

std::unique_ptr<StreamRestyler> MakeCombinedRestyler(std::span<const Style* const> styles) {
  if (styles.size() == 1) return MakeStyleRestyler(*styles.front());
  const Style* letters = nullptr;
  std::string marks;
  for (const Style* style : styles) {
    if (style->kind == StyleKind::Letters) letters = style;
    if (style->kind != StyleKind::Marks) continue;
    char bytes[4];
    marks.append(bytes, text::PutUtf8(style->mark, bytes));
  }
  if (letters == nullptr) return std::make_unique<MarksRestyler>(std::move(marks));
  return std::make_unique<LettersThenMarks>(MakeStyleRestyler(*letters), std::move(marks));
}

}  // namespace quillora::styles
