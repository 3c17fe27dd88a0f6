// The window's first run: without a template, the alphabet list's tip names the folder
// template.txt is read from.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: the common-controls header builds on its types.
#include <commctrl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/common/testsupport.h"
#include "ui/shutdown.h"
#include "ui/startup.h"
#include "ui/toolkit/toolkit.h"

namespace quillora {
namespace {

using toolkit::Control;

// Starts the real window in a temporary working folder and compares the tip over the alphabet list
// with the text each case expects. The fixture enters the folder, the test body puts the case's
// template.txt in place, and only then does start-up run. The tip is read back from the live
// window with Win32 messages, so the check covers what the control holds.
HWND MainWindow() { return ::FindWindowW(L"QuilloraMainWindow", L"Quillora"); }

// The text the shared tool tip shows over the alphabet list; empty when it has none.
std::wstring TipOverTheList() {
  HWND tip = nullptr;
  for (HWND candidate = ::FindWindowW(TOOLTIPS_CLASSW, nullptr); candidate != nullptr;
       candidate = ::FindWindowExW(nullptr, candidate, TOOLTIPS_CLASSW, nullptr)) {
    // Tool tips are top-level windows and other programs may have their own, so the owner tells
    // which one belongs to this window.
    if (::GetWindow(candidate, GW_OWNER) == MainWindow()) tip = candidate;
  }
  if (tip == nullptr) return L"";
  std::wstring text(1024, L'\0');
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = MainWindow();
  tool.uId = reinterpret_cast<UINT_PTR>(
      ::GetDlgItem(MainWindow(), 100 + static_cast<int>(Control::AlphabetSelector)));
  tool.lpszText = text.data();
  ::SendMessageW(tip, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
  // Going through c_str() cuts the string at the first null; the whole 1024-unit buffer would
  // never equal the expected text.
  return text.c_str();
}

std::wstring CurrentFolder() {
  // With no buffer the call returns the length including the null, with one the length without it:
  // for C:\a, 5 and then 4, so the resize drops the null.
  std::wstring folder(::GetCurrentDirectoryW(0, nullptr), L'\0');
  folder.resize(::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  return folder;
}

enum class Found { Nothing, Template, EmptyTemplate, Folder };

struct FirstRunCase {
  const char* name;
  Found found;
  bool tip;
};

void PrintTo(const FirstRunCase& row, std::ostream* out) { *out << row.name; }

class FirstRunTest : public ::testing::TestWithParam<FirstRunCase> {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path);
  }
  void TearDown() override {
    ui::ShutDown(0);
    // Windows does not delete a folder that is a process's working directory, so the test leaves
    // it before the fixture's members are destroyed.
    std::filesystem::current_path(previous);
  }

  testing::TempFolder folder;
  std::filesystem::path previous;
};

TEST_P(FirstRunTest, ListTipNamesTheTemplateFolderOnlyWhenTheBuiltInsShow) {
  const FirstRunCase& row = GetParam();
  const std::filesystem::path file = folder / "template.txt";
  switch (row.found) {
    case Found::Nothing:
      break;
    case Found::Template:
      testing::WriteBytes(file, testing::TemplateBytes({u"BA"}));
      break;
    case Found::EmptyTemplate:
      testing::WriteBytes(file, "");
      break;
    case Found::Folder:
      // The name exists but is no readable file, and the tip is expected just as if nothing were
      // there.
      std::filesystem::create_directory(file);
      break;
  }
  ASSERT_TRUE(ui::StartUp()) << toolkit::FailureReason();
  const std::wstring expected =
      row.tip ? L"built-in alphabets; template.txt is read from " + CurrentFolder() : L"";
  EXPECT_EQ(TipOverTheList(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FirstRunTest,
    ::testing::Values(FirstRunCase{"NoTemplate", Found::Nothing, true},
                      FirstRunCase{"TemplateLines", Found::Template, false},
                      // Opened though empty: the file's list of none, nothing built in to explain.
                      FirstRunCase{"EmptyTemplate", Found::EmptyTemplate, false},
                      FirstRunCase{"FolderOfThatName", Found::Folder, true}),
    [](const ::testing::TestParamInfo<FirstRunCase>& row) { return row.param.name; });

}  // namespace
}  // namespace quillora
