#pragma once

#include <span>

// Unicode's canonical decompositions and compositions, from the tables generated out of its
// data. Hangul syllables are not held: their mapping is arithmetic and nothing here needs it.
namespace quillora::text {

/// The full canonical decomposition of `point` (applied recursively, canonical order), empty when
/// it has none.
std::span<const char32_t> CanonicalDecomposition(char32_t point);

/// The primary composite of `first` followed by `second` (not excluded from composition), 0 when
/// there is none.
char32_t ComposePair(char32_t first, char32_t second);

}  // namespace quillora::text
