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
  open = std::exchange(other.open, false);
  openFailure = std::move(other.openFailure);
  lineBuffer = std::move(other.lineBuffer);
  lineUnitLimit = other.lineUnitLimit;
}

bool Utf16TextReader::OpenForReading(const std::filesystem::path& path,
                                     const ReaderOptions& options) {
  Close();
  openFailure.clear();
  file::OpenResult opened = file::OpenExisting(path);
  if (!opened.ok) {
    openFailure = opened.reason.empty() ? std::string("cannot be opened") : opened.reason;
    return false;
  }
  fileHandle = opened.handle;
  open = true;
  remaining = 0;
  filled = 0;
  lineUnitLimit = options.lineUnitLimit;
  if (options.blockMode == BlockMode::WithBlock) {
    // Without the block's memory the reader still works, straight on the file.
    blockBuffer.reset(new (std::nothrow) unsigned char[BlockSize]);
  }
  return true;
}

void Utf16TextReader::Close() {
  if (open) file::Close(fileHandle);
  open = false;
  fileHandle = file::Handle{};
  blockBuffer.reset();
  lineBuffer = std::u16string();
  remaining = 0;
  filled = 0;
}

std::int32_t Utf16TextReader::Load() {
  const std::int32_t came = file::Read(fileHandle, blockBuffer.get(), BlockSize);
  filled = std::clamp(came, std::int32_t{0}, BlockSize);
  remaining = filled;
  return filled;
}

std::int32_t Utf16TextReader::TakeBytes(unsigned char* destination, std::int32_t n) {
  if (!open) return 0;
  if (!blockBuffer) return std::max(file::Read(fileHandle, destination, n), std::int32_t{0});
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
  if (!open) return;
  if (!blockBuffer) {
    file::StepBack(fileHandle, k);
    return;
  }
  if (filled - remaining >= k) {
    remaining += k;
    return;
  }
  // Some of the bytes came from the load before (a lone byte after a carriage return at
  // the end of the file, or a short read): drop the block and move the file position to
  // the bytes to be delivered next.
  file::StepBack(fileHandle, remaining + k);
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

bool Utf16TextReader::NextLine(std::u16string& line) {
  if (blockBuffer && remaining >= 2) {
    // Most lines end inside the block they start in: those go straight into `line`.
    const unsigned char* start = blockBuffer.get() + (filled - remaining);
    const std::size_t available = static_cast<std::size_t>(remaining) / 2;
    const std::size_t run = ScanRun(start, available);
    if (run < available && run <= lineUnitLimit) {
      try {
        line.resize(run);
      } catch (const std::exception&) {
        return false;
      }
      CopyUnits(line.data(), start, run);
      remaining -= static_cast<std::int32_t>(2 * run + 2);
      if (UnitAt(start + 2 * run) == 0x000D) ConsumeLineFeedAfterCr();
      return true;
    }
  }

  lineBuffer.clear();
  try {
    lineBuffer.reserve(std::min(InitialLineUnits, lineUnitLimit));
  } catch (const std::exception&) {
    return false;
  }
  for (;;) {
    char16_t unit = 0;
    if (blockBuffer && remaining >= 2) {
      const unsigned char* start = blockBuffer.get() + (filled - remaining);
      const std::size_t available = static_cast<std::size_t>(remaining) / 2;
      const std::size_t run = ScanRun(start, available);
      if (!AppendToLine(start, run)) return false;
      remaining -= static_cast<std::int32_t>(2 * run);
      if (run == available) continue;
      unit = UnitAt(start + 2 * run);
      remaining -= 2;
    } else {
      unsigned char bytes[2] = {0, 0};
      // Fewer than 2 bytes: the end of the file; a lone final byte is dropped with it.
      if (TakeBytes(bytes, 2) < 2) break;
      unit = UnitAt(bytes);
      if (!IsLineEnd(unit)) {
        if (!AppendToLine(bytes, 1)) return false;
        continue;
      }
    }
    if (unit == 0x000D) ConsumeLineFeedAfterCr();
    break;
  }
  try {
    if (lineBuffer.size() > InitialLineUnits) {
      // A long line hands over its buffer instead of being copied.
      line = std::move(lineBuffer);
      lineBuffer = std::u16string();
    } else {
      line.assign(lineBuffer);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace quillora
