#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "ui/toolkit/toolkit.h"

// What the toolkit suite needs of a backend beyond the seam: user actions as the platform
// delivers them, and a way to know that every waiting message has been handled. One
// implementation per backend (driver_qt.cpp, driver_win32.cpp).
namespace quillora::toolkitdriver {

/// Hands every value WaitForEvent returns to `take` until the platform has nothing left to
/// handle; never blocks once the queue is dry.
void RunUntilIdle(const std::function<void(toolkit::Event)>& take);

/// A mouse click on a check box.
void Click(toolkit::Control number);
/// The Down arrow pressed on a drop-down list, as when stepping through its entries.
void PressDown(toolkit::Control number);
/// A character typed into a text field that has the focus.
void TypeCharacter(toolkit::Control number, char16_t character);
/// The caret of a text field put at `anchor` and moved to `position` with the selection
/// held, as with Shift and the arrows; both cut to the text.
void Select(toolkit::Control number, std::size_t anchor, std::size_t position);
/// Text typed into a text field over its selection.
void Type(toolkit::Control number, std::u16string_view text);

enum class Key { Backspace, Delete, Enter };
void Press(toolkit::Control number, Key key);
/// `text` pasted over a text field's selection, as one step to undo.
void Paste(toolkit::Control number, std::u16string_view text);
/// The user's undo in a text field.
void Undo(toolkit::Control number);

/// The window system's request to close the window (close button, Alt+F4).
void RequestClose();

}  // namespace quillora::toolkitdriver
