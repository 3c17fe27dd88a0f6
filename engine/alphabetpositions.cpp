#include "engine/alphabetpositions.h"

#include <algorithm>
#include <limits>

namespace quillora {
namespace {

constexpr std::size_t Cycle = 0x10000;

// Positions p with (64 + p) mod 65536 == unit are one residue class; the first one above
// `after`.
std::optional<std::size_t> NextPositionOf(char16_t unit, std::size_t after, std::size_t length) {
  if (unit == 0) return std::nullopt;  // the positions of unit 0 search for nothing
  std::size_t first = (unit + Cycle - 64) % Cycle;
  if (first == 0) first = Cycle;
  std::size_t next = first;
  if (after >= first) {
    const std::size_t cycles = (after - first) / Cycle + 1;
    if (cycles > (std::numeric_limits<std::size_t>::max() - first) / Cycle) return std::nullopt;
    next = first + cycles * Cycle;
  }
  if (next > length) return std::nullopt;
  return next;
}

}  // namespace

std::optional<std::size_t> NextPositionReaching(char16_t unit, std::size_t after,
                                                std::size_t length, bool ignoreCase) {
  const std::optional<std::size_t> exact = NextPositionOf(unit, after, length);
  const std::optional<char16_t> partner = ignoreCase ? CasePartner(unit) : std::nullopt;
  if (!partner) return exact;
  const std::optional<std::size_t> folded = NextPositionOf(*partner, after, length);
  if (!exact) return folded;
  if (!folded) return exact;
  return std::min(*exact, *folded);
}

}  // namespace quillora
