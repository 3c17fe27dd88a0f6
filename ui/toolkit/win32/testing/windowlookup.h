#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "ui/toolkit/toolkit.h"

// The Win32 backend's windows, found as any program could find them, for tests.
namespace quillora::toolkit::testing {

/// The calling thread's top-level window of the backend; null when none is open.
HWND MainWindow();
/// The control created under `number`; null when there is none.
HWND ControlWindow(Control number);

}  // namespace quillora::toolkit::testing
