#include "ui/toolkit/win32/dpi.h"

#include "ui/toolkit/win32/toolkitstate.h"

namespace quillora::toolkit::win32 {

namespace {

// Functions of Windows 10 1607 and later, looked up so that the program still starts where
// they are missing; there the system DPI serves.
using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiCall = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiCall = int(WINAPI*)(int, UINT);

template <typename Call>
Call User32Function(const char* name) {
  const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<Call>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

int MetricForDpi(int metric, int dpi) {
  static const auto call = User32Function<GetSystemMetricsForDpiCall>("GetSystemMetricsForDpi");
  if (call != nullptr) return call(metric, static_cast<UINT>(dpi));
  return ::MulDiv(::GetSystemMetrics(metric), dpi, SystemDpi());
}

HICON LoadIconSized(int number, int size) {
  if (number <= 0) return nullptr;
  return static_cast<HICON>(::LoadImageW(
      State().instance, MAKEINTRESOURCEW(static_cast<WORD>(number)), IMAGE_ICON, size, size, 0));
}

void DestroyOwnIcon(HICON& icon) {
  if (icon != nullptr) ::DestroyIcon(icon);
  icon = nullptr;
}

// Moves a control to its place at the current DPI; the drop-down list's closed height is
// brought to its own measure again by the controls' code.
void PlaceControl(const ChildControl& control) {
  const Rect bounds = Scaled(control.bounds);
  int height = bounds.height;
  if (control.kind == Kind::DropDownList) height = DropDownHeightWithList(control.bounds.height);
  ::SetWindowPos(control.window, nullptr, bounds.x, bounds.y, bounds.width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  ::SendMessageW(control.window, WM_SETFONT, reinterpret_cast<WPARAM>(State().font), TRUE);
  if (control.kind == Kind::DropDownList) FitClosedHeight(control.window, bounds.height);
}

}  // namespace

int SystemDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : BaseDpi;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : BaseDpi;
}

int WindowDpi(HWND window) {
  static const auto call = User32Function<GetDpiForWindowCall>("GetDpiForWindow");
  const int dpi = call != nullptr ? static_cast<int>(call(window)) : 0;
  return dpi > 0 ? dpi : SystemDpi();
}

int Scaled(int value) { return ::MulDiv(value, State().dpi, BaseDpi); }

// The edges are scaled, not the sizes, so that controls that meet at 96 DPI meet at any DPI.
Rect Scaled(Rect bounds) {
  const int left = Scaled(bounds.x);
  const int top = Scaled(bounds.y);
  return {left, top, Scaled(bounds.x + bounds.width) - left,
          Scaled(bounds.y + bounds.height) - top};
}

SIZE OuterSize(int width, int height, DWORD style, int dpi) {
  static const auto call = User32Function<AdjustWindowRectExForDpiCall>("AdjustWindowRectExForDpi");
  RECT outer{0, 0, width, height};
  if (call == nullptr || !call(&outer, style, FALSE, 0, static_cast<UINT>(dpi))) {
    outer = {0, 0, width, height};
    ::AdjustWindowRectEx(&outer, style, FALSE, 0);
  }
  return {outer.right - outer.left, outer.bottom - outer.top};
}

void UseDpi(int dpi) {
  Toolkit& state = State();
  state.dpi = dpi;
  // The stock GUI font is made for the system DPI; at another one a font of the same face is
  // made at that size, so text is drawn crisp rather than scaled.
  HFONT stock = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  HFONT made = nullptr;
  const int systemDpi = SystemDpi();
  if (dpi != systemDpi) {
    LOGFONTW face{};
    if (::GetObjectW(stock, sizeof face, &face) == sizeof face) {
      face.lfHeight = ::MulDiv(face.lfHeight, dpi, systemDpi);
      face.lfWidth = ::MulDiv(face.lfWidth, dpi, systemDpi);
      made = ::CreateFontIndirectW(&face);
    }
  }
  if (state.ownFont != nullptr) ::DeleteObject(state.ownFont);
  state.ownFont = made;
  state.font = made != nullptr ? made : stock;

  // Icon 1 is the 16-pixel picture; where the small icon is larger, and for the big one, the
  // same picture comes in the sizes of the large icon resource.
  HICON oldBig = state.bigIcon;
  HICON oldSmall = state.scaledSmallIcon;
  const int smallSize = MetricForDpi(SM_CXSMICON, dpi);
  state.bigIcon = LoadIconSized(state.largeIconNumber, MetricForDpi(SM_CXICON, dpi));
  state.scaledSmallIcon =
      smallSize != 16 ? LoadIconSized(state.largeIconNumber, smallSize) : nullptr;
  if (state.mainWindow != nullptr) ApplyWindowIcons(state.mainWindow);
  DestroyOwnIcon(oldBig);
  DestroyOwnIcon(oldSmall);
}

void ApplyWindowIcons(HWND window) {
  const Toolkit& state = State();
  HICON big = state.bigIcon != nullptr ? state.bigIcon : state.icon;
  HICON little = state.scaledSmallIcon != nullptr ? state.scaledSmallIcon : state.smallIcon;
  if (big != nullptr) ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  if (little != nullptr) {
    ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(little));
  }
}

void OnDpiChanged(HWND window, int dpi, const RECT& suggested) {
  // The old font stays alive until every control has the new one.
  HFONT oldFont = State().ownFont;
  State().ownFont = nullptr;
  UseDpi(dpi);
  ::SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  for (const ChildControl& control : State().controls) PlaceControl(control);
  if (oldFont != nullptr) ::DeleteObject(oldFont);
}

void ReleaseDpiResources() {
  Toolkit& state = State();
  if (state.ownFont != nullptr) ::DeleteObject(state.ownFont);
  state.ownFont = nullptr;
  DestroyOwnIcon(state.bigIcon);
  DestroyOwnIcon(state.scaledSmallIcon);
  state.dpi = BaseDpi;
}

}  // namespace quillora::toolkit::win32
