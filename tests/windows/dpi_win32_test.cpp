// The window at the display's DPI: run in the shared Wine prefix at 96 DPI, and by
// tests/windows/atdpi.sh in a prefix of its own set to another DPI (QUILLORA_TEST_DPI says
// which). Every size of the layout, given at 96 DPI, comes out scaled alike.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "ui/toolkit/toolkit.h"

namespace quillora::toolkit {
namespace {

using enum Control;
using enum FieldOption;
using enum WindowOption;

int ExpectedDpi() {
  const char* dpi = std::getenv("QUILLORA_TEST_DPI");
  return dpi != nullptr ? std::atoi(dpi) : 96;
}

int SystemDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi;
}

int WindowDpi(HWND window) {
  using Call = UINT(WINAPI*)(HWND);
  const auto call = reinterpret_cast<Call>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return call != nullptr ? static_cast<int>(call(window)) : SystemDpi();
}

struct Layout {
  const char* name;
  Control number;
  RECT at96;
};
// Part of the client area each control covers at 96 DPI; the result field reaches past it.
const Layout Controls[] = {
    {"AlphabetSelector", AlphabetSelector, {20, 0, 640, 20}},
    {"IgnoreCaseBox", IgnoreCaseBox, {0, 0, 20, 20}},
    {"InputField", InputField, {0, 20, 640, 250}},
    {"ResultField", ResultField, {0, 250, 640, 500}},
};

class DpiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::SetCursorPos(0, 0);
    ASSERT_TRUE(Initialize({.name = "quillora", .desktopId = u"", .icon = 1, .largeIcon = 2}))
        << FailureReason();
    ASSERT_TRUE(
        OpenWindow({0, 0, 640, 480}, u"Quillora", TitleBar | SystemMenu | MinimizeButton | Centred))
        << FailureReason();
    window = ::FindWindowW(L"QuilloraMainWindow", L"Quillora");
    ASSERT_NE(window, nullptr);
    const FieldOptions fields =
        MultiLine | VerticalScrollBar | HorizontalScrollBar | AutoVerticalScroll;
    CreateDropDownList(AlphabetSelector, {20, 0, 620, 20});
    CreateCheckBox(IgnoreCaseBox, {0, 0, 20, 20}, u"");
    CreateTextField(InputField, {0, 20, 640, 230}, u"", fields);
    CreateTextField(ResultField, {0, 250, 640, 250}, u"", fields);
    AppendEntry(AlphabetSelector, -1, u"\u24b6\u24b7\u24b8");
    SelectEntry(AlphabetSelector, 0);
  }
  void TearDown() override {
    DestroyWindow();
    Release();
  }

  HWND Child(Control number) const { return ::GetDlgItem(window, 100 + static_cast<int>(number)); }

  // Every control where the layout puts it, scaled to `dpi`, with the 8-point GUI font made
  // for `dpi`.
  void ExpectLayoutAt(int dpi) const {
    const auto scaled = [dpi](LONG value) { return ::MulDiv(value, dpi, 96); };
    LOGFONTW first{};
    for (const Layout& control : Controls) {
      SCOPED_TRACE(control.name);
      HWND child = Child(control.number);
      ASSERT_NE(child, nullptr);
      RECT bounds{};
      ::GetWindowRect(child, &bounds);
      ::MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&bounds), 2);
      EXPECT_EQ(bounds.left, scaled(control.at96.left));
      EXPECT_EQ(bounds.top, scaled(control.at96.top));
      EXPECT_EQ(bounds.right, scaled(control.at96.right));
      EXPECT_EQ(bounds.bottom, scaled(control.at96.bottom));

      HFONT font = reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0));
      ASSERT_NE(font, nullptr);
      LOGFONTW face{};
      ASSERT_EQ(::GetObjectW(font, sizeof face, &face), static_cast<int>(sizeof face));
      // The stock GUI font is made for the system's DPI; at another the same face comes at
      // the size for that DPI.
      LOGFONTW stock{};
      ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
      EXPECT_EQ(face.lfHeight, ::MulDiv(stock.lfHeight, dpi, SystemDpi()));
      EXPECT_EQ(std::wstring(face.lfFaceName), stock.lfFaceName);
      if (dpi == SystemDpi()) {
        // 8 points at this DPI, to within rounding.
        EXPECT_LE(std::abs(std::abs(face.lfHeight) - 8.0 * dpi / 72), 1.0) << face.lfHeight;
      }
      if (control.number == AlphabetSelector) {
        first = face;
      } else {
        EXPECT_EQ(face.lfHeight, first.lfHeight) << "every control has the same font";
        EXPECT_EQ(std::wstring(face.lfFaceName), first.lfFaceName);
      }
    }
  }

  HWND window = nullptr;
};

TEST_F(DpiTest, ClientAreaAndEveryControlScaleAlike) {
  const int dpi = WindowDpi(window);
  ASSERT_EQ(dpi, ExpectedDpi()) << "the Wine prefix is not set to the DPI this run is for";
  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, ::MulDiv(640, dpi, 96));
  EXPECT_EQ(client.bottom, ::MulDiv(480, dpi, 96));
  ExpectLayoutAt(dpi);
}

TEST_F(DpiTest, TheProgramDrawsAtTheDpiItself) {
  // Aware of each display's DPI (its manifest), so Windows never stretches its pixels.
  EXPECT_TRUE(::IsProcessDPIAware());
  using Context = void*(WINAPI*)();
  using Awareness = int(WINAPI*)(void*);
  HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  const auto context = reinterpret_cast<Context>(
      reinterpret_cast<void*>(::GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
  const auto awareness = reinterpret_cast<Awareness>(
      reinterpret_cast<void*>(::GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
  if (context != nullptr && awareness != nullptr) {
    EXPECT_EQ(awareness(context()), 2) << "not aware of each display's DPI";
  }
}

TEST_F(DpiTest, WindowIconsComeInTheSizesOfTheDpi) {
  const int dpi = WindowDpi(window);
  struct Case {
    WPARAM which;
    int at96;
  };
  for (const Case& icon : {Case{ICON_BIG, 32}, Case{ICON_SMALL, 16}}) {
    SCOPED_TRACE(icon.at96);
    HICON handle = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, icon.which, 0));
    ASSERT_NE(handle, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(handle, &info));
    BITMAP picture{};
    ::GetObjectW(info.hbmColor, sizeof picture, &picture);
    EXPECT_EQ(picture.bmWidth, ::MulDiv(icon.at96, dpi, 96));
    EXPECT_EQ(picture.bmHeight, ::MulDiv(icon.at96, dpi, 96));
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
  }
}

TEST_F(DpiTest, MovingToADisplayOfAnotherDpiScalesEverythingAnew) {
  for (const int dpi : {192, 120, WindowDpi(window)}) {
    SCOPED_TRACE(dpi);
    RECT suggested{};
    ::GetWindowRect(window, &suggested);
    suggested.right = suggested.left + ::MulDiv(660, dpi, 96);
    suggested.bottom = suggested.top + ::MulDiv(520, dpi, 96);
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&suggested));
    // Wine keeps a window within the screen, which Windows lets span several.
    if (suggested.right - suggested.left < ::GetSystemMetrics(SM_CXSCREEN)) {
      RECT outer{};
      ::GetWindowRect(window, &outer);
      EXPECT_EQ(outer.right - outer.left, suggested.right - suggested.left);
    }
    ExpectLayoutAt(dpi);
  }
}

}  // namespace
}  // namespace quillora::toolkit
