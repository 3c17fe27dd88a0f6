#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The small window toolkit the program is written against. One backend implements it per
// platform (Qt 6 now, Win32 later); nothing here names a GUI library type.
namespace quillora::toolkit {

// Control numbers; events carry them. The window itself is number 0 as well.
inline constexpr int MainWindowNumber = 0;
inline constexpr int InputField = 0;
inline constexpr int ResultField = 1;
inline constexpr int AlphabetSelector = 2;
inline constexpr int IgnoreCaseBox = 3;

// Values WaitForEvent returns that the loop looks at; every other value means "nothing to do".
inline constexpr std::int32_t ControlEvent = 13100;
inline constexpr std::int32_t CloseWindowEvent = 13116;

// Types of a ControlEvent.
inline constexpr int TypeChange = 0x300;  // text edited / selection changed
inline constexpr int TypeClick = 0;       // check box toggled

// Window options for OpenWindow.
enum WindowOption : unsigned {
  TitleBar = 1u << 0,
  SystemMenu = 1u << 1,
  MinimizeButton = 1u << 2,
  Centred = 1u << 3,
};

// Text field options for CreateTextField.
enum FieldOption : unsigned {
  MultiLine = 1u << 0,
  VerticalScrollBar = 1u << 1,
  HorizontalScrollBar = 1u << 2,
  AutoVerticalScroll = 1u << 3,
};

/// Prepares the toolkit: icon 1, arrow cursor, default GUI font, common controls.
/// Returns false (with FailureReason set) when no window system can be reached.
bool Initialize();

/// A one-line reason for the latest failure of Initialize or OpenWindow; empty when none.
std::string FailureReason();

/// Opens the top-level window with a client area of the given size; non-zero on success.
std::uintptr_t OpenWindow(int number, int x, int y, int clientWidth, int clientHeight,
                          std::u16string_view title, unsigned options);

void CreateDropDownList(int number, int x, int y, int width, int height, unsigned options);
void CreateCheckBox(int number, int x, int y, int width, int height, std::u16string_view caption,
                    unsigned options);
void CreateTextField(int number, int x, int y, int width, int height, std::u16string_view text,
                     unsigned options);

/// Attaches a tool tip to a control, replacing any tip it had.
void AttachToolTip(int number, std::u16string_view tip);

/// Appends an entry to a drop-down list; position -1 means at the end. Raises no event.
void AppendEntry(int number, int position, std::u16string_view text);
/// Selects an entry of a drop-down list; does nothing on an empty list. Raises no event.
void SelectEntry(int number, int index);

/// Text of a control: a field's whole content with its line breaks as the platform's field
/// holds them, or the selected entry of a list (empty when none). Empty for unknown controls.
std::u16string GetText(int number);
/// State of a check box: 1 checked, 0 unchecked (also for unknown controls).
int GetState(int number);
/// Replaces a field's whole content. Raises no event.
void SetText(int number, std::u16string_view text);

/// Blocks until one event or one platform message has been handled and returns its value.
std::int32_t WaitForEvent();
/// Control number of the latest ControlEvent.
int EventControl();
/// Type of the latest ControlEvent.
int CurrentEventType();

/// Live state of the Escape key: bit 0x8000 set while it is held down.
std::uint16_t EscapeKeyState();

/// Destroys the shared tool-tip window.
void DestroyToolTip();
/// Destroys the window and its controls.
void DestroyWindow();
/// Releases everything else the toolkit holds.
void Release();

}  // namespace quillora::toolkit
