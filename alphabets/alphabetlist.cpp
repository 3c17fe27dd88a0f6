#include "alphabets/alphabetlist.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>

namespace quillora {

namespace {

// Asks for 2 MiB pages under a large buffer not yet touched: filling it then costs a page
// fault per 2 MiB instead of one per 4 KiB, which dominates the cost of reading a long line.
void AdviseHugePages([[maybe_unused]] void* start, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t Huge = std::uintptr_t{2} << 20;
  const auto first = (reinterpret_cast<std::uintptr_t>(start) + Huge - 1) & ~(Huge - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(Huge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace

AlphabetList::AlphabetList(const AlphabetList& other) : spans(other.spans) {
  const std::size_t stored = other.lineStart;
  if (stored > 0) {
    storage.reset(new char16_t[stored]);
    units = storage.get();
    std::copy_n(other.units, stored, units);
  }
  used = capacity = lineStart = stored;
}

AlphabetList& AlphabetList::operator=(const AlphabetList& other) {
  if (this != &other) *this = AlphabetList(other);
  return *this;
}

AlphabetList::AlphabetList(AlphabetList&& other) noexcept
    : storage(std::move(other.storage)),
      units(std::exchange(other.units, nullptr)),
      used(std::exchange(other.used, 0)),
      capacity(std::exchange(other.capacity, 0)),
      lineStart(std::exchange(other.lineStart, 0)),
      spans(std::move(other.spans)) {
  other.spans.clear();
}

AlphabetList& AlphabetList::operator=(AlphabetList&& other) noexcept {
  if (this != &other) {
    storage = std::move(other.storage);
    units = std::exchange(other.units, nullptr);
    used = std::exchange(other.used, 0);
    capacity = std::exchange(other.capacity, 0);
    lineStart = std::exchange(other.lineStart, 0);
    spans = std::move(other.spans);
    other.spans.clear();
  }
  return *this;
}

void AlphabetList::push_back(std::u16string_view alphabet) {
  StartLine();
  std::copy(alphabet.begin(), alphabet.end(), ExtendLine(alphabet.size()));
  EndLine();
}

void AlphabetList::pop_back() {
  spans.pop_back();
  used = lineStart = spans.empty() ? 0 : spans.back().end;
}

void AlphabetList::clear() {
  spans.clear();
  used = lineStart = 0;
}

bool operator==(const AlphabetList& a, const AlphabetList& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

void AlphabetList::Grow(std::size_t atLeast) {
  // Geometric, so that entries appended one by one cost linear time in all.
  const std::size_t grown = std::max(atLeast, capacity + capacity / 2);
  std::unique_ptr<char16_t[]> larger(new char16_t[grown]);
  std::copy_n(units, used, larger.get());
  storage = std::move(larger);
  units = storage.get();
  capacity = grown;
}

char16_t* AlphabetList::RoomAtLineStart(std::size_t count) {
  used = lineStart;
  if (count > capacity - used) reserve(0, count);
  return units + used;
}

void AlphabetList::reserve(std::size_t alphabets, std::size_t moreUnits) {
  spans.reserve(spans.size() + alphabets);
  if (moreUnits <= capacity - used) return;
  // Unit 0 two bytes short of a 64-byte cache line, as a template's first line stands in its file
  // after the mark: a long line then copies from file to list with both sides aligned alike,
  // which the string moves of memcpy and of the kernel's read need to run at full speed.
  constexpr std::size_t Slack = 32;
  const std::size_t wanted = used + moreUnits;
  std::unique_ptr<char16_t[]> larger(new char16_t[wanted + Slack]);
  const auto address = reinterpret_cast<std::uintptr_t>(larger.get());
  char16_t* start = larger.get() + ((62 - address % 64) % 64) / 2;
  if (used == 0) AdviseHugePages(larger.get(), (wanted + Slack) * sizeof(char16_t));
  std::copy_n(units, used, start);
  storage = std::move(larger);
  units = start;
  capacity = wanted;
}

}  // namespace quillora
