#pragma once

#include <string_view>
#include <vector>

#include "engine/applyalphabet.h"

namespace quillora::detail {

/// Composes every step of `alphabet` into one per-unit mapping, with the fastest pass this
/// processor can run over it.
UnitMapping ComposeMapping(std::u16string_view alphabet, bool ignoreCase);

/// The unit that `unit` becomes.
inline char16_t MapUnit(const UnitMapping& mapping, char16_t unit) {
  const std::size_t offset = static_cast<std::size_t>(unit - mapping.lo);
  return offset < mapping.span ? mapping.table[offset] : unit;
}

/// Every pass that can run `mapping` on this processor, fastest first; all give the same
/// outcome.
std::vector<UnitMapping::Pass> UsablePasses(const UnitMapping& mapping);

}  // namespace quillora::detail
