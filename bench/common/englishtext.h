#pragma once

#include <cstddef>
#include <string>

namespace quillora::bench {

/// English-like ASCII: words of letters, spaces, punctuation and lines of about 70 characters,
/// the same every run. Ends at the first word end at or past `atLeast` bytes.
std::string EnglishText(std::size_t atLeast);

}  // namespace quillora::bench
