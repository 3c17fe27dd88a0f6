#pragma once

#include <cstddef>
#include <string_view>

namespace quillora::toolkit {

/// The last place at or before `at` (cut to the text) where `text` may be cut without splitting
/// a surrogate pair or taking a combining mark, variation selector, emoji modifier or zero-width
/// joiner away from the character it belongs to: the grapheme cluster boundaries of the common
/// cases, for a backend whose platform offers no finder of its own.
std::size_t ClusterCut(std::u16string_view text, std::size_t at);

}  // namespace quillora::toolkit
