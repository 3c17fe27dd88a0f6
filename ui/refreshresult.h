#pragma once

namespace quillora::ui {

/// Shows in the result field the input restyled with the selected alphabet and the box's case
/// flag. After an edit of the input alone only the edited span is restyled and replaced; a
/// new alphabet or box state, a text set as a whole or text typed into the result restyles
/// everything. The write raises no event.
///
/// `InputEdited` says that nothing but the input can have changed, so the selected entry, which
/// may be long, is not read again.
enum class Cause { Unknown, InputEdited };
void RefreshResult(Cause cause = Cause::Unknown);

/// Forgets the alphabet the result was made with, which the next RefreshResult reads anew: for
/// when the list's entries are set again, since the mapping is known by where its entry lies.
void ForgetShownAlphabet();

}  // namespace quillora::ui
