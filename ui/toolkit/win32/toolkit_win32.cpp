/*
 * Sets up the Win32 backend, opens and destroys its one main window, and holds the state the
 * backend shares. Initialize comes first, since OpenWindow refuses to work without the registered
 * window class; DestroyWindow then takes down the window with its controls, and Release gives back
 * the rest. Initialize and OpenWindow return false on failure and leave the cause in `failure`,
 * which FailureReason hands out.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: the common-controls header builds on its types.
#include <commctrl.h>

#include <algorithm>
#include <string>

#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/win32/accessibility.h"
#include "ui/toolkit/win32/dpi.h"
#include "ui/toolkit/win32/focus.h"
#include "ui/toolkit/win32/identifiers.h"
#include "ui/toolkit/win32/messagepump.h"
#include "ui/toolkit/win32/toolkitstate.h"

namespace quillora::toolkit {

using win32::MainWindowClass;
using win32::Wide;

namespace win32 {

// Built on the first call and shared by all callers, so it needs no separate setup step.
Toolkit& State() {
  static Toolkit state;
  return state;
}

}  // namespace win32

namespace {

// Call this directly after the failed function: another Windows call in between can replace the
// error code.
std::string LastErrorText(const char* what) {
  return std::string(what) + " failed (Windows error " + std::to_string(::GetLastError()) + ")";
}

}  // namespace

bool Initialize(const Application& application) {
  win32::Toolkit& state = win32::State();
  state.failure.clear();
  state.instance = ::GetModuleHandleW(nullptr);
  // The desktop entry and the program's name mean nothing to Windows.
  static_cast<void>(application.name);
  static_cast<void>(application.desktopId);

  INITCOMMONCONTROLSEX commonControls{};
  commonControls.dwSize = sizeof(commonControls);
  commonControls.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
  ::InitCommonControlsEx(&commonControls);

  const WORD icon = static_cast<WORD>(application.icon);
  // The class's big icon from the larger sizes where there are some: icon 1 has only 16 px.
  const WORD bigIcon = static_cast<WORD>(application.largeIcon > 0 ? application.largeIcon : icon);
  state.icon = static_cast<HICON>(
      ::LoadImageW(state.instance, MAKEINTRESOURCEW(bigIcon), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  // Falls back to the ordinary icon when the larger one can't be loaded.
  if (state.icon == nullptr) {
    state.icon = static_cast<HICON>(
        ::LoadImageW(state.instance, MAKEINTRESOURCEW(icon), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  }
  state.smallIcon = static_cast<HICON>(::LoadImageW(state.instance, MAKEINTRESOURCEW(icon),
                                                    IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                    ::GetSystemMetrics(SM_CYSMICON), 0));
  state.largeIconNumber = application.largeIcon;
  state.cursor = ::LoadCursorW(nullptr, IDC_ARROW);
  win32::UseDpi(win32::SystemDpi());

  // The class is registered once; a later call skips this while it is still registered, since a
  // second registration under the same name would fail.
  if (state.windowClass == 0) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = win32::MainWindowProc;
    windowClass.hInstance = state.instance;
    windowClass.hIcon = state.icon;
    windowClass.hIconSm = state.smallIcon;
    windowClass.hCursor = state.cursor;
    // Windows takes a system colour as a class brush in the form of its index plus one, which
    // keeps index 0 apart from "no brush".
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = MainWindowClass;
    state.windowClass = ::RegisterClassExW(&windowClass);
    if (state.windowClass == 0) {
      state.failure = LastErrorText("RegisterClassExW");
      return false;
    }
  }

  win32::StartAccessibility();
  // An existing table is kept, so calling this again doesn't leak one.
  if (state.shortcuts == nullptr) state.shortcuts = win32::CreateFocusShortcuts();
  return true;
}

std::string FailureReason() { return win32::State().failure; }

bool OpenWindow(Rect bounds, std::u16string_view title, WindowOptions options) {
  win32::Toolkit& state = win32::State();
  state.failure.clear();
  if (state.windowClass == 0) {
    state.failure = "the toolkit is not initialised";
    return false;
  }
  DWORD style = WS_OVERLAPPED;
  if (options.Has(WindowOption::TitleBar)) style |= WS_CAPTION;
  if (options.Has(WindowOption::SystemMenu)) style |= WS_SYSMENU;
  if (options.Has(WindowOption::MinimizeButton)) style |= WS_MINIMIZEBOX;
  // An earlier window may have left the DPI of its own display here; the new one is first sized
  // for the system's.
  if (state.dpi != win32::SystemDpi()) win32::UseDpi(win32::SystemDpi());
  SIZE outer =
      win32::OuterSize(win32::Scaled(bounds.width), win32::Scaled(bounds.height), style, state.dpi);

  // CreateWindowExW needs a terminated string, which a view doesn't promise.
  const std::wstring caption = Wide(title);
  HWND window = ::CreateWindowExW(0, MainWindowClass, caption.c_str(), style,
                                  win32::Scaled(bounds.x), win32::Scaled(bounds.y), outer.cx,
                                  outer.cy, nullptr, nullptr, state.instance, nullptr);
  if (window == nullptr) {
    state.failure = LastErrorText("CreateWindowExW");
    return false;
  }
  // Set only now, so messages handled during CreateWindowExW still find no main window. It has to
  // be set before the window is shown, because the activation handling reads it.
  state.mainWindow = window;
  // The display the window landed on may have a DPI of its own.
  const int dpi = win32::WindowDpi(window);
  // The first size was computed for another DPI, so it is computed again from the unscaled bounds;
  // the position stays.
  if (dpi != state.dpi) {
    win32::UseDpi(dpi);
    outer = win32::OuterSize(win32::Scaled(bounds.width), win32::Scaled(bounds.height), style, dpi);
    ::SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
  win32::ApplyWindowIcons(window);
  const int width = outer.cx;
  const int height = outer.cy;
  // Replaces the position from `bounds` with the middle of the primary display: 800 pixels on a
  // 1920 wide screen start at (1920 - 800) / 2 = 560. A window larger than the screen starts at 0,
  // so its top left corner stays visible.
  if (options.Has(WindowOption::Centred)) {
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    const int left = (screenWidth - std::min(width, screenWidth)) / 2;
    const int top = (screenHeight - std::min(height, screenHeight)) / 2;
    ::SetWindowPos(window, nullptr, left, top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
  // Focus cues stay hidden until the keyboard is used, as in dialogs.
  ::SendMessageW(window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS), 0);
  ::ShowWindow(window, SW_SHOWNORMAL);
  ::SetForegroundWindow(window);
  ::UpdateWindow(window);
  return true;
}

void DestroyWindow() {
  win32::Toolkit& state = win32::State();
  if (state.mainWindow == nullptr) return;
  // Annotations are cleared while the control windows still exist; destroying the main window
  // takes its children with it.
  for (const win32::ChildControl& control : state.controls) {
    win32::ClearAnnotations(control.window);
  }
  ::DestroyWindow(state.mainWindow);
  // The state is emptied only after the window is gone, because messages sent during its
  // destruction may still look up controls. Clearing it also drops handles that are no longer
  // valid.
  state.mainWindow = nullptr;
  state.controls.clear();
  state.fieldTexts.clear();
  state.entries.clear();
  state.focusBeforeDeactivation = nullptr;
}

// Call this after DestroyWindow: a class can't be unregistered while a window of it exists.
void Release() {
  win32::Toolkit& state = win32::State();
  state.events.Clear();
  win32::StopAccessibility();
  if (state.shortcuts != nullptr) ::DestroyAcceleratorTable(state.shortcuts);
  state.shortcuts = nullptr;
  if (state.windowClass != 0) ::UnregisterClassW(MainWindowClass, state.instance);
  // Zero makes OpenWindow refuse again and lets a later Initialize register the class anew.
  state.windowClass = 0;
  // Icons loaded from resources, the arrow cursor and the stock font are shared: not ours
  // to destroy.
  state.icon = nullptr;
  state.smallIcon = nullptr;
  state.cursor = nullptr;
  state.font = nullptr;
  win32::ReleaseDpiResources();
}

}  // namespace quillora::toolkit
