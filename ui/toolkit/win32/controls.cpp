#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: the common-controls header builds on its types.
#include <commctrl.h>

#include <algorithm>
#include <string>

#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/win32/commoncontrols.h"
#include "ui/toolkit/win32/dpi.h"
#include "ui/toolkit/win32/identifiers.h"
#include "ui/toolkit/win32/listentries.h"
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
  // An owner-drawn list's rows keep the height measured when it was made; they follow the
  // font here, at creation and at a new DPI alike.
  ::SendMessageW(list, CB_SETITEMHEIGHT, 0, EntryHeight());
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
using win32::VisualStylesActive;
using win32::Wide;
using win32::WindowOf;
using win32::WindowText;

void CreateDropDownList(Control number, Rect bounds) {
  // The height given to a combo box covers its opened list too. Its entries are drawn here
  // (WM_DRAWITEM) from the ones the backend holds: the box keeps no text of its own, so an
  // entry costs nothing until it is drawn or spoken.
  HWND list = CreateChild(number, Kind::DropDownList, WC_COMBOBOXW, u"",
                          CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_BORDER, 0, bounds,
                          DropDownHeightWithList(bounds.height));
  if (list == nullptr) return;
  win32::GiveSpokenEntries(list);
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

void AppendEntry(Control number, int position, std::u16string_view text) {
  HWND list = WindowOf(number, Kind::DropDownList);
  if (list == nullptr || position < -1) return;
  // A combo box refuses a position past its end; that appends here.
  const LRESULT count = ::SendMessageW(list, CB_GETCOUNT, 0, 0);
  const WPARAM at = position > count ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(position);
  ProgramWrite writing;
  const LRESULT inserted = ::SendMessageW(list, CB_INSERTSTRING, at, 0);
  if (inserted < 0) return;
  State().entries[number].Insert(static_cast<std::size_t>(inserted), text);
}

void SetEntries(Control number, std::vector<std::u16string_view> texts) {
  HWND list = WindowOf(number, Kind::DropDownList);
  if (list == nullptr) return;
  ProgramWrite writing;
  ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  // Room for all at once: a list grown row by row copies its rows again and again.
  ::SendMessageW(list, CB_INITSTORAGE, texts.size(), 0);
  std::size_t rows = 0;
  while (rows < texts.size() && ::SendMessageW(list, CB_ADDSTRING, 0, 0) >= 0) ++rows;
  // Rows the list had no room for are not offered.
  texts.resize(rows);
  State().entries[number].Assign(std::move(texts));
  ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list, nullptr, TRUE);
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
    return std::u16string(SelectedEntry(number));
  }
  if (child->kind == Kind::TextField) {
    const FieldText& field = State().fieldTexts[number];
    if (field.tracked && !field.edited) return field.known;
  }
  return WindowText(control);
}

std::u16string_view SelectedEntry(Control number) {
  HWND list = WindowOf(number, Kind::DropDownList);
  if (list == nullptr) return {};
  const LRESULT selected = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
  const win32::EntryList& entries = State().entries[number];
  if (selected < 0 || static_cast<std::size_t>(selected) >= entries.Size()) return {};
  return entries[static_cast<std::size_t>(selected)];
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
