#pragma once

#include <cstdint>

namespace quillora::ui {

/// One turn of the loop after a wait returned `lastEvent`: ends the loop (false) when Escape is
/// held or the window was asked to close, refreshes the result on a change of the input or the
/// selection and on a click of the box, and ignores everything else.
bool HandleEvent(std::int32_t lastEvent);

/// Waits for events and handles each until Escape is held or the window is asked to close.
void RunEventLoop();

}  // namespace quillora::ui
