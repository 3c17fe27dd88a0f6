#include "styles/combined.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "styles/propertycache.h"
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

// A consonant of a conjunct is not: what follows it may join its cluster past a virama.
bool Plain(text::GraphemeProperties properties) {
  return properties.property == text::GraphemeBreak::Other && !properties.extendedPictographic &&
         properties.conjunct == text::IndicConjunct::None;
}

// Clusters that begin with one of these take no mark, as the mark styles have it.
bool TakesMark(text::GraphemeBreak property) {
  return property != text::GraphemeBreak::Control && property != text::GraphemeBreak::CR &&
         property != text::GraphemeBreak::LF;
}

// What ASCII bytes write after Other when each is a cluster of one plain character: per byte
// the marks, then its outcome, in slots a stride apart; and per pair of bytes both, where two
// fit in sixteen bytes. From the state after Other such a byte begins a cluster, ends the one
// before (whose marks are pending there) and leaves that state.
class PlainRuns {
 public:
  /// `outcomes`: per ASCII byte the bytes it becomes, empty where it takes no run.
  PlainRuns(std::string_view marks, const std::array<std::string, 128>& outcomes) {
    std::size_t longest = 1;
    for (const std::string& outcome : outcomes) longest = std::max(longest, outcome.size());
    stride = (marks.size() + 4 + 15) / 16 * 16;
    runs.resize(128 * stride);
    for (std::size_t byte = 0; byte < 128; ++byte) {
      if (outcomes[byte].empty()) continue;
      char* run = runs.data() + byte * stride;
      std::memcpy(run, marks.data(), marks.size());
      std::memcpy(run + marks.size(), outcomes[byte].data(), outcomes[byte].size());
      lengths[byte] = static_cast<unsigned char>(marks.size() + outcomes[byte].size());
    }
    if (2 * (marks.size() + longest) > 16) return;
    pairRuns.resize(128 * 128 * 16);
    pairLengths.resize(128 * 128);
    for (std::size_t first = 0; first < 128; ++first) {
      for (std::size_t second = 0; second < 128; ++second) {
        if (lengths[first] == 0 || lengths[second] == 0) continue;
        const std::size_t pair = first << 7 | second;
        char* run = pairRuns.data() + pair * 16;
        std::memcpy(run, runs.data() + first * stride, lengths[first]);
        std::memcpy(run + lengths[first], runs.data() + second * stride, lengths[second]);
        pairLengths[pair] = static_cast<unsigned char>(lengths[first] + lengths[second]);
      }
    }
  }

  /// How far past what it keeps a write may go.
  std::size_t Stride() const { return stride; }
  /// The length of `byte`'s run, 0 where it has none (past ASCII too).
  unsigned Length(unsigned char byte) const { return lengths[byte]; }
  const char* Run(unsigned char byte) const { return runs.data() + byte * stride; }

  /// Two bytes' runs a step while both have one; returns where it stopped.
  const unsigned char* Pairs(const unsigned char* p, const unsigned char* end, char*& out) const {
    if (pairLengths.empty()) return p;
    const char* const from = pairRuns.data();
    const unsigned char* const pairs = pairLengths.data();
    char* o = out;
    while (Gap(p, end) >= 4) {
      std::uint32_t word;
      std::memcpy(&word, p, 4);
      if ((word & 0x80808080u) != 0) break;
      const std::size_t one = std::size_t{p[0]} << 7 | p[1];
      const std::size_t two = std::size_t{p[2]} << 7 | p[3];
      const unsigned oneLength = pairs[one];
      const unsigned twoLength = pairs[two];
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
      const unsigned length = pairs[pair];
      if (length == 0) break;
      std::memcpy(o, from + pair * 16, 16);
      o += length;
      p += 2;
    }
    out = o;
    return p;
  }

  /// Every byte's run while it has one, pairs first; returns where it stopped.
  const unsigned char* Write(const unsigned char* p, const unsigned char* end, char*& out) const {
    p = Pairs(p, end, out);
    return stride == 16   ? Singles<16>(p, end, out)
           : stride == 32 ? Singles<32>(p, end, out)
                          : Singles<0>(p, end, out);
  }

 private:
  // `Stride` bytes at a time (0: `stride`), four bytes a round where all four have runs.
  template <std::size_t Stride>
  const unsigned char* Singles(const unsigned char* p, const unsigned char* end, char*& out) const {
    const std::size_t size = Stride != 0 ? Stride : stride;
    const char* const from = runs.data();
    const unsigned char* const sizes = lengths.data();
    char* o = out;
    while (Gap(p, end) >= 4) {
      const unsigned a = sizes[p[0]], b = sizes[p[1]], c = sizes[p[2]], d = sizes[p[3]];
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
    while (p < end && sizes[*p] != 0) {
      std::memcpy(o, from + *p * size, size);
      o += sizes[*p++];
    }
    out = o;
    return p;
  }

  // Per pair of ASCII bytes, first << 7 | second: both runs, sixteen bytes apart, and their
  // length where both have one, else 0.
  std::vector<char> pairRuns;
  std::vector<unsigned char> pairLengths;
  std::array<unsigned char, 256> lengths{};
  std::vector<char> runs;
  std::size_t stride = 16;
};

std::array<std::string, 128> PrintableAscii() {
  std::array<std::string, 128> outcomes;
  for (unsigned char byte = 0x20; byte < 0x7F; ++byte) {
    outcomes[byte] = std::string(1, static_cast<char>(byte));
  }
  return outcomes;
}

// What the marks restyler of one string of marks keeps constant, shared by all made of it.
struct MarkTables {
  explicit MarkTables(std::string markBytes)
      : marks(std::move(markBytes)), ascii(marks, PrintableAscii()) {}

  // Every mark's bytes, in the order they are written after a cluster.
  std::string marks;
  PlainRuns ascii;
};

// The marks after each cluster, in one pass: a mark added at a cluster's end leaves every
// boundary where it was, so the marks in turn are all the marks after each cluster.
class MarksRestyler final : public StreamRestyler {
 public:
  explicit MarksRestyler(std::shared_ptr<const MarkTables> made)
      : tables(std::move(made)), marks(tables->marks), ascii(tables->ascii) {
    stride = ascii.Stride();
    const unsigned char ones[4] = {0xFF, 0xFF, 0xFF, 0};
    std::memcpy(&twoBytes, ones, 2);
    std::memcpy(&threeBytes, ones, 3);
    for (unsigned byte = 0; byte < 128; ++byte) {
      properties[byte] = AsciiProperties(static_cast<unsigned char>(byte));
    }
  }

  // Per byte at most the marks of the cluster before it; a run writes up to a stride past what
  // it keeps.
  std::size_t MaxOutputBytes(std::size_t count) const override {
    return (marks.size() + 1) * count + marks.size() + stride + 32;
  }

  /// Where a plain character would go on the open cluster's marks and leave all as it was.
  bool AfterOther() const { return breaker.AfterOther(); }
  const std::string& Marks() const { return marks; }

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
      if (breaker.AfterOther()) {
        p = stride == 16   ? PlainRun<16>(p, end, o)
            : stride == 32 ? PlainRun<32>(p, end, o)
                           : PlainRun<0>(p, end, o);
        if (p == end) break;
      }
      if (*p < 0x80) {
        o = Put(properties[*p], reinterpret_cast<const char*>(p), 1, o);
        ++p;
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
  // After Other: each plain character's run, `Stride` bytes at a time (0: `stride`), from the
  // runs of ASCII and of the sequences seen.
  template <std::size_t Stride>
  const unsigned char* PlainRun(const unsigned char* p, const unsigned char* end, char*& out) {
    const std::size_t size = Stride != 0 ? Stride : stride;
    // Held apart from the members, which the text written might alias.
    const std::size_t markLength = marks.size();
    char* o = out;
    while (Gap(p, end) >= 4) {
      const unsigned char lead = *p;
      if (lead < 0x80) {
        const unsigned char* const after = ascii.Pairs(p, end, o);
        if (after != p) {
          p = after;
          continue;
        }
        const unsigned length = ascii.Length(lead);
        if (length == 0) break;
        std::memcpy(o, ascii.Run(lead), size);
        o += length;
        ++p;
        continue;
      }
      // The length from branches, not from a table: the next step need not wait for a load.
      std::uint32_t word;
      std::memcpy(&word, p, 4);
      std::size_t length = 4;
      if (lead < 0xE0) {
        length = 2;
        word &= twoBytes;
      } else if (lead < 0xF0) {
        length = 3;
        word &= threeBytes;
      }
      // None seen yet: PutOther makes the slots.
      if (seenWords.empty()) break;
      const std::size_t slot = SeenSlot(word);
      if (seenWords[slot] != word) break;
      std::memcpy(o, seenRuns.data() + slot * size, size);
      o += markLength + length;
      p += length;
    }
    out = o;
    return ascii.Write(p, end, out);
  }

  std::size_t SeenSlot(std::uint32_t word) const { return (word * 0x9E3779B1u) >> (32 - seenBits); }

  // Slots for 2^`bits` characters, none in them yet.
  void MakeSeen(unsigned bits) {
    seenBits = bits;
    seenWords.assign(std::size_t{1} << bits, 0);
    seenRuns.resize(seenWords.size() * stride);
    seenMisses = 0;
  }

  // One whole, valid sequence. Most letters of the letter sets are past ASCII, so a plain one
  // after Other is kept for PlainRun.
  char* PutOther(const unsigned char* bytes, std::size_t length, char* out) {
    const text::GraphemeProperties found = lookUp(text::DecodeUtf8Sequence(bytes, length));
    if (breaker.AfterOther() && Plain(found)) {
      // A few slots at first; all of them once it has missed as often as it has slots.
      if (seenWords.empty()) {
        MakeSeen(FirstSeenBits);
      } else if (++seenMisses > seenWords.size() && seenBits < FullSeenBits) {
        MakeSeen(FullSeenBits);
      }
      std::uint32_t word = 0;
      std::memcpy(&word, bytes, length);
      const std::size_t slot = SeenSlot(word);
      seenWords[slot] = word;
      char* run = seenRuns.data() + slot * stride;
      std::memcpy(run, marks.data(), marks.size());
      std::memcpy(run + marks.size(), bytes, length);
      std::memcpy(out, run, marks.size() + length);
      return out + marks.size() + length;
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

  std::shared_ptr<const MarkTables> tables;
  const std::string& marks;
  const PlainRuns& ascii;
  PropertyCache lookUp;
  std::array<text::GraphemeProperties, 128> properties{};
  // The plain characters past ASCII seen last, each in the slot of its bytes as a word (zero
  // past its end; zero: an empty slot), and their runs, `stride` bytes apart, made at the first
  // such character and grown as PutOther says. The lead byte, which tells the length, is in
  // every word.
  static constexpr unsigned FirstSeenBits = 5;
  static constexpr unsigned FullSeenBits = 10;
  unsigned seenBits = FirstSeenBits;
  std::size_t seenMisses = 0;
  std::vector<std::uint32_t> seenWords;
  std::vector<char> seenRuns;
  // What keeps the first two or three bytes of a word loaded from memory.
  std::uint32_t twoBytes = 0;
  std::uint32_t threeBytes = 0;
  std::size_t stride = 16;
  text::GraphemeBreaker breaker;
  // The open cluster takes the marks when it ends.
  bool pending = false;
  text::Utf8Carry carry;
  std::uint64_t consumed = 0;
};

// Per printable ASCII byte that becomes one plain character in `forms` and waits for nothing
// (a keycap may begin at a digit, '#' or '*'), that character's bytes.
std::array<std::string, 128> StraightOutcomes(const LetterForms& forms) {
  std::array<std::string, 128> outcomes;
  for (unsigned char byte = 0x20; byte < 0x7F; ++byte) {
    if ((byte >= '0' && byte <= '9') || byte == '#' || byte == '*') continue;
    const char32_t form = forms[byte - 0x20];
    if (form != 0 && !Plain(text::LookUpGraphemeProperties(form))) continue;
    const char32_t point = form != 0 ? form : byte;
    char bytes[4];
    outcomes[byte].assign(bytes, text::PutUtf8(point, bytes));
  }
  return outcomes;
}

// What a letter set with marks keeps constant: the letter set's maker, the marks' tables and
// the straight bytes' runs.
struct LettersThenMarksTables {
  LettersThenMarksTables(const Style& letterSet, TableUse use, std::string markBytes)
      : letters(StyleRestylerMaker(letterSet, use)),
        marks(std::make_shared<const MarkTables>(std::move(markBytes))),
        straight(marks->marks, StraightOutcomes(*letterSet.forms)) {}

  StreamRestylerMaker letters;
  std::shared_ptr<const MarkTables> marks;
  PlainRuns straight;
};

// A letter set and marks: the letter set's own restyler, its outcome through the marks, so that
// its rules (accented letters, keycaps, regional indicators) stay in one place. Once the letter
// set has taken a byte of StraightOutcomes, it writes each such byte after it as that outcome
// and is left as it was: while the marks are after Other, those bytes go straight from a table
// of their outcomes with the marks, past both restylers.
class LettersThenMarks final : public StreamRestyler {
 public:
  explicit LettersThenMarks(std::shared_ptr<const LettersThenMarksTables> made)
      : tables(std::move(made)),
        letters(tables->letters()),
        marks(tables->marks),
        straight(tables->straight) {}

  std::size_t MaxOutputBytes(std::size_t count) const override {
    return marks.MaxOutputBytes(letters->MaxOutputBytes(count));
  }

  std::size_t Restyle(const char* input, std::size_t count, char* out) override {
    const auto* in = reinterpret_cast<const unsigned char*>(input);
    std::size_t done = 0;
    std::size_t written = 0;
    while (done < count && !failed) {
      // Through the letter set a slice at a time, so that its outcome is still in the cache for
      // the marks, up to and with the first of two bytes that may go straight.
      const std::size_t limit = std::min(count, done + SliceBytes);
      std::size_t next = done;
      while (next < limit && !(next + 1 < count && straight.Length(in[next]) != 0 &&
                               straight.Length(in[next + 1]) != 0)) {
        ++next;
      }
      const std::size_t through = std::min(next + 1, limit);
      written += Through(letters->Restyle(input + done, through - done, Room(through - done)),
                         out + written);
      done = through;
      if (failed || through != next + 1 || !marks.AfterOther()) continue;
      const std::string& markBytes = marks.Marks();
      const unsigned char* p = in + done;
      const unsigned char* const end = in + count;
      char* o = out + written;
      for (;;) {
        p = straight.Write(p, end, o);
        // A line end before such a byte ends the cluster before it and takes no marks; the
        // letter set keeps it and is left as it was.
        if (Gap(p, end) < 2 || *p != '\n' || straight.Length(p[1]) == 0) break;
        std::memcpy(o, markBytes.data(), markBytes.size());
        o += markBytes.size();
        *o++ = '\n';
        const std::size_t length = straight.Length(p[1]) - markBytes.size();
        std::memcpy(o, straight.Run(p[1]) + markBytes.size(), length);
        o += length;
        p += 2;
      }
      skipped += Gap(in + done, p);
      done = Gap(in, p);
      written = Gap(out, o);
    }
    return written;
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
      Fail(letters->ErrorOffset() + skipped, letters->ErrorByte());
    }
    return written;
  }

  static constexpr std::size_t SliceBytes = 4096;
  std::shared_ptr<const LettersThenMarksTables> tables;
  std::unique_ptr<StreamRestyler> letters;
  MarksRestyler marks;
  const PlainRuns& straight;
  std::vector<char> between;
  // The bytes that went straight, which the letter set did not count.
  std::uint64_t skipped = 0;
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

StreamRestylerMaker CombinedRestylerMaker(std::span<const Style* const> styles, TableUse use) {
  if (styles.size() == 1) return StyleRestylerMaker(*styles.front(), use);
  const Style* letters = nullptr;
  std::string marks;
  for (const Style* style : styles) {
    if (style->kind == StyleKind::Letters) letters = style;
    if (style->kind != StyleKind::Marks) continue;
    char bytes[4];
    marks.append(bytes, text::PutUtf8(style->mark, bytes));
  }
  if (letters == nullptr) {
    return [tables = std::make_shared<const MarkTables>(std::move(marks))] {
      return std::make_unique<MarksRestyler>(tables);
    };
  }
  return
      [tables = std::make_shared<const LettersThenMarksTables>(*letters, use, std::move(marks))] {
        return std::make_unique<LettersThenMarks>(tables);
      };
}

std::unique_ptr<StreamRestyler> MakeCombinedRestyler(std::span<const Style* const> styles) {
  return CombinedRestylerMaker(styles, TableUse::Own)();
}

}  // namespace quillora::styles
