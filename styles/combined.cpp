#include "styles/combined.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "styles/regionalindicators.h"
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

// The letter set's outcome for each ASCII byte, and the marks after each cluster of that
// outcome, in one pass: the letter set maps bytes without regard to clusters, and a mark added
// at a cluster's end leaves every boundary where it was, so the marks in turn are all the
// marks after each cluster.
class CombinedRestyler final : public StreamRestyler {
 public:
  CombinedRestyler(const LetterForms* forms, std::string markBytes)
      : marks(std::move(markBytes)), cache(CacheSize) {
    separator = text::LookUpGraphemeProperties(InvisibleSeparator);
    stride = (marks.size() + 4 + 15) / 16 * 16;
    runs.resize(128 * stride);
    for (unsigned byte = 0; byte < 128; ++byte) {
      Ascii& ascii = table[byte];
      const char32_t form =
          forms != nullptr && byte >= 0x20 && byte < 0x7F ? (*forms)[byte - 0x20] : 0;
      const char32_t point = form != 0 ? form : byte;
      ascii.length = static_cast<unsigned char>(text::PutUtf8(point, ascii.bytes));
      ascii.properties = form != 0 ? text::LookUpGraphemeProperties(form)
                                   : AsciiProperties(static_cast<unsigned char>(byte));
      ascii.regional = IsRegionalIndicator(point);
      // From the state after Other, a plain Other begins a cluster and leaves that state.
      ascii.plain = ascii.properties.property == text::GraphemeBreak::Other &&
                    !ascii.properties.extendedPictographic && !ascii.regional;
      char* run = runs.data() + byte * stride;
      std::memcpy(run, marks.data(), marks.size());
      std::memcpy(run + marks.size(), ascii.bytes, ascii.length);
      ascii.runLength = static_cast<unsigned char>(marks.size() + ascii.length);
    }
  }

  // Per byte at most the marks of the cluster before it, a separator and a regional indicator;
  // a run writes up to a stride past what it keeps.
  std::size_t MaxOutputBytes(std::size_t count) const override {
    return (marks.size() + 7) * count + marks.size() + stride + 32;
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
      o = PutOther(text::DecodeUtf8Sequence(carry.bytes, carry.count), carry.bytes, carry.count, o);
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
      o = PutOther(text::DecodeUtf8Sequence(p, length), p, length, o);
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
  struct Ascii {
    char bytes[4] = {};
    unsigned char length = 0;
    text::GraphemeProperties properties;
    bool regional = false;
    bool plain = false;
    unsigned char runLength = 0;
  };

  // A run of ASCII: plain outcomes after Other go straight from the table, marks first.
  const unsigned char* AsciiRun(const unsigned char* p, const unsigned char* end, char*& out) {
    char* o = out;
    while (p < end && *p < 0x80) {
      if (!breaker.AfterOther() || !table[*p].plain) {
        o = PutAscii(*p++, o);
        continue;
      }
      // After Other the open cluster takes its marks, and the state stays as it is.
      const char* const runs16 = runs.data();
      if (stride == 16) {
        while (p < end && table[*p].plain) {
          std::memcpy(o, runs16 + *p * 16, 16);
          o += table[*p++].runLength;
        }
      } else {
        while (p < end && table[*p].plain) {
          std::memcpy(o, runs16 + *p * stride, stride);
          o += table[*p++].runLength;
        }
      }
      pending = true;
      lastRegional = false;
    }
    out = o;
    return p;
  }

  char* PutAscii(unsigned char byte, char* out) {
    const Ascii& ascii = table[byte];
    // The letter sets keep the regional indicators they make side by side apart.
    if (ascii.regional && lastRegional) {
      char bytes[4];
      const std::size_t length = text::PutUtf8(InvisibleSeparator, bytes);
      out = Put(separator, bytes, length, out);
    }
    lastRegional = ascii.regional;
    return Put(ascii.properties, ascii.bytes, ascii.length, out);
  }

  char* PutOther(char32_t point, const unsigned char* bytes, std::size_t length, char* out) {
    lastRegional = false;
    return Put(LookUp(point), reinterpret_cast<const char*>(bytes), length, out);
  }

  char* Put(text::GraphemeProperties properties, const char* bytes, std::size_t length, char* out) {
    if (breaker.Next(properties)) {
      out = End(out);
      pending = TakesMark(properties.property);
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

  // Every mark's bytes, in the order they are written after a cluster.
  std::string marks;
  std::vector<Cached> cache;
  // Past ASCII: nothing plain, so that a run stops at a lead byte.
  std::array<Ascii, 256> table{};
  // Per ASCII byte, `stride` bytes apart: the marks, then its outcome.
  std::vector<char> runs;
  std::size_t stride = 16;
  text::GraphemeProperties separator;
  text::GraphemeBreaker breaker;
  // The open cluster takes the marks when it ends.
  bool pending = false;
  // The last byte became a regional indicator.
  bool lastRegional = false;
  text::Utf8Carry carry;
  std::uint64_t consumed = 0;
};

}  // namespace

std::string CombinationError(std::span<const Style* const> styles) {
  const Style* letters = nullptr;
  for (const Style* style : styles) {
    if (style->kind == StyleKind::UpsideDown && styles.size() > 1) {
      const Style* other = style == styles.front() ? styles[1] : styles.front();
      return "'" + std::string(style->name) + "' cannot be combined with '" +
             std::string(other->name) + "': it turns whole lines round, so it goes alone";
    }
    if (style->kind != StyleKind::Letters) continue;
    if (letters != nullptr && letters != style) {
      return "'" + std::string(letters->name) + "' and '" + std::string(style->name) +
             "' are both letter sets: styles combine one letter set with any number of marks";
    }
    letters = style;
  }
  return {};
}

std::unique_ptr<StreamRestyler> MakeCombinedRestyler(std::span<const Style* const> styles) {
  if (styles.size() == 1) return MakeStyleRestyler(*styles.front());
  const LetterForms* forms = nullptr;
  std::string marks;
  for (const Style* style : styles) {
    if (style->kind == StyleKind::Letters) forms = style->forms;
    if (style->kind != StyleKind::Marks) continue;
    char bytes[4];
    marks.append(bytes, text::PutUtf8(style->mark, bytes));
  }
  return std::make_unique<CombinedRestyler>(forms, std::move(marks));
}

}  // namespace quillora::styles
