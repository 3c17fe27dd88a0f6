#pragma once

// A memory limit for one piece of work in a test program: every allocation of the program is
// counted, and one that would pass the limit fails as if memory had run out. Counting works
// under the address sanitizer, whose reserved shadow memory makes an address-space limit
// meaningless there; other POSIX builds set RLIMIT_AS as well. It replaces operator new and
// delete, so exactly one file of a program includes it.
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QUILLORA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLORA_ASAN 1
#endif
#endif

namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};
std::atomic<std::size_t> limitBytes{SIZE_MAX};

// Each block carries its size in front, so that freeing can count it off.
constexpr std::size_t Header = 16;

void* Allocate(std::size_t size) noexcept {
  const std::size_t now = liveBytes.fetch_add(size) + size;
  if (now > limitBytes.load()) {
    liveBytes.fetch_sub(size);
    return nullptr;
  }
  std::size_t peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
  void* block = std::malloc(size + Header);
  if (block == nullptr) {
    liveBytes.fetch_sub(size);
    return nullptr;
  }
  *static_cast<std::size_t*>(block) = size;
  return static_cast<char*>(block) + Header;
}

void Free(void* pointer) noexcept {
  if (pointer == nullptr) return;
  char* block = static_cast<char*>(pointer) - Header;
  liveBytes.fetch_sub(*reinterpret_cast<std::size_t*>(block));
  std::free(block);
}

void* AllocateOrThrow(std::size_t size) {
  if (void* pointer = Allocate(size)) return pointer;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* pointer) noexcept { Free(pointer); }
void operator delete[](void* pointer) noexcept { Free(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Free(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }

namespace quillora::testing {

/// Runs `work` with at most `limit` bytes more to allocate and gives the peak of what it held.
template <typename Work>
std::size_t PeakWithin(std::size_t limit, Work&& work) {
#if !defined(_WIN32) && !defined(QUILLORA_ASAN)
  rlimit previous{};
  ::getrlimit(RLIMIT_AS, &previous);
  rlimit limited = previous;
  rlim_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t inUse = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
  limited.rlim_cur = std::min<rlim_t>(previous.rlim_max, inUse + 2 * limit);
  ::setrlimit(RLIMIT_AS, &limited);
#endif
  const std::size_t before = liveBytes.load();
  peakBytes.store(before);
  limitBytes.store(before + limit);
  work();
  limitBytes.store(SIZE_MAX);
#if !defined(_WIN32) && !defined(QUILLORA_ASAN)
  ::setrlimit(RLIMIT_AS, &previous);
#endif
  return peakBytes.load() - before;
}

}  // namespace quillora::testing
