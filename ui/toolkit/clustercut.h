#pragma once

#include <cstddef>
#include <string_view>

namespace quillora::toolkit {

/// The last extended grapheme cluster boundary at or before `at` (cut to the text): where
/// `text` may be cut without splitting a surrogate pair, a flag, a Hangul syllable, an emoji
/// sequence or a letter and its marks. A lone surrogate is a cluster of its own. Reads the text
/// no further than the code point at `at`, so a long text costs only what is shown. For a
/// backend whose platform offers no finder of its own (Win32).
std::size_t ClusterCut(std::u16string_view text, std::size_t at);

}  // namespace quillora::toolkit
