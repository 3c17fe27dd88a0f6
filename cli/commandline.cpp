/*
 * Turns the program's arguments into a ParseResult: the options and TEXT, or an exit code whose
 * error is already printed. One table of options feeds getopt_long, the dispatch in Apply and the
 * help text. getopt_long scans UTF-8 copies of the arguments, and the pointers it returns are
 * traced back to the Argument they lie in, so that values keep their native path and exact UTF-16
 * units. Each option is stored as it is met; conflicts are judged in Check once the scan is over,
 * so their order does not matter. The first failure ends the scan and is the one reported.
 */
#include "cli/commandline.h"

#include <getopt.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "cli/builtinnames.h"
#include "cli/streams.h"
#include "cli/utf16.h"
#include "cli/utf8codec.h"
#include "quillora/version.h"

namespace quillora::cli {
namespace {

// The row order is the order of the help text, and a row's index is part of its getopt value where
// it has no short name. A newline in a help string starts a continuation line, which HelpText
// indents. The 18 is plain text and has to follow BuiltInAlphabetCount by hand.
constexpr OptionSpec Table[] = {
    {OptionId::Alphabet, "alphabet", 'a', ArgumentKind::Required, "N|NAME",
     "use alphabet N as --list numbers them (default 1),\n"
     "or the built-in alphabet called NAME"},
    {OptionId::AlphabetText, "alphabet-text", 'A', ArgumentKind::Required, "TEXT",
     "use TEXT itself as the alphabet"},
    {OptionId::IgnoreCase, "ignore-case", 'i', ArgumentKind::None, "",
     "replace small letters a-z as well as capitals"},
    {OptionId::Template, "template", 't', ArgumentKind::Required, "FILE",
     "take the alphabets from FILE (template format)"},
    {OptionId::BuiltIn, "built-in", 'b', ArgumentKind::None, "", "take the 18 built-in alphabets"},
    {OptionId::NoNewline, "no-newline", 'n', ArgumentKind::None, "",
     "end the outcome of TEXT without a newline"},
    {OptionId::Plain, "plain", 'p', ArgumentKind::None, "",
     "turn styled text back into plain letters"},
    {OptionId::List, "list", 'l', ArgumentKind::None, "",
     "print the alphabets: number, tab, alphabet, and for\n"
     "the built-in ones a tab and the name"},
    {OptionId::All, "all", 0, ArgumentKind::None, "",
     "restyle with every alphabet: number, tab, outcome"},
    {OptionId::CodeUnits, "code-units", 0, ArgumentKind::None, "",
     "print UTF-16 code units in hex instead of text"},
    {OptionId::CheckTemplate, "check-template", 0, ArgumentKind::Optional, "FILE",
     "explain a template (default template.txt)"},
    {OptionId::MakeTemplate, "make-template", 0, ArgumentKind::None, "",
     "turn UTF-8 lines on standard input into a template"},
    {OptionId::Help, "help", 'h', ArgumentKind::None, "", "show this help"},
    {OptionId::Version, "version", 0, ArgumentKind::None, "", "show the version"},
};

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

// The spelling of the modes that SetMode can set, for messages. The others give an empty string,
// so callers must not build a message from them.
const char* ModeName(Mode mode) {
  switch (mode) {
    case Mode::Plain:
      return "--plain";
    case Mode::List:
      return "--list";
    case Mode::All:
      return "--all";
    case Mode::CheckTemplate:
      return "--check-template";
    case Mode::MakeTemplate:
      return "--make-template";
    default:
      return "";
  }
}

// Whether `mode` has a use for option `id`; modes themselves are checked apart.
bool Uses(Mode mode, OptionId id) {
  // Plain restyling accepts every option listed here, while --check-template and --make-template
  // accept none. Options that choose a mode reach the default and pass, since SetMode has compared
  // them already.
  switch (id) {
    case OptionId::Alphabet:
    case OptionId::NoNewline:
      return mode == Mode::Restyle || mode == Mode::Plain;
    case OptionId::IgnoreCase:
      return mode == Mode::Restyle || mode == Mode::All;
    case OptionId::AlphabetText:
    case OptionId::Template:
    case OptionId::BuiltIn:
    case OptionId::CodeUnits:
      return mode == Mode::Restyle || mode == Mode::Plain || mode == Mode::List ||
             mode == Mode::All;
    default:
      return true;
  }
}

// Ends the message about an unfit option with a reason, and for the two template modes also serves
// as the whole message when TEXT is given.
const char* WhatItDoes(Mode mode) {
  switch (mode) {
    case Mode::Plain:
      return "--plain turns styled text back into letters";
    case Mode::List:
      return "--list prints the alphabets themselves";
    case Mode::All:
      return "--all restyles with every alphabet";
    case Mode::CheckTemplate:
      return "--check-template takes no other options and no TEXT";
    case Mode::MakeTemplate:
      return "--make-template takes no other options and no TEXT";
    default:
      return "";
  }
}

// UTF-8 bytes that the first `units` of UTF-16 text take, as EncodeUtf8 writes them.
std::size_t UnitsForBytes(std::u16string_view text, std::size_t bytes) {
  // Walks the text, adding up the UTF-8 length of each character until `bytes` is reached, and
  // returns the units passed. For a two-byte letter followed by a surrogate pair, 6 bytes give 2 +
  // 4 and so 3 units. The end of the text stops the walk if `bytes` is larger.
  std::size_t units = 0;
  for (std::size_t taken = 0; taken < bytes && units < text.size();) {
    const char16_t unit = text[units];
    if (utf16::IsHighSurrogate(unit) && units + 1 < text.size() &&
        utf16::IsLowSurrogate(text[units + 1])) {
      taken += 4;
      units += 2;
      continue;
    }
    // A surrogate without its partner lands here too and counts as three bytes.
    taken += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    ++units;
  }
  return units;
}

// The part of an argument from `offset` bytes on: an option value after "=" or a letter.
Argument Tail(const Argument& argument, std::size_t offset) {
  // The tail is converted afresh, so its path and its error offset belong to the value alone and
  // not to the option before it. Wide arguments are cut in UTF-16, because going through their
  // UTF-8 bytes could change a lone surrogate.
  if (offset == 0) return argument;
  if (!argument.wide) return ArgumentFromUtf8(std::string_view(argument.bytes).substr(offset));
  return ArgumentFromUtf16(
      std::u16string_view(argument.text).substr(UnitsForBytes(argument.text, offset)));
}

void UsageHint() { PrintError("Try 'quillora-restyle --help' for more information."); }

// Holds the state of one scan. It keeps a reference to the argument list, which must outlive it,
// and Parse moves the result out, so each object parses once.
class Parser {
 public:
  explicit Parser(const std::vector<Argument>& list) : arguments(list) {}

  ParseResult Parse() {
    storage.reserve(arguments.size() + 1);
    // Stands in for argv[0], which getopt_long skips and uses as the prefix of its own messages.
    // It also shifts everything by one: argv[k] is arguments[k - 1].
    storage.emplace_back(ProgramName);
    for (const Argument& argument : arguments) storage.push_back(argument.bytes);
    // The pointers are taken only now that storage has stopped growing. A reallocation would move
    // the bytes of short strings and leave argv dangling.
    std::vector<char*> argv;
    for (std::string& bytes : storage) argv.push_back(bytes.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());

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
      // Only Required adds a colon, so a row with a short name and an Optional argument would
      // never receive a value through its letter.
      if (entry.argument == ArgumentKind::Required) shorts += ':';
    }
    // getopt_long finds the end of the table by this all-zero row.
    longs.push_back({nullptr, 0, nullptr, 0});

    // 0 starts a fresh scan in glibc and in mingw-w64 alike.
    optind = 0;
    // Lets getopt_long print its own message for unknown options and missing values.
    opterr = 1;
    while (result.exitCode == ExitCode::Success && !done) {
      int longIndex = -1;
      const int got = ::getopt_long(argc, argv.data(), shorts.c_str(), longs.data(), &longIndex);
      if (got == -1) {
        // Whatever follows "--" is TEXT.
        for (int k = optind; k < argc; ++k) AddText(static_cast<std::size_t>(k - 1), 0);
        break;
      }
      // The message is out already, so Usage gets none and adds only the hint. optind has moved
      // past the rejected argument, hence the minus one.
      if (got == '?') {
        NameCandidates(argv, optind - 1);
        Usage();
        break;
      }
      // 1 is what getopt_long returns for an argument that is no option, with optarg pointing to
      // it.
      if (got == 1) {
        AddValue(optarg, [&](std::size_t index, std::size_t offset) { AddText(index, offset); });
        continue;
      }
      // Every other value was put in from Table above, so SpecOf finds its row.
      const OptionSpec& entry = *SpecOf(got);
      const std::string shownName =
          longIndex >= 0 ? std::string("--") + entry.name : std::string("-") + entry.shortName;
      Apply(entry, shownName, argv, argc);
    }
    // --help and --version skip the check, so options that would conflict do not keep them from
    // being shown.
    if (result.exitCode == ExitCode::Success && !done) Check();
    return std::move(result);
  }

 private:
  void Fail(ExitCode exitCode, std::string_view message) {
    // The first failure stands; later ones change neither the exit code nor what was printed.
    if (result.exitCode != ExitCode::Success) return;
    result.exitCode = exitCode;
    if (!message.empty()) PrintError(message);
  }

  void Usage(std::string_view message = {}) {
    // Tested here as well as in Fail, or a second failure would print the hint again without its
    // message.
    if (result.exitCode != ExitCode::Success) return;
    Fail(ExitCode::Usage, message);
    UsageHint();
  }

  // getopt hands back pointers into our copies of the arguments' bytes: finds which argument
  // `value` lies in, and where.
  template <typename Take>
  void AddValue(const char* value, Take take) {
    // Both ends count as inside: an empty value, as in --alphabet-text=, points at the terminating
    // zero, and an empty argument begins and ends there. No two arguments share that byte, so the
    // match is unique. std::less is used because it orders pointers into different strings, which
    // the plain operator does not promise.
    for (std::size_t k = 1; k < storage.size(); ++k) {
      const char* begin = storage[k].data();
      const char* end = begin + storage[k].size();
      if (!std::less<const char*>{}(value, begin) && !std::less<const char*>{}(end, value)) {
        take(k - 1, static_cast<std::size_t>(value - begin));
        return;
      }
    }
  }

  // The value as an Argument of its own. For --template=x the offset is 11, and only "x" is
  // converted.
  Argument ValueAt(const char* value) {
    Argument found;
    AddValue(value, [&](std::size_t index, std::size_t offset) {
      found = Tail(arguments[index], offset);
    });
    return found;
  }

  void AddText(std::size_t index, std::size_t offset) {
    const Argument argument = Tail(arguments[index], offset);
    if (!argument.validText) {
      Fail(ExitCode::DataError, InvalidUtf8Message("argument " + std::to_string(index + 1),
                                                   argument.errorOffset, argument.errorByte));
      return;
    }
    // Having TEXT that is empty is not the same as having none, so the first argument sets the
    // optional even when it is "". Later ones add a space first: a, "" and b give two spaces
    // between the letters.
    if (!result.options.text) {
      result.options.text.emplace();
    } else {
      result.options.text->push_back(u' ');
    }
    result.options.text->append(argument.text);
  }

  void SetMode(Mode mode) {
    Mode& current = result.options.mode;
    // Restyle is the starting value and means that no mode was chosen yet. Giving the same mode
    // twice is allowed.
    if (current != Mode::Restyle && current != mode) {
      Usage(std::string(ModeName(current)) + " and " + ModeName(mode) + " cannot be used together");
      return;
    }
    current = mode;
  }

  void Apply(const OptionSpec& entry, const std::string& shownName, std::vector<char*>& argv,
             int argc) {
    Options& options = result.options;
    // Recorded in the order written, so Check names the first unfit option as the user sees it. A
    // repeated option is recorded again and its last value holds.
    given.push_back({entry.id, shownName});
    switch (entry.id) {
      case OptionId::Alphabet:
      case OptionId::AlphabetText: {
        const Argument value = ValueAt(optarg);
        if (!value.validText) {
          Fail(ExitCode::DataError,
               InvalidUtf8Message("the value of " + shownName, value.errorOffset, value.errorByte));
        } else if (entry.id == OptionId::AlphabetText) {
          options.alphabetText = value.text;
        } else {
          SetAlphabet(value.text, shownName);
        }
        return;
      }
      // Bytes that are not UTF-8 are no error here, unlike in an alphabet: the path keeps them as
      // they are, and only the name for messages shows replacements.
      case OptionId::Template: {
        const Argument value = ValueAt(optarg);
        options.templatePath = value.path;
        options.templateName = value.text;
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
      case OptionId::Plain:
        SetMode(Mode::Plain);
        return;
      case OptionId::List:
        SetMode(Mode::List);
        return;
      case OptionId::All:
        SetMode(Mode::All);
        return;
      case OptionId::MakeTemplate:
        SetMode(Mode::MakeTemplate);
        return;
      case OptionId::CheckTemplate: {
        SetMode(Mode::CheckTemplate);
        // Null when no "=" was written, which is when the next argument is looked at.
        if (optarg != nullptr) {
          const Argument value = ValueAt(optarg);
          options.checkPath = value.path;
          options.checkName = value.text;
        } else if (optind < argc && argv[static_cast<std::size_t>(optind)][0] != '-') {
          // getopt takes an optional value only after '='; "--check-template FILE" is ours:
          // a following argument that is no option names the file.
          const Argument& value = arguments[static_cast<std::size_t>(optind - 1)];
          options.checkPath = value.path;
          options.checkName = value.text;
          // Steps over the file name, which getopt_long would otherwise return as TEXT, and Check
          // refuses TEXT in this mode.
          ++optind;
        }
        return;
      }
      case OptionId::Help:
        // Set without SetMode, so --list --help shows the help instead of a conflict. `done` ends
        // the scan, and errors further on are never met.
        options.mode = Mode::Help;
        done = true;
        return;
      case OptionId::Version:
        options.mode = Mode::Version;
        done = true;
        return;
    }
  }

  // -a N or -a NAME.
  void SetAlphabet(const std::u16string& value, const std::string& shownName) {
    Options& options = result.options;
    options.alphabetGiven = value;
    // The last -a wins. Clearing both keeps an earlier name from surviving beside a later number,
    // so at most one of the two is set.
    options.alphabetNumber.reset();
    options.alphabetName.reset();
    if (const std::optional<std::size_t> named = BuiltInByName(value)) {
      options.alphabetName = named;
      return;
    }
    const bool digits = !value.empty() && std::ranges::all_of(value, [](char16_t unit) {
      return unit >= u'0' && unit <= u'9';
    });
    if (!digits) {
      Usage(shownName +
            " needs a whole number or the name of a built-in alphabet (see --list), "
            "not '" +
            EncodeUtf8(value) + "'");
      return;
    }
    // The value stops growing once it exceeds 100000000, so it never passes 1000000009 and fits in
    // 32 bits. 12345678901 stays at 123456789 after nine digits. Leading zeros are harmless, 007
    // being 7, and no range is checked here, so 0 is stored as 0.
    std::size_t number = 0;
    for (char16_t unit : value) {
      // Saturates: any number this large is out of range anyway.
      number = number > 100000000 ? number : number * 10 + static_cast<std::size_t>(unit - u'0');
    }
    options.alphabetNumber = number;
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

  void Check() {
    const Options& options = result.options;
    const Mode mode = options.mode;
    // Options that do not fit the mode come before the conflicts between options below, and a
    // single message is given even if several rules are broken.
    for (const auto& [id, shownName] : given) {
      if (!Uses(mode, id)) {
        Usage(shownName + " cannot be used with " + ModeName(mode) + ": " + WhatItDoes(mode));
        return;
      }
    }
    if (options.text &&
        (mode == Mode::List || mode == Mode::CheckTemplate || mode == Mode::MakeTemplate)) {
      Usage(mode == Mode::List ? std::string("--list takes no TEXT") : WhatItDoes(mode));
    } else if (options.alphabetText && (options.alphabetNumber || options.alphabetName)) {
      Usage("-A and -a cannot be used together");
    } else if (options.alphabetText && (options.templatePath || options.builtIn)) {
      Usage("-A cannot be used together with -t or -b");
    } else if (options.templatePath && options.builtIn) {
      // A number together with -t is fine, as it counts within that file; only a name is refused
      // further down.
      Usage("-t and -b cannot be used together");
    } else if (options.templatePath && options.alphabetName) {
      Usage("-t cannot be used with -a " + EncodeUtf8(options.alphabetGiven) +
            ": a name always means a built-in alphabet");
    }
  }

  const std::vector<Argument>& arguments;
  // argv and optarg point into these strings, so they must stay unchanged during the scan.
  std::vector<std::string> storage;
  // The options given other than modes, as the user wrote them.
  std::vector<std::pair<OptionId, std::string>> given;
  bool done = false;
  ParseResult result;
};

}  // namespace

void PrintError(std::string_view message) {
  // Put together first so that the prefix, message and newline go out in a single write.
  std::string line = std::string(ProgramName) + ": " + std::string(message) + "\n";
  platform::Write(platform::StandardError, line.data(), line.size());
}

Argument ArgumentFromUtf8(std::string_view bytes) {
  Argument argument;
  argument.bytes = std::string(bytes);
  argument.path = std::filesystem::path(argument.bytes);
  // Lossy where the bytes are not UTF-8, for messages and names only: a bad byte shows as
  // U+FFFD.
  for (std::string_view rest = bytes; !rest.empty();) {
    DecodedText piece = DecodeUtf8(rest);
    argument.text += piece.text;
    if (piece.ok) break;
    // Only the first bad byte is recorded. Its offset is counted from the start of the whole
    // argument, so the bytes consumed in earlier rounds are added.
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

// Never clears validText: a lone surrogate is kept in the text as it is and is not reported as bad
// input.
Argument ArgumentFromUtf16(std::u16string_view units) {
  Argument argument;
  argument.wide = true;
  argument.text = std::u16string(units);
  argument.bytes = EncodeUtf8(units);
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

// The span refers to the static table, so it stays valid for the life of the program.
std::span<const OptionSpec> OptionTable() { return Table; }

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
    // At least two spaces must separate the option from its explanation, so 26 characters still
    // fit and 27 do not. --alphabet-text=TEXT fills exactly 26 with its short form, while
    // --check-template[=FILE] takes 29 and puts its explanation on the next line.
    if (line.size() + 2 > Column) {
      line += "\n";
      line.append(Column, ' ');
    } else {
      line.append(Column - line.size(), ' ');
    }
    std::string explanation = entry.help;
    // Indents each continuation line to the same column by inserting blanks behind its newline.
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
      "keeps piped input for its later passes: up to 4 MiB in memory, beyond that\n"
      "in a temporary file.\n"
      "\n"
      "Examples:\n"
      "  quillora-restyle -a circled -i Hello   print Hello in circled letters\n"
      "  quillora-restyle --plain < styled.txt  turn styled text back into letters\n"
      "\n"
      "Exit status: 0 success; 1 --check-template found no alphabet; 2 wrong usage;\n"
      "65 input that is not UTF-8; 66 template that cannot be opened; 74 read or\n"
      "write failure.\n";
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

// getopt_long keeps its position in global variables, so two calls must not run at the same time;
// one after the other is fine, as each starts a fresh scan.
ParseResult ParseCommandLine(const std::vector<Argument>& arguments) {
  return Parser(arguments).Parse();
}

}  // namespace quillora::cli
