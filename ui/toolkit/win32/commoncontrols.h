#pragma once

namespace quillora::toolkit::win32 {

/// Visual styles are in force only when themes are on for this program and the common
/// controls it loaded are version 6 or later.
bool VisualStylesActive();

}  // namespace quillora::toolkit::win32
