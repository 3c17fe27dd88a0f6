#pragma once

namespace quillora::ui {

/// Prepares the toolkit and opens MainWindow with its four controls and their tool tips.
/// False when the window cannot be opened; nothing else has been created then.
bool OpenMainWindow();

}  // namespace quillora::ui
