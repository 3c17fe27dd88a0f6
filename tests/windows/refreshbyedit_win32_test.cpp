#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/applyalphabet.h"
#include "tests/common/testsupport.h"
#include "ui/eventloop.h"
#include "ui/refreshresult.h"
#include "ui/shutdown.h"
#include "ui/startup.h"
#include "ui/toolkit/toolkit.h"

namespace quillora {
namespace {

namespace tk = quillora::toolkit;
using tk::Control;

constexpr UINT IdleMessage = WM_APP + 11;

HWND MainWindow() { return ::FindWindowW(L"QuilloraMainWindow", L"Quillora"); }
HWND ControlWindow(Control number) {
  return ::GetDlgItem(MainWindow(), 100 + static_cast<int>(number));
}

// What the edit control itself holds, not what the backend remembers of it.
std::u16string Shown(Control number) {
  HWND control = ControlWindow(number);
  const int length = ::GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  const int copied = ::GetWindowTextW(control, text.data(), length + 1);
  return std::u16string(text.begin(), text.begin() + std::max(copied, 0));
}

std::u16string Expected() {
  return ApplyAlphabet(tk::GetText(Control::AlphabetSelector), Shown(Control::InputField),
                       tk::GetState(Control::IgnoreCaseBox) != 0);
}

// Hands every raised event to the loop's handling; the posted message comes after them all.
void HandleRaisedEvents() {
  ::PostMessageW(MainWindow(), IdleMessage, 0, 0);
  for (int guard = 0; guard < 100000; ++guard) {
    const tk::Event value = tk::WaitForEvent();
    if (value == static_cast<tk::Event>(IdleMessage)) return;
    ASSERT_TRUE(ui::HandleEvent(value));
  }
  FAIL() << "the queue never ran dry";
}

void Type(HWND field, std::u16string_view text) {
  for (const char16_t unit : text) ::SendMessageW(field, WM_CHAR, unit, 1);
}

// Alphabets whose outcomes are the halves of one character, chained steps and other scripts.
const std::vector<std::u16string> Alphabets{
    u"\U0001D4D0\U0001D4D1\U0001D4D2\U0001D4D3\U0001D4D4\U0001D4D5\U0001D4D6",
    u"BA",
    u"ΔБᄃDΣFGｻIJКᄂMПӨPQЯƧƬЦVЩXΥZ",
};

const std::vector<std::u16string> Pieces{
    u"A",          u"B",      u"ab",     u"ABBA",         u"Hello, World", u" ",
    u"\U0001D4D0", u"\xD835", u"\xDC00", u"\u00E4\u00C4", u"x\r\ny",       u"C\r\nD",
};

class RefreshByEditTest : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    std::string bytes = testing::Bom;
    for (const std::u16string& alphabet : Alphabets) bytes += testing::Le(alphabet + u"\r\n");
    testing::WriteBytes(folder / "template.txt", bytes);
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path);
    ASSERT_TRUE(ui::StartUp()) << tk::FailureReason();
    HandleRaisedEvents();
  }
  void TearDown() override {
    ui::ShutDown(0);
    std::filesystem::current_path(previous);
  }

  testing::TempFolder folder;
  std::filesystem::path previous;
};

// The result kept by the edit must always equal the restyling of the whole input, after any
// sequence of typing, deleting, pasting over a selection and undo, with new alphabets, box
// clicks and text typed into the result in between.
TEST_P(RefreshByEditTest, ResultAlwaysEqualsTheWholeInputRestyled) {
  std::mt19937 random(GetParam());
  const auto below = [&](std::size_t bound) {
    return bound == 0 ? std::size_t{0} : static_cast<std::size_t>(random() % bound);
  };
  const auto piece = [&] { return Pieces[below(Pieces.size())]; };
  HWND input = ControlWindow(Control::InputField);
  HWND result = ControlWindow(Control::ResultField);
  HWND selector = ControlWindow(Control::AlphabetSelector);
  HWND box = ControlWindow(Control::IgnoreCaseBox);
  std::string done;
  bool typedIntoResult = false;
  for (int step = 0; step < 120; ++step) {
    const int edits = below(5) == 0 ? 2 : 1;
    for (int edit = 0; edit < edits; ++edit) {
      const std::size_t length = Shown(Control::InputField).size();
      const std::size_t from = below(length + 1);
      const std::size_t to = below(2) == 0 ? from : below(length + 1);
      ::SendMessageW(input, EM_SETSEL, from, static_cast<LPARAM>(to));
      // After text typed into the result, an edit of the input, whose refresh must show
      // the whole outcome again.
      const std::size_t kind = typedIntoResult ? 0 : below(10);
      if (kind != 9) typedIntoResult = false;
      switch (kind) {
        case 0:
        case 1:
          done += "type; ";
          Type(input, piece());
          break;
        case 2:
          done += "Enter; ";
          Type(input, u"\r");
          break;
        case 3:
          done += "Backspace; ";
          Type(input, u"\b");
          break;
        case 4:
          done += "Delete; ";
          ::SendMessageW(input, WM_KEYDOWN, VK_DELETE, 1);
          ::SendMessageW(input, WM_KEYUP, VK_DELETE, 1);
          break;
        case 5:
        case 6: {
          // What a paste does inside the control: the selection replaced, one undo step.
          done += "paste; ";
          const std::u16string pasted = piece() + piece();
          const std::wstring wide(pasted.begin(), pasted.end());
          ::SendMessageW(input, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide.c_str()));
          break;
        }
        case 7:
          done += "undo; ";
          ::SendMessageW(input, WM_UNDO, 0, 0);
          break;
        case 8:
          if (below(2) == 0) {
            done += "next alphabet; ";
            const LRESULT selected = ::SendMessageW(selector, CB_GETCURSEL, 0, 0);
            ::SendMessageW(
                selector, CB_SETCURSEL,
                static_cast<WPARAM>((selected + 1) % static_cast<LRESULT>(Alphabets.size())), 0);
            // What the list tells its parent when the user picks an entry.
            ::SendMessageW(MainWindow(), WM_COMMAND, MAKEWPARAM(102, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(selector));
          } else {
            done += "box; ";
            ::SendMessageW(box, BM_CLICK, 0, 0);
          }
          break;
        default:
          done += "typed into the result; ";
          ::SendMessageW(result, EM_SETSEL, 0, 0);
          Type(result, piece());
          typedIntoResult = true;
          break;
      }
    }
    HandleRaisedEvents();
    ASSERT_FALSE(HasFatalFailure());
    // Text typed into the result stays there until the next refresh.
    if (typedIntoResult) continue;
    ASSERT_EQ(Shown(Control::ResultField), Expected())
        << "seed " << GetParam() << " after " << done;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RefreshByEditTest, ::testing::Range(1u, 9u));

}  // namespace
}  // namespace quillora
