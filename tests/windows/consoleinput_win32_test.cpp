// quillora-restyle.exe with a real console as its standard input: Wine makes one for this
// test program (AllocConsole needs a display), and the typed keys go into its input buffer.
#include <gtest/gtest.h>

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
    ::FreeConsole();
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

}  // namespace
}  // namespace quillora::testing
