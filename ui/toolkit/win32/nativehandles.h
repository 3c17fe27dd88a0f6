#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "ui/toolkit/toolkit.h"

// The Win32 backend's windows, for its test instrumentation.
namespace quillora::toolkit::win32 {

/// The top-level window; null when none is open.
HWND MainWindowHandle();
/// The control created under `number`; null when there is none.
HWND ControlHandle(Control number);

}  // namespace quillora::toolkit::win32
