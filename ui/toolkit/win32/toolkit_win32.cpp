#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: the common-controls and theme headers build on its types.
#include <commctrl.h>
#include <objbase.h>
#include <shlwapi.h>
#include <uxtheme.h>
// initguid.h first: this file holds the accessibility GUIDs it uses.
#include <initguid.h>
#include <oleacc.h>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/win32/nativehandles.h"

namespace quillora::toolkit {

namespace {

constexpr wchar_t MainWindowClass[] = L"QuilloraMainWindow";
// Control identifiers stay clear of IDOK and IDCANCEL, which edits in dialog mode send.
constexpr int ControlIdBase = 100;
constexpr WORD FocusNextCommand = 1;
constexpr WORD FocusPreviousCommand = 2;
constexpr Control NoControl = static_cast<Control>(-1);
constexpr EventType NoType = static_cast<EventType>(-1);

struct RaisedEvent {
  Event value;
  Control control;
  EventType type;
};

enum class Kind { DropDownList, CheckBox, TextField };

struct ChildControl {
  Control number;
  Kind kind;
  HWND window;
};

// What the backend knows of a text field's text, to find the span an edit changed. An edit
// control tells that its text changed, not where.
struct FieldText {
  std::u16string known;  // the text when last looked at, while `tracked`
  bool tracked = false;
  bool edited = false;  // by the user since then
  bool whole = true;    // new, or set as a whole since TakeChange last looked
};

struct State {
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON smallIcon = nullptr;
  HCURSOR cursor = nullptr;
  HFONT font = nullptr;
  HACCEL shortcuts = nullptr;
  ATOM windowClass = 0;
  HWND mainWindow = nullptr;
  HWND toolTip = nullptr;
  std::vector<ChildControl> controls;
  HWND focusBeforeDeactivation = nullptr;
  std::deque<RaisedEvent> pending;
  Control eventControl = NoControl;
  EventType eventType = NoType;
  int writing = 0;  // > 0 while the program itself changes a control
  std::string failure;
  std::map<Control, FieldText> fieldTexts;
  bool comStarted = false;
  IAccPropServices* accessibility = nullptr;  // null where the platform has no such service
};

State state;

// Every event a control raises while the program writes to it is dropped, not deferred.
class ProgramWrite {
 public:
  ProgramWrite() { ++state.writing; }
  ~ProgramWrite() { --state.writing; }
  ProgramWrite(const ProgramWrite&) = delete;
  ProgramWrite& operator=(const ProgramWrite&) = delete;
};

// wchar_t is UTF-16 on Windows, so this copies code units and adds the terminator.
std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::u16string Units(const wchar_t* text, std::size_t length) {
  return std::u16string(text, text + length);
}

const ChildControl* Find(Control number) {
  for (const ChildControl& control : state.controls) {
    if (control.number == number) return &control;
  }
  return nullptr;
}

const ChildControl* Find(HWND window) {
  for (const ChildControl& control : state.controls) {
    if (window != nullptr && control.window == window) return &control;
  }
  return nullptr;
}

// Gives assistive technology a text property of a control's client object.
void Annotate(HWND control, const MSAAPROPID& property, std::u16string_view text) {
  if (state.accessibility == nullptr || control == nullptr) return;
  const std::wstring value = Wide(text);
  state.accessibility->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                      property, value.c_str());
}

HWND WindowOf(Control number, Kind kind) {
  const ChildControl* control = Find(number);
  return control != nullptr && control->kind == kind ? control->window : nullptr;
}

std::u16string WindowText(HWND control) {
  const int length = ::GetWindowTextLengthW(control);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(control, text.data(), length + 1);
  return Units(text.data(), static_cast<std::size_t>(std::clamp(copied, 0, length)));
}

// The field's text as the backend knows it, read afresh when the user changed it.
const std::u16string& KnownText(Control number, HWND control) {
  FieldText& field = state.fieldTexts[number];
  if (!field.tracked || field.edited) {
    field.known = WindowText(control);
    field.tracked = true;
    field.edited = false;
  }
  return field.known;
}

std::string LastErrorText(const char* what) {
  return std::string(what) + " failed (Windows error " + std::to_string(::GetLastError()) + ")";
}

// The major version of the common-controls assembly that this process's manifest bound
// comctl32.dll to; 0 when nothing redirects it (the system's version 5 then serves).
unsigned BoundCommonControlsVersion() {
  ACTCTX_SECTION_KEYED_DATA found{};
  found.cbSize = sizeof(found);
  if (!::FindActCtxSectionStringW(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr,
                                  ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll",
                                  &found)) {
    return 0;
  }
  unsigned major = 0;
  DWORD index = found.ulAssemblyRosterIndex;
  SIZE_T needed = 0;
  ::QueryActCtxW(0, found.hActCtx, &index, AssemblyDetailedInformationInActivationContext, nullptr,
                 0, &needed);
  std::vector<unsigned char> buffer(needed);
  if (needed >= sizeof(ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION) &&
      ::QueryActCtxW(0, found.hActCtx, &index, AssemblyDetailedInformationInActivationContext,
                     buffer.data(), buffer.size(), &needed)) {
    const auto* assembly =
        reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(buffer.data());
    if (assembly->lpAssemblyEncodedAssemblyIdentity != nullptr) {
      const std::wstring_view identity(assembly->lpAssemblyEncodedAssemblyIdentity);
      constexpr std::wstring_view Key = L"version=\"";
      const std::size_t at = identity.find(Key);
      for (std::size_t i = at == std::wstring_view::npos ? identity.size() : at + Key.size();
           i < identity.size() && identity[i] >= L'0' && identity[i] <= L'9' && major < 1000; ++i) {
        major = major * 10 + static_cast<unsigned>(identity[i] - L'0');
      }
    }
  }
  ::ReleaseActCtx(found.hActCtx);
  return major;
}

// The version the loaded common controls report. Not enough alone: some builds of the
// version-6 assembly report 5.81.
unsigned ReportedCommonControlsVersion() {
  HMODULE commonControls = ::GetModuleHandleW(L"comctl32.dll");
  if (commonControls == nullptr) return 0;
  auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(
      reinterpret_cast<void*>(::GetProcAddress(commonControls, "DllGetVersion")));
  DLLVERSIONINFO version{};
  version.cbSize = sizeof(version);
  if (getVersion == nullptr || FAILED(getVersion(&version))) return 0;
  return version.dwMajorVersion;
}

// Visual styles are in force only when themes are on for this program and the common
// controls it loaded are version 6 or later.
bool VisualStylesActive() {
  return ::IsThemeActive() && ::IsAppThemed() &&
         std::max(BoundCommonControlsVersion(), ReportedCommonControlsVersion()) >= 6;
}

void SetFocusCuesHidden(bool hidden) {
  if (state.mainWindow == nullptr) return;
  ::SendMessageW(state.mainWindow, WM_CHANGEUISTATE,
                 MAKEWPARAM(hidden ? UIS_SET : UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

// Tab stops in the order of the window's children, which is the order of their creation.
void MoveFocus(bool backward) {
  std::vector<HWND> stops;
  for (HWND child = ::GetWindow(state.mainWindow, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    const LONG_PTR style = ::GetWindowLongPtrW(child, GWL_STYLE);
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && ::IsWindowEnabled(child)) {
      stops.push_back(child);
    }
  }
  const std::size_t count = stops.size();
  if (count == 0) return;
  HWND focus = ::GetFocus();
  std::size_t current = count;
  for (std::size_t i = 0; i < count; ++i) {
    if (focus != nullptr && (stops[i] == focus || ::IsChild(stops[i], focus))) current = i;
  }
  std::size_t next;
  if (current == count) {
    next = backward ? count - 1 : 0;
  } else {
    next = backward ? (current + count - 1) % count : (current + 1) % count;
  }
  ::SetFocus(stops[next]);
  SetFocusCuesHidden(false);
}

void Raise(Event value, Control control = NoControl, EventType type = NoType) {
  if (state.writing > 0) return;
  state.pending.push_back(RaisedEvent{value, control, type});
}

void OnCommand(WPARAM wParam, LPARAM lParam) {
  if (lParam == 0) {
    // Only the Tab shortcuts send commands without a control.
    if (HIWORD(wParam) == 1 && LOWORD(wParam) == FocusNextCommand) MoveFocus(false);
    if (HIWORD(wParam) == 1 && LOWORD(wParam) == FocusPreviousCommand) MoveFocus(true);
    return;
  }
  const ChildControl* control = Find(reinterpret_cast<HWND>(lParam));
  if (control == nullptr) return;
  const int code = HIWORD(wParam);
  static_assert(EN_CHANGE == static_cast<int>(EventType::TypeChange));
  switch (control->kind) {
    case Kind::TextField:
      if (code == EN_CHANGE && state.writing == 0) state.fieldTexts[control->number].edited = true;
      // An edit's notification code is its event type; EN_CHANGE is TypeChange.
      Raise(Event::ControlEvent, control->number, static_cast<EventType>(code));
      break;
    case Kind::DropDownList:
      if (code == CBN_SELCHANGE) {
        Raise(Event::ControlEvent, control->number, EventType::TypeChange);
      }
      break;
    case Kind::CheckBox:
      if (code == BN_CLICKED) Raise(Event::ControlEvent, control->number, EventType::TypeClick);
      break;
  }
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(wParam, lParam);
      return 0;
    case WM_NEXTDLGCTL:
      // Multi-line edits in dialog mode ask their parent for the next control this way.
      if (LOWORD(lParam) != 0) {
        ::SetFocus(reinterpret_cast<HWND>(wParam));
      } else {
        MoveFocus(wParam != 0);
      }
      return 0;
    case WM_CLOSE:
      // Only reported: the window stays until it is destroyed on shutdown.
      Raise(Event::CloseWindowEvent);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        state.focusBeforeDeactivation =
            focus != nullptr && ::IsChild(window, focus) ? focus : nullptr;
        SetFocusCuesHidden(true);
        return 0;
      }
      if (HIWORD(wParam) == 0 && state.focusBeforeDeactivation != nullptr &&
          ::IsWindow(state.focusBeforeDeactivation)) {
        ::SetFocus(state.focusBeforeDeactivation);
        return 0;
      }
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// Alt+F4 pressed while one of the controls has the focus.
bool IsCloseKeyForAControl(const MSG& message) {
  constexpr LPARAM AltHeld = 1 << 29;
  return state.mainWindow != nullptr && message.message == WM_SYSKEYDOWN &&
         message.wParam == VK_F4 && (message.lParam & AltHeld) != 0 &&
         ::IsChild(state.mainWindow, message.hwnd);
}

HWND CreateChild(Control number, Kind kind, const wchar_t* className, std::u16string_view text,
                 DWORD style, DWORD exStyle, Rect bounds) {
  // One window per number: a second creation under a number in use is ignored.
  if (state.mainWindow == nullptr || Find(number) != nullptr) return nullptr;
  const std::wstring caption = Wide(text);
  const INT_PTR id = ControlIdBase + static_cast<INT_PTR>(number);
  HWND control = ::CreateWindowExW(exStyle, className, caption.c_str(),
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, bounds.x, bounds.y,
                                   bounds.width, bounds.height, state.mainWindow,
                                   reinterpret_cast<HMENU>(id), state.instance, nullptr);
  if (control == nullptr) return nullptr;
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
  state.controls.push_back({number, kind, control});
  return control;
}

}  // namespace

bool Initialize(const Application& application) {
  state.failure.clear();
  state.instance = ::GetModuleHandleW(nullptr);
  // The desktop entry and the program's name mean nothing to Windows.
  static_cast<void>(application.name);
  static_cast<void>(application.desktopId);

  INITCOMMONCONTROLSEX commonControls{};
  commonControls.dwSize = sizeof(commonControls);
  commonControls.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
  ::InitCommonControlsEx(&commonControls);

  const WORD icon = static_cast<WORD>(application.icon);
  state.icon = static_cast<HICON>(
      ::LoadImageW(state.instance, MAKEINTRESOURCEW(icon), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  state.smallIcon = static_cast<HICON>(::LoadImageW(state.instance, MAKEINTRESOURCEW(icon),
                                                    IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                    ::GetSystemMetrics(SM_CYSMICON), 0));
  state.cursor = ::LoadCursorW(nullptr, IDC_ARROW);
  state.font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));

  if (state.windowClass == 0) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = state.instance;
    windowClass.hIcon = state.icon;
    windowClass.hIconSm = state.smallIcon;
    windowClass.hCursor = state.cursor;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = MainWindowClass;
    state.windowClass = ::RegisterClassExW(&windowClass);
    if (state.windowClass == 0) {
      state.failure = LastErrorText("RegisterClassExW");
      return false;
    }
  }

  if (!state.comStarted) {
    state.comStarted = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  }
  if (state.comStarted && state.accessibility == nullptr) {
    void* services = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IAccPropServices, &services))) {
      state.accessibility = static_cast<IAccPropServices*>(services);
    }
  }

  if (state.shortcuts == nullptr) {
    std::array<ACCEL, 2> keys{{
        {FVIRTKEY, VK_TAB, FocusNextCommand},
        {FVIRTKEY | FSHIFT, VK_TAB, FocusPreviousCommand},
    }};
    state.shortcuts = ::CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
  }
  return true;
}

std::string FailureReason() { return state.failure; }

bool OpenWindow(Rect bounds, std::u16string_view title, WindowOptions options) {
  state.failure.clear();
  if (state.windowClass == 0) {
    state.failure = "the toolkit is not initialised";
    return false;
  }
  DWORD style = WS_OVERLAPPED;
  if (options.Has(WindowOption::TitleBar)) style |= WS_CAPTION;
  if (options.Has(WindowOption::SystemMenu)) style |= WS_SYSMENU;
  if (options.Has(WindowOption::MinimizeButton)) style |= WS_MINIMIZEBOX;
  RECT outer{0, 0, bounds.width, bounds.height};
  ::AdjustWindowRectEx(&outer, style, FALSE, 0);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;

  const std::wstring caption = Wide(title);
  HWND window = ::CreateWindowExW(0, MainWindowClass, caption.c_str(), style, bounds.x, bounds.y,
                                  width, height, nullptr, nullptr, state.instance, nullptr);
  if (window == nullptr) {
    state.failure = LastErrorText("CreateWindowExW");
    return false;
  }
  state.mainWindow = window;
  if (options.Has(WindowOption::Centred)) {
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    const int left = (screenWidth - std::min(width, screenWidth)) / 2;
    const int top = (screenHeight - std::min(height, screenHeight)) / 2;
    ::SetWindowPos(window, nullptr, left, top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
  // Focus cues stay hidden until the keyboard is used, as in dialogs.
  ::SendMessageW(window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS), 0);
  ::ShowWindow(window, SW_SHOWNORMAL);
  ::SetForegroundWindow(window);
  ::UpdateWindow(window);
  return true;
}

void CreateDropDownList(Control number, Rect bounds) {
  const int closedHeight = bounds.height;
  // The height given to a combo box covers its opened list too.
  const int withList = VisualStylesActive() ? closedHeight + 30 : 350;
  HWND list = CreateChild(number, Kind::DropDownList, WC_COMBOBOXW, u"",
                          CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER, 0,
                          {bounds.x, bounds.y, bounds.width, withList});
  if (list == nullptr) return;
  // The closed height follows the font; bring it to the height asked for, border included.
  // The field's height is corrected by what the outcome measures, since not every
  // common-controls version reads back the height it was given.
  LRESULT field = ::SendMessageW(list, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  for (int attempt = 0; attempt < 3 && field != CB_ERR; ++attempt) {
    RECT bounds{};
    ::GetWindowRect(list, &bounds);
    const int shown = bounds.bottom - bounds.top;
    if (shown == closedHeight || field + closedHeight - shown <= 0) break;
    field += closedHeight - shown;
    ::SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  }
}

void CreateCheckBox(Control number, Rect bounds, std::u16string_view caption) {
  CreateChild(number, Kind::CheckBox, WC_BUTTONW, caption, BS_AUTOCHECKBOX, 0, bounds);
}

void CreateTextField(Control number, Rect bounds, std::u16string_view text, FieldOptions options) {
  // Sideways scrolling by itself also keeps a multi-line edit from wrapping.
  DWORD style = ES_AUTOHSCROLL;
  if (options.Has(FieldOption::MultiLine)) style |= ES_MULTILINE;
  if (options.Has(FieldOption::VerticalScrollBar)) style |= WS_VSCROLL;
  if (options.Has(FieldOption::HorizontalScrollBar)) style |= WS_HSCROLL;
  if (options.Has(FieldOption::AutoVerticalScroll)) style |= ES_AUTOVSCROLL;
  ProgramWrite writing;
  if (CreateChild(number, Kind::TextField, WC_EDITW, text, style, WS_EX_CLIENTEDGE, bounds)) {
    state.fieldTexts[number] = FieldText{};
  }
}

void SetAccessibleName(Control number, std::u16string_view name) {
  const ChildControl* child = Find(number);
  if (child != nullptr) Annotate(child->window, PROPID_ACC_NAME, name);
}

void AttachToolTip(Control number, std::u16string_view tip) {
  const ChildControl* child = Find(number);
  if (child == nullptr) return;
  HWND control = child->window;
  Annotate(control, PROPID_ACC_DESCRIPTION, tip);
  if (state.toolTip == nullptr) {
    state.toolTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                      WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, state.mainWindow,
                                      nullptr, state.instance, nullptr);
    if (state.toolTip == nullptr) return;
  }
  std::wstring text = Wide(tip);
  TTTOOLINFOW tool{};
  // The oldest layout every common-controls version accepts.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = state.mainWindow;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  ::SendMessageW(state.toolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  tool.lpszText = text.data();
  ::SendMessageW(state.toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void AppendEntry(Control number, int position, std::u16string_view text) {
  HWND list = WindowOf(number, Kind::DropDownList);
  if (list == nullptr || position < -1) return;
  // A combo box refuses a position past its end; that appends here.
  const LRESULT count = ::SendMessageW(list, CB_GETCOUNT, 0, 0);
  const WPARAM at = position > count ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(position);
  const std::wstring entry = Wide(text);
  ProgramWrite writing;
  ::SendMessageW(list, CB_INSERTSTRING, at, reinterpret_cast<LPARAM>(entry.c_str()));
}

void SelectEntry(Control number, int index) {
  HWND list = WindowOf(number, Kind::DropDownList);
  if (list == nullptr || index < 0) return;
  // A combo box clears its selection for an index it does not have; that changes nothing here.
  if (index >= ::SendMessageW(list, CB_GETCOUNT, 0, 0)) return;
  ProgramWrite writing;
  ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::u16string GetText(Control number) {
  const ChildControl* child = Find(number);
  if (child == nullptr) return {};
  HWND control = child->window;
  if (child->kind == Kind::DropDownList) {
    const LRESULT selected = ::SendMessageW(control, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) return {};
    const LRESULT length =
        ::SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
    if (length == CB_ERR || length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = ::SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                                          reinterpret_cast<LPARAM>(text.data()));
    if (copied == CB_ERR || copied <= 0) return {};
    return Units(text.data(), std::min<std::size_t>(static_cast<std::size_t>(copied),
                                                    static_cast<std::size_t>(length)));
  }
  if (child->kind == Kind::TextField) {
    const FieldText& field = state.fieldTexts[number];
    if (field.tracked && !field.edited) return field.known;
  }
  return WindowText(control);
}

int GetState(Control number) {
  HWND control = WindowOf(number, Kind::CheckBox);
  if (control == nullptr) return 0;
  return ::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void SetText(Control number, std::u16string_view text) {
  const ChildControl* control = Find(number);
  // A list's text is its selected entry, which this does not change.
  if (control == nullptr || control->kind == Kind::DropDownList) return;
  const std::wstring content = Wide(text);
  ProgramWrite writing;
  ::SetWindowTextW(control->window, content.c_str());
  if (control->kind == Kind::TextField) state.fieldTexts[number] = FieldText{};
}

TextChange TakeChange(Control number) {
  HWND control = WindowOf(number, Kind::TextField);
  if (control == nullptr) return {};
  FieldText& field = state.fieldTexts[number];
  TextChange change;
  if (field.whole || (field.edited && !field.tracked)) {
    change.whole = true;
    field.whole = false;
    // Kept from here on, so that the next edit can be found by comparing.
    field.known = WindowText(control);
    field.tracked = true;
    field.edited = false;
    return change;
  }
  if (!field.edited) return change;
  // One pass: the common prefix and suffix of the text before and now bound the change.
  std::u16string now = WindowText(control);
  const std::u16string& before = field.known;
  const std::size_t shorter = std::min(before.size(), now.size());
  std::size_t prefix = 0;
  while (prefix < shorter && before[prefix] == now[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < shorter - prefix &&
         before[before.size() - 1 - suffix] == now[now.size() - 1 - suffix]) {
    ++suffix;
  }
  change.start = prefix;
  change.removed = before.size() - prefix - suffix;
  change.inserted = now.size() - prefix - suffix;
  field.known = std::move(now);
  field.edited = false;
  return change;
}

std::u16string GetText(Control number, std::size_t start, std::size_t count) {
  HWND control = WindowOf(number, Kind::TextField);
  if (control == nullptr) return {};
  const std::u16string& text = KnownText(number, control);
  start = std::min(start, text.size());
  return text.substr(start, std::min(count, text.size() - start));
}

void ReplaceText(Control number, std::size_t start, std::size_t count, std::u16string_view text) {
  HWND control = WindowOf(number, Kind::TextField);
  if (control == nullptr) return;
  const auto length = static_cast<std::size_t>(std::max(::GetWindowTextLengthW(control), 0));
  start = std::min(start, length);
  count = std::min(count, length - start);
  const std::size_t after = length - count + text.size();
  ProgramWrite writing;
  // The caret, the selection and the first line shown stay where they were, shifted with the
  // text after the span.
  DWORD selectionStart = 0;
  DWORD selectionEnd = 0;
  ::SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart),
                 reinterpret_cast<LPARAM>(&selectionEnd));
  const LRESULT firstLine = ::SendMessageW(control, EM_GETFIRSTVISIBLELINE, 0, 0);
  const auto shifted = [&](DWORD position) {
    if (position <= start) return position;
    if (position >= start + count) return static_cast<DWORD>(position - count + text.size());
    return static_cast<DWORD>(start + text.size());
  };
  const auto limit = static_cast<std::size_t>(::SendMessageW(control, EM_GETLIMITTEXT, 0, 0));
  if (start == 0 && count == length) {
    ::SetWindowTextW(control, Wide(text).c_str());
  } else if (after > limit) {
    // A replaced selection is held to the length limit the user types against; a whole text
    // set is not.
    std::u16string whole = WindowText(control);
    whole.replace(start, count, text);
    ::SetWindowTextW(control, Wide(whole).c_str());
  } else {
    ::SendMessageW(control, EM_SETSEL, static_cast<WPARAM>(start),
                   static_cast<LPARAM>(start + count));
    ::SendMessageW(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Wide(text).c_str()));
  }
  ::SendMessageW(control, EM_SETSEL, shifted(selectionStart), shifted(selectionEnd));
  const LRESULT nowFirst = ::SendMessageW(control, EM_GETFIRSTVISIBLELINE, 0, 0);
  ::SendMessageW(control, EM_LINESCROLL, 0, firstLine - nowFirst);
  // Not kept in step: the next look at this field reads it again.
  state.fieldTexts[number].tracked = false;
}

Event WaitForEvent() {
  if (state.pending.empty()) {
    MSG message{};
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // Nobody here posts WM_QUIT; if something else does, end as a close would.
      return Event::CloseWindowEvent;
    }
    if (got == -1) return static_cast<Event>(0);
    if (IsCloseKeyForAControl(message)) {
      // Some combo boxes swallow every Alt key but the arrows; the window must still close.
      ::SendMessageW(state.mainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (state.mainWindow == nullptr || state.shortcuts == nullptr ||
               !::TranslateAcceleratorW(state.mainWindow, state.shortcuts, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    if (state.mainWindow != nullptr && ::GetActiveWindow() == state.mainWindow &&
        ((::GetKeyState(VK_CONTROL) | ::GetKeyState(VK_SHIFT) | ::GetKeyState(VK_MENU)) & 0x8000)) {
      SetFocusCuesHidden(false);
    }
    const auto value = static_cast<Event>(message.message);
    // A message numbered like one of the loop's events must not pass for it.
    return value == Event::ControlEvent || value == Event::CloseWindowEvent ? static_cast<Event>(0)
                                                                            : value;
  }
  const RaisedEvent event = state.pending.front();
  state.pending.pop_front();
  if (event.value == Event::ControlEvent) {
    state.eventControl = event.control;
    state.eventType = event.type;
  }
  return event.value;
}

Control EventControl() { return state.eventControl; }

EventType CurrentEventType() { return state.eventType; }

// Bit 0x8000 is the live state; bit 0 (pressed since the last call) is not wanted.
bool EscapeHeld() { return (::GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0; }

void DestroyToolTip() {
  if (state.toolTip != nullptr) ::DestroyWindow(state.toolTip);
  state.toolTip = nullptr;
}

void DestroyWindow() {
  if (state.mainWindow == nullptr) return;
  if (state.accessibility != nullptr) {
    const MSAAPROPID annotated[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION};
    for (const ChildControl& control : state.controls) {
      state.accessibility->ClearHwndProps(control.window, static_cast<DWORD>(OBJID_CLIENT),
                                          CHILDID_SELF, annotated, 2);
    }
  }
  ::DestroyWindow(state.mainWindow);
  state.mainWindow = nullptr;
  state.controls.clear();
  state.fieldTexts.clear();
  state.focusBeforeDeactivation = nullptr;
}

void Release() {
  state.pending.clear();
  state.eventControl = NoControl;
  state.eventType = NoType;
  if (state.accessibility != nullptr) state.accessibility->Release();
  state.accessibility = nullptr;
  if (state.comStarted) ::CoUninitialize();
  state.comStarted = false;
  if (state.shortcuts != nullptr) ::DestroyAcceleratorTable(state.shortcuts);
  state.shortcuts = nullptr;
  if (state.windowClass != 0) ::UnregisterClassW(MainWindowClass, state.instance);
  state.windowClass = 0;
  // Icons loaded from resources, the arrow cursor and the stock font are shared: not ours
  // to destroy.
  state.icon = nullptr;
  state.smallIcon = nullptr;
  state.cursor = nullptr;
  state.font = nullptr;
}

namespace win32 {

HWND MainWindowHandle() { return state.mainWindow; }

HWND ControlHandle(Control number) {
  const ChildControl* control = Find(number);
  return control != nullptr ? control->window : nullptr;
}

}  // namespace win32
}  // namespace quillora::toolkit
