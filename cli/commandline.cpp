#include "cli/commandline.h"

#include <getopt.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>

#include "alphabets/builtinnames.h"
#include "cli/streams.h"
#include "quillora/version.h"
#include "styles/clusterstyles.h"
#include "styles/combined.h"
#include "text/utf16.h"
#include "text/utf8codec.h"
#include "text/utf8validate.h"

namespace quillora::cli {
namespace {

enum class ArgumentKind { None, Required, Optional };

// The modes an option is taken in, one bit per mode.
using ModeSet = unsigned;

constexpr ModeSet In(std::initializer_list<Mode> modes) {
  ModeSet set = 0;
  for (Mode mode : modes) set |= 1u << static_cast<unsigned>(mode);
  return set;
}

constexpr ModeSet AnyMode = ~ModeSet{0};
constexpr ModeSet Restyling = In({Mode::Restyle, Mode::Plain});
constexpr ModeSet WithAlphabets = In({Mode::Restyle, Mode::Plain, Mode::List, Mode::All});

// One row per option: the parser, --help and the check of which mode takes it all read it.
struct OptionSpec {
  OptionId id;
  // The long name, without the leading "--".
  const char* name;
  // The short form, or 0 for none.
  char shortName;
  ArgumentKind argument;
  // What --help calls the value ("N", "FILE"); empty for none.
  const char* valueName;
  const char* help;
  // The modes that have a use for the option.
  ModeSet takenIn;
  // The mode the option chooses, if it is one.
  std::optional<Mode> chooses = std::nullopt;
};

// -b's help line, with the count of the built-in table.
constexpr auto BuiltInHelp = [] {
  constexpr std::string_view Before = "take the ";
  constexpr std::string_view After = " built-in alphabets";
  std::array<char, Before.size() + 20 + After.size() + 1> line{};
  std::size_t at = 0;
  for (const char c : Before) line[at++] = c;
  char digits[20] = {};
  std::size_t count = 0;
  for (std::size_t rest = BuiltInAlphabetCount; rest > 0 || count == 0; rest /= 10)
    digits[count++] = static_cast<char>('0' + rest % 10);
  while (count > 0) line[at++] = digits[--count];
  for (const char c : After) line[at++] = c;
  return line;
}();

constexpr OptionSpec Table[] = {
    {OptionId::Alphabet, "alphabet", 'a', ArgumentKind::Required, "N|NAME",
     "use alphabet N as --list numbers them (default 1),\n"
     "or the built-in alphabet called NAME",
     Restyling},
    {OptionId::AlphabetText, "alphabet-text", 'A', ArgumentKind::Required, "TEXT",
     "use TEXT itself as the alphabet", WithAlphabets},
    {OptionId::Style, "style", 's', ArgumentKind::Required, "NAME",
     "restyle with Unicode's own style NAME, its alias or\n"
     "a beginning of one only (see --styles); combine one\n"
     "letter set and any marks: -s bold,strike,underline;\n"
     "with --plain, read back only that style",
     In({Mode::Restyle, Mode::Plain})},
    {OptionId::StyleText, "style-text", 0, ArgumentKind::Required, "TEXT",
     "use the characters of TEXT as a style: the first 26\n"
     "for A-Z, the next 26 for a-z, the last 10 for 0-9",
     In({Mode::Restyle})},
    {OptionId::IgnoreCase, "ignore-case", 'i', ArgumentKind::None, "",
     "replace small letters a-z as well as capitals", In({Mode::Restyle, Mode::All})},
    {OptionId::Template, "template", 't', ArgumentKind::Required, "FILE",
     "take the alphabets from FILE (template format)", WithAlphabets},
    {OptionId::BuiltIn, "built-in", 'b', ArgumentKind::None, "", BuiltInHelp.data(), WithAlphabets},
    {OptionId::NoNewline, "no-newline", 'n', ArgumentKind::None, "",
     "end the outcome of TEXT without a newline", Restyling},
    {OptionId::Plain, "plain", 'p', ArgumentKind::None, "",
     "turn styled words back into plain letters; real text\n"
     "of any script stays as it is",
     AnyMode, Mode::Plain},
    {OptionId::List, "list", 'l', ArgumentKind::None, "",
     "print the alphabets: number, tab, alphabet, and for\n"
     "the built-in ones a tab and the name",
     AnyMode, Mode::List},
    {OptionId::Styles, "styles", 0, ArgumentKind::None, "",
     "print the styles, a line each: name, a sample, what\n"
     "it is (letter set, mark, or alone) and its aliases,\n"
     "tabs between",
     AnyMode, Mode::Styles},
    {OptionId::All, "all", 0, ArgumentKind::None, "",
     "restyle with every alphabet: number, tab, outcome", AnyMode, Mode::All},
    {OptionId::AllStyles, "all-styles", 0, ArgumentKind::None, "",
     "restyle with every style: each line of the outcome\n"
     "as name, tab, line",
     AnyMode, Mode::AllStyles},
    {OptionId::CodeUnits, "code-units", 0, ArgumentKind::None, "",
     "print UTF-16 code units in hex instead of text", WithAlphabets},
    {OptionId::CheckTemplate, "check-template", 0, ArgumentKind::Optional, "FILE",
     "explain a template (default template.txt)", AnyMode, Mode::CheckTemplate},
    {OptionId::MakeTemplate, "make-template", 0, ArgumentKind::None, "",
     "turn the lines of FILE (or of standard input) into a\n"
     "template: UTF-8, or UTF-16 of either byte order",
     AnyMode, Mode::MakeTemplate},
    {OptionId::Output, "output", 'o', ArgumentKind::Required, "FILE",
     "--make-template: write FILE, replaced only when\n"
     "whole, so it may be the file read",
     In({Mode::MakeTemplate})},
    {OptionId::Help, "help", 'h', ArgumentKind::None, "", "show this help", AnyMode, Mode::Help},
    {OptionId::Version, "version", 0, ArgumentKind::None, "", "show the version", AnyMode,
     Mode::Version},
};

// What a mode is for, said where an option or TEXT does not fit it; every mode the check
// sees has a row (--help and --version end the parse where they stand).
struct ModeSpec {
  Mode mode;
  const char* purpose;
  // The refusal of TEXT, or null where the mode takes TEXT.
  const char* refusesText;
};

constexpr ModeSpec Modes[] = {
    {Mode::Restyle, "", nullptr},
    {Mode::Plain, "--plain turns styled text back into letters", nullptr},
    {Mode::List, "--list prints the alphabets themselves", "--list takes no TEXT"},
    {Mode::All, "--all restyles with every alphabet", nullptr},
    {Mode::Styles, "--styles lists the styles themselves", "--styles takes no TEXT"},
    {Mode::AllStyles, "--all-styles restyles with every style", nullptr},
    {Mode::CheckTemplate, "--check-template takes no other options and no TEXT",
     "--check-template takes no other options and no TEXT"},
    {Mode::MakeTemplate, "--make-template takes only -o FILE and a FILE to read", nullptr},
};

const ModeSpec& SpecOf(Mode mode) { return *std::ranges::find(Modes, mode, &ModeSpec::mode); }

std::string ModeName(Mode mode) {
  return std::string("--") +
         std::ranges::find(Table, std::optional(mode), &OptionSpec::chooses)->name;
}

// The first mode of `set` that an option chooses.
Mode FirstModeIn(ModeSet set) {
  for (const OptionSpec& entry : Table) {
    if (entry.chooses && (set & In({*entry.chooses})) != 0) return *entry.chooses;
  }
  return Mode::Help;
}

// getopt_long's value for an option without a short form: past every char.
constexpr int LongOnlyValue = 256;

// Gives each row a value of its own for getopt_long to return: the letter if there is one, else
// 256 plus the row. --all is row 8 and gives 264, which cannot clash with a letter, with '?' or
// with the 1 that marks TEXT.
int ValueOf(std::size_t row) {
  return Table[row].shortName != 0 ? Table[row].shortName : LongOnlyValue + static_cast<int>(row);
}

// Undoes ValueOf by searching the table; null for a value that no row has.
const OptionSpec* SpecOf(int value) {
  for (std::size_t row = 0; row < std::size(Table); ++row) {
    if (ValueOf(row) == value) return &Table[row];
  }
  return nullptr;
}

// UTF-8 bytes that the first `units` of UTF-16 text take, as EncodeUtf8 writes them.
std::size_t UnitsForBytes(std::u16string_view text, std::size_t bytes) {
  std::size_t units = 0;
  for (std::size_t taken = 0; taken < bytes && units < text.size();) {
    const char16_t unit = text[units];
    if (text::utf16::IsHighSurrogate(unit) && units + 1 < text.size() &&
        text::utf16::IsLowSurrogate(text[units + 1])) {
      taken += 4;
      units += 2;
      continue;
    }
    taken += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    ++units;
  }
  return units;
}

// "/?" asks a Windows program for its help, as cmd's own commands take it.
bool IsWindowsHelp([[maybe_unused]] std::string_view argument) {
#ifdef _WIN32
  return argument == "/?";
#else
  return false;
#endif
}

// mingw-w64's getopt_long names the program in its messages by the CRT's argv[0], the full
// path of the executable; the user typed its name.
class ShortProgramName {
 public:
#ifdef _WIN32
  ShortProgramName() {
    if (__argv != nullptr && __argv[0] != nullptr) {
      saved = __argv[0];
      __argv[0] = name.data();
    }
  }
  ~ShortProgramName() {
    if (saved != nullptr) __argv[0] = saved;
  }
  ShortProgramName(const ShortProgramName&) = delete;
  ShortProgramName& operator=(const ShortProgramName&) = delete;

 private:
  std::string name = ProgramName;
  char* saved = nullptr;
#endif
};

class Parser {
 public:
  explicit Parser(const ArgumentList& list) : arguments(list) {}

  ParseResult Parse() {
    // getopt_long reads the strings in place and writes none of them; the first is the name
    // its messages start with.
    getoptArgv.reserve(arguments.Size() + 2);
    getoptArgv.push_back(const_cast<char*>(ProgramName));
    for (std::size_t k = 0; k < arguments.Size(); ++k)
      getoptArgv.push_back(const_cast<char*>(arguments.Bytes(k)));
    getoptArgv.push_back(nullptr);
    // Room for every argument as TEXT, once: growing it would copy it on the way.
    textArguments.reserve(arguments.Size());
    const int argc = static_cast<int>(getoptArgv.size() - 1);

    // A leading '-' hands TEXT back in place (options and TEXT in any order) and keeps
    // glibc from reading POSIXLY_CORRECT.
    std::string shorts = "-";
    std::vector<option> longs;
    for (std::size_t row = 0; row < std::size(Table); ++row) {
      const OptionSpec& entry = Table[row];
      const int hasArgument = entry.argument == ArgumentKind::Required   ? required_argument
                              : entry.argument == ArgumentKind::Optional ? optional_argument
                                                                         : no_argument;
      longs.push_back({entry.name, hasArgument, nullptr, ValueOf(row)});
      if (entry.shortName == 0) continue;
      shorts += entry.shortName;
      if (entry.argument == ArgumentKind::Required) shorts += ':';
    }
    longs.push_back({nullptr, 0, nullptr, 0});

    // 0 starts a fresh scan in glibc and in mingw-w64 alike.
    optind = 0;
    opterr = 1;
    [[maybe_unused]] const ShortProgramName shortName;
    while (result.exitCode == ExitCode::Success && !done) {
      int longIndex = -1;
      const int got =
          ::getopt_long(argc, getoptArgv.data(), shorts.c_str(), longs.data(), &longIndex);
      if (got == -1) {
        // Whatever follows "--" is TEXT.
        for (int k = optind; k < argc; ++k) AddText(static_cast<std::size_t>(k));
        break;
      }
      if (got == '?') {
        NameCandidates(getoptArgv, optind - 1);
        Usage();
        break;
      }
      if (got == 1 && IsWindowsHelp(optarg)) {
        Choose(Mode::Help);
        done = true;
        break;
      }
      if (got == 1) {
        // getopt hands TEXT over whole.
        AddText(PositionOf(optarg).first);
        continue;
      }
      const OptionSpec& entry = *SpecOf(got);
      const std::string shownName =
          longIndex >= 0 ? std::string("--") + entry.name : std::string("-") + entry.shortName;
      Apply(entry, shownName, getoptArgv, argc);
    }
    if (result.exitCode == ExitCode::Success) JoinText();
    if (result.exitCode == ExitCode::Success && !done) Check();
    return std::move(result);
  }

 private:
  void Fail(ExitCode exitCode, std::string_view message) {
    if (result.exitCode != ExitCode::Success) return;
    result.exitCode = exitCode;
    PrintError(message);
  }

  void Usage(std::string_view message = {}) {
    if (result.exitCode != ExitCode::Success) return;
    result.exitCode = UsageError(message);
  }

  // Where getopt's `value` points: the argument's place in argv (counted from 1, as messages
  // count them) and the offset in it. getopt has just stepped past that argument, so it is the
  // one before `optind`; looked up by address otherwise, which no getopt we know needs.
  std::pair<std::size_t, std::size_t> PositionOf(const char* value) const {
    const auto within = [&](std::size_t k) {
      const char* begin = getoptArgv[k];
      return !std::less<const char*>{}(value, begin) &&
             !std::less<const char*>{}(begin + std::strlen(begin), value);
    };
    std::size_t k = static_cast<std::size_t>(std::max(optind - 1, 1));
    if (k > arguments.Size() || !within(k)) {
      k = 1;
      while (k <= arguments.Size() && !within(k)) ++k;
    }
    return {k, static_cast<std::size_t>(value - getoptArgv[k])};
  }

  Argument ValueAt(const char* value) const {
    const auto [position, offset] = PositionOf(value);
    return arguments.Tail(position - 1, offset);
  }

  // The argument at `position` (counted from 1) is TEXT: checked now, so that its error comes
  // in order, and joined once the parse is done.
  void AddText(std::size_t position) {
    std::size_t errorOffset = 0;
    unsigned char errorByte = 0;
    if (!arguments.IsText(position - 1, errorOffset, errorByte)) {
      Fail(ExitCode::DataError,
           InvalidUtf8Message("argument " + std::to_string(position), errorOffset, errorByte));
      return;
    }
    textArguments.push_back(static_cast<std::uint32_t>(position - 1));
  }

  // TEXT's arguments joined by single spaces, into room of exactly their size.
  void JoinText() {
    if (textArguments.empty()) return;
    textCount = textArguments.size();
    firstText = textArguments.front();
    std::size_t units = textArguments.size() - 1;
    for (const std::uint32_t k : textArguments) units += arguments.Units(k);
    std::u16string& text = result.options.text.emplace(units, u' ');
    std::size_t at = 0;
    for (const std::uint32_t k : textArguments) {
      arguments.WriteText(k, text.data() + at);
      at += arguments.Units(k) + 1;
    }
    textArguments = {};
  }

  void Apply(const OptionSpec& entry, const std::string& shownName, std::vector<char*>& argv,
             int argc) {
    Options& options = result.options;
    if (entry.chooses) {
      Choose(*entry.chooses);
    } else {
      Given(entry.id, shownName);
    }
    switch (entry.id) {
      case OptionId::Alphabet:
      case OptionId::AlphabetText:
      case OptionId::Style:
      case OptionId::StyleText: {
        const Argument value = ValueAt(optarg);
        if (!value.validText) {
          Fail(ExitCode::DataError,
               InvalidUtf8Message("the value of " + shownName, value.errorOffset, value.errorByte));
        } else if (entry.id == OptionId::AlphabetText) {
          options.alphabet = AlphabetText{value.text};
        } else if (entry.id == OptionId::Alphabet) {
          ChooseAlphabet(value.text, shownName);
        } else if (entry.id == OptionId::Style) {
          ChooseStyle(value.bytes, shownName);
        } else {
          std::string error;
          if (std::optional<styles::CustomStyle> style = styles::StyleFromText(value.text, error)) {
            options.alphabet = TextStyle{value.text, *style};
          } else {
            Usage(error);
          }
        }
        return;
      }
      case OptionId::Template: {
        const Argument value = ValueAt(optarg);
        options.templatePath = value.path;
        options.templateName = value.text;
        return;
      }
      case OptionId::Output: {
        const Argument value = ValueAt(optarg);
        options.outputPath = value.path;
        options.outputName = value.text;
        return;
      }
      case OptionId::IgnoreCase:
        options.ignoreCase = true;
        return;
      case OptionId::BuiltIn:
        options.builtIn = true;
        return;
      case OptionId::NoNewline:
        options.noNewline = true;
        return;
      case OptionId::CodeUnits:
        options.codeUnits = true;
        return;
      case OptionId::CheckTemplate:
        if (optarg != nullptr) {
          const Argument value = ValueAt(optarg);
          options.checkPath = value.path;
          options.checkName = value.text;
        } else if (optind < argc && argv[static_cast<std::size_t>(optind)][0] != '-') {
          // getopt takes an optional value only after '='; "--check-template FILE" is ours:
          // a following argument that is no option names the file.
          const Argument value = arguments.Tail(static_cast<std::size_t>(optind - 1));
          options.checkPath = value.path;
          options.checkName = value.text;
          ++optind;
        }
        return;
      case OptionId::Plain:
      case OptionId::List:
      case OptionId::Styles:
      case OptionId::All:
      case OptionId::AllStyles:
      case OptionId::MakeTemplate:
        return;
      case OptionId::Help:
      case OptionId::Version:
        // They take effect where they stand.
        done = true;
        return;
    }
  }

  void Choose(Mode mode) {
    Mode& current = result.options.mode;
    if (mode == Mode::Help || mode == Mode::Version) {
      current = mode;
    } else if (current != Mode::Restyle && current != mode) {
      Usage(ModeName(current) + " and " + ModeName(mode) + " cannot be used together");
    } else {
      current = mode;
    }
  }

  // -a N or -a NAME.
  void ChooseAlphabet(const std::u16string& value, const std::string& shownName) {
    if (const std::optional<std::size_t> named = BuiltInByName(value)) {
      result.options.alphabet = BuiltInAlphabet{*named};
      return;
    }
    const bool digits = !value.empty() && std::ranges::all_of(value, [](char16_t unit) {
      return unit >= u'0' && unit <= u'9';
    });
    if (!digits) {
      Usage(shownName +
            " needs a whole number or the name of a built-in alphabet (see --list), "
            "not '" +
            text::EncodeUtf8(value) + "'");
      return;
    }
    std::size_t number = 0;
    for (char16_t unit : value) {
      // Saturates: any number this large is out of range anyway.
      number = number > 100000000 ? number : number * 10 + static_cast<std::size_t>(unit - u'0');
    }
    result.options.alphabet = AlphabetNumber{number, value};
  }

  // -s NAME[,NAME...]: each name joins the styles given so far, once.
  void ChooseStyle(std::string_view names, const std::string& shownName) {
    NamedStyle* chosen = std::get_if<NamedStyle>(&result.options.alphabet);
    if (chosen == nullptr) chosen = &result.options.alphabet.emplace<NamedStyle>();
    for (std::size_t start = 0;;) {
      const std::size_t comma = names.find(',', start);
      const std::string_view name = names.substr(start, comma - start);
      const styles::StyleMatch match = styles::LookUpStyle(name);
      if (match.style == nullptr) {
        Usage(NoStyle(match, name, shownName));
        return;
      }
      if (std::ranges::find(chosen->styles, match.style) == chosen->styles.end()) {
        chosen->styles.push_back(match.style);
      }
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    if (const std::string error = styles::CombinationError(chosen->styles); !error.empty()) {
      Usage(error);
    }
  }

  // Why `name` is no style, and what the user may have meant.
  static std::string NoStyle(const styles::StyleMatch& match, std::string_view name,
                             const std::string& shownName) {
    if (!match.candidates.empty()) {
      return shownName + " '" + std::string(name) + "' is ambiguous: it could be " +
             styles::QuotedNames(match.candidates, " or ");
    }
    std::string message =
        shownName + " needs the name of a style (see --styles), not '" + std::string(name) + "'";
    if (!match.nearest.empty())
      message += "; did you mean " + styles::QuotedNames(match.nearest, " or ") + "?";
    return message;
  }

  // mingw-w64's getopt_long calls a prefix ambiguous without naming the options it could be,
  // which glibc's message does.
  void NameCandidates([[maybe_unused]] const std::vector<char*>& argv, [[maybe_unused]] int index) {
#ifdef _WIN32
    // The first entry is the program's name, and the entry at argc is null; neither is an option
    // to compare.
    if (index < 1 || argv[static_cast<std::size_t>(index)] == nullptr) return;
    std::string_view typed = argv[static_cast<std::size_t>(index)];
    if (!typed.starts_with("--")) return;
    typed.remove_prefix(2);
    typed = typed.substr(0, typed.find('='));
    std::string candidates;
    std::size_t count = 0;
    for (const OptionSpec& entry : Table) {
      const std::string_view name = entry.name;
      // A full name is never ambiguous, so the error was about something else, such as a missing
      // value.
      if (name == typed) return;
      if (!typed.empty() && name.starts_with(typed)) {
        candidates += std::string(" '--") + entry.name + "'";
        ++count;
      }
    }
    // With one match the prefix was clear and the error lies elsewhere. For --al there are three:
    // --alphabet, --alphabet-text and --all.
    if (count > 1) PrintError("possibilities:" + candidates);
#endif
  }

  // Two ways of choosing a style, or a style and an alphabet, as the user wrote them.
  std::string TwoChoices() const {
    const std::pair<OptionId, std::string>* style = StyleGiven();
    if (style == nullptr) return {};
    for (const auto& [id, shownName] : given) {
      const bool choice = id == OptionId::Alphabet || id == OptionId::AlphabetText ||
                          id == OptionId::Style || id == OptionId::StyleText;
      if (choice && id != style->first) return style->second + " and " + shownName;
    }
    return {};
  }

  const std::pair<OptionId, std::string>* StyleGiven() const {
    return lastStyle ? &*lastStyle : nullptr;
  }

  // An option given again adds nothing to `given`: every check reads the first of each
  // spelling, but for the style, which is the last one given.
  void Given(OptionId id, const std::string& shownName) {
    std::pair<OptionId, std::string> option{id, shownName};
    if (id == OptionId::Style || id == OptionId::StyleText) lastStyle = option;
    if (std::ranges::find(given, option) == given.end()) given.push_back(std::move(option));
  }

  // What a style has no use for: it maps both cases, needs no alphabets and writes UTF-8.
  std::string RefusedWithStyle() const {
    const std::pair<OptionId, std::string>* style = StyleGiven();
    if (style == nullptr) return {};
    for (const auto& [id, shownName] : given) {
      const char* reason = id == OptionId::IgnoreCase ? "styles map both cases"
                           : id == OptionId::Template || id == OptionId::BuiltIn
                               ? "a style takes no alphabets"
                           : id == OptionId::CodeUnits ? "styles write UTF-8"
                                                       : nullptr;
      if (reason != nullptr)
        return shownName + " cannot be used with " + style->second + ": " + reason;
    }
    return {};
  }

  bool Given(OptionId id) const {
    return std::ranges::find(given, id, &std::pair<OptionId, std::string>::first) != given.end();
  }

  // Whether the options go with the mode and with each other: the one place that says so.
  void Check() {
    const Options& options = result.options;
    const Mode mode = options.mode;
    for (const auto& [id, shownName] : given) {
      const ModeSet takenIn = std::ranges::find(Table, id, &OptionSpec::id)->takenIn;
      if ((takenIn & In({mode})) == 0) {
        // Restyling has no option of its own to name.
        Usage(mode == Mode::Restyle
                  ? shownName + " is used only with " + ModeName(FirstModeIn(takenIn))
                  : shownName + " cannot be used with " + ModeName(mode) + ": " +
                        SpecOf(mode).purpose);
        return;
      }
    }
    const bool text = std::holds_alternative<AlphabetText>(options.alphabet);
    if (mode == Mode::MakeTemplate) {
      TakeFileToRead();
    } else if (options.text && SpecOf(mode).refusesText != nullptr) {
      Usage(SpecOf(mode).refusesText);
    } else if (const std::string pair = TwoChoices(); !pair.empty()) {
      Usage(pair + " cannot be used together");
    } else if (const std::string refused = RefusedWithStyle(); !refused.empty()) {
      Usage(refused);
    } else if (Given(OptionId::AlphabetText) && Given(OptionId::Alphabet)) {
      Usage("-A and -a cannot be used together");
    } else if (text && (options.templatePath || options.builtIn)) {
      Usage("-A cannot be used together with -t or -b");
    } else if (options.templatePath && options.builtIn) {
      Usage("-t and -b cannot be used together");
    } else if (const auto* named = std::get_if<BuiltInAlphabet>(&options.alphabet);
               named != nullptr && options.templatePath) {
      Usage("-t cannot be used with -a " + std::string(BuiltInNames[named->index]) +
            ": a name always means a built-in alphabet");
    }
  }

  // --make-template's operand names the file to read instead of being TEXT.
  void TakeFileToRead() {
    Options& options = result.options;
    options.text.reset();
    if (textCount > 1) {
      Usage("--make-template reads one FILE at most");
    } else if (textCount == 1) {
      const Argument file = arguments.Tail(firstText);
      options.inputPath = file.path;
      options.inputName = file.text;
    }
  }

  const ArgumentList& arguments;
  std::vector<char*> getoptArgv;
  // Where TEXT's arguments stand among `arguments`; four bytes each, as argc is an int.
  std::vector<std::uint32_t> textArguments;
  // The options given other than modes, as the user wrote them, each spelling once.
  // How many arguments were TEXT, and the first of them, for a mode that takes a FILE instead.
  std::size_t textCount = 0;
  std::uint32_t firstText = 0;
  std::vector<std::pair<OptionId, std::string>> given;
  std::optional<std::pair<OptionId, std::string>> lastStyle;
  bool done = false;
  ParseResult result;
};

}  // namespace

void PrintError(std::string_view message) {
  // Put together first so that the prefix, message and newline go out in a single write.
  std::string line = std::string(ProgramName) + ": " + std::string(message) + "\n";
  platform::Write(platform::StandardError, line.data(), line.size());
}

ExitCode UsageError(std::string_view message) {
  // Empty where getopt has written the message itself.
  if (!message.empty()) PrintError(message);
  PrintError("Try 'quillora-restyle --help' for more information.");
  return ExitCode::Usage;
}

Argument ArgumentFromUtf8(std::string_view bytes) {
  Argument argument;
  argument.bytes = std::string(bytes);
  argument.path = std::filesystem::path(argument.bytes);
  // Lossy where the bytes are not UTF-8, for messages and names only: a bad byte shows as
  // U+FFFD.
  for (std::string_view rest = bytes; !rest.empty();) {
    text::DecodedText piece = text::DecodeUtf8(rest);
    argument.text += piece.text;
    if (piece.ok) break;
    if (argument.validText) {
      argument.validText = false;
      argument.errorOffset = bytes.size() - rest.size() + piece.errorOffset;
      argument.errorByte = piece.errorByte;
    }
    argument.text += u'\uFFFD';
    rest.remove_prefix(static_cast<std::size_t>(piece.errorOffset) + 1);
  }
  return argument;
}

Argument ArgumentFromUtf16(std::u16string_view units) {
  Argument argument;
  argument.wide = true;
  argument.text = std::u16string(units);
  argument.bytes = text::EncodeUtf8(units);
#ifdef _WIN32
  // Native already: no conversion, which a lone surrogate would fail.
  argument.path = std::filesystem::path(std::wstring(units.begin(), units.end()));
#else
  argument.path = std::filesystem::path(argument.bytes);
#endif
  return argument;
}

std::vector<Argument> ConvertArguments(const std::vector<platform::NativeArgument>& arguments) {
  std::vector<Argument> converted;
  for (const platform::NativeArgument& argument : arguments) {
#ifdef _WIN32
    converted.push_back(ArgumentFromUtf16(std::u16string(argument.begin(), argument.end())));
#else
    converted.push_back(ArgumentFromUtf8(argument));
#endif
  }
  return converted;
}

ArgumentList::ArgumentList(std::size_t size, const char* const* bytes)
    : views(bytes), count(size) {}

ArgumentList::ArgumentList(const std::vector<Argument>& arguments) : made(&arguments) {}

const char* ArgumentList::Bytes(std::size_t k) const {
  return made != nullptr ? (*made)[k].bytes.c_str() : views[k];
}

Argument ArgumentList::Tail(std::size_t k, std::size_t offset) const {
  if (made == nullptr) return ArgumentFromUtf8(std::string_view(views[k]).substr(offset));
  const Argument& argument = (*made)[k];
  if (offset == 0) return argument;
  if (!argument.wide) return ArgumentFromUtf8(std::string_view(argument.bytes).substr(offset));
  return ArgumentFromUtf16(
      std::u16string_view(argument.text).substr(UnitsForBytes(argument.text, offset)));
}

bool ArgumentList::IsText(std::size_t k, std::size_t& errorOffset, unsigned char& errorByte) const {
  if (made == nullptr) {
    const std::string_view bytes(views[k]);
    if (text::Utf8ValidLength(bytes.data(), bytes.size()) == bytes.size()) return true;
    // Only on the way to an error: the one decoding that messages name the byte by.
    const Argument argument = ArgumentFromUtf8(bytes);
    errorOffset = argument.errorOffset;
    errorByte = argument.errorByte;
    return false;
  }
  const Argument& argument = (*made)[k];
  errorOffset = argument.errorOffset;
  errorByte = argument.errorByte;
  return argument.validText;
}

std::size_t ArgumentList::Units(std::size_t k) const {
  if (made != nullptr) return (*made)[k].text.size();
  // Every sequence is one unit but for the four-byte ones, which are a surrogate pair.
  std::size_t units = 0;
  for (const char* p = views[k]; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    units += (byte & 0xC0) != 0x80 ? 1 : 0;
    units += byte >= 0xF0 ? 1 : 0;
  }
  return units;
}

void ArgumentList::WriteText(std::size_t k, char16_t* out) const {
  if (made != nullptr) {
    const std::u16string& units = (*made)[k].text;
    std::copy(units.begin(), units.end(), out);
    return;
  }
  // In pieces through a small buffer: the decoder may use all of the room it asks for.
  constexpr std::size_t PieceBytes = 4096;
  char16_t piece[text::Utf8Decoder::MaxUnits(PieceBytes)];
  text::Utf8Decoder decoder;
  for (std::string_view rest(views[k]); !rest.empty();) {
    const std::size_t taken = std::min(rest.size(), PieceBytes);
    const std::size_t units = decoder.Decode(rest.data(), taken, piece);
    out = std::copy(piece, piece + units, out);
    rest.remove_prefix(taken);
  }
}

std::string HelpText() {
  // The column where the explanations start, as in GNU tools.
  constexpr std::size_t Column = 28;
  std::string help =
      "Usage: quillora-restyle [OPTIONS] [TEXT...]\n"
      "Restyles TEXT (the arguments joined by single spaces) or, without TEXT, all\n"
      "of standard input, and writes the outcome to standard output, in UTF-8.\n"
      "\n";
  for (const OptionSpec& entry : Table) {
    std::string line =
        entry.shortName != 0 ? std::string("  -") + entry.shortName + ", " : "      ";
    line += std::string("--") + entry.name;
    if (entry.argument == ArgumentKind::Required) line += std::string("=") + entry.valueName;
    if (entry.argument == ArgumentKind::Optional) line += std::string("[=") + entry.valueName + "]";
    if (line.size() + 2 > Column) {
      line += "\n";
      line.append(Column, ' ');
    } else {
      line.append(Column - line.size(), ' ');
    }
    std::string explanation = entry.help;
    for (std::size_t at = explanation.find('\n'); at != std::string::npos;
         at = explanation.find('\n', at + 1)) {
      explanation.insert(at + 1, Column, ' ');
    }
    help += line + explanation + "\n";
  }
  help +=
      "\n"
      "Without -t or -b the alphabets come from template.txt in the working\n"
      "directory, or from the built-in table where there is none.\n"
      "\n"
      "Standard input is restyled as it is read; on input that is not UTF-8 the\n"
      "outcome before the bad byte is written, then the error (status 65). --all\n"
      "and --all-styles keep piped input for their later passes: up to " +
      SizeText(KeptInMemoryBytes) +
      " in\n"
      "memory, beyond that in a temporary file, at most " +
      SizeText(KeptMostBytes) +
      " in all (more stops\n"
      "with status 74: give it as a file, which is read again instead). upside-down\n"
      "keeps a line longer than " +
      std::to_string(styles::UpsideDownHeldBytes >> 10) +
      " KiB in a temporary file to reverse it whole.\n"
      "\n"
      "Examples:\n"
      "  quillora-restyle -a circled -i Hello   print Hello in circled letters\n"
      "  quillora-restyle -s bold Hello 2026   print it in Unicode's bold letters\n"
      "  quillora-restyle -s bold,strike Hi    bold and struck through\n"
      "  quillora-restyle --plain < styled.txt  turn styled text back into letters\n"
      "\n"
      "Exit status: 0 success; 1 --check-template found no alphabet; 2 wrong usage;\n"
      "65 input or an argument that is not UTF-8 (of input, the outcome before the\n"
      "bad byte is written; of an argument, nothing); 66 template that cannot be\n"
      "opened; 74 read or write failure.\n";
  return help;
}

std::string VersionText() {
  return std::string(ProgramName) + " (Quillora) " + quillora::Version +
         "\n"
         "Copyright (c) 2026 The Quillora authors\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

ParseResult ParseCommandLine(const ArgumentList& arguments) { return Parser(arguments).Parse(); }

ParseResult ParseCommandLine(const std::vector<Argument>& arguments) {
  return ParseCommandLine(ArgumentList(arguments));
}

}  // namespace quillora::cli
