#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quillora {

inline constexpr std::size_t BuiltInAlphabetCount = 18;

/// The 18 alphabets offered when no template file can be opened, in selector order.
/// Each holds 26 code units, one per capital A-Z, and no surrogates.
extern const std::array<std::u16string_view, BuiltInAlphabetCount> BuiltInAlphabets;

}  // namespace quillora
