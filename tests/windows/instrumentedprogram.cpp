// The program as it ships, built with the test instrumentation: when it ends, it writes what
// its controls hold to the file named by its one argument, for the real-window suite.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: shellapi.h builds on its types.
#include <shellapi.h>

#include <string>

#include "ui/eventloop.h"
#include "ui/shutdown.h"
#include "ui/startup.h"
#include "ui/toolkit/win32/testing/teststate.h"

namespace {

std::wstring StateFile() {
  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (arguments == nullptr) return {};
  std::wstring path = count > 1 ? arguments[1] : L"";
  ::LocalFree(arguments);
  return path;
}

}  // namespace

int main() {
  if (!quillora::ui::StartUp()) return quillora::ui::ShutDown(1);
  quillora::ui::RunEventLoop();
  if (const std::wstring path = StateFile(); !path.empty()) {
    quillora::toolkit::testing::WriteTestState(path);
  }
  return quillora::ui::ShutDown(0);
}
