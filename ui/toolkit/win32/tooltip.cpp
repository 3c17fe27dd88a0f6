#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: the common-controls header builds on its types.
#include <commctrl.h>

#include <string>

#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/win32/accessibility.h"
#include "ui/toolkit/win32/toolkitstate.h"

namespace quillora::toolkit {

void AttachToolTip(Control number, std::u16string_view tip) {
  win32::Toolkit& state = win32::State();
  const win32::ChildControl* child = win32::Find(number);
  if (child == nullptr) return;
  HWND control = child->window;
  win32::Annotate(control, win32::Annotation::Description, tip);
  if (state.toolTip == nullptr) {
    state.toolTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                      WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, state.mainWindow,
                                      nullptr, state.instance, nullptr);
    if (state.toolTip == nullptr) return;
  }
  std::wstring text = win32::Wide(tip);
  TTTOOLINFOW tool{};
  // The oldest layout every common-controls version accepts.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = state.mainWindow;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  ::SendMessageW(state.toolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  tool.lpszText = text.data();
  ::SendMessageW(state.toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void DestroyToolTip() {
  win32::Toolkit& state = win32::State();
  if (state.toolTip != nullptr) ::DestroyWindow(state.toolTip);
  state.toolTip = nullptr;
}

}  // namespace quillora::toolkit
