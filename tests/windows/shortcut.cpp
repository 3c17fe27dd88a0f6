// Helper for the installer tests: reads a shortcut as the shell does.
//   quillora_shortcut LINK          prints its target, arguments and working folder, a line each
//   quillora_shortcut --start LINK  runs it as the Start menu would, in its working folder, with
//                                   this program's standard handles, and ends with its status
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: the shell's headers build on its types.
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

struct Shortcut {
  std::wstring target;
  std::wstring arguments;
  std::wstring folder;
};

bool Read(const wchar_t* path, Shortcut& shortcut) {
  IShellLinkW* link = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link)))) {
    return false;
  }
  IPersistFile* file = nullptr;
  bool read = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
              SUCCEEDED(file->Load(path, STGM_READ));
  // INFOTIPSIZE is what the shell allows an argument string.
  std::wstring text(INFOTIPSIZE + 1, L'\0');
  const auto take = [&](std::wstring& into) {
    into.assign(text.c_str());
    text.assign(text.size(), L'\0');
  };
  // The raw path: the one stored, not resolved against what exists now.
  read = read && SUCCEEDED(link->GetPath(text.data(), MAX_PATH, nullptr, SLGP_RAWPATH));
  take(shortcut.target);
  read = read && SUCCEEDED(link->GetArguments(text.data(), INFOTIPSIZE));
  take(shortcut.arguments);
  read = read && SUCCEEDED(link->GetWorkingDirectory(text.data(), MAX_PATH));
  take(shortcut.folder);
  if (file != nullptr) file->Release();
  link->Release();
  return read;
}

void Print(const std::wstring& line) {
  const std::wstring withEnd = line + L"\n";
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, withEnd.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, withEnd.c_str(), -1, bytes.data(), size, nullptr, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size() - 1, stdout);
}

int Start(const Shortcut& shortcut) {
  std::wstring command = L"\"" + shortcut.target + L"\" " + shortcut.arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(shortcut.target.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        shortcut.folder.empty() ? nullptr : shortcut.folder.c_str(), &startup,
                        &process)) {
    std::fprintf(stderr, "cannot start the shortcut's target (error %lu)\n", ::GetLastError());
    return 125;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 125;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  const bool start = count == 3 && std::wstring(arguments[1]) == L"--start";
  if (count != 2 && !start) {
    std::fprintf(stderr, "usage: quillora_shortcut [--start] LINK\n");
    return 2;
  }
  if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 125;
  Shortcut shortcut;
  const bool read = Read(arguments[count - 1], shortcut);
  ::CoUninitialize();
  if (!read) {
    std::fprintf(stderr, "cannot read the shortcut\n");
    return 1;
  }
  if (start) return Start(shortcut);
  Print(shortcut.target);
  Print(shortcut.arguments);
  Print(shortcut.folder);
  return 0;
}
