/*
 * Plays user actions on the Win32 backend as window messages to the native controls. Click,
 * PressDown, TypeCharacter and RequestClose post theirs, which take effect only once RunUntilIdle
 * pumps the queue; Select, Type, Press, Paste and Undo send theirs and are done on return.
 * RunUntilIdle uses the calling thread's queue, so it must run on the thread that owns the
 * windows.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "tests/toolkit/driver.h"
#include "ui/toolkit/win32/testing/windowlookup.h"

namespace quillora::toolkitdriver {

namespace {

// Must differ from every other value WaitForEvent can return, or RunUntilIdle would stop early.
constexpr UINT IdleMessage = WM_APP + 9;

HWND Window(toolkit::Control number) { return toolkit::testing::ControlWindow(number); }

}  // namespace

// A timer message is only made when no other message waits, so its arrival means everything
// before it was handled.
void RunUntilIdle(const std::function<void(toolkit::Event)>& take) {
  ::SetTimer(nullptr, 0, USER_TIMER_MINIMUM, [](HWND, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(nullptr, timer);
    ::PostThreadMessageW(::GetCurrentThreadId(), IdleMessage, 0, 0);
  });
  for (int guard = 0; guard < 100000; ++guard) {
    const toolkit::Event value = toolkit::WaitForEvent();
    if (value == static_cast<toolkit::Event>(IdleMessage)) return;
    // The timer's own message also comes back as a value, and is kept from `take` because it
    // belongs to the driver.
    if (value != static_cast<toolkit::Event>(WM_TIMER)) take(value);
  }
}

void Click(toolkit::Control number) { ::PostMessageW(Window(number), BM_CLICK, 0, 0); }

void PressDown(toolkit::Control number) { ::PostMessageW(Window(number), WM_KEYDOWN, VK_DOWN, 0); }

void TypeCharacter(toolkit::Control number, char16_t character) {
  HWND field = Window(number);
  ::SetFocus(field);
  ::PostMessageW(field, WM_CHAR, character, 0);
}

void Select(toolkit::Control number, std::size_t anchor, std::size_t position) {
  ::SendMessageW(Window(number), EM_SETSEL, static_cast<WPARAM>(anchor),
                 static_cast<LPARAM>(position));
}

void Type(toolkit::Control number, std::u16string_view text) {
  // A surrogate pair arrives as two messages: U+1D4D0 goes in as 0xD835, then 0xDCD0.
  for (const char16_t unit : text) ::SendMessageW(Window(number), WM_CHAR, unit, 1);
}

void Press(toolkit::Control number, Key key) {
  switch (key) {
    case Key::Backspace:
      ::SendMessageW(Window(number), WM_CHAR, u'\b', 1);
      break;
    // Delete produces no character, so it goes in as a key press, unlike Backspace and Enter.
    case Key::Delete:
      ::SendMessageW(Window(number), WM_KEYDOWN, VK_DELETE, 1);
      ::SendMessageW(Window(number), WM_KEYUP, VK_DELETE, 1);
      break;
    case Key::Enter:
      ::SendMessageW(Window(number), WM_CHAR, u'\r', 1);
      break;
  }
}

// What a paste does inside the control, without the clipboard that other programs share.
void Paste(toolkit::Control number, std::u16string_view text) {
  // wchar_t has 16 bits on Windows, so units carry over one to one, and c_str() adds the
  // terminator the message needs.
  const std::wstring pasted(text.begin(), text.end());
  ::SendMessageW(Window(number), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pasted.c_str()));
}

void Undo(toolkit::Control number) { ::SendMessageW(Window(number), WM_UNDO, 0, 0); }

void RequestClose() { ::PostMessageW(toolkit::testing::MainWindow(), WM_CLOSE, 0, 0); }

}  // namespace quillora::toolkitdriver
