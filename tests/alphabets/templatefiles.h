/*
 * Lets GoogleTest show a BlockMode by name in failure messages instead of raw bytes.
 */
#pragma once

#include <ostream>

#include "alphabets/utf16textreader.h"
#include "tests/common/testsupport.h"

namespace quillora {

inline void PrintTo(BlockMode mode, std::ostream* out) {
  *out << (mode == BlockMode::WithBlock ? "WithBlock" : "WithoutBlock");
}

}  // namespace quillora
