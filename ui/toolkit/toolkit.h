#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The small window toolkit the program is written against. Each platform has one backend
// (qt/, win32/); nothing here names a GUI library or platform type.
namespace quillora::toolkit {

/// A set of options over an enum whose enumerators are single bits.
template <typename Enum>
class Flags {
 public:
  using Bits = std::underlying_type_t<Enum>;

  constexpr Flags() = default;
  // Implicit: one flag is the set that holds it alone.
  constexpr Flags(Enum flag) : bits(static_cast<Bits>(flag)) {}

  constexpr Flags operator|(Flags other) const { return FromBits(bits | other.bits); }
  constexpr Flags& operator|=(Flags other) {
    bits |= other.bits;
    return *this;
  }
  constexpr bool Has(Enum flag) const { return (bits & static_cast<Bits>(flag)) != 0; }
  constexpr bool operator==(const Flags&) const = default;

 private:
  static constexpr Flags FromBits(Bits value) {
    Flags flags;
    flags.bits = value;
    return flags;
  }

  Bits bits = 0;
};

/// Marks an enum as a set of bits, so that `A | B` makes a Flags.
template <typename Enum>
struct IsFlag : std::false_type {};

template <typename Enum>
requires IsFlag<Enum>::value constexpr Flags<Enum> operator|(Enum a, Enum b) {
  return Flags<Enum>(a) | b;
}

/// The program's controls by number; events carry these numbers. The window itself is
/// number 0 as well. A backend knows none of them by name: it keeps each control under the
/// number the program created it with.
enum class Control : std::int32_t {
  InputField = 0,
  ResultField = 1,
  AlphabetSelector = 2,
  IgnoreCaseBox = 3,
};

/// What one WaitForEvent returns. Only these two values matter; every other value (a
/// platform message that raised no event, another window event) means nothing to do.
enum class Event : std::int32_t {
  ControlEvent = 13100,
  CloseWindowEvent = 13116,
};

/// The type of a ControlEvent. Text fields pass on their platform's other notifications under
/// other values, which mean nothing here.
enum class EventType : std::int32_t {
  TypeClick = 0,     // a check box toggled
  TypeChange = 768,  // a field's text edited, or a list's selection changed
};

enum class WindowOption : unsigned {
  TitleBar = 1u << 0,
  SystemMenu = 1u << 1,
  MinimizeButton = 1u << 2,
  Centred = 1u << 3,
};
template <>
struct IsFlag<WindowOption> : std::true_type {};
using WindowOptions = Flags<WindowOption>;

enum class FieldOption : unsigned {
  MultiLine = 1u << 0,
  VerticalScrollBar = 1u << 1,
  HorizontalScrollBar = 1u << 2,
  AutoVerticalScroll = 1u << 3,
};
template <>
struct IsFlag<FieldOption> : std::true_type {};
using FieldOptions = Flags<FieldOption>;

/// Position and size in pixels of the window's client area, origin at its top-left corner.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

/// What the desktop learns of the program.
struct Application {
  /// The program's name, as its messages begin.
  std::string_view name;
  /// The name of its desktop entry, which lets desktops match the window to its launcher.
  std::u16string_view desktopId;
  /// The number of its icon among the program's resources.
  int icon = 1;
  /// The number of the same picture in larger sizes, for where the platform shows a larger
  /// icon (Windows: the task bar, Alt+Tab, a high DPI); 0 for none.
  int largeIcon = 0;
};

/// Prepares the toolkit: the icon, arrow cursor, default GUI font and common controls.
/// False (with FailureReason set) when no window system can be reached.
bool Initialize(const Application& application);

/// A one-line reason for the latest failure of Initialize or OpenWindow; empty when none.
std::string FailureReason();

/// Opens the one top-level window with a client area of `bounds`' size at its position, or
/// centred on the primary screen with WindowOption::Centred; assistive technology sees it as
/// a frame named by its title. False when it cannot be opened.
bool OpenWindow(Rect bounds, std::u16string_view title, WindowOptions options);

/// Create a control under `number`, visible and a tab stop, with the default GUI font; the
/// order of creation is the order in which Tab moves. Nothing happens without a window.
void CreateDropDownList(Control number, Rect bounds);
void CreateCheckBox(Control number, Rect bounds, std::u16string_view caption);
void CreateTextField(Control number, Rect bounds, std::u16string_view text, FieldOptions options);

/// The name assistive technology gives the control; it adds no visible text.
void SetAccessibleName(Control number, std::u16string_view name);

/// Attaches a tool tip to a control, replacing any tip it had. The tip describes the control
/// to assistive technology as well.
void AttachToolTip(Control number, std::u16string_view tip);

/// Appends an entry to a drop-down list; position -1 means at the end. Raises no event. The
/// list shows an entry too long for it as a prefix that fits, with an ellipsis; GetText gives
/// the entry whole. The list keeps a copy of `text`.
void AppendEntry(Control number, int position, std::u16string_view text);
/// Makes `entries` a drop-down list's entries in place of any it had, with none selected;
/// raises no event. The list copies none of them: the texts must stay as they are until the
/// list's entries are set again or the window is destroyed. An entry is measured and cut only
/// when it is drawn, and its spoken text is made when it is asked for, so a start-up costs
/// the same for any length of the entries.
void SetEntries(Control number, std::vector<std::u16string_view> entries);
/// Selects an entry of a drop-down list; does nothing on an empty list. Raises no event.
void SelectEntry(Control number, int index);

/// Text of a control: a field's whole content with its line breaks as the platform's field
/// holds them, the selected entry of a list (empty when none), a check box's caption. Empty
/// for a number no control was created with.
std::u16string GetText(Control number);
/// The selected entry of a drop-down list as the list holds it (empty when none), without a
/// copy; valid until the list's entries change.
std::u16string_view SelectedEntry(Control number);
/// State of a check box: 1 checked, 0 unchecked (also for anything else).
int GetState(Control number);
/// Replaces a field's whole content. Raises no event; TakeChange reports it as whole.
void SetText(Control number, std::u16string_view text);

/// How a text field's content changed since the previous TakeChange for it: the edits merged
/// into one span, where `removed` units from `start` gave way to the `inserted` units now
/// there. Units outside the span are the ones that were there before, shifted.
struct TextChange {
  /// Nothing is known of the change (the field is new, or its whole text was set): any unit
  /// may differ.
  bool whole = false;
  std::size_t start = 0;
  std::size_t removed = 0;
  std::size_t inserted = 0;

  constexpr bool None() const { return !whole && removed == 0 && inserted == 0; }
};

/// Takes what changed in a field since the previous call for it (None for anything else).
/// Edits by ReplaceText are not reported: the caller knows them.
TextChange TakeChange(Control number);

/// `count` units of a field's text from `start`, line breaks as GetText gives them; the span
/// is cut to the text.
std::u16string GetText(Control number, std::size_t start, std::size_t count);

/// A count that reaches to the end of any text.
inline constexpr std::size_t ToEnd = static_cast<std::size_t>(-1);

/// Replaces `count` units of a field's text from `start` (cut to the text) by `text`, unit for
/// unit: every line-break unit becomes one line break, so positions after the span shift by
/// exactly the difference in length. The view and the caret stay where they were. Raises no
/// event and is not reported by TakeChange.
void ReplaceText(Control number, std::size_t start, std::size_t count, std::u16string_view text);

/// Returns the oldest waiting event at once; with none waiting, blocks until the platform has
/// a message for the program, handles it and returns after that one message, even when it
/// raised no event.
Event WaitForEvent();
/// Control of the latest ControlEvent, kept until the next one (a close request changes it
/// not); -1, no control, before the first.
Control EventControl();
/// Type of the latest ControlEvent, kept like its control; -1 before the first.
EventType CurrentEventType();

/// True while the Escape key is held down at the moment of the call, whichever window has
/// the keyboard focus; a press already over does not count.
bool EscapeHeld();

/// Destroys the shared tool-tip window.
void DestroyToolTip();
/// Destroys the window and its controls.
void DestroyWindow();
/// Releases everything else the toolkit holds.
void Release();

}  // namespace quillora::toolkit
