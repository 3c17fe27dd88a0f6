#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/entrylist.h"
#include "ui/toolkit/eventqueue.h"
#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/win32/fieldchanges.h"

// What the Win32 backend holds between calls, shared by the files of its jobs.
namespace quillora::toolkit::win32 {

enum class Kind { DropDownList, CheckBox, TextField };

using toolkit::EntryList;

struct ChildControl {
  Control number;
  Kind kind;
  HWND window;
  Rect bounds;  // as the program gave them, at 96 DPI
};

struct Toolkit {
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON smallIcon = nullptr;
  HCURSOR cursor = nullptr;
  HFONT font = nullptr;
  int largeIconNumber = 0;
  // What the display's DPI asks for: the window's DPI, the font made for it where the stock
  // one does not fit, and the icons at its sizes.
  int dpi = 96;
  HFONT ownFont = nullptr;
  HICON bigIcon = nullptr;
  HICON scaledSmallIcon = nullptr;
  HACCEL shortcuts = nullptr;
  ATOM windowClass = 0;
  HWND mainWindow = nullptr;
  HWND toolTip = nullptr;
  std::vector<ChildControl> controls;
  HWND focusBeforeDeactivation = nullptr;
  EventQueue events;
  int writing = 0;  // > 0 while the program itself changes a control
  std::string failure;
  std::map<Control, FieldText> fieldTexts;
  /// Each list's entries; the list itself holds none of their text.
  std::map<Control, EntryList> entries;
};

Toolkit& State();

// Every event a control raises while the program writes to it is dropped, not deferred.
class ProgramWrite {
 public:
  ProgramWrite() { ++State().writing; }
  ~ProgramWrite() { --State().writing; }
  ProgramWrite(const ProgramWrite&) = delete;
  ProgramWrite& operator=(const ProgramWrite&) = delete;
};

// wchar_t is UTF-16 on Windows, so this copies code units and adds the terminator.
inline std::wstring Wide(std::u16string_view text) {
  return std::wstring(text.begin(), text.end());
}

inline std::u16string Units(const wchar_t* text, std::size_t length) {
  return std::u16string(text, text + length);
}

/// The control created under `number`, or under `window`; null when there is none.
const ChildControl* Find(Control number);
const ChildControl* Find(HWND window);
/// The window of the control under `number` when it is of `kind`, else null.
HWND WindowOf(Control number, Kind kind);
/// A window's whole text.
std::u16string WindowText(HWND control);

/// The height handed to a drop-down list for itself and its opened list, in pixels at the
/// current DPI, for a closed height of `closedHeight` at 96 DPI.
int DropDownHeightWithList(int closedHeight);
/// Brings the closed drop-down list `list` to `closedHeight` pixels, border included.
void FitClosedHeight(HWND list, int closedHeight);

}  // namespace quillora::toolkit::win32
