#pragma once

#include <QWidget>

#include <cstddef>

#include "ui/toolkit/toolkit.h"

// Access to the Qt backend for tests and benchmarks, in a library of its own that the program
// does not link.
namespace quillora::toolkit::testing {

/// The top-level window, or null when none is open.
QWidget* Window();
/// The control created under `number`, or null.
QWidget* NativeControl(Control number);
/// Control and close events raised and not yet returned by WaitForEvent.
std::size_t PendingEvents();
/// Makes Escape follow the program's own key events, which tests can send, even where the
/// window system could be asked; until the next Initialize.
void TrackEscapeKeyEvents();
/// True when the Escape state comes from the window system.
bool EscapeKeyFromServer();

}  // namespace quillora::toolkit::testing
