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

constexpr std::size_t InitialLineUnits = 2048;

constexpr bool IsLineEnd(char16_t unit) {
  return unit == 0x0000 || unit == 0x000A || unit == 0x000D;
}

char16_t UnitAt(const unsigned char* bytes) {
  return static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
}

// How many of the `units` little-endian units at `bytes` come before the first line end.
std::size_t ScanRun(const unsigned char* bytes, std::size_t units) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Four units at a time: a word with no unit below 000E holds no line end. A word that
    // does (a line end, or a tab and the like) is looked at unit by unit.
    constexpr std::uint64_t Ones = 0x0001000100010001;
    constexpr std::uint64_t HighBits = 0x8000800080008000;
    for (; i + 4 <= units; i += 4) {
      std::uint64_t word;
      std::memcpy(&word, bytes + 2 * i, sizeof word);
      if (((word - Ones * 0x000E) & ~word & HighBits) == 0) continue;
      for (std::size_t k = i; k < i + 4; ++k) {
        if (IsLineEnd(UnitAt(bytes + 2 * k))) return k;
      }
    }
  }
  for (; i < units; ++i) {
    if (IsLineEnd(UnitAt(bytes + 2 * i))) return i;
  }
  return units;
}

void CopyUnits(char16_t* destination, const unsigned char* bytes, std::size_t units) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(destination, bytes, units * 2);
  } else {
    for (std::size_t i = 0; i < units; ++i) destination[i] = UnitAt(bytes + 2 * i);
  }
}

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
  capacity = std::exchange(other.capacity, 0);
  cutByBudget = std::exchange(other.cutByBudget, false);
  lastLineRanOut = std::exchange(other.lastLineRanOut, false);
  openFailure = std::move(other.openFailure);
  lineBuffer = std::move(other.lineBuffer);
  lineUnitLimit = other.lineUnitLimit;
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
  // Even, so that the budget never splits a code unit; within what the counts can hold.
  const std::uint64_t budget =
      std::min<std::uint64_t>(options.byteBudget, std::numeric_limits<std::int32_t>::max()) &
      ~std::uint64_t{1};
  const std::uint64_t size = file.Size();
  cutByBudget = size > budget;
  unread = static_cast<std::int64_t>(std::min(size, budget));
  fileHandle = file.Release();
  remaining = 0;
  filled = 0;
  lastLineRanOut = false;
  lineUnitLimit = options.lineUnitLimit;
  if (options.blockMode == BlockMode::WithBlock) {
    // Room for every byte the reader may take; the pages are touched only as loads fill them.
    // Without that memory the reader still works, straight on the file.
    capacity = static_cast<std::int32_t>(std::max<std::int64_t>(unread, 2));
    blockBuffer.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(capacity)]);
    if (!blockBuffer) capacity = 0;
  }
  return true;
}

void Utf16TextReader::Close() {
  file::Close(std::exchange(fileHandle, file::Handle{}));
  blockBuffer.reset();
  lineBuffer = std::u16string();
  remaining = 0;
  filled = 0;
  unread = 0;
  capacity = 0;
}

std::int32_t Utf16TextReader::ReadStraight(unsigned char* destination, std::int32_t n) {
  const auto want = static_cast<std::int32_t>(std::min<std::int64_t>(n, unread));
  const std::int32_t came = std::clamp(file::Read(fileHandle, destination, want), 0, want);
  unread -= came;
  return came;
}

// Appends the next load after the bytes loaded before, so nothing already in the block moves.
std::int32_t Utf16TextReader::Load() {
  std::int32_t total = 0;
  const std::int32_t want = std::min(LoadSize, capacity - filled);
  while (total < want) {
    const std::int32_t came = ReadStraight(blockBuffer.get() + filled + total, want - total);
    if (came == 0) break;
    total += came;
  }
  filled += total;
  remaining += total;
  return total;
}

std::int32_t Utf16TextReader::TakeBytes(unsigned char* destination, std::int32_t n) {
  if (!IsOpen()) return 0;
  if (!blockBuffer) return ReadStraight(destination, n);
  if (remaining < n) Load();
  const std::int32_t taken = std::min(n, remaining);
  std::memcpy(destination, blockBuffer.get() + (filled - remaining),
              static_cast<std::size_t>(taken));
  remaining -= taken;
  return taken;
}

// Loads only add to the block, so every delivered byte is still in it.
void Utf16TextReader::PutBack(std::int32_t k) {
  if (!IsOpen()) return;
  if (blockBuffer) {
    remaining += k;
    return;
  }
  file::StepBack(fileHandle, k);
  unread += k;
}

char16_t Utf16TextReader::ReadUnit() {
  unsigned char bytes[2] = {0, 0};
  TakeBytes(bytes, 2);
  return UnitAt(bytes);
}

bool Utf16TextReader::AtEnd() {
  // A byte still in the block: taking it and putting it back would change nothing.
  if (blockBuffer) return remaining == 0 && Load() == 0;
  unsigned char byte = 0;
  if (TakeBytes(&byte, 1) == 1) {
    PutBack(1);
    return false;
  }
  return true;
}

bool Utf16TextReader::AppendToLine(const unsigned char* bytes, std::size_t units) {
  const std::size_t length = lineBuffer.size();
  if (units > lineUnitLimit - length) return false;
  try {
    // Grows geometrically, so a line of any length costs time linear in its length.
    lineBuffer.resize(length + units);
  } catch (const std::exception&) {  // std::bad_alloc or std::length_error
    return false;
  }
  CopyUnits(lineBuffer.data() + length, bytes, units);
  return true;
}

void Utf16TextReader::ConsumeLineFeedAfterCr() {
  unsigned char next[2] = {0, 0};
  const std::int32_t came = TakeBytes(next, 2);
  // Only a line feed belongs to this line end. A lone final byte is put back too, so that
  // it ends one more, empty, line, just as it would after a line feed.
  if (came == 2 && UnitAt(next) != 0x000A) PutBack(2);
  if (came == 1) PutBack(1);
}

bool Utf16TextReader::NextLineInBlock(std::u16string& line) {
  const std::int32_t start = filled - remaining;
  std::int32_t scanned = start;  // the units before it hold no line end
  bool found = false;
  for (;;) {
    const auto units = static_cast<std::size_t>(filled - scanned) / 2;
    const std::size_t run = ScanRun(blockBuffer.get() + scanned, units);
    scanned += static_cast<std::int32_t>(2 * run);
    if (run < units) {
      found = true;
      break;
    }
    if (Load() == 0) break;
  }
  const auto length = static_cast<std::size_t>(scanned - start) / 2;
  if (length > lineUnitLimit) return false;
  try {
    line.resize(length);
  } catch (const std::exception&) {
    return false;
  }
  CopyUnits(line.data(), blockBuffer.get() + start, length);
  lastLineRanOut = !found;
  if (!found) {
    // A lone final byte is consumed with the end of the file and dropped.
    remaining = 0;
    return true;
  }
  const char16_t end = UnitAt(blockBuffer.get() + scanned);
  remaining = filled - scanned - 2;
  if (end == 0x000D) ConsumeLineFeedAfterCr();
  return true;
}

bool Utf16TextReader::NextLine(std::u16string& line) {
  if (blockBuffer) return NextLineInBlock(line);

  lineBuffer.clear();
  try {
    lineBuffer.reserve(std::min(InitialLineUnits, lineUnitLimit));
  } catch (const std::exception&) {
    return false;
  }
  lastLineRanOut = false;
  for (;;) {
    unsigned char bytes[2] = {0, 0};
    // Fewer than 2 bytes: the end of the file; a lone final byte is dropped with it.
    if (TakeBytes(bytes, 2) < 2) {
      lastLineRanOut = true;
      break;
    }
    const char16_t unit = UnitAt(bytes);
    if (!IsLineEnd(unit)) {
      if (!AppendToLine(bytes, 1)) return false;
      continue;
    }
    if (unit == 0x000D) ConsumeLineFeedAfterCr();
    break;
  }
  try {
    line.assign(lineBuffer);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace quillora
