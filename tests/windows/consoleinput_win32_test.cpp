// quillora-restyle.exe with a real console as its standard input: Wine makes one for this
// test program (AllocConsole needs a display), and the typed keys go into its input buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/platform.h"
#include "tests/cli/runprocess.h"
#include "tests/common/testsupport.h"

namespace quillora::testing {
namespace {

/// The console of this test program, made for it, in code page 437 as cmd has it in the US.
class ConsoleInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::FreeConsole();
    ASSERT_TRUE(::AllocConsole()) << "no console: " << ::GetLastError();
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    input = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(input, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(::SetConsoleCP(437));
    ASSERT_TRUE(::SetConsoleOutputCP(437));
  }
  void TearDown() override {
    if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
    if (screen != INVALID_HANDLE_VALUE) ::CloseHandle(screen);
    ::FreeConsole();
  }

  /// The console's screen, for a child to write to and the test to read.
  HANDLE Screen() {
    if (screen == INVALID_HANDLE_VALUE) {
      SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
      screen =
          ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    }
    return screen;
  }

  /// Row `row` of the screen, without the blanks that fill it.
  std::u16string ScreenRow(int row) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(Screen(), &info)) return u"<no screen>";
    std::u16string text(static_cast<std::size_t>(info.dwSize.X), u' ');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(Screen(), reinterpret_cast<wchar_t*>(text.data()),
                                  static_cast<DWORD>(text.size()), {0, static_cast<SHORT>(row)},
                                  &read);
    text.resize(std::min<std::size_t>(read, text.size()));
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\0')) text.pop_back();
    return text;
  }

  /// Waits, within a bound that only catches a hang, until `holds` is true.
  template <typename Condition>
  bool WaitUntil(Condition holds) {
    const ULONGLONG deadline = ::GetTickCount64() + 60000;
    while (!holds()) {
      if (::GetTickCount64() > deadline) return false;
      ::Sleep(5);
    }
    return true;
  }

  /// Types `text` as key presses into the console's input buffer.
  void Type(const std::u16string& text) {
    std::vector<INPUT_RECORD> records;
    for (char16_t unit : text) {
      for (const BOOL down : {TRUE, FALSE}) {
        INPUT_RECORD record{};
        record.EventType = KEY_EVENT;
        record.Event.KeyEvent.bKeyDown = down;
        record.Event.KeyEvent.wRepeatCount = 1;
        record.Event.KeyEvent.wVirtualKeyCode = unit == u'\r' ? VK_RETURN : 0;
        record.Event.KeyEvent.uChar.UnicodeChar = static_cast<wchar_t>(unit);
        records.push_back(record);
      }
    }
    DWORD written = 0;
    ASSERT_TRUE(
        ::WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written));
    ASSERT_EQ(written, records.size());
  }

  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE screen = INVALID_HANDLE_VALUE;
};

TEST_F(ConsoleInputTest, OnlyAConsoleIsReadAsOne) {
  EXPECT_TRUE(cli::platform::IsConsoleInput(input));
  Pipe pipe(true);
  EXPECT_FALSE(cli::platform::IsConsoleInput(pipe.read));
  const TempFolder folder;
  const std::filesystem::path path = folder / "input.txt";
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(cli::platform::IsConsoleInput(file));
  ::CloseHandle(file);
  HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(nul, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(cli::platform::IsConsoleInput(nul));
  ::CloseHandle(nul);
  EXPECT_FALSE(cli::platform::IsConsoleInput(INVALID_HANDLE_VALUE));
}

TEST_F(ConsoleInputTest, TypedTextRestylesWhateverTheCodePage) {
  // Two lines, then Ctrl+Z on a line of its own ends the input as in cmd.
  Type(u"Caf\u00e9 Hello\r\u2460 \U0001D400 x\r\x1A\r");
  const TempFolder folder;
  Pipe out(false);
  Pipe err(false);
  ChildProcess child(QUILLORA_RESTYLE_PATH, {"-a", "circled", "-i"}, folder.path, input, out.write,
                     err.write);
  Pipe::Close(out.write);
  Pipe::Close(err.write);
  std::string output;
  std::string error;
  std::thread errors([&] { ReadAll(err.read, error); });
  ReadAll(out.read, output);
  errors.join();
  EXPECT_EQ(child.Wait(), 0) << error;
  EXPECT_EQ(output,
            "\u00a9\u24d0\u24d5\u00e9 \u24d7\u24d4\u24db\u24db\u24de\r\n"
            "\u2460 \U0001D400 \u24e7\r\n");
  EXPECT_EQ(error, "");
  // The console's code pages are its own, not the program's: both are as they were.
  EXPECT_EQ(::GetConsoleCP(), 437u);
  EXPECT_EQ(::GetConsoleOutputCP(), 437u);
}

// Each typed line is read only once the outcome of the one before is on screen, so the echo of
// a line never lands on an outcome.
TEST_F(ConsoleInputTest, TypedLinesAndOutcomesAlternate) {
  Type(u"first line abc\rsecond \u00e9\r\x1A\r");
  const TempFolder folder;
  ChildProcess child(QUILLORA_RESTYLE_PATH, {"-a", "circled", "-i"}, folder.path, input, Screen(),
                     Screen());
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(ScreenRow(0), u"first line abc");
  EXPECT_EQ(ScreenRow(1),
            u"\u24d5\u24d8\u24e1\u24e2\u24e3 \u24db\u24d8\u24dd\u24d4 \u24d0\u24d1\u00a9");
  EXPECT_EQ(ScreenRow(2), u"second \u00e9");
  EXPECT_EQ(ScreenRow(3), u"\u24e2\u24d4\u00a9\u24de\u24dd\u24d3 \u00e9");
}

BOOL WINAPI KeepRunning(DWORD) { return TRUE; }

class ConsoleControlTest : public ConsoleInputTest {
 protected:
  void SetUp() override {
    ConsoleInputTest::SetUp();
    // The event goes to every program of the console: this one stays.
    ASSERT_TRUE(::SetConsoleCtrlHandler(KeepRunning, TRUE));
  }
  void TearDown() override {
    ::SetConsoleCtrlHandler(KeepRunning, FALSE);
    ConsoleInputTest::TearDown();
  }
};

// Ctrl+C ends the program at once, by the status Windows gives a program it ends, and gives
// the console back the code page it had. Ctrl+Break takes the same way, but Wine sends it
// neither to the whole console nor to a process group (GenerateConsoleCtrlEvent fails).
TEST_F(ConsoleControlTest, CtrlCEndsWithItsStatusAndTheCodePageBack) {
  Type(u"abc\r");
  const TempFolder folder;
  ChildProcess child(QUILLORA_RESTYLE_PATH, {"-a", "circled", "-i"}, folder.path, input, Screen(),
                     Screen());
  // The outcome on screen: the program waits for the next line, in code page 65001.
  ASSERT_TRUE(WaitUntil([&] { return ScreenRow(1) == u"\u24d0\u24d1\u00a9"; })) << "no outcome";
  EXPECT_EQ(::GetConsoleOutputCP(), 65001u);
  ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  EXPECT_EQ(static_cast<DWORD>(child.Wait()), 0xC000013Au);
  EXPECT_EQ(::GetConsoleOutputCP(), 437u);
}

// Started as a double-click starts it, in a console of its own, the program says what it
// waits for; it waits as it did, and Ctrl+Z ends it.
TEST_F(ConsoleInputTest, InAConsoleOfItsOwnSaysWhatToTypeAndHowToEnd) {
  const TempFolder folder;
  std::wstring line = L"quillora-restyle.exe";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = Screen();
  startup.hStdError = Screen();
  PROCESS_INFORMATION child{};
  const std::wstring program = WindowsProgramPath(QUILLORA_RESTYLE_PATH);
  ASSERT_TRUE(::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                               CREATE_SUSPENDED, nullptr, folder.path.wstring().c_str(), &startup,
                               &child))
      << ::GetLastError();
  // This program leaves the console before the other runs, keeping its handles to the screen
  // and the keys: the other then finds itself alone in it.
  ::FreeConsole();
  ::ResumeThread(child.hThread);
  ::CloseHandle(child.hThread);
  const bool hinted =
      WaitUntil([&] { return ScreenRow(0).find(u"Ctrl+Z") != std::u16string::npos; });
  Type(u"\x1A\r");
  DWORD code = 1;
  if (::WaitForSingleObject(child.hProcess, 60000) != WAIT_OBJECT_0) {
    ::TerminateProcess(child.hProcess, 1);
  }
  ::GetExitCodeProcess(child.hProcess, &code);
  ::CloseHandle(child.hProcess);
  EXPECT_TRUE(hinted);
  EXPECT_EQ(ScreenRow(0),
            u"Type text to restyle, then Enter; Ctrl+Z, Enter ends (/? shows the options).");
  EXPECT_EQ(code, 0u);
}

// From a console another program shares, as from cmd, it is started on purpose: no hint.
TEST_F(ConsoleInputTest, InASharedConsoleSaysNothing) {
  Type(u"abc\r\x1A\r");
  const TempFolder folder;
  ChildProcess child(QUILLORA_RESTYLE_PATH, {}, folder.path, input, Screen(), Screen());
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(ScreenRow(0), u"abc");
}

// Text piped from cmd in the console's code page: the message says why and what to do.
TEST_F(ConsoleInputTest, PipedTextInTheCodePageNamesTheRemedy) {
  const TempFolder folder;
  // "Héllo" as cmd's echo pipes it in code page 437.
  const ProcessResult result =
      RunProcess(QUILLORA_RESTYLE_PATH, {"-s", "bold"}, folder.path, "H\x82llo\r\n");
  EXPECT_EQ(result.exitCode, 65);
  EXPECT_EQ(result.error,
            "quillora-restyle: standard input is not valid UTF-8: byte 0x82 at offset 1; text "
            "piped from a console comes in its code page (437): run chcp 65001 first, or save "
            "the text as UTF-8\n");
}

}  // namespace
}  // namespace quillora::testing
