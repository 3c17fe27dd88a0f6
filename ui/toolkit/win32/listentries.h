#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// The drop-down list's entries as the user sees and hears them, made from the entries the
// backend holds when the list draws or is read, never ahead.
namespace quillora::toolkit::win32 {

/// The height of one row in the controls' font.
int EntryHeight();
/// Answers the list's WM_MEASUREITEM; false for another control's.
bool MeasureEntry(MEASUREITEMSTRUCT& item);
/// Answers the list's WM_DRAWITEM: what fits of the entry, cut with an ellipsis; false for
/// another control's.
bool DrawEntry(const DRAWITEMSTRUCT& item);
/// Makes the combo box `list` and its open list answer for an entry's text (CB_GETLBTEXT,
/// LB_GETTEXT, the box's window text), as assistive technology reads them: the entry, or a
/// prefix of a long one; a character typed on it picks the next entry that starts with it.
void GiveSpokenEntries(HWND list);

}  // namespace quillora::toolkit::win32
