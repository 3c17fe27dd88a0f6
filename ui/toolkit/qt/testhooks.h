#pragma once

#include <QWidget>

#include <cstddef>

#include "ui/toolkit/toolkit.h"

// Access for the Qt backend's tests and benchmarks; the program itself never uses it.
namespace quillora::toolkit::testing {

/// The top-level window, or null when none is open.
QWidget* Window();
/// The control created under `number`, or null.
QWidget* NativeControl(Control number);
/// Control and close events raised and not yet returned by WaitForEvent.
std::size_t PendingEvents();
/// How many times SetText has written the control with `number` since Initialize.
int Writes(Control number);
/// Makes the next Initialize follow Escape through the program's own key events even where
/// the window system could be asked.
void UseTrackedEscapeKey(bool tracked);
/// True when the Escape state comes from the window system.
bool EscapeKeyFromServer();

}  // namespace quillora::toolkit::testing
