#pragma once

namespace quillora::ui {

/// Opens MainWindow, fills the selector from LoadAlphabets, selects its first entry and shows
/// the first result. False when the window cannot be opened; the caller then shuts down.
bool StartUp();

/// Frees the alphabets StartUp gave the selector, which holds views of them: only once the
/// window is destroyed.
void ReleaseOfferedAlphabets();

}  // namespace quillora::ui
