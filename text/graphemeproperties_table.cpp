#include "text/graphemes.h"

namespace quillora::text {

// No Unicode library to link here (Debian builds neither ICU nor libunistring for mingw-w64).
GraphemeProperties LookUpGraphemeProperties(char32_t point) {
  return TableGraphemeProperties(point);
}

}  // namespace quillora::text
