/*
 * Plays the user on Win32 controls by posting messages to their native handles. Posted input takes
 * effect only when a message loop handles it, so a test sees the result of an action after
 * RunUntilIdle has pumped the queue through WaitForEvent.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "tests/toolkit/driver.h"
#include "ui/toolkit/win32/nativehandles.h"

namespace quillora::toolkitdriver {

namespace {

// Lies in the range Windows leaves to applications, so it equals no system message when
// WaitForEvent returns it as an Event.
constexpr UINT IdleMessage = WM_APP + 9;

}  // namespace

// A timer message is only made when no other message waits, so its arrival means everything
// before it was handled.
void RunUntilIdle(const std::function<void(toolkit::Event)>& take) {
  ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(nullptr, timer);
    ::PostMessageW(toolkit::win32::MainWindowHandle(), IdleMessage, 0, 0);
  });
  for (int guard = 0; guard < 100000; ++guard) {
    const toolkit::Event value = toolkit::WaitForEvent();
    if (value == static_cast<toolkit::Event>(IdleMessage)) return;
    // Timer messages are withheld from the caller, as the timer set above would add its own.
    if (value != static_cast<toolkit::Event>(WM_TIMER)) take(value);
  }
}

void Click(toolkit::Control number) {
  ::PostMessageW(toolkit::win32::ControlHandle(number), BM_CLICK, 0, 0);
}

void PressDown(toolkit::Control number) {
  ::PostMessageW(toolkit::win32::ControlHandle(number), WM_KEYDOWN, VK_DOWN, 0);
}

void TypeCharacter(toolkit::Control number, char16_t character) {
  HWND field = toolkit::win32::ControlHandle(number);
  ::SetFocus(field);
  ::PostMessageW(field, WM_CHAR, character, 0);
}

void RequestClose() { ::PostMessageW(toolkit::win32::MainWindowHandle(), WM_CLOSE, 0, 0); }

}  // namespace quillora::toolkitdriver
