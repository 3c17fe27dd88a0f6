#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <array>

namespace quillora::toolkit {

/// When QUILLORA_TEST_STATE_FILE names a file, writes the controls' state into it just before
/// the window is destroyed, for the suites that drive the real program from outside. Does
/// nothing when the variable is unset; failures are ignored.
///
/// One "key value" line each: focus (control number, -1 for none), selection (index, -1 for
/// none), entries (count), check (0 or 1), and input, result, selected (text as UTF-16 code
/// units, four hex digits each, so no text passes through another encoding).
void WriteTestState(const std::array<HWND, 4>& controls);

}  // namespace quillora::toolkit
