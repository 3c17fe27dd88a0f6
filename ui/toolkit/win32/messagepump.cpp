#include "ui/toolkit/win32/messagepump.h"

#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/win32/dpi.h"
#include "ui/toolkit/win32/focus.h"
#include "ui/toolkit/win32/listentries.h"
#include "ui/toolkit/win32/toolkitstate.h"

namespace quillora::toolkit::win32 {

namespace {

void Raise(Event value, Control control = NoControl, EventType type = NoType) {
  if (State().writing > 0) return;
  State().events.Raise(value, control, type);
}

void OnCommand(WPARAM wParam, LPARAM lParam) {
  if (lParam == 0) {
    // Only the Tab shortcuts send commands without a control.
    if (HIWORD(wParam) == 1 && LOWORD(wParam) == FocusNextCommand) MoveFocus(false);
    if (HIWORD(wParam) == 1 && LOWORD(wParam) == FocusPreviousCommand) MoveFocus(true);
    return;
  }
  const ChildControl* control = Find(reinterpret_cast<HWND>(lParam));
  if (control == nullptr) return;
  const int code = HIWORD(wParam);
  static_assert(EN_CHANGE == static_cast<int>(EventType::TypeChange));
  switch (control->kind) {
    case Kind::TextField:
      if (code == EN_CHANGE && State().writing == 0) {
        State().fieldTexts[control->number].edited = true;
      }
      // An edit's notification code is its event type; EN_CHANGE is TypeChange.
      Raise(Event::ControlEvent, control->number, static_cast<EventType>(code));
      break;
    case Kind::DropDownList:
      if (code == CBN_SELCHANGE) {
        Raise(Event::ControlEvent, control->number, EventType::TypeChange);
      }
      break;
    case Kind::CheckBox:
      if (code == BN_CLICKED) Raise(Event::ControlEvent, control->number, EventType::TypeClick);
      break;
  }
}

// Alt+F4 pressed while one of the controls has the focus.
bool IsCloseKeyForAControl(const MSG& message) {
  constexpr LPARAM AltHeld = 1 << 29;
  return State().mainWindow != nullptr && message.message == WM_SYSKEYDOWN &&
         message.wParam == VK_F4 && (message.lParam & AltHeld) != 0 &&
         ::IsChild(State().mainWindow, message.hwnd);
}

}  // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(wParam, lParam);
      return 0;
    case WM_MEASUREITEM:
      if (MeasureEntry(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return TRUE;
      break;
    case WM_DRAWITEM:
      if (DrawEntry(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
      break;
    case WM_NEXTDLGCTL:
      // Multi-line edits in dialog mode ask their parent for the next control this way.
      if (LOWORD(lParam) != 0) {
        ::SetFocus(reinterpret_cast<HWND>(wParam));
      } else {
        MoveFocus(wParam != 0);
      }
      return 0;
    case WM_CLOSE:
      // Only reported: the window stays until it is destroyed on shutdown.
      Raise(Event::CloseWindowEvent);
      return 0;
    case WM_ACTIVATE:
      if (OnActivate(window, wParam)) return 0;
      break;
    case WM_DPICHANGED:
      OnDpiChanged(window, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace quillora::toolkit::win32

namespace quillora::toolkit {

using win32::State;

Event WaitForEvent() {
  if (State().events.Empty()) {
    MSG message{};
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // Nobody here posts WM_QUIT; if something else does, end as a close would.
      return Event::CloseWindowEvent;
    }
    if (got == -1) return static_cast<Event>(0);
    if (win32::IsCloseKeyForAControl(message)) {
      // Some combo boxes swallow every Alt key but the arrows; the window must still close.
      ::SendMessageW(State().mainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (State().mainWindow == nullptr || State().shortcuts == nullptr ||
               !::TranslateAcceleratorW(State().mainWindow, State().shortcuts, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    win32::ShowFocusCuesOnKeyboard();
    const auto value = static_cast<Event>(message.message);
    // A message numbered like one of the loop's events must not pass for it.
    return value == Event::ControlEvent || value == Event::CloseWindowEvent ? static_cast<Event>(0)
                                                                            : value;
  }
  return State().events.TakeOldest();
}

Control EventControl() { return State().events.CurrentControl(); }

EventType CurrentEventType() { return State().events.CurrentType(); }

// Bit 0x8000 is the live state; bit 0 (pressed since the last call) is not wanted.
bool EscapeHeld() { return (::GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0; }

}  // namespace quillora::toolkit
