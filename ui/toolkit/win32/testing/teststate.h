#pragma once

#include <string>

// Test instrumentation of the Win32 backend, in a library of its own that the program does not
// link: what the controls hold, for suites that drive a program from outside.
namespace quillora::toolkit::testing {

/// Writes the controls' state into the file `path`; failures are ignored.
///
/// One "key value" line each: focus (control number, -1 for none), selection (index, -1 for
/// none), entries (count), check (0 or 1), and input, result, selected (text as UTF-16 code
/// units, four hex digits each, so no text passes through another encoding).
void WriteTestState(const std::wstring& path);

}  // namespace quillora::toolkit::testing
