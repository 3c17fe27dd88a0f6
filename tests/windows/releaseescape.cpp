// Test helper for the window suite: tells Wine that Escape is up again. An Escape released
// after the program has gone reaches no Wine window, so Wine would go on reporting the key
// as held to the next program.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

int main() {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = VK_ESCAPE;
  input.ki.dwFlags = KEYEVENTF_KEYUP;
  return ::SendInput(1, &input, sizeof(INPUT)) == 1 ? 0 : 1;
}
