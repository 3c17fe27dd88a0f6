/*
 * Checks the toolkit's Win32 backend against the real windows it makes: their styles, places, tool
 * tips, accessible names, focus order and the events its loop returns. ToolkitTest opens the main
 * window with four controls for a case, and the parameterised fixtures derive from it, taking one
 * table row per case. A case acts through toolkit calls, posted messages or SendInput, then calls
 * RunUntilIdle, which pumps WaitForEvent until the queue is dry and lists the returns as Returned
 * values. Queued input has no effect until that pump runs, so state is read after it. The helpers
 * find controls through openedWindow, which SetUp fills and TearDown clears.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: the common-controls and theme headers build on its types.
#include <commctrl.h>
#include <objbase.h>
#include <uxtheme.h>
// initguid.h first: this file holds the accessibility GUIDs it uses.
#include <initguid.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ui/toolkit/toolkit.h"

namespace quillora::toolkit {
namespace {

using enum Control;
using enum Event;
using enum EventType;
using enum FieldOption;
using enum WindowOption;

// Shared by both text fields. No read-only option is among them, and the control table checks that
// ES_READONLY is absent from both.
const FieldOptions Fields =
    MultiLine | VerticalScrollBar | HorizontalScrollBar | AutoVerticalScroll;
// Lies in the WM_APP range, which the system leaves to applications, so no system message can be
// mistaken for the end of a drain.
constexpr UINT IdleMessage = WM_APP + 9;

// One return of WaitForEvent. Plain messages and close reports carry -1 in control and type, so
// they cannot equal a control's report even if the value were the same.
struct Returned {
  std::int32_t value;
  int control;
  int type;
  // Compares all three fields, which lets whole vectors of returns be checked with EXPECT_EQ.
  bool operator==(const Returned&) const = default;
};

// GoogleTest finds this by argument lookup and prints the three numbers in a failure instead of
// raw bytes.
void PrintTo(const Returned& returned, std::ostream* out) {
  *out << "{" << returned.value << ", " << returned.control << ", " << returned.type << "}";
}

// Builds the expected entry for an ordinary window message, which RunUntilIdle records in the same
// form.
Returned Message(UINT message) { return {static_cast<std::int32_t>(message), -1, -1}; }
Returned ControlReport(Control control, EventType type) {
  return {static_cast<std::int32_t>(ControlEvent), static_cast<int>(control),
          static_cast<int>(type)};
}
const Returned CloseReport{static_cast<std::int32_t>(CloseWindowEvent), -1, -1};

// The window the current case opened (never another program's window of the same class).
HWND openedWindow = nullptr;

// Null outside SetUp and TearDown, because TearDown resets the variable.
HWND MainWindow() { return openedWindow; }

// A control's child identifier is 100 plus its enum value, so the backend must number its windows
// the same way. The result is null when no such child exists.
HWND ControlWindow(Control number) {
  return ::GetDlgItem(MainWindow(), 100 + static_cast<int>(number));
}

// The buffer starts zeroed, so a failed call gives an empty string.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

// Builds the window as the program's start-up does, and takes it down afterwards.
class ToolkitTest : public ::testing::Test {
 protected:
  // The order matters: the window must exist before its controls, and the controls' creation order
  // is what the sibling and Tab tests expect. Names and tips refer to controls already made.
  void SetUp() override {
    ::SetCursorPos(0, 0);  // keeps tool tips from popping up under a stray pointer
    // A failed ASSERT leaves SetUp at once. GoogleTest then skips the case's body but still runs
    // TearDown.
    ASSERT_TRUE(Initialize({.name = "quillora", .desktopId = u"", .icon = 1})) << FailureReason();
    ASSERT_TRUE(
        OpenWindow({0, 0, 640, 480}, u"Quillora", TitleBar | SystemMenu | MinimizeButton | Centred))
        << FailureReason();
    // Set before the first RunUntilIdle, whose timer callback posts its end marker to this window.
    openedWindow = ::FindWindowW(L"QuilloraMainWindow", L"Quillora");
    // Rectangles here are left, top, width and height: 20 + 620 puts the right edge at 640, the
    // client area's width.
    CreateDropDownList(AlphabetSelector, {20, 0, 620, 20});
    CreateCheckBox(IgnoreCaseBox, {0, 0, 20, 20}, u"");
    CreateTextField(InputField, {0, 20, 640, 230}, u"", Fields);
    // Starts where the input field ends (20 + 230 = 250) and reaches 500, which is 20 pixels past
    // the 480-pixel client area.
    CreateTextField(ResultField, {0, 250, 640, 250}, u"", Fields);
    SetAccessibleName(AlphabetSelector, u"alphabet");
    SetAccessibleName(IgnoreCaseBox, u"no case sensitive");
    SetAccessibleName(InputField, u"type text");
    SetAccessibleName(ResultField, u"result");
    // The selector gets a name but no tip, so the tool count is three and its accessible
    // description is expected to be empty.
    AttachToolTip(InputField, u"type text");
    AttachToolTip(ResultField, u"result");
    AttachToolTip(IgnoreCaseBox, u"no case sensitive");
    // Drained here so that the lists a case collects begin with its own messages.
    RunUntilIdle();  // start-up's own messages
  }
  // The tip is owned by the main window, and destroying an owner destroys what it owns, so the tip
  // goes first while its handle is still valid.
  void TearDown() override {
    DestroyToolTip();
    DestroyWindow();
    Release();
    openedWindow = nullptr;
  }

  // Every wait's return until the queue has run dry. A timer message is only made when
  // no other message waits, so its arrival means everything before it was handled.
  static std::vector<Returned> RunUntilIdle() {
    ::SetTimer(nullptr, 0, USER_TIMER_MINIMUM, [](HWND, UINT, UINT_PTR timer, DWORD) {
      ::KillTimer(nullptr, timer);
      ::PostMessageW(MainWindow(), IdleMessage, 0, 0);
    });
    // The callback removes its own timer and so posts IdleMessage once; that post, not the timer
    // message, is what ends the loop below.
    std::vector<Returned> returned;
    // The guard counts returns, not time: a flood of messages ends in a failure rather than an
    // endless loop.
    for (int guard = 0; guard < 100000; ++guard) {
      const Event value = WaitForEvent();
      if (value == static_cast<Event>(IdleMessage)) return returned;
      // The two getters take no argument and speak of the current event, so they are read before
      // the next wait.
      if (value == ControlEvent) {
        returned.push_back(ControlReport(EventControl(), CurrentEventType()));
      } else if (value == CloseWindowEvent) {
        returned.push_back(CloseReport);
      } else if (value != static_cast<Event>(WM_TIMER)) {
        // Timer messages are left out because the drain's own timer makes one, which would
        // otherwise show up in the list.
        returned.push_back(Message(static_cast<UINT>(value)));
      }
    }
    // A non-fatal failure: the caller still gets what was collected so far.
    ADD_FAILURE() << "the queue never ran dry";
    return returned;
  }

  // Keeps the order and the duplicates, so comparing with an empty vector proves that no control
  // or close event was raised.
  static std::vector<Returned> EventsOnly(const std::vector<Returned>& all) {
    std::vector<Returned> events;
    for (const Returned& r : all) {
      if (r.value == static_cast<std::int32_t>(ControlEvent) ||
          r.value == static_cast<std::int32_t>(CloseWindowEvent)) {
        events.push_back(r);
      }
    }
    return events;
  }

  // Presses the keys in the given order and releases them in reverse. {VK_SHIFT, VK_TAB} becomes
  // four inputs: Shift down, Tab down, Tab up, Shift up, so Shift is held for the whole of Tab.
  // One SendInput call keeps other input from falling in between. It only queues the keys; the
  // caller must pump before looking at the effect.
  static void Press(std::vector<WORD> keys) {
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = key;
      inputs.push_back(input);
    }
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = *it;
      input.ki.dwFlags = KEYEVENTF_KEYUP;
      inputs.push_back(input);
    }
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  }

  // Gives -1 when nothing, or something other than the four controls, has this thread's focus. The
  // null test matters because a missing control also looks up as null and would match.
  static int FocusedControl() {
    HWND focus = ::GetFocus();
    for (const Control number : {InputField, ResultField, AlphabetSelector, IgnoreCaseBox}) {
      if (focus != nullptr && focus == ControlWindow(number)) return static_cast<int>(number);
    }
    return -1;
  }
};

TEST_F(ToolkitTest, WindowHasAFixedClientAreaCentredOnTheScreen) {
  HWND main = MainWindow();
  ASSERT_EQ(::FindWindowW(L"QuilloraMainWindow", L"Quillora"), main);
  RECT client{};
  ::GetClientRect(main, &client);
  // The requested 640 by 480 is the client area; the frame and title bar are added outside it.
  EXPECT_EQ(client.right - client.left, 640);
  EXPECT_EQ(client.bottom - client.top, 480);

  const LONG_PTR style = ::GetWindowLongPtrW(main, GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  // Without a sizing frame and a maximise box the user cannot change the size.
  EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
  EXPECT_EQ(::GetMenu(main), nullptr);

  RECT outer{};
  ::GetWindowRect(main, &outer);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  EXPECT_GT(height, 480) << "the title bar comes on top of the client area";
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  // The size is capped at the screen's before centring, so a window larger than the screen starts
  // at 0 and not at a negative place. With a 1024-pixel screen and a 646-pixel window the left
  // edge is (1024 - 646) / 2 = 189.
  EXPECT_EQ(outer.left, (screenWidth - std::min(width, screenWidth)) / 2);
  EXPECT_EQ(outer.top, (screenHeight - std::min(height, screenHeight)) / 2);

  wchar_t title[32] = {};
  ::GetWindowTextW(main, title, 32);
  EXPECT_STREQ(title, L"Quillora");
  // A window class names a system colour as its index plus one, since index 0 would otherwise look
  // like no brush.
  EXPECT_EQ(::GetClassLongPtrW(main, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
  EXPECT_EQ(reinterpret_cast<HCURSOR>(::GetClassLongPtrW(main, GCLP_HCURSOR)),
            ::LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_NE(::GetClassLongPtrW(main, GCLP_HICON), 0) << "icon 1 was not found";
  EXPECT_TRUE(::IsWindowVisible(main));
  EXPECT_EQ(FocusedControl(), -1) << "start-up gives no control the focus";
}

// One control's expectations: bits in styles and exStyles must be set, those in absent must be
// clear, and a 0 asks for nothing. The bounds are edges in client coordinates, not the width and
// height that SetUp passes.
struct ControlCase {
  const char* name;
  Control number;
  const wchar_t* className;
  LONG_PTR styles;
  LONG_PTR absent;
  LONG_PTR exStyles;
  RECT bounds;
};

void PrintTo(const ControlCase& row, std::ostream* out) { *out << row.name; }

// Inherits the whole set-up, so each row is checked in a newly opened window.
class ControlTest : public ToolkitTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlTest, HasItsClassStylesFontAndPlace) {
  const ControlCase& row = GetParam();
  HWND control = ControlWindow(row.number);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(ClassOf(control), row.className);
  const LONG_PTR style = ::GetWindowLongPtrW(control, GWL_STYLE);
  // WS_TABSTOP is required of every row because the Tab tests expect to reach all four controls.
  EXPECT_EQ(style & (row.styles | WS_CHILD | WS_VISIBLE | WS_TABSTOP),
            row.styles | WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  EXPECT_EQ(style & row.absent, 0);
  EXPECT_EQ(::GetWindowLongPtrW(control, GWL_EXSTYLE) & row.exStyles, row.exStyles);
  EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)),
            static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));

  // GetWindowRect answers in screen coordinates. A RECT has the layout of two POINTs, hence the
  // count of 2 in the mapping to the main window's client area.
  RECT bounds{};
  ::GetWindowRect(control, &bounds);
  ::MapWindowPoints(HWND_DESKTOP, MainWindow(), reinterpret_cast<POINT*>(&bounds), 2);
  EXPECT_EQ(bounds.left, row.bounds.left);
  EXPECT_EQ(bounds.top, row.bounds.top);
  EXPECT_EQ(bounds.right, row.bounds.right);
  EXPECT_EQ(bounds.bottom, row.bounds.bottom);
}

// The bounds follow from SetUp's sizes: the input field at top 20 with height 230 ends at 250. The
// closing lambda turns the row's name into the test's name, so it must be unique and hold only
// characters GoogleTest allows.
INSTANTIATE_TEST_SUITE_P(
    StartUp, ControlTest,
    ::testing::Values(
        // The combo box hands its scroll bar style on to its list (checked below).
        ControlCase{"AlphabetSelector",
                    AlphabetSelector,
                    L"ComboBox",
                    CBS_DROPDOWNLIST,
                    CBS_SORT,
                    0,
                    {20, 0, 640, 20}},
        ControlCase{
            "IgnoreCaseBox", IgnoreCaseBox, L"Button", BS_AUTOCHECKBOX, 0, 0, {0, 0, 20, 20}},
        ControlCase{"InputField",
                    InputField,
                    L"Edit",
                    ES_MULTILINE | WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                    ES_READONLY,
                    WS_EX_CLIENTEDGE,
                    {0, 20, 640, 250}},
        ControlCase{"ResultField",
                    ResultField,
                    L"Edit",
                    ES_MULTILINE | WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                    ES_READONLY,
                    WS_EX_CLIENTEDGE,
                    // Its lowest 20 pixels lie below the client area, cut off.
                    {0, 250, 640, 500}}),
    [](const ::testing::TestParamInfo<ControlCase>& row) { return row.param.name; });

// The result field's horizontal scroll bar is cut off; the caret still scrolls it sideways.
TEST_F(ToolkitTest, FieldsScrollSidewaysWithTheCaret) {
  for (const Control number : {InputField, ResultField}) {
    // One unbroken line far wider than the field, so showing its end requires sideways scrolling.
    SetText(number, std::u16string(2000, u'W'));
    ::SetFocus(ControlWindow(number));
    Press({VK_END});
    RunUntilIdle();
    EXPECT_GT(::GetScrollPos(ControlWindow(number), SB_HORZ), 0) << static_cast<int>(number);
    Press({VK_HOME});
    RunUntilIdle();
    EXPECT_EQ(::GetScrollPos(ControlWindow(number), SB_HORZ), 0) << static_cast<int>(number);
    // Still one line: the field scrolled instead of wrapping the text, which is what
    // ES_AUTOHSCROLL does for a multi-line edit.
    EXPECT_EQ(::SendMessageW(ControlWindow(number), EM_GETLINECOUNT, 0, 0), 1);
  }
}

// What a screen reader asks of a window through the platform's accessibility API.
struct Accessible {
  // The fields keep these defaults when the object does not supply a value, so a failed query
  // shows up as an empty name and role 0.
  std::wstring name;
  std::wstring description;
  long role = 0;
};

// Asks the window's client object for its name, description and role. The caller owns the returned
// strings and the object reference, so both are released here; SysFreeString accepts null.
Accessible AccessibleOf(HWND window) {
  Accessible found;
  IAccessible* object = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&object)))) {
    return found;
  }
  // CHILDID_SELF asks about the object itself instead of one of its children.
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  if (object->get_accName(self, &text) == S_OK && text != nullptr) found.name = text;
  ::SysFreeString(text);
  // Reset because the first string has been freed: if the next call failed without writing, the
  // old pointer would be freed twice.
  text = nullptr;
  if (object->get_accDescription(self, &text) == S_OK && text != nullptr) found.description = text;
  ::SysFreeString(text);
  VARIANT role{};
  // A role may also come back as a string, so the type is checked before lVal is read.
  if (object->get_accRole(self, &role) == S_OK && role.vt == VT_I4) found.role = role.lVal;
  object->Release();
  return found;
}

// The description is the tip's text, and empty for the control without a tip.
struct AccessibleCase {
  const char* name;
  Control number;
  const wchar_t* accessibleName;
  const wchar_t* description;
  long role;
};

void PrintTo(const AccessibleCase& row, std::ostream* out) { *out << row.name; }

class AccessibleTest : public ToolkitTest, public ::testing::WithParamInterface<AccessibleCase> {};

// Why the platform's accessibility does not keep a name given to a window; empty when it
// does. Wine's oleacc has IAccPropServices but does not hand the names on.
std::string NamesNotKept() {
  // A hidden window of its own, so the probe does not touch the names of the controls under test.
  HWND scratch = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
  IAccPropServices* services = nullptr;
  std::ostringstream why;
  HRESULT result = ::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IAccPropServices, reinterpret_cast<void**>(&services));
  if (FAILED(result)) {
    why << "no IAccPropServices (HRESULT 0x" << std::hex << static_cast<unsigned long>(result)
        << ")";
  } else {
    // The name is set and then read back through the same path the test uses, because a successful
    // HRESULT alone does not show that the name arrives.
    result = services->SetHwndPropStr(scratch, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                      PROPID_ACC_NAME, L"probe");
    const std::wstring shown = AccessibleOf(scratch).name;
    if (FAILED(result) || shown != L"probe") {
      why << "SetHwndPropStr gave HRESULT 0x" << std::hex << static_cast<unsigned long>(result)
          << " and the name read back has " << std::dec << shown.size() << " characters";
    }
    // Clears the property while the window still exists, since it is attached to the window's
    // handle.
    services->ClearHwndProps(scratch, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                             &PROPID_ACC_NAME, 1);
    services->Release();
  }
  ::DestroyWindow(scratch);
  return why.str();
}

TEST_P(AccessibleTest, ControlsHaveNamesAndTheTipsDescribeThem) {
  const AccessibleCase& row = GetParam();
  // Skips instead of failing when the platform loses names, and puts the probe's finding in the
  // skip message.
  if (const std::string why = NamesNotKept(); !why.empty()) {
    GTEST_SKIP() << "this platform keeps no accessible names given to windows: " << why;
  }
  const Accessible shown = AccessibleOf(ControlWindow(row.number));
  EXPECT_EQ(shown.name, row.accessibleName);
  EXPECT_EQ(shown.description, row.description);
  EXPECT_EQ(shown.role, row.role);
  EXPECT_EQ(AccessibleOf(MainWindow()).name, L"Quillora");
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, AccessibleTest,
    ::testing::Values(
        AccessibleCase{"AlphabetSelector", AlphabetSelector, L"alphabet", L"",
                       ROLE_SYSTEM_COMBOBOX},
        AccessibleCase{"IgnoreCaseBox", IgnoreCaseBox, L"no case sensitive", L"no case sensitive",
                       ROLE_SYSTEM_CHECKBUTTON},
        AccessibleCase{"InputField", InputField, L"type text", L"type text", ROLE_SYSTEM_TEXT},
        AccessibleCase{"ResultField", ResultField, L"result", L"result", ROLE_SYSTEM_TEXT}),
    [](const ::testing::TestParamInfo<AccessibleCase>& row) { return row.param.name; });

// Walks the main window's children in sibling order, the order dialog-style Tab navigation
// follows. The tool tip does not appear because it is an owned popup, not a child.
TEST_F(ToolkitTest, ControlsFollowTheirCreationOrder) {
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(MainWindow(), GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  EXPECT_EQ(children,
            (std::vector<HWND>{ControlWindow(AlphabetSelector), ControlWindow(IgnoreCaseBox),
                               ControlWindow(InputField), ControlWindow(ResultField)}));
}

// Measures from the closed control's top to the opened list's bottom. The tolerance of 30 accepts
// 20 to 80 with visual styles and 320 to 380 without, so one case cannot pass for the other.
TEST_F(ToolkitTest, OpenedListHeightFollowsVisualStyles) {
  HWND selector = ControlWindow(AlphabetSelector);
  RECT closed{};
  ::GetWindowRect(selector, &closed);
  RECT dropped{};
  ::SendMessageW(selector, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  // The manifest loads the version-6 controls, so themes alone decide here.
  const bool styled = ::IsThemeActive() && ::IsAppThemed();
  // Platforms measure the opened list from different edges; the two heights lie far apart.
  EXPECT_NEAR(dropped.bottom - closed.top, styled ? 50 : 350, 30);
}

TEST_F(ToolkitTest, OpenedListScrollsWhenEntriesDoNotFit) {
  for (int i = 0; i < 40; ++i) AppendEntry(AlphabetSelector, -1, u"entry");
  SelectEntry(AlphabetSelector, 0);
  HWND selector = ControlWindow(AlphabetSelector);
  ::SendMessageW(selector, CB_SHOWDROPDOWN, TRUE, 0);
  COMBOBOXINFO parts{};
  // GetComboBoxInfo fails unless the structure's size is filled in first.
  parts.cbSize = sizeof(parts);
  ASSERT_TRUE(::GetComboBoxInfo(selector, &parts));
  // The drop-down list is a separate window, so the scroll bar style is looked for there and not
  // on the combo box.
  EXPECT_EQ(::GetWindowLongPtrW(parts.hwndList, GWL_STYLE) & WS_VSCROLL, WS_VSCROLL);
  ::SendMessageW(selector, CB_SHOWDROPDOWN, FALSE, 0);
  // Filling, selecting from code, opening and closing must not look like a choice by the user.
  EXPECT_EQ(EventsOnly(RunUntilIdle()), std::vector<Returned>{});
}

TEST_F(ToolkitTest, OneSharedToolTipServesThreeControls) {
  // This may be another window's tip, so the loop goes through the top-level tips for one owned by
  // the main window. If none is, the first one found stays and the owner check below fails.
  HWND tip = ::FindWindowW(TOOLTIPS_CLASSW, nullptr);
  for (HWND candidate = tip; candidate != nullptr;
       candidate = ::FindWindowExW(nullptr, candidate, TOOLTIPS_CLASSW, nullptr)) {
    if (::GetWindow(candidate, GW_OWNER) == MainWindow()) tip = candidate;
  }
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(::GetWindow(tip, GW_OWNER), MainWindow());
  const LONG_PTR style = ::GetWindowLongPtrW(tip, GWL_STYLE);
  EXPECT_EQ(style & (WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX),
            WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX);
  EXPECT_EQ(::GetWindowLongPtrW(tip, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);

  // Attaching again replaces the tip instead of adding a tool.
  AttachToolTip(ResultField, u"result & more");
  // The input field, result field and check box make three; a second tool for the result field
  // would make four.
  EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 3);

  struct Expected {
    Control number;
    const wchar_t* text;
  };
  for (const Expected& expected :
       {Expected{InputField, L"type text"}, Expected{ResultField, L"result & more"},
        Expected{IgnoreCaseBox, L"no case sensitive"}, Expected{AlphabetSelector, L""}}) {
    wchar_t text[80] = {};
    TTTOOLINFOW tool{};
    // This size ends before the structure's last member, lpReserved.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = MainWindow();
    // With TTF_IDISHWND a tool is identified by its control's window handle, so the lookup needs
    // the same handle and parent.
    tool.uId = reinterpret_cast<UINT_PTR>(ControlWindow(expected.number));
    tool.lpszText = text;
    const bool found = ::SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool));
    // An empty text stands for a control that must have no tool at all, as with the selector.
    EXPECT_EQ(found, expected.text[0] != L'\0') << static_cast<int>(expected.number);
    if (found) {
      // TTF_SUBCLASS lets the tip watch the control's mouse messages itself, without the program
      // relaying them.
      EXPECT_EQ(tool.uFlags & (TTF_IDISHWND | TTF_SUBCLASS), TTF_IDISHWND | TTF_SUBCLASS);
      ::SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
      // The ampersand in the replaced text must survive, which is what TTS_NOPREFIX is for.
      EXPECT_STREQ(text, expected.text);
    }
  }
}

// The toolkit suite holds what every backend shares; an edit's line breaks are CR LF.
TEST_F(ToolkitTest, LineBreaksComeBackAsTheEditHoldsThem) {
  SetText(ResultField, u"line one\r\nline two");
  EXPECT_EQ(GetText(ResultField), u"line one\r\nline two");
  // Text set by the program must not be reported as a change made by the user.
  EXPECT_EQ(EventsOnly(RunUntilIdle()), std::vector<Returned>{});
}

// Each message returns once, then each event it raised once, in order.
TEST_F(ToolkitTest, UserActionsBecomeEventsAfterTheirMessage) {
  AppendEntry(AlphabetSelector, -1, u"one");
  AppendEntry(AlphabetSelector, -1, u"two");
  SelectEntry(AlphabetSelector, 0);
  // Clears what filling the list left behind, since the loop below expects the action's message to
  // be the first return.
  RunUntilIdle();

  // A message to post and the single event it must lead to.
  struct Action {
    UINT message;
    Control control;
    WPARAM wParam;
    Returned event;
  };
  for (const Action& action :
       {Action{BM_CLICK, IgnoreCaseBox, 0, ControlReport(IgnoreCaseBox, TypeClick)},
        Action{WM_KEYDOWN, AlphabetSelector, VK_DOWN,
               ControlReport(AlphabetSelector, TypeChange)}}) {
    ::PostMessageW(ControlWindow(action.control), action.message, action.wParam, 0);
    const std::vector<Returned> returned = RunUntilIdle();
    ASSERT_FALSE(returned.empty());
    EXPECT_EQ(returned.front(), Message(action.message));
    // Exactly one event, so a notification reported twice fails here.
    EXPECT_EQ(EventsOnly(returned), std::vector<Returned>{action.event});
  }
  EXPECT_EQ(GetState(IgnoreCaseBox), 1);
  // The Down key moved the selection from entry 0 to entry 1.
  EXPECT_EQ(GetText(AlphabetSelector), u"two");

  ::PostMessageW(ControlWindow(InputField), WM_CHAR, L'q', 0);
  std::vector<Returned> typed = EventsOnly(RunUntilIdle());
  // Looks for the change among the events instead of comparing the whole list, so other events may
  // accompany it.
  EXPECT_NE(std::find(typed.begin(), typed.end(), ControlReport(InputField, TypeChange)),
            typed.end());
  EXPECT_EQ(GetText(InputField), u"q");
}

TEST_F(ToolkitTest, CloseRequestIsReportedAndLeavesTheWindow) {
  ::PostMessageW(MainWindow(), WM_CLOSE, 0, 0);
  ::PostMessageW(MainWindow(), WM_NULL, 0, 0);
  const std::vector<Returned> returned = RunUntilIdle();
  // Guards the range below, which takes the first three returns.
  ASSERT_GE(returned.size(), 3u);
  // WM_NULL was already queued behind WM_CLOSE, so finding the report between them shows that a
  // raised event is returned before the next message is fetched.
  EXPECT_EQ(std::vector<Returned>(returned.begin(), returned.begin() + 3),
            (std::vector<Returned>{Message(WM_CLOSE), CloseReport, Message(WM_NULL)}));
  // The close request is reported, and destroying the window is left to the program.
  EXPECT_TRUE(::IsWindow(MainWindow()));
}

// A message that happens to carry the loop's event numbers must not pass for an event.
TEST_F(ToolkitTest, MessagesNumberedLikeEventsAreNotEvents) {
  ::PostMessageW(MainWindow(), static_cast<UINT>(ControlEvent), 0, 0);
  ::PostMessageW(MainWindow(), static_cast<UINT>(CloseWindowEvent), 0, 0);
  // If such a message came back under its own number, RunUntilIdle would record it as a control or
  // close event, which these checks catch.
  for (const Returned& returned : RunUntilIdle()) {
    EXPECT_NE(returned.value, static_cast<std::int32_t>(ControlEvent));
    EXPECT_NE(returned.value, static_cast<std::int32_t>(CloseWindowEvent));
  }
}

// Each inner list is one chord for Press, and the chords are played one after another.
struct FocusCase {
  const char* name;
  std::vector<std::vector<WORD>> presses;
  Control focused;
};

void PrintTo(const FocusCase& row, std::ostream* out) { *out << row.name; }

class FocusTest : public ToolkitTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusTest, TabAndShiftTabCycleInCreationOrder) {
  // Gives the input field something to lose: a Tab that reached it as a character would insert
  // itself or replace selected text.
  SetText(InputField, u"kept");
  for (const auto& press : GetParam().presses) {
    Press(press);
    // Pumped after each chord, so the focus has moved before the next keys are queued.
    RunUntilIdle();
  }
  EXPECT_EQ(FocusedControl(), static_cast<int>(GetParam().focused));
  EXPECT_EQ(GetText(InputField), u"kept") << "Tab reached a text field";
  EXPECT_EQ(GetText(ResultField), u"") << "Tab reached a text field";
}

const std::vector<WORD> Tab{VK_TAB};
// Shift comes first, because Press holds the earlier keys while it sends the later ones.
const std::vector<WORD> ShiftTab{VK_SHIFT, VK_TAB};

// From no focus, five Tabs visit the selector, check box, input field and result field, then the
// selector again. A first Shift+Tab starts at the other end, with the result field. Ctrl+Tab after
// one Tab must leave the selector focused.
INSTANTIATE_TEST_SUITE_P(
    Keys, FocusTest,
    ::testing::Values(FocusCase{"FirstTab", {Tab}, AlphabetSelector},
                      FocusCase{"FirstShiftTab", {ShiftTab}, ResultField},
                      FocusCase{"TwoTabs", {Tab, Tab}, IgnoreCaseBox},
                      FocusCase{"ThreeTabs", {Tab, Tab, Tab}, InputField},
                      FocusCase{"TabOutOfInputField", {Tab, Tab, Tab, Tab}, ResultField},
                      FocusCase{"TabWrapsAround", {Tab, Tab, Tab, Tab, Tab}, AlphabetSelector},
                      FocusCase{"ShiftTabWrapsAround", {Tab, ShiftTab}, ResultField},
                      FocusCase{"ShiftTabOutOfResultField", {ShiftTab, ShiftTab}, InputField},
                      FocusCase{
                          "CtrlTabIsNotTaken", {Tab, {VK_CONTROL, VK_TAB}}, AlphabetSelector}),
    [](const ::testing::TestParamInfo<FocusCase>& row) { return row.param.name; });

TEST_F(ToolkitTest, EnterStartsANewLineInAField) {
  // Three Tabs from no focus lead to the input field, past the selector and the check box.
  for (int i = 0; i < 3; ++i) Press(Tab);
  RunUntilIdle();
  ASSERT_EQ(FocusedControl(), static_cast<int>(InputField));
  // This is a virtual key code, so without Shift it types a small a.
  Press({'A'});
  Press({VK_RETURN});
  Press({'B'});
  std::vector<Returned> events = EventsOnly(RunUntilIdle());
  EXPECT_EQ(GetText(InputField), u"a\r\nb");
  // Three changes for a, the line break and b: Enter counts once although it adds two characters,
  // CR and LF.
  EXPECT_EQ(std::count(events.begin(), events.end(), ControlReport(InputField, TypeChange)), 3);
}

TEST_F(ToolkitTest, FocusComesBackAfterAnotherWindowWasActive) {
  for (int i = 0; i < 3; ++i) Press(Tab);
  RunUntilIdle();
  ASSERT_EQ(FocusedControl(), static_cast<int>(InputField));

  // Belongs to the same thread, so activating it takes the focus away from the main window's
  // controls.
  HWND other = ::CreateWindowExW(0, L"Static", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 100, 100, nullptr, nullptr, nullptr, nullptr);
  ::SetActiveWindow(other);
  RunUntilIdle();
  EXPECT_EQ(FocusedControl(), -1);
  ::SetActiveWindow(MainWindow());
  RunUntilIdle();
  // By default an activated window takes the focus itself, so the toolkit has to remember the
  // control that had it and give it back.
  EXPECT_EQ(FocusedControl(), static_cast<int>(InputField));
  ::DestroyWindow(other);
}

}  // namespace
}  // namespace quillora::toolkit
