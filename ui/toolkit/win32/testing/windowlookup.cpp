/*
 * Finds the backend's window by its class name and its controls by their identifiers, without
 * touching the backend's state.
 */
#include "ui/toolkit/win32/testing/windowlookup.h"

#include <cwchar>
#include <iterator>

#include "ui/toolkit/win32/identifiers.h"

namespace quillora::toolkit::testing {

HWND MainWindow() {
  HWND found = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM result) -> BOOL {
        // One unit more than the class name needs, so a longer name that begins with it isn't cut
        // down to a match.
        wchar_t name[std::size(win32::MainWindowClass) + 1] = {};
        ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
        if (std::wcscmp(name, win32::MainWindowClass) != 0) return TRUE;
        *reinterpret_cast<HWND*>(result) = window;
        // Ends the enumeration at the first match.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND ControlWindow(Control number) {
  HWND window = MainWindow();
  if (window == nullptr) return nullptr;
  return ::GetDlgItem(window, win32::ControlIdBase + static_cast<int>(number));
}

}  // namespace quillora::toolkit::testing
