#pragma once

namespace quillora::ui {

/// Destroys the tool tip, the window with its controls and releases the toolkit. Returns
/// `exitCode` for the process to end with.
int ShutDown(int exitCode);

}  // namespace quillora::ui
