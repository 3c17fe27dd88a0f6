#include "alphabets/utf16textreader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <utility>

namespace quillora {

namespace {

char16_t UnitAt(const unsigned char* bytes) {
  return static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
}

[[gnu::always_inline]] inline void CopyUnits(char16_t* destination, const unsigned char* bytes,
                                             std::size_t units) {
  if constexpr (std::endian::native == std::endian::little) {
    // Fixed-size moves, the last one overlapping the one before: no call into memcpy for the
    // short lines that templates are made of, and no string move for long ones, which is slow
    // when the source sits 2 bytes off the destination's alignment, as it does here.
    if (units >= 8) {
      std::size_t i = 0;
      for (; i + 8 < units; i += 8) std::memcpy(destination + i, bytes + 2 * i, 16);
      std::memcpy(destination + units - 8, bytes + 2 * (units - 8), 16);
    } else if (units >= 4) {
      std::memcpy(destination, bytes, 8);
      std::memcpy(destination + units - 4, bytes + 2 * (units - 4), 8);
    } else {
      for (std::size_t i = 0; i < units; ++i) std::memcpy(destination + i, bytes + 2 * i, 2);
    }
  } else {
    for (std::size_t i = 0; i < units; ++i) destination[i] = UnitAt(bytes + 2 * i);
  }
}

// Where NextLine gathers a line: a string of its own, or the open line of a list.
class StringLine {
 public:
  explicit StringLine(std::u16string& into) : line(into) { line.clear(); }
  std::size_t Length() const { return line.size(); }
  char16_t* Extend(std::size_t count) {
    const std::size_t length = line.size();
    line.resize(length + count);
    return line.data() + length;
  }
  void Shrink(std::size_t count) { line.resize(line.size() - count); }
  void End() {}
  void Drop() { line.clear(); }

 private:
  std::u16string& line;
};

class ListLine {
 public:
  explicit ListLine(AlphabetList& into) : list(into) { list.StartLine(); }
  std::size_t Length() const { return list.OpenLineLength(); }
  char16_t* Extend(std::size_t count) { return list.ExtendLine(count); }
  void Shrink(std::size_t count) { list.ShrinkLine(count); }
  void End() { list.EndLine(); }
  void Drop() { list.DropLine(); }

 private:
  AlphabetList& list;
};

}  // namespace

Utf16TextReader::~Utf16TextReader() { Close(); }

Utf16TextReader::Utf16TextReader(Utf16TextReader&& other) noexcept { MoveFrom(other); }

Utf16TextReader& Utf16TextReader::operator=(Utf16TextReader&& other) noexcept {
  if (this != &other) {
    Close();
    MoveFrom(other);
  }
  return *this;
}

void Utf16TextReader::MoveFrom(Utf16TextReader& other) noexcept {
  fileHandle = std::exchange(other.fileHandle, file::Handle{});
  blockBuffer = std::move(other.blockBuffer);
  remaining = std::exchange(other.remaining, 0);
  filled = std::exchange(other.filled, 0);
  unread = std::exchange(other.unread, 0);
  bytesToRead = std::exchange(other.bytesToRead, 0);
  cutByBudget = std::exchange(other.cutByBudget, false);
  lastLineRanOut = std::exchange(other.lastLineRanOut, false);
  openFailure = std::move(other.openFailure);
  lineUnitLimit = other.lineUnitLimit;
  lineScan = other.lineScan;
}

bool Utf16TextReader::OpenForReading(const std::filesystem::path& path,
                                     const ReaderOptions& options) {
  return OpenForReading(TemplateFile::Open(path), options);
}

bool Utf16TextReader::OpenForReading(TemplateFile file, const ReaderOptions& options) {
  Close();
  openFailure.clear();
  if (!file.IsOpen()) {
    openFailure = file.Failure().empty() ? std::string("cannot be opened") : file.Failure();
    return false;
  }
  // Even, so that the budget never splits a code unit.
  const std::uint64_t budget = options.byteBudget & ~std::uint64_t{1};
  const std::uint64_t size = file.Size();
  cutByBudget = size > budget;
  bytesToRead = std::min<std::uint64_t>(
      {size, budget, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())});
  unread = static_cast<std::int64_t>(bytesToRead);
  fileHandle = file.Release();
  remaining = 0;
  filled = 0;
  lastLineRanOut = false;
  lineUnitLimit = options.lineUnitLimit;
  lineScan = options.lineScan;
  if (options.blockMode == BlockMode::WithBlock) {
    // Without the block's memory the reader still works, straight on the file.
    // Padded, so that a 16-byte compare or move may run past the loaded bytes.
    blockBuffer.reset(new (std::nothrow) unsigned char[LoadSize + BlockPadding]());
  }
  return true;
}

void Utf16TextReader::Close() {
  file::Close(std::exchange(fileHandle, file::Handle{}));
  blockBuffer.reset();
  remaining = 0;
  filled = 0;
  unread = 0;
}

std::int32_t Utf16TextReader::ReadStraight(unsigned char* destination, std::int32_t n) {
  const auto want = static_cast<std::int32_t>(std::min<std::int64_t>(n, unread));
  const std::int32_t came = std::clamp(file::Read(fileHandle, destination, want), 0, want);
  unread -= came;
  return came;
}

// Fills the block whole unless the file ends, so that only the last load is short.
std::int32_t Utf16TextReader::Load() {
  std::int32_t total = 0;
  while (total < LoadSize) {
    const std::int32_t came = ReadStraight(blockBuffer.get() + total, LoadSize - total);
    if (came == 0) break;
    total += came;
  }
  filled = total;
  remaining = total;
  return total;
}

std::int32_t Utf16TextReader::TakeBytes(unsigned char* destination, std::int32_t n) {
  if (!IsOpen()) return 0;
  if (!blockBuffer) return ReadStraight(destination, n);
  const unsigned char* next = blockBuffer.get() + (filled - remaining);
  if (remaining >= n) {
    destination[0] = next[0];
    if (n == 2) destination[1] = next[1];
    remaining -= n;
    return n;
  }
  const std::int32_t left = remaining;
  if (left == 1) destination[0] = next[0];
  remaining = 0;
  Load();
  const std::int32_t more = std::min(n - left, remaining);
  std::memcpy(destination + left, blockBuffer.get(), static_cast<std::size_t>(more));
  remaining -= more;
  return left + more;
}

void Utf16TextReader::PutBack(std::int32_t k) {
  if (!IsOpen()) return;
  if (!blockBuffer) {
    file::StepBack(fileHandle, k);
    unread += k;
    return;
  }
  if (filled - remaining >= k) {
    remaining += k;
    return;
  }
  // Some of the bytes came from the load before (a lone byte after a carriage return at
  // the end of the file): drop the block and move the file position to the bytes to be
  // delivered next.
  file::StepBack(fileHandle, remaining + k);
  unread += remaining + k;
  filled = 0;
  remaining = 0;
}

char16_t Utf16TextReader::ReadUnit() {
  unsigned char bytes[2] = {0, 0};
  TakeBytes(bytes, 2);
  return UnitAt(bytes);
}

bool Utf16TextReader::AtEnd() {
  // A byte still in the block: taking it and putting it back would change nothing.
  if (blockBuffer && remaining > 0) return false;
  unsigned char byte = 0;
  if (TakeBytes(&byte, 1) == 1) {
    PutBack(1);
    return false;
  }
  return true;
}

void Utf16TextReader::ConsumeLineFeedAfterCr() {
  if (blockBuffer && remaining >= 2) {
    if (UnitAt(blockBuffer.get() + (filled - remaining)) == 0x000A) remaining -= 2;
    return;
  }
  unsigned char next[2] = {0, 0};
  const std::int32_t came = TakeBytes(next, 2);
  // Only a line feed belongs to this line end. A lone final byte is put back too, so that
  // it ends one more, empty, line, just as it would after a line feed.
  if (came == 2 && UnitAt(next) != 0x000A) PutBack(2);
  if (came == 1) PutBack(1);
}

// A line longer than a load goes on straight from the file into its own storage, one copy
// (the kernel's) instead of two; what follows its end goes back into the block.
template <typename Line>
bool Utf16TextReader::ReadLineStraight(Line& line) {
  if constexpr (std::endian::native != std::endian::little) return false;
  const auto want =
      static_cast<std::int32_t>(std::min<std::int64_t>(LoadSize, unread) & ~std::int64_t{1});
  const auto wantUnits = static_cast<std::size_t>(want / 2);
  if (want == 0 || wantUnits > lineUnitLimit - line.Length()) return false;
  auto* bytes = reinterpret_cast<unsigned char*>(line.Extend(wantUnits));
  std::int32_t came = 0;
  while (came < want) {
    const std::int32_t got = ReadStraight(bytes + came, want - came);
    if (got == 0) break;
    came += got;
  }
  const std::size_t run = FindLineEnd(bytes, static_cast<std::size_t>(came / 2), lineScan);
  const std::int32_t back = came - static_cast<std::int32_t>(2 * run);
  std::memcpy(blockBuffer.get(), bytes + 2 * run, static_cast<std::size_t>(back));
  filled = back;
  remaining = back;
  line.Shrink(wantUnits - run);
  return true;
}

template <typename Line>
bool Utf16TextReader::GatherLine(Line& line) {
  // Appends `units` units from `bytes`, within the line limit.
  const auto append = [&](const unsigned char* bytes, std::size_t units) {
    if (units > lineUnitLimit - line.Length()) return false;
    if (units > 0) CopyUnits(line.Extend(units), bytes, units);
    return true;
  };
  lastLineRanOut = false;
  try {
    for (;;) {
      char16_t unit = 0;
      if (blockBuffer && remaining >= 2) {
        // The units up to the next line end go over in one piece.
        const unsigned char* start = blockBuffer.get() + (filled - remaining);
        const std::size_t available = static_cast<std::size_t>(remaining) / 2;
        const std::size_t run = FindLineEnd(start, available, lineScan);
        if (!append(start, run)) break;
        remaining -= static_cast<std::int32_t>(2 * run);
        if (run == available) {
          while (remaining == 0 && line.Length() >= LoadSize / 2 && ReadLineStraight(line)) {
          }
          continue;
        }
        unit = UnitAt(start + 2 * run);
        remaining -= 2;
      } else {
        unsigned char bytes[2] = {0, 0};
        // Fewer than 2 bytes: the end of the file; a lone final byte is dropped with it.
        if (TakeBytes(bytes, 2) < 2) {
          lastLineRanOut = true;
          line.End();
          return true;
        }
        unit = UnitAt(bytes);
        if (!IsLineEnd(unit)) {
          if (!append(bytes, 1)) break;
          continue;
        }
      }
      if (unit == 0x000D) ConsumeLineFeedAfterCr();
      line.End();
      return true;
    }
  } catch (const std::exception&) {  // std::bad_alloc or std::length_error
  }
  line.Drop();
  return false;
}

bool Utf16TextReader::NextLine(std::u16string& line) {
  StringLine gathered(line);
  return GatherLine(gathered);
}

bool Utf16TextReader::NextLine(AlphabetList& list) {
  ListLine gathered(list);
  return GatherLine(gathered);
}

// The rest of the file goes straight into the list's storage, in large reads, and its lines
// are marked where they stand: one copy (the kernel's), no copy of each line, no line by line
// growth. Only the general path lays down a line unit by unit, and only where needed.
bool Utf16TextReader::CanSplitInPlace() const {
  return std::endian::native == std::endian::little && blockBuffer &&
         lineUnitLimit == std::numeric_limits<std::size_t>::max() &&
         remaining + unread <= std::numeric_limits<std::int32_t>::max();
}

template <LineScan Scan>
std::size_t Utf16TextReader::SplitInPlace(AlphabetList& list, std::size_t count) {
  using Span = AlphabetList::Span;
  const auto total = static_cast<std::size_t>(remaining + unread);
  // All the memory first, so that nothing fails once the block is given up: room for every
  // unit, and for as many lines as units and one, within the count.
  char16_t* const region = list.RoomAtLineStart(total / 2 + 1 + SplitUnitSlack);
  list.spans.reserve(list.spans.size() + std::min(count, total / 2 + 1) + SplitLineSlack);
  auto* const bytes = reinterpret_cast<unsigned char*>(region);
  const std::size_t base = list.used;
  std::memcpy(bytes, blockBuffer.get() + (filled - remaining), static_cast<std::size_t>(remaining));
  std::size_t length = static_cast<std::size_t>(remaining);
  filled = 0;
  remaining = 0;

  const auto endsCrLf = [region](std::size_t at) {
    return static_cast<std::size_t>((region[at] == 0x000D) & (region[at + 1] == 0x000A));
  };
  std::size_t taken = 0;
  std::size_t scanned = 0;  // units looked at
  std::size_t start = 0;    // where the open line begins
  bool more = unread > 0;
  bool oddByte = false;
  for (;;) {
    std::size_t units = length / 2;
    if (!more) {
      // A lone final byte forms no unit: it must not pass for a line feed after a CR.
      oddByte = (length & 1) != 0;
      length = 2 * units;
    }
    // The group compares and the look-ahead after a line end may read this far past the data.
    std::memset(bytes + length, 0, 2 * SplitUnitSlack);
    // While more may come, the last unit waits: a CR there needs the unit after it.
    const std::size_t limit = more ? (units > 0 ? units - 1 : 0) : units;

    const std::size_t want = count - taken;
    const std::size_t before = list.spans.size();
    list.spans.resize(before + std::min(want, limit - scanned) + SplitLineSlack);
    Span* const out = list.spans.data() + before;
    std::size_t kept = 0;
    // A LF right after a CR is part of its line end, not one of its own.
    std::uint64_t carry = scanned > 0 && region[scanned - 1] == 0x000D;
    constexpr int SplitStep = 3;
    for (std::size_t group = scanned; group < limit && kept < want; group += LineEndGroup) {
      const LineEndMasks masks = MaskLineEnds(region + group, Scan);
      std::uint64_t ends =
          masks.lineEnd & ~(masks.lineFeed & ((masks.carriageReturn << 1) | carry));
      carry = masks.carriageReturn >> (LineEndGroup - 1);
      if (limit - group < LineEndGroup) ends &= (std::uint64_t{1} << (limit - group)) - 1;
      if (ends == 0) continue;
      // A CR whose LF follows ends a line two units long; the unit after the group decides
      // for its last lane.
      const std::uint64_t crLf =
          masks.carriageReturn &
          ((masks.lineFeed >> 1) |
           (std::uint64_t{region[group + LineEndGroup] == 0x000A} << (LineEndGroup - 1)));
      // Three entries a step whatever the group holds (short lines put two or three in it),
      // so that the step count, not each line end, is the branch; an entry past the last line
      // end is written over next.
      Span* const into = out + kept;
      std::size_t found = 0;
      std::size_t begin = start;
      do {
        for (int j = 0; j < SplitStep; ++j) {
          const bool valid = ends != 0;
          const int at = std::countr_zero(ends);
          const std::size_t end = group + static_cast<std::size_t>(at);
          ends &= ends - 1;
          into[found] = Span(base + begin, base + end);
          const std::size_t next = end + 1 + ((crLf >> (at & (LineEndGroup - 1))) & 1);
          found += valid;
          begin = valid ? next : begin;
        }
      } while (ends != 0);
      kept += found;
      start = begin;
      if (kept > want) {
        kept = want;
        const std::size_t last = out[kept - 1].end - base;
        start = last + 1 + endsCrLf(last);
      }
    }
    scanned = std::max(scanned, limit);
    list.spans.resize(before + kept);
    taken += kept;
    if (kept > 0) lastLineRanOut = false;

    if (taken == count) {
      // What follows the last line kept goes back to the file for whoever reads on.
      const std::size_t back = length + (oddByte ? 1 : 0) - 2 * start;
      if (back > 0) {
        file::StepBack(fileHandle, static_cast<std::int32_t>(back));
        unread += static_cast<std::int64_t>(back);
      }
      list.used = list.lineStart = base + start;
      return taken;
    }
    list.used = list.lineStart = base + start;
    if (!more) break;

    const auto wanted = static_cast<std::int32_t>(std::min<std::int64_t>(ReadSize, unread));
    std::int32_t got = 0;
    while (got < wanted) {
      const std::int32_t came = ReadStraight(bytes + length + got, wanted - got);
      if (came == 0) break;
      got += came;
    }
    length += static_cast<std::size_t>(got);
    more = got == wanted && unread > 0;
  }

  // The last line needs no line end; a lone final byte where a line would begin is one more,
  // empty, line.
  const std::size_t units = length / 2;
  if (start < units || oddByte) {
    list.spans.emplace_back(base + start, base + units);
    lastLineRanOut = true;
    ++taken;
  }
  list.used = list.lineStart = base + units;
  return taken;
}

bool Utf16TextReader::NextLines(AlphabetList& list, std::size_t count) {
  std::size_t taken = 0;
  bool inPlace = CanSplitInPlace();
  try {
    while (taken < count) {
      if (inPlace) {
        std::size_t split = 0;
        try {
          split = lineScan == LineScan::Sse2
                      ? SplitInPlace<LineScan::Sse2>(list, count - taken)
                      : SplitInPlace<LineScan::Portable>(list, count - taken);
        } catch (const std::bad_alloc&) {
          // No room for the whole rest (nothing was read yet): the general path grows as
          // lines come.
          inPlace = false;
          continue;
        }
        taken += split;
        if (taken == count) break;
      }
      if (AtEnd()) break;
      if (!NextLine(list)) return false;
      ++taken;
    }
  } catch (const std::exception&) {  // std::bad_alloc or std::length_error
    list.DropLine();
    return false;
  }
  return true;
}

}  // namespace quillora
