#pragma once

namespace quillora::ui {

/// Restyles the whole input with the selected alphabet and the box's case flag and shows the
/// outcome in the result field. Reads fresh values each time; the write raises no event.
void RefreshResult();

}  // namespace quillora::ui
