#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/exitcode.h"
#include "cli/platform.h"
#include "styles/styles.h"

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

/// The arguments as the parser reads them: views of bytes the caller keeps (main's argv) or of
/// `Argument`s already made. One becomes an `Argument` only where an option's value is taken
/// from it, and TEXT is decoded straight from the views, so arguments cost little beyond
/// themselves however many or long they are.
class ArgumentList {
 public:
  /// `count` NUL-terminated arguments given as bytes, such as main's argv after the program's
  /// name; they must outlive the list.
  ArgumentList(std::size_t count, const char* const* bytes);
  /// Arguments made already, such as the Windows command line's; they must outlive the list.
  explicit ArgumentList(const std::vector<Argument>& arguments);

  std::size_t Size() const { return made != nullptr ? made->size() : count; }
  /// Argument `k` as getopt_long reads it.
  const char* Bytes(std::size_t k) const;
  /// Argument `k` from `offset` bytes on: an option's value after "=" or after its letter.
  Argument Tail(std::size_t k, std::size_t offset = 0) const;
  /// Whether argument `k` is valid text; where it is not, `errorOffset` and `errorByte` say
  /// where.
  bool IsText(std::size_t k, std::size_t& errorOffset, unsigned char& errorByte) const;
  /// The UTF-16 units of argument `k`, which must be valid text.
  std::size_t Units(std::size_t k) const;
  /// Writes the Units(k) units of argument `k` to `out`.
  void WriteText(std::size_t k, char16_t* out) const;

 private:
  const char* const* views = nullptr;
  std::size_t count = 0;
  const std::vector<Argument>* made = nullptr;
};

enum class Mode {
  Restyle,
  Plain,
  List,
  All,
  Styles,
  AllStyles,
  CheckTemplate,
  MakeTemplate,
  Help,
  Version,
};

/// Every option quillora-restyle knows.
enum class OptionId {
  Alphabet,
  AlphabetText,
  Style,
  StyleText,
  IgnoreCase,
  Template,
  BuiltIn,
  NoNewline,
  Plain,
  List,
  Styles,
  All,
  AllStyles,
  CodeUnits,
  CheckTemplate,
  MakeTemplate,
  Output,
  Help,
  Version,
};

/// Writes MESSAGE, when there is one, and the hint to --help as errors; gives
/// ExitCode::Usage.
ExitCode UsageError(std::string_view message);

/// The text of --help, its option lines made from the option table.
std::string HelpText();

/// The text of --version.
std::string VersionText();

/// No alphabet chosen: alphabet 1 of the list in use.
struct DefaultAlphabet {
  bool operator==(const DefaultAlphabet&) const = default;
};
/// -a N: alphabet N of the list in use, counted from 1.
struct AlphabetNumber {
  /// Saturates: a huge N stays out of range.
  std::size_t number = 1;
  /// N as given, for messages.
  std::u16string given;
  bool operator==(const AlphabetNumber&) const = default;
};
/// -a NAME: a built-in alphabet, whatever template.txt holds.
struct BuiltInAlphabet {
  std::size_t index = 0;
  bool operator==(const BuiltInAlphabet&) const = default;
};
/// -A TEXT: the alphabet itself.
struct AlphabetText {
  std::u16string text;
  bool operator==(const AlphabetText&) const = default;
};
/// -s NAME[,NAME...], as often as given: Unicode's own styles, each once, in the order given;
/// together they restyle as one.
struct NamedStyle {
  std::vector<const styles::Style*> styles;
  bool operator==(const NamedStyle&) const = default;
};
/// --style-text TEXT: a style of the user's own characters.
struct TextStyle {
  std::u16string text;
  styles::CustomStyle style = {};
  bool operator==(const TextStyle& other) const { return text == other.text; }
};
/// What to restyle with: one value, parsed once; each new source is one more alternative,
/// which the one resolver must then handle.
using AlphabetChoice = std::variant<DefaultAlphabet, AlphabetNumber, BuiltInAlphabet, AlphabetText,
                                    NamedStyle, TextStyle>;

/// What the command line asks for.
struct Options {
  Mode mode = Mode::Restyle;
  AlphabetChoice alphabet;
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
  /// --make-template's FILE to read, standard input when unset, and how the user wrote it.
  std::optional<std::filesystem::path> inputPath;
  std::u16string inputName;
  /// -o FILE, standard output when unset, and how the user wrote it.
  std::optional<std::filesystem::path> outputPath;
  std::u16string outputName;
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
ParseResult ParseCommandLine(const ArgumentList& arguments);
ParseResult ParseCommandLine(const std::vector<Argument>& arguments);

}  // namespace quillora::cli
