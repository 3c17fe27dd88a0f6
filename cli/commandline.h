#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora::cli {

/// One command-line argument, as text and as a file name.
struct Argument {
  /// The argument decoded to UTF-16; where it is not valid UTF-8, the units before the error.
  std::u16string text;
  /// False when the argument's bytes are not valid UTF-8; `errorOffset` and `errorByte` say
  /// where.
  bool validText = true;
  std::uint64_t errorOffset = 0;
  unsigned char errorByte = 0;
  /// The argument as the system names files: any bytes on POSIX, UTF-16 on Windows.
  std::filesystem::path path;
};

/// An argument given as UTF-8 bytes.
Argument ArgumentFromUtf8(std::string_view bytes, std::filesystem::path path);
/// An argument given as UTF-8 bytes that also names a file by those bytes.
Argument ArgumentFromUtf8(std::string_view bytes);

/// The process's arguments without the program name (platform_*.cpp).
std::vector<Argument> SystemArguments(int argc, char** argv);

enum class Mode { Restyle, List, All, CheckTemplate, MakeTemplate, Help, Version };

/// What the command line asks for.
struct Options {
  Mode mode = Mode::Restyle;
  /// -a N, counted from 1; unset means 1. Kept as given until the list's size is known.
  std::optional<std::u16string> alphabetNumber;
  /// -A TEXT.
  std::optional<std::u16string> alphabetText;
  bool ignoreCase = false;
  bool builtIn = false;
  bool codeUnits = false;
  /// -t FILE, and how the user wrote it.
  std::optional<std::filesystem::path> templatePath;
  std::u16string templateName;
  /// --check-template [FILE]; unset means template.txt.
  std::optional<std::filesystem::path> checkPath;
  std::u16string checkName;
  /// TEXT, when any was given: the arguments joined by single spaces.
  std::optional<std::u16string> text;
};

/// The parse, or why it failed: `exitCode` 0 means `options` hold.
struct ParseResult {
  Options options;
  int exitCode = 0;
  /// One line, without the program name and without a line end.
  std::string error;
};

/// Reads the arguments. Usage errors give exit code 2, arguments that are not UTF-8 where
/// text is expected give 65. --help and --version take effect where they stand.
ParseResult ParseCommandLine(const std::vector<Argument>& arguments);

}  // namespace quillora::cli
