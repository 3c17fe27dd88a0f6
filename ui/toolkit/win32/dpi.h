#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "ui/toolkit/toolkit.h"

// The program is aware of the display's DPI (its manifest says so): the toolkit's coordinates
// are pixels at 96 DPI, and the window scales them, its fonts and its icons to the DPI of the
// display it is on.
namespace quillora::toolkit::win32 {

inline constexpr int BaseDpi = 96;

/// The DPI the system gives new windows on the primary display.
int SystemDpi();
/// The DPI of the display `window` is on.
int WindowDpi(HWND window);

/// `value`, given at 96 DPI, at the window's current DPI.
int Scaled(int value);
Rect Scaled(Rect bounds);

/// The outer size of a window of `style` whose client area is `width` × `height` at `dpi`.
SIZE OuterSize(int width, int height, DWORD style, int dpi);

/// Makes the font and icons for `dpi` the current ones (the window's own DPI from then on),
/// and gives an open main window those icons.
void UseDpi(int dpi);
/// Gives the main window the icons of the current DPI.
void ApplyWindowIcons(HWND window);
/// The window moved to a display of another DPI: everything is scaled anew, the window takes
/// the size Windows suggests.
void OnDpiChanged(HWND window, int dpi, const RECT& suggested);
/// Frees what UseDpi made.
void ReleaseDpiResources();

}  // namespace quillora::toolkit::win32
