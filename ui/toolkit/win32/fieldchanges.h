#pragma once

#include <string>

#include "ui/toolkit/toolkit.h"

namespace quillora::toolkit::win32 {

// What the backend knows of a text field's text, to find the span an edit changed. An edit
// control tells that its text changed, not where.
struct FieldText {
  std::u16string known;  // the text when last looked at, while `tracked`
  bool tracked = false;
  bool edited = false;  // by the user since then
  bool whole = true;    // new, or set as a whole since TakeChange last looked
};

}  // namespace quillora::toolkit::win32
