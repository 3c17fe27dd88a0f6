#pragma once

// RunProcess for the Windows build, run under Wine: the same contract as the POSIX one in
// runprocess.h (which includes this after the types both share), with anonymous pipes and
// CreateProcessW.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quillora::testing {

/// UTF-8 to UTF-16; false where the bytes are not UTF-8, which no Windows argument can hold.
inline bool WideFromUtf8(const std::string& bytes, std::wstring& wide) {
  wide.clear();
  if (bytes.empty()) return true;
  const int size = static_cast<int>(bytes.size());
  const int units =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (units <= 0) return false;
  wide.resize(static_cast<std::size_t>(units));
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), units);
  return true;
}

/// Whether every argument can be given to a Windows program at all.
inline bool ArgumentsFitWindows(const std::vector<std::string>& arguments) {
  std::wstring ignored;
  for (const std::string& argument : arguments) {
    if (!WideFromUtf8(argument, ignored)) return false;
  }
  return true;
}

/// One argument quoted so that CommandLineToArgvW gives it back unchanged.
inline std::wstring QuotedArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t unit : argument) {
    if (unit == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there they are doubled, and the quote escaped.
    quoted.append(unit == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += unit;
  }
  quoted.append(2 * backslashes, L'\\');
  quoted += L'"';
  return quoted;
}

/// The program as Windows names it: the build gives a POSIX path, which Wine shows as Z:.
inline std::wstring WindowsProgramPath(const std::string& program) {
  std::wstring wide;
  WideFromUtf8(program, wide);
  if (!wide.empty() && wide[0] == L'/') wide = L"Z:" + wide;
  for (wchar_t& unit : wide) {
    if (unit == L'/') unit = L'\\';
  }
  return wide;
}

inline void ReadAll(HANDLE from, std::string& into) {
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0)
    into.append(buffer, got);
}

/// A started program with its standard streams joined to handles of the caller's.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& folder, HANDLE input, HANDLE output, HANDLE error) {
    std::wstring line = QuotedArgument(WindowsProgramPath(program));
    for (const std::string& argument : arguments) {
      std::wstring wide;
      if (!WideFromUtf8(argument, wide)) throw std::runtime_error("argument is not UTF-8");
      line += L" " + QuotedArgument(wide);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    const std::wstring application = WindowsProgramPath(program);
    const std::wstring directory = folder.wstring();
    // Wine under a heavy load now and then refuses a start that succeeds when asked again; a
    // program that truly cannot start fails every time.
    DWORD failure = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                           directory.c_str(), &startup, &info)) {
        failure = 0;
        break;
      }
      failure = ::GetLastError();
    }
    if (failure != 0) {
      throw std::runtime_error("cannot start " + program + " (error " + std::to_string(failure) +
                               ")");
    }
    ::CloseHandle(info.hThread);
  }
  ~ChildProcess() {
    if (info.hProcess != nullptr) {
      ::TerminateProcess(info.hProcess, 1);
      ::CloseHandle(info.hProcess);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  /// The exit code; kills the program after a generous time so that a hang fails the test.
  int Wait() {
    if (::WaitForSingleObject(info.hProcess, 240000) != WAIT_OBJECT_0) {
      ::TerminateProcess(info.hProcess, 1);
      ::WaitForSingleObject(info.hProcess, INFINITE);
    }
    DWORD code = 1;
    ::GetExitCodeProcess(info.hProcess, &code);
    ::CloseHandle(info.hProcess);
    info.hProcess = nullptr;
    return static_cast<int>(code);
  }

 private:
  PROCESS_INFORMATION info{};
};

/// An anonymous pipe whose end for the child is inheritable and whose own end is not.
struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;

  explicit Pipe(bool childReads) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!::CreatePipe(&read, &write, &inherit, 0)) throw std::runtime_error("pipe failed");
    ::SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
  }
  ~Pipe() {
    Close(read);
    Close(write);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  static void Close(HANDLE& handle) {
    if (handle != nullptr) ::CloseHandle(handle);
    handle = nullptr;
  }
};

/// Runs `program` with `arguments` in `folder`, feeding `input`, and gathers what it writes.
inline ProcessResult RunProcess(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::filesystem::path& folder, const std::string& input,
                                InputKind inputKind = InputKind::Pipe,
                                OutputKind outputKind = OutputKind::Pipe) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Pipe in(true);
  Pipe out(false);
  Pipe err(false);
  HANDLE inputHandle = in.read;
  HANDLE inputFile = nullptr;
  if (inputKind == InputKind::File) {
    const std::filesystem::path inputPath = folder / ".stdin";
    HANDLE file = ::CreateFileW(inputPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD put = 0;
    const bool written =
        file != INVALID_HANDLE_VALUE &&
        (input.empty() ||
         ::WriteFile(file, input.data(), static_cast<DWORD>(input.size()), &put, nullptr)) &&
        put == input.size();
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    if (!written) throw std::runtime_error("cannot write the input file");
    inputFile = ::CreateFileW(inputPath.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (inputFile == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open the input file");
    inputHandle = inputFile;
  }
  HANDLE outputHandle = out.write;
  HANDLE full = nullptr;
  if (outputKind == OutputKind::DevFull) {
    // Wine shows the POSIX file system as Z:, /dev/full included.
    full = ::CreateFileW(L"Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inherit, OPEN_EXISTING, 0, nullptr);
    if (full == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open Z:\\dev\\full");
    outputHandle = full;
  }
  if (outputKind == OutputKind::ClosedPipe) Pipe::Close(out.read);

  ChildProcess child(program, arguments, folder, inputHandle, outputHandle, err.write);
  Pipe::Close(in.read);
  Pipe::Close(out.write);
  Pipe::Close(err.write);
  if (inputFile != nullptr) ::CloseHandle(inputFile);
  if (full != nullptr) ::CloseHandle(full);

  ProcessResult result;
  std::thread feeder([&] {
    if (inputKind == InputKind::Pipe) {
      std::size_t done = 0;
      DWORD put = 0;
      while (done < input.size() &&
             ::WriteFile(in.write, input.data() + done,
                         static_cast<DWORD>(std::min<std::size_t>(input.size() - done, 1 << 16)),
                         &put, nullptr)) {
        done += put;
      }
    }
    // The child may stop reading early (it found an error): closing ends the feeding.
    Pipe::Close(in.write);
  });
  std::thread errors([&] { ReadAll(err.read, result.error); });
  if (out.read != nullptr) ReadAll(out.read, result.output);
  errors.join();
  result.exitCode = child.Wait();
  feeder.join();
  return result;
}

}  // namespace quillora::testing
