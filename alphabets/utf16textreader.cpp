#include "alphabets/utf16textreader.h"

#include <algorithm>
#include <bit>
#include <cstring>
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
  for (std::size_t i = 0; i < units; ++i) {
    // Every line end has a zero high byte, so most units are passed over on that test alone.
    if (bytes[2 * i + 1] == 0 && IsLineEnd(bytes[2 * i])) return i;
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
  lineCapacity = std::exchange(other.lineCapacity, 0);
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
  lineBuffer.reset();
  lineCapacity = 0;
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
  if (remaining >= n) {
    std::memcpy(destination, blockBuffer.get() + (filled - remaining), n);
    remaining -= n;
    return n;
  }
  const std::int32_t left = remaining;
  std::memcpy(destination, blockBuffer.get() + (filled - remaining), left);
  remaining = 0;
  Load();
  const std::int32_t more = std::min(n - left, remaining);
  std::memcpy(destination + left, blockBuffer.get(), more);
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
  unsigned char byte = 0;
  if (TakeBytes(&byte, 1) == 1) {
    PutBack(1);
    return false;
  }
  return true;
}

bool Utf16TextReader::GrowLineBuffer(std::size_t needed) {
  if (needed > lineUnitLimit) return false;
  std::size_t capacity = std::max(InitialLineUnits, lineCapacity);
  while (capacity < needed) {
    capacity = capacity > lineUnitLimit / 2 ? lineUnitLimit : capacity * 2;
  }
  capacity = std::min(capacity, lineUnitLimit);
  try {
    auto grown = std::make_unique_for_overwrite<char16_t[]>(capacity);
    if (lineBuffer) std::memcpy(grown.get(), lineBuffer.get(), lineCapacity * sizeof(char16_t));
    lineBuffer = std::move(grown);
    lineCapacity = capacity;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool Utf16TextReader::NextLine(std::u16string& line) {
  if (!lineBuffer && !GrowLineBuffer(InitialLineUnits)) return false;
  std::size_t length = 0;
  char16_t unit = 0;
  for (;;) {
    if (blockBuffer && remaining >= 2) {
      const unsigned char* start = blockBuffer.get() + (filled - remaining);
      const std::size_t available = static_cast<std::size_t>(remaining) / 2;
      const std::size_t run = ScanRun(start, available);
      if (length + run > lineCapacity && !GrowLineBuffer(length + run)) return false;
      CopyUnits(lineBuffer.get() + length, start, run);
      length += run;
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
        if (length == lineCapacity && !GrowLineBuffer(length + 1)) return false;
        lineBuffer[length++] = unit;
        continue;
      }
    }
    if (unit == 0x000D) {
      unsigned char next[2] = {0, 0};
      const std::int32_t came = TakeBytes(next, 2);
      // Only a line feed belongs to this line end. A lone final byte is put back too, so
      // that it ends one more, empty, line, just as it would after a line feed.
      if (came == 2 && UnitAt(next) != 0x000A) PutBack(2);
      if (came == 1) PutBack(1);
    }
    break;
  }
  try {
    line.assign(lineBuffer.get(), length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace quillora
