#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace quillora::toolkit::win32 {

inline constexpr WORD FocusNextCommand = 1;
inline constexpr WORD FocusPreviousCommand = 2;

/// The accelerator table of the Tab keys, which send the two commands above.
HACCEL CreateFocusShortcuts();
void SetFocusCuesHidden(bool hidden);
/// Shows the focus cues once a modifier key is held while the window is active.
void ShowFocusCuesOnKeyboard();
/// Moves the focus to the next tab stop, or the previous one.
void MoveFocus(bool backward);
/// Keeps the focus over deactivation and gives it back on activation; true when the
/// WM_ACTIVATE message is handled.
bool OnActivate(HWND window, WPARAM wParam);

}  // namespace quillora::toolkit::win32
