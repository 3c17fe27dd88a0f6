#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: the common-controls header builds on its types.
#include <commctrl.h>

#include <algorithm>
#include <string>

#include "ui/toolkit/clustercut.h"
#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/win32/commoncontrols.h"
#include "ui/toolkit/win32/dpi.h"
#include "ui/toolkit/win32/identifiers.h"
#include "ui/toolkit/win32/toolkitstate.h"

namespace quillora::toolkit::win32 {

const ChildControl* Find(Control number) {
  for (const ChildControl& control : State().controls) {
    if (control.number == number) return &control;
  }
  return nullptr;
}

const ChildControl* Find(HWND window) {
  for (const ChildControl& control : State().controls) {
    if (window != nullptr && control.window == window) return &control;
  }
  return nullptr;
}

HWND WindowOf(Control number, Kind kind) {
  const ChildControl* control = Find(number);
  return control != nullptr && control->kind == kind ? control->window : nullptr;
}

std::u16string WindowText(HWND control) {
  const int length = ::GetWindowTextLengthW(control);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(control, text.data(), length + 1);
  return Units(text.data(), static_cast<std::size_t>(std::clamp(copied, 0, length)));
}

// `bounds` at 96 DPI; `windowHeight`, in pixels, where the window is taller than its place.
HWND CreateChild(Control number, Kind kind, const wchar_t* className, std::u16string_view text,
                 DWORD style, DWORD exStyle, Rect bounds, int windowHeight = -1) {
  // One window per number: a second creation under a number in use is ignored.
  if (State().mainWindow == nullptr || Find(number) != nullptr) return nullptr;
  const std::wstring caption = Wide(text);
  const INT_PTR id = ControlIdBase + static_cast<INT_PTR>(number);
  const Rect placed = Scaled(bounds);
  HWND control = ::CreateWindowExW(
      exStyle, className, caption.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, placed.x,
      placed.y, placed.width, windowHeight >= 0 ? windowHeight : placed.height, State().mainWindow,
      reinterpret_cast<HMENU>(id), State().instance, nullptr);
  if (control == nullptr) return nullptr;
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(State().font), FALSE);
  State().controls.push_back({number, kind, control, bounds});
  return control;
}

int DropDownHeightWithList(int closedHeight) {
  return Scaled(VisualStylesActive() ? closedHeight + 30 : 350);
}

void FitClosedHeight(HWND list, int closedHeight) {
  // The closed height follows the font; bring it to the height asked for, border included.
  // The field's height is corrected by what the outcome measures, since not every
  // common-controls version reads back the height it was given.
  LRESULT field = ::SendMessageW(list, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  for (int attempt = 0; attempt < 3 && field != CB_ERR; ++attempt) {
    RECT drawn{};
    ::GetWindowRect(list, &drawn);
    const int shown = drawn.bottom - drawn.top;
    if (shown == closedHeight || field + closedHeight - shown <= 0) break;
    field += closedHeight - shown;
    ::SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  }
}

}  // namespace quillora::toolkit::win32

namespace quillora::toolkit {

using win32::ChildControl;
using win32::CreateChild;
using win32::DropDownHeightWithList;
using win32::FieldText;
using win32::Find;
using win32::FitClosedHeight;
using win32::Kind;
using win32::ProgramWrite;
using win32::State;
using win32::Units;
using win32::VisualStylesActive;
using win32::Wide;
using win32::WindowOf;
using win32::WindowText;

void CreateDropDownList(Control number, Rect bounds) {
  // The height given to a combo box covers its opened list too.
  HWND list = CreateChild(number, Kind::DropDownList, WC_COMBOBOXW, u"",
                          CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER, 0, bounds,
                          DropDownHeightWithList(bounds.height));
  if (list == nullptr) return;
  FitClosedHeight(list, win32::Scaled(bounds.height));
}

void CreateCheckBox(Control number, Rect bounds, std::u16string_view caption) {
  CreateChild(number, Kind::CheckBox, WC_BUTTONW, caption, BS_AUTOCHECKBOX, 0, bounds);
}

void CreateTextField(Control number, Rect bounds, std::u16string_view text, FieldOptions options) {
  // Sideways scrolling by itself also keeps a multi-line edit from wrapping.
  DWORD style = ES_AUTOHSCROLL;
  if (options.Has(FieldOption::MultiLine)) style |= ES_MULTILINE;
  if (options.Has(FieldOption::VerticalScrollBar)) style |= WS_VSCROLL;
  if (options.Has(FieldOption::HorizontalScrollBar)) style |= WS_HSCROLL;
  if (options.Has(FieldOption::AutoVerticalScroll)) style |= ES_AUTOVSCROLL;
  ProgramWrite writing;
  if (CreateChild(number, Kind::TextField, WC_EDITW, text, style, WS_EX_CLIENTEDGE, bounds)) {
    State().fieldTexts[number] = FieldText{};
  }
}

namespace {

// A combo box measures and draws its entry's whole text at every paint, so it holds what fits
// in its field, with an ellipsis when that is not all; at most twice as many units as the
// field is wide in pixels are measured, since no character that takes room is narrower or
// more than two units long.
std::wstring ShownEntry(HWND list, std::u16string_view text) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  if (!::GetComboBoxInfo(list, &info)) return Wide(text);
  const int width = std::max(static_cast<int>(info.rcItem.right - info.rcItem.left), 1);
  const std::size_t measured = std::min(text.size(), 2 * static_cast<std::size_t>(width));
  HDC context = ::GetDC(list);
  if (context == nullptr) return Wide(text.substr(0, ClusterCut(text, measured)));
  const HGDIOBJ previous = ::SelectObject(context, State().font);
  const std::wstring units = Wide(text.substr(0, measured));
  const auto fitting = [&](int room) {
    INT fit = 0;
    SIZE size{};
    ::GetTextExtentExPointW(context, units.data(), static_cast<int>(units.size()), room, &fit,
                            nullptr, &size);
    return static_cast<std::size_t>(std::max(fit, 0));
  };
  std::wstring shown;
  if (measured == text.size() && fitting(width) == text.size()) {
    shown = units;
  } else {
    SIZE ellipsis{};
    ::GetTextExtentPoint32W(context, L"\u2026", 1, &ellipsis);
    const std::size_t cut = ClusterCut(text, fitting(std::max(width - ellipsis.cx, 0L)));
    shown = units.substr(0, cut) + L"\u2026";
  }
  ::SelectObject(context, previous);
  ::ReleaseDC(list, context);
  return shown;
}

}  // namespace

void AppendEntry(Control number, int position, std::u16string_view text) {
  HWND list = WindowOf(number, Kind::DropDownList);
  if (list == nullptr || position < -1) return;
  // A combo box refuses a position past its end; that appends here.
  const LRESULT count = ::SendMessageW(list, CB_GETCOUNT, 0, 0);
  const WPARAM at = position > count ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(position);
  const std::wstring shown = ShownEntry(list, text);
  ProgramWrite writing;
  const LRESULT inserted =
      ::SendMessageW(list, CB_INSERTSTRING, at, reinterpret_cast<LPARAM>(shown.c_str()));
  if (inserted < 0) return;
  std::vector<std::u16string>& entries = State().entries[number];
  entries.insert(entries.begin() + std::min<std::ptrdiff_t>(inserted, std::ssize(entries)),
                 std::u16string(text));
}

void SelectEntry(Control number, int index) {
  HWND list = WindowOf(number, Kind::DropDownList);
  if (list == nullptr || index < 0) return;
  // A combo box clears its selection for an index it does not have; that changes nothing here.
  if (index >= ::SendMessageW(list, CB_GETCOUNT, 0, 0)) return;
  ProgramWrite writing;
  ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::u16string GetText(Control number) {
  const ChildControl* child = Find(number);
  if (child == nullptr) return {};
  HWND control = child->window;
  if (child->kind == Kind::DropDownList) {
    const LRESULT selected = ::SendMessageW(control, CB_GETCURSEL, 0, 0);
    const std::vector<std::u16string>& entries = State().entries[number];
    if (selected < 0 || selected >= std::ssize(entries)) return {};
    return entries[static_cast<std::size_t>(selected)];
  }
  if (child->kind == Kind::TextField) {
    const FieldText& field = State().fieldTexts[number];
    if (field.tracked && !field.edited) return field.known;
  }
  return WindowText(control);
}

int GetState(Control number) {
  HWND control = WindowOf(number, Kind::CheckBox);
  if (control == nullptr) return 0;
  return ::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void SetText(Control number, std::u16string_view text) {
  const ChildControl* control = Find(number);
  // A list's text is its selected entry, which this does not change.
  if (control == nullptr || control->kind == Kind::DropDownList) return;
  const std::wstring content = Wide(text);
  ProgramWrite writing;
  ::SetWindowTextW(control->window, content.c_str());
  if (control->kind == Kind::TextField) State().fieldTexts[number] = FieldText{};
}

}  // namespace quillora::toolkit
