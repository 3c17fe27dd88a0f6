#pragma once

namespace quillora::cli {

/// The exit status of quillora-restyle; the values follow sysexits.h where one fits.
enum class ExitCode : int {
  Success = 0,
  /// --check-template found a template that gives the window no alphabet.
  NoAlphabet = 1,
  /// Wrong usage: an unknown option, a missing value, options that do not go together.
  Usage = 2,
  /// Input or an argument that is not valid UTF-8.
  DataError = 65,
  /// A template file that cannot be opened.
  NoInput = 66,
  /// A read or write that failed.
  IoError = 74,
};

}  // namespace quillora::cli
