/*
 * Moves the keyboard focus among the main window's tab stops, decides when focus cues show, and
 * gives the focus back when the window is activated again. Tab and Shift+Tab become two commands
 * through the accelerator table, and the window procedure's command handler answers them with
 * MoveFocus. The main window and the remembered focus live in the shared State().
 */
#include "ui/toolkit/win32/focus.h"

#include <array>
#include <vector>

#include "ui/toolkit/win32/toolkitstate.h"

namespace quillora::toolkit::win32 {

// The system keeps its own copy of the array, so a local one is enough; Release destroys the
// table.
HACCEL CreateFocusShortcuts() {
  std::array<ACCEL, 2> keys{{
      {FVIRTKEY, VK_TAB, FocusNextCommand},
      {FVIRTKEY | FSHIFT, VK_TAB, FocusPreviousCommand},
  }};
  return ::CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

void SetFocusCuesHidden(bool hidden) {
  if (State().mainWindow == nullptr) return;
  ::SendMessageW(State().mainWindow, WM_CHANGEUISTATE,
                 MAKEWPARAM(hidden ? UIS_SET : UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

void ShowFocusCuesOnKeyboard() {
  // Bit 0x8000 of a key state means the key is down; the low bit is only its toggle.
  if (State().mainWindow != nullptr && ::GetActiveWindow() == State().mainWindow &&
      ((::GetKeyState(VK_CONTROL) | ::GetKeyState(VK_SHIFT) | ::GetKeyState(VK_MENU)) & 0x8000)) {
    SetFocusCuesHidden(false);
  }
}

// Tab stops in the order of the window's children, which is the order of their creation.
void MoveFocus(bool backward) {
  std::vector<HWND> stops;
  for (HWND child = ::GetWindow(State().mainWindow, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    const LONG_PTR style = ::GetWindowLongPtrW(child, GWL_STYLE);
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && ::IsWindowEnabled(child)) {
      stops.push_back(child);
    }
  }
  const std::size_t count = stops.size();
  if (count == 0) return;
  HWND focus = ::GetFocus();
  // The value `count` stands for "no stop has the focus".
  std::size_t current = count;
  for (std::size_t i = 0; i < count; ++i) {
    // The focus may be in a window inside the stop, hence IsChild.
    if (focus != nullptr && (stops[i] == focus || ::IsChild(stops[i], focus))) current = i;
  }
  std::size_t next;
  if (current == count) {
    next = backward ? count - 1 : 0;
  } else {
    // Adding `count` first keeps the unsigned value from wrapping: of 3 stops, backward from 0
    // gives (0 + 3 - 1) % 3 = 2.
    next = backward ? (current + count - 1) % count : (current + 1) % count;
  }
  ::SetFocus(stops[next]);
  SetFocusCuesHidden(false);
}

bool OnActivate(HWND window, WPARAM wParam) {
  Toolkit& state = State();
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = ::GetFocus();
    state.focusBeforeDeactivation = focus != nullptr && ::IsChild(window, focus) ? focus : nullptr;
    SetFocusCuesHidden(true);
    return true;
  }
  // A nonzero high word means the window is minimized. The control may also have been destroyed
  // since, hence IsWindow.
  if (HIWORD(wParam) == 0 && state.focusBeforeDeactivation != nullptr &&
      ::IsWindow(state.focusBeforeDeactivation)) {
    ::SetFocus(state.focusBeforeDeactivation);
    return true;
  }
  return false;
}

}  // namespace quillora::toolkit::win32
