#include "cli/commandline.h"

#include <utility>

#include "cli/utf8codec.h"

namespace quillora::cli {
namespace {

// Lossy, for messages and names only: a bad byte shows as U+FFFD.
std::u16string DisplayText(std::string_view bytes) {
  std::u16string text;
  while (!bytes.empty()) {
    DecodedText piece = DecodeUtf8(bytes);
    text += piece.text;
    if (piece.ok) break;
    text += u'\uFFFD';
    bytes.remove_prefix(static_cast<std::size_t>(piece.errorOffset) + 1);
  }
  return text;
}

std::string Quoted(std::u16string_view text) {
  std::string quoted(1, '\'');
  quoted += EncodeUtf8(text);
  quoted += '\'';
  return quoted;
}

const char* ModeName(Mode mode) {
  switch (mode) {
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

class Parser {
 public:
  explicit Parser(const std::vector<Argument>& given) : arguments(given) {}

  ParseResult Parse() {
    for (next = 0; next < arguments.size() && result.exitCode == 0 && !done;) {
      const Argument& argument = arguments[next++];
      const std::u16string_view text = argument.text;
      if (optionsEnded || text.size() < 2 || text[0] != u'-' || !argument.validText) {
        AddText(argument);
      } else if (text == u"--") {
        optionsEnded = true;
      } else if (text.starts_with(u"--")) {
        LongOption(text.substr(2));
      } else {
        ShortOptions(text.substr(1));
      }
    }
    if (result.exitCode == 0 && !done) Check();
    return std::move(result);
  }

 private:
  void Fail(int exitCode, std::string message) {
    if (result.exitCode != 0) return;
    result.exitCode = exitCode;
    result.error = std::move(message);
  }

  void Usage(std::string message) { Fail(2, std::move(message)); }

  void AddText(const Argument& argument) {
    if (!argument.validText) {
      Fail(65, "argument " + std::to_string(next) + " is not valid UTF-8: byte " +
                   HexByte(argument.errorByte) + " at offset " +
                   std::to_string(argument.errorOffset));
      return;
    }
    if (!result.options.text) {
      result.options.text.emplace();
    } else {
      result.options.text->push_back(u' ');
    }
    result.options.text->append(argument.text);
  }

  static std::string HexByte(unsigned char byte) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    return std::string("0x") + Digits[byte >> 4] + Digits[byte & 0xF];
  }

  void SetMode(Mode mode) {
    Mode& current = result.options.mode;
    if (current != Mode::Restyle && current != mode) {
      Usage(std::string(ModeName(current)) + " and " + ModeName(mode) + " cannot be used together");
      return;
    }
    current = mode;
  }

  // The value of an option: what follows '=' or the letter, else the next argument.
  const Argument* TakeValue(std::u16string_view shownName) {
    if (next >= arguments.size()) {
      Usage("option " + EncodeUtf8(shownName) + " needs a value");
      return nullptr;
    }
    return &arguments[next++];
  }

  void Apply(char16_t letter, std::u16string_view shownName, const Argument* attached) {
    Options& options = result.options;
    switch (letter) {
      case u'a':
      case u'A':
      case u't': {
        const Argument* value = attached != nullptr ? attached : TakeValue(shownName);
        if (value == nullptr) return;
        if (letter == u'a') {
          options.alphabetNumber = value->text;
        } else if (letter == u't') {
          options.templatePath = value->path;
          options.templateName = value->text;
        } else if (!value->validText) {
          Fail(65, "the value of " + EncodeUtf8(shownName) + " is not valid UTF-8: byte " +
                       HexByte(value->errorByte) + " at offset " +
                       std::to_string(value->errorOffset));
        } else {
          options.alphabetText = value->text;
        }
        return;
      }
      case u'i':
        options.ignoreCase = true;
        return;
      case u'b':
        options.builtIn = true;
        return;
      case u'l':
        SetMode(Mode::List);
        return;
      case u'h':
        result.options.mode = Mode::Help;
        done = true;
        return;
      default:
        Usage("unknown option " + Quoted(shownName));
    }
  }

  void ShortOptions(std::u16string_view letters) {
    for (std::size_t k = 0; k < letters.size() && result.exitCode == 0 && !done; ++k) {
      const char16_t letter = letters[k];
      const std::u16string shownName = std::u16string(u"-") + letter;
      const bool takesValue = letter == u'a' || letter == u'A' || letter == u't';
      if (takesValue && k + 1 < letters.size()) {
        // "-a3": the rest of the argument is the value.
        attachedValue = arguments[next - 1];
        attachedValue.text = std::u16string(letters.substr(k + 1));
        attachedValue.path = std::filesystem::path(attachedValue.text);
        Apply(letter, shownName, &attachedValue);
        return;
      }
      Apply(letter, shownName, nullptr);
    }
  }

  void LongOption(std::u16string_view body) {
    std::u16string_view name = body;
    std::optional<std::u16string_view> value;
    if (const std::size_t equals = body.find(u'='); equals != std::u16string_view::npos) {
      name = body.substr(0, equals);
      value = body.substr(equals + 1);
    }
    const std::u16string shownName = u"--" + std::u16string(name);
    struct Long {
      std::u16string_view name;
      char16_t letter;
      bool takesValue;
    };
    static constexpr Long Longs[] = {
        {u"alphabet", u'a', true}, {u"alphabet-text", u'A', true}, {u"ignore-case", u'i', false},
        {u"template", u't', true}, {u"built-in", u'b', false},     {u"list", u'l', false},
        {u"help", u'h', false},
    };
    for (const Long& option : Longs) {
      if (option.name != name) continue;
      if (!option.takesValue && value) {
        Usage("option " + EncodeUtf8(shownName) + " takes no value");
        return;
      }
      if (value) {
        attachedValue = arguments[next - 1];
        attachedValue.text = std::u16string(*value);
        attachedValue.path = std::filesystem::path(attachedValue.text);
        Apply(option.letter, shownName, &attachedValue);
      } else {
        Apply(option.letter, shownName, nullptr);
      }
      return;
    }
    if (name == u"check-template") {
      SetMode(Mode::CheckTemplate);
      Options& options = result.options;
      if (value) {
        options.checkName = std::u16string(*value);
        options.checkPath = std::filesystem::path(options.checkName);
      } else if (next < arguments.size() && !optionsEnded &&
                 !arguments[next].text.starts_with(u"-")) {
        // The file is optional; a following argument that is no option names it.
        options.checkName = arguments[next].text;
        options.checkPath = arguments[next].path;
        ++next;
      }
      return;
    }
    if (value) {
      Usage("option " + EncodeUtf8(shownName) + " takes no value");
      return;
    }
    if (name == u"all") {
      SetMode(Mode::All);
    } else if (name == u"code-units") {
      result.options.codeUnits = true;
    } else if (name == u"make-template") {
      SetMode(Mode::MakeTemplate);
    } else if (name == u"version") {
      result.options.mode = Mode::Version;
      done = true;
    } else {
      Usage("unknown option " + Quoted(shownName));
    }
  }

  void Check() {
    const Options& options = result.options;
    if (options.mode == Mode::CheckTemplate || options.mode == Mode::MakeTemplate) {
      if (options.alphabetNumber || options.alphabetText || options.ignoreCase || options.builtIn ||
          options.codeUnits || options.templatePath || options.text) {
        Usage(std::string(ModeName(options.mode)) + " takes no other options and no TEXT");
      }
      return;
    }
    if (options.alphabetText && options.alphabetNumber) {
      Usage("-A and -a cannot be used together");
    } else if (options.alphabetText && (options.templatePath || options.builtIn)) {
      Usage("-A cannot be used together with -t or -b");
    } else if (options.templatePath && options.builtIn) {
      Usage("-t and -b cannot be used together");
    } else if (options.mode == Mode::List && options.text) {
      Usage("--list takes no TEXT");
    }
  }

  const std::vector<Argument>& arguments;
  std::size_t next = 0;
  bool optionsEnded = false;
  bool done = false;
  Argument attachedValue;
  ParseResult result;
};

}  // namespace

Argument ArgumentFromUtf8(std::string_view bytes, std::filesystem::path path) {
  Argument argument;
  const DecodedText decoded = DecodeUtf8(bytes);
  if (decoded.ok) {
    argument.text = decoded.text;
  } else {
    argument.validText = false;
    argument.errorOffset = decoded.errorOffset;
    argument.errorByte = decoded.errorByte;
    argument.text = DisplayText(bytes);
  }
  argument.path = std::move(path);
  return argument;
}

Argument ArgumentFromUtf8(std::string_view bytes) {
  return ArgumentFromUtf8(bytes, std::filesystem::path(std::string(bytes)));
}

ParseResult ParseCommandLine(const std::vector<Argument>& arguments) {
  return Parser(arguments).Parse();
}

}  // namespace quillora::cli
