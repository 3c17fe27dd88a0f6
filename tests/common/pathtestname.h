#pragma once

#include <string>
#include <string_view>

namespace quillora::testing {

/// A vector path's name as a test name may hold it: "shuffle window (AVX2)" becomes
/// "shufflewindowAVX2".
inline std::string PathTestName(std::string_view name) {
  std::string kept;
  for (const char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) kept += c;
  }
  return kept;
}

}  // namespace quillora::testing
