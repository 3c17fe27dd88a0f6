#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string_view>

namespace quillora::toolkit::win32 {

enum class Annotation { Name, Description };

/// Starts COM and the annotation service where the platform has one.
void StartAccessibility();
/// Gives assistive technology a text property of a control's client object.
void Annotate(HWND control, Annotation property, std::u16string_view text);
/// Takes back every annotation of the control.
void ClearAnnotations(HWND control);
void StopAccessibility();

}  // namespace quillora::toolkit::win32
