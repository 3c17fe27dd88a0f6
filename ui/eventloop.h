#pragma once

#include "ui/toolkit/toolkit.h"

namespace quillora::ui {

/// The rest of one turn of the loop after a wait returned `lastEvent`: false, ending the loop,
/// when Escape is held or the window was asked to close; a change of the input or the
/// selection and a click of the box refresh the result; everything else is ignored.
bool HandleEvent(toolkit::Event lastEvent);

/// Waits for events and handles each until Escape is held or the window is asked to close.
void RunEventLoop();

}  // namespace quillora::ui
