#pragma once

namespace quillora::ui {

/// Opens MainWindow, fills the selector from LoadAlphabets, selects its first entry and shows
/// the first result. False when the window cannot be opened; the caller then shuts down.
bool StartUp();

}  // namespace quillora::ui
