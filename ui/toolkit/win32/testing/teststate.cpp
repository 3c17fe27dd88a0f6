/*
 * Reads the state of four controls through ordinary window messages and writes it as lines of text
 * to a file. The handles come from the window lookup, which searches the calling thread's windows,
 * and GetFocus also sees only that thread, so WriteTestState has to run on the thread that owns
 * the window. A missing control yields a default value, and its line is still written.
 */
#include "ui/toolkit/win32/testing/teststate.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/win32/testing/windowlookup.h"

namespace quillora::toolkit::testing {

namespace {

// Writes the highest digit first, so "A" (0x41) becomes "0041"; the fixed four digits let a reader
// split the text without separators.
std::string Hex(const std::wstring& text) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(text.size() * 4);
  for (wchar_t unit : text) {
    const auto value = static_cast<unsigned>(unit) & 0xFFFFu;
    for (int shift = 12; shift >= 0; shift -= 4) hex.push_back(Digits[(value >> shift) & 0xFu]);
  }
  return hex;
}

// The reported length can be larger than the text, so the string is cut to what was really copied,
// which also drops the terminator's place.
std::wstring WindowText(HWND window) {
  if (window == nullptr) return {};
  const int length = ::GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

// The message fills a buffer whose size it isn't told, so the length is asked first and one unit
// added for the terminator.
std::wstring SelectedEntry(HWND list, LRESULT selected) {
  if (list == nullptr || selected < 0) return {};
  const LRESULT length = ::SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT copied = ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                                        reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

}  // namespace

void WriteTestState(const std::wstring& path) {
  // The order matters: the position is the number reported as the focus, and the code below picks
  // the list as 2 and the check box as 3.
  const HWND controls[] = {ControlWindow(Control::InputField), ControlWindow(Control::ResultField),
                           ControlWindow(Control::AlphabetSelector),
                           ControlWindow(Control::IgnoreCaseBox)};
  HWND focus = ::GetFocus();
  int focused = -1;
  for (std::size_t i = 0; i < std::size(controls); ++i) {
    if (focus != nullptr && (controls[i] == focus || ::IsChild(controls[i], focus))) {
      focused = static_cast<int>(i);
    }
  }
  HWND list = controls[2];
  const LRESULT selected = list != nullptr ? ::SendMessageW(list, CB_GETCURSEL, 0, 0) : CB_ERR;
  const LRESULT entries = list != nullptr ? ::SendMessageW(list, CB_GETCOUNT, 0, 0) : 0;
  const bool checked =
      controls[3] != nullptr && ::SendMessageW(controls[3], BM_GETCHECK, 0, 0) == BST_CHECKED;

  std::string report;
  report += "focus " + std::to_string(focused) + "\n";
  report += "selection " + std::to_string(selected == CB_ERR ? -1 : selected) + "\n";
  report += "entries " + std::to_string(entries < 0 ? 0 : entries) + "\n";
  report += "check " + std::string(checked ? "1" : "0") + "\n";
  report += "input " + Hex(WindowText(controls[0])) + "\n";
  report += "result " + Hex(WindowText(controls[1])) + "\n";
  report += "selected " + Hex(SelectedEntry(list, selected)) + "\n";

  // An earlier report is replaced, and with no sharing allowed nobody else can open the file until
  // it is closed.
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
  ::CloseHandle(file);
}

}  // namespace quillora::toolkit::testing
