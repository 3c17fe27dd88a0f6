#include "ui/toolkit/win32/fieldchanges.h"

#include <algorithm>
#include <string>

#include "ui/toolkit/textdiff.h"
#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/win32/toolkitstate.h"

namespace quillora::toolkit {

using win32::FieldText;
using win32::Kind;
using win32::ProgramWrite;
using win32::State;
using win32::Wide;
using win32::WindowOf;
using win32::WindowText;

namespace {

// The field's text as the backend knows it, read afresh when the user changed it.
const std::u16string& KnownText(Control number, HWND control) {
  FieldText& field = State().fieldTexts[number];
  if (!field.tracked || field.edited) {
    field.known = WindowText(control);
    field.tracked = true;
    field.edited = false;
  }
  return field.known;
}

}  // namespace

TextChange TakeChange(Control number) {
  HWND control = WindowOf(number, Kind::TextField);
  if (control == nullptr) return {};
  FieldText& field = State().fieldTexts[number];
  TextChange change;
  if (field.whole || (field.edited && !field.tracked)) {
    change.whole = true;
    field.whole = false;
    // Kept from here on, so that the next edit can be found by comparing.
    field.known = WindowText(control);
    field.tracked = true;
    field.edited = false;
    return change;
  }
  if (!field.edited) return change;
  std::u16string now = WindowText(control);
  change = DifferingSpan(field.known, now);
  field.known = std::move(now);
  field.edited = false;
  return change;
}

std::u16string GetText(Control number, std::size_t start, std::size_t count) {
  HWND control = WindowOf(number, Kind::TextField);
  if (control == nullptr) return {};
  const std::u16string& text = KnownText(number, control);
  start = std::min(start, text.size());
  return text.substr(start, std::min(count, text.size() - start));
}

void ReplaceText(Control number, std::size_t start, std::size_t count, std::u16string_view text) {
  HWND control = WindowOf(number, Kind::TextField);
  if (control == nullptr) return;
  const auto length = static_cast<std::size_t>(std::max(::GetWindowTextLengthW(control), 0));
  start = std::min(start, length);
  count = std::min(count, length - start);
  const std::size_t after = length - count + text.size();
  ProgramWrite writing;
  // The caret, the selection and the first line shown stay where they were, shifted with the
  // text after the span.
  DWORD selectionStart = 0;
  DWORD selectionEnd = 0;
  ::SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart),
                 reinterpret_cast<LPARAM>(&selectionEnd));
  const LRESULT firstLine = ::SendMessageW(control, EM_GETFIRSTVISIBLELINE, 0, 0);
  const auto shifted = [&](DWORD position) {
    if (position <= start) return position;
    if (position >= start + count) return static_cast<DWORD>(position - count + text.size());
    return static_cast<DWORD>(start + text.size());
  };
  const auto limit = static_cast<std::size_t>(::SendMessageW(control, EM_GETLIMITTEXT, 0, 0));
  if (start == 0 && count == length) {
    ::SetWindowTextW(control, Wide(text).c_str());
  } else if (after > limit) {
    // A replaced selection is held to the length limit the user types against; a whole text
    // set is not.
    std::u16string whole = WindowText(control);
    whole.replace(start, count, text);
    ::SetWindowTextW(control, Wide(whole).c_str());
  } else {
    ::SendMessageW(control, EM_SETSEL, static_cast<WPARAM>(start),
                   static_cast<LPARAM>(start + count));
    ::SendMessageW(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Wide(text).c_str()));
  }
  ::SendMessageW(control, EM_SETSEL, shifted(selectionStart), shifted(selectionEnd));
  const LRESULT nowFirst = ::SendMessageW(control, EM_GETFIRSTVISIBLELINE, 0, 0);
  ::SendMessageW(control, EM_LINESCROLL, 0, firstLine - nowFirst);
  // Not kept in step: the next look at this field reads it again.
  State().fieldTexts[number].tracked = false;
}

}  // namespace quillora::toolkit
