#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exitcode.h"
#include "cli/platform.h"

namespace quillora::cli {

inline constexpr const char* ProgramName = "quillora-restyle";

/// Writes "quillora-restyle: MESSAGE" and a line end to standard error.
void PrintError(std::string_view message);

/// One command-line argument, as text and as a file name.
struct Argument {
  /// The argument as the option parser sees it: the bytes themselves on POSIX, UTF-8 of the
  /// UTF-16 units on Windows (a lone surrogate as U+FFFD).
  std::string bytes;
  /// The argument as UTF-16; where it is not valid UTF-8, a bad byte shows as U+FFFD.
  std::u16string text;
  /// False when the argument's bytes are not valid UTF-8; `errorOffset` and `errorByte` say
  /// where.
  bool validText = true;
  std::size_t errorOffset = 0;
  unsigned char errorByte = 0;
  /// The argument as the system names files: any bytes on POSIX, UTF-16 on Windows.
  std::filesystem::path path;
  /// True when the argument came as UTF-16 units, false when it came as bytes.
  bool wide = false;
};

/// An argument given as bytes, which also name a file by those bytes (POSIX).
Argument ArgumentFromUtf8(std::string_view bytes);
/// An argument given as UTF-16 units (Windows); it is text whatever the units.
Argument ArgumentFromUtf16(std::u16string_view units);
/// The platform's arguments as `Argument`s.
std::vector<Argument> ConvertArguments(const std::vector<platform::NativeArgument>& arguments);

enum class Mode { Restyle, Plain, List, All, CheckTemplate, MakeTemplate, Help, Version };

/// Every option quillora-restyle knows.
enum class OptionId {
  Alphabet,
  AlphabetText,
  IgnoreCase,
  Template,
  BuiltIn,
  NoNewline,
  Plain,
  List,
  All,
  CodeUnits,
  CheckTemplate,
  MakeTemplate,
  Help,
  Version,
};

enum class ArgumentKind { None, Required, Optional };

/// One row of the option table, which drives both the parser and --help.
struct OptionSpec {
  OptionId id;
  /// The long name, without the leading "--".
  const char* name;
  /// The short form, or 0 for none.
  char shortName;
  ArgumentKind argument;
  /// What --help calls the value ("N", "FILE"); empty for none.
  const char* valueName;
  const char* help;
};

/// The options in the order --help shows them.
std::span<const OptionSpec> OptionTable();

/// The text of --help, its option lines made from the table.
std::string HelpText();

/// The text of --version.
std::string VersionText();

/// What the command line asks for.
struct Options {
  Mode mode = Mode::Restyle;
  /// -a N, counted from 1; unset means 1. Saturates: a huge N stays out of range.
  std::optional<std::size_t> alphabetNumber;
  /// -a NAME: the index of the built-in alphabet it names, whatever template.txt holds.
  std::optional<std::size_t> alphabetName;
  /// The value of -a as given, for messages.
  std::u16string alphabetGiven;
  /// -A TEXT.
  std::optional<std::u16string> alphabetText;
  bool ignoreCase = false;
  bool builtIn = false;
  bool codeUnits = false;
  /// -n: no line end after the outcome of TEXT.
  bool noNewline = false;
  /// -t FILE, and how the user wrote it.
  std::optional<std::filesystem::path> templatePath;
  std::u16string templateName;
  /// --check-template [FILE]; unset means template.txt.
  std::optional<std::filesystem::path> checkPath;
  std::u16string checkName;
  /// TEXT, when any was given: the arguments joined by single spaces.
  std::optional<std::u16string> text;
};

/// The parse: `exitCode` Success means `options` hold.
struct ParseResult {
  Options options;
  ExitCode exitCode = ExitCode::Success;
};

/// Reads the arguments (without the program name) with getopt_long. Usage errors give
/// ExitCode::Usage, text that is not UTF-8 where text is expected ExitCode::DataError; their
/// messages go to standard error, getopt's own and ours alike, followed for a usage error by
/// the hint to --help. --help and --version take effect where they stand.
ParseResult ParseCommandLine(const std::vector<Argument>& arguments);

}  // namespace quillora::cli
