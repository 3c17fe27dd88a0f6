#include "cli/graphemes.h"

namespace quillora::cli {

// No Unicode library to link here (Debian builds neither ICU nor libunistring for mingw-w64).
GraphemeProperties LookUpGraphemeProperties(char32_t point) {
  return TableGraphemeProperties(point);
}

}  // namespace quillora::cli
