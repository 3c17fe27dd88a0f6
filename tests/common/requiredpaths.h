#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

// CI names the instruction sets its machine has (QUILLORA_REQUIRED_PATHS="AVX2 SSSE3 SSE2"): there
// a vector path that does not run is a failure, not a skip, so a detector or chooser that quietly
// gives up a path cannot pass. Only the test programs read it.
namespace quillora::testing {

/// Whether the path called `pathName` ("byte map (AVX2)") must run on this machine: the
/// environment lists a word of its name.
inline bool PathRequired(std::string_view pathName) {
  const char* listed = std::getenv("QUILLORA_REQUIRED_PATHS");
  if (listed == nullptr) return false;
  std::istringstream words(listed);
  std::string word;
  while (words >> word) {
    for (std::size_t at = pathName.find(word); at != std::string_view::npos;
         at = pathName.find(word, at + 1)) {
      const auto isWordChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_';
      };
      const bool startsWord = at == 0 || !isWordChar(pathName[at - 1]);
      const std::size_t end = at + word.size();
      const bool endsWord = end == pathName.size() || !isWordChar(pathName[end]);
      if (startsWord && endsWord) return true;
    }
  }
  return false;
}

}  // namespace quillora::testing

/// In a test body: skips the case when the path cannot run here, or fails it where CI requires
/// the path (QUILLORA_REQUIRED_PATHS).
#define QUILLORA_SKIP_UNLESS_RUNNABLE(runnable, pathName)                                  \
  do {                                                                                     \
    if (!(runnable)) {                                                                     \
      if (::quillora::testing::PathRequired(pathName)) {                                   \
        FAIL() << (pathName) << " must run on this machine (QUILLORA_REQUIRED_PATHS) but " \
               << "this build or processor cannot run it";                                 \
      }                                                                                    \
      GTEST_SKIP() << (pathName) << ": this build or processor cannot run it";             \
    }                                                                                      \
  } while (false)
