#pragma once

#include "ui/toolkit/toolkit.h"

// How the backend's windows can be found from outside it, by the test build among others.
namespace quillora::toolkit::win32 {

/// The window class of the top-level window.
inline constexpr wchar_t MainWindowClass[] = L"QuilloraMainWindow";

/// A control's identifier among its siblings: `ControlIdBase` plus its number. Clear of IDOK and
/// IDCANCEL, which edits in dialog mode send.
inline constexpr int ControlIdBase = 100;

}  // namespace quillora::toolkit::win32
