#include "cli/restyle.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "alphabets/builtinalphabets.h"
#include "alphabets/loadalphabets.h"
#include "cli/checktemplate.h"
#include "cli/platform.h"
#include "cli/streamrestyler.h"
#include "cli/streams.h"
#include "cli/utf8codec.h"
#include "engine/applyalphabet.h"
#include "quillora/version.h"

namespace quillora::cli {
namespace {

constexpr const char* ProgramName = "quillora-restyle";

constexpr const char* HelpText =
    "Usage: quillora-restyle [OPTIONS] [TEXT...]\n"
    "Restyles TEXT (the arguments joined by single spaces) or, without TEXT, all\n"
    "of standard input, and writes the outcome to standard output, in UTF-8.\n"
    "\n"
    "  -a, --alphabet N          use alphabet N as --list numbers them (default 1)\n"
    "  -A, --alphabet-text TEXT  use TEXT itself as the alphabet\n"
    "  -i, --ignore-case         replace small letters a-z as well as capitals\n"
    "  -t, --template FILE       take the alphabets from FILE (template format)\n"
    "  -b, --built-in            take the 18 built-in alphabets\n"
    "  -l, --list                print the alphabets: number, tab, alphabet\n"
    "      --all                 restyle with every alphabet: number, tab, outcome\n"
    "      --code-units          print UTF-16 code units in hex instead of text\n"
    "      --check-template [FILE]  explain a template (default template.txt)\n"
    "      --make-template       turn UTF-8 lines on standard input into a template\n"
    "  -h, --help                show this help\n"
    "      --version             show the version\n"
    "\n"
    "Without -t or -b the alphabets come from template.txt in the working\n"
    "directory, or from the built-in table where there is none.\n"
    "\n"
    "Standard input is restyled as it is read; on input that is not UTF-8 the\n"
    "outcome before the bad byte is written, then the error (status 65). --all\n"
    "keeps piped input for its later passes: up to 4 MiB in memory, beyond that\n"
    "in a temporary file.\n"
    "\n"
    "Exit status: 0 success; 1 --check-template found no alphabet; 2 wrong usage;\n"
    "65 input that is not UTF-8; 66 template that cannot be opened; 74 read or\n"
    "write failure.\n";

void PrintError(std::string_view message) {
  std::string line = std::string(ProgramName) + ": " + std::string(message) + "\n";
  platform::Write(platform::StandardError, line.data(), line.size());
}

int UsageError(std::string_view message) {
  PrintError(message);
  PrintError("try 'quillora-restyle --help'");
  return ExitUsage;
}

struct Alphabets {
  AlphabetList list;
  std::string source;
  int exitCode = 0;
};

Alphabets GatherAlphabets(const Options& options) {
  Alphabets alphabets;
  if (options.alphabetText) {
    alphabets.list.push_back(*options.alphabetText);
    alphabets.source = "-A";
    return alphabets;
  }
  const auto builtIn = [&] {
    alphabets.list.assign(BuiltInAlphabets.begin(), BuiltInAlphabets.end());
    alphabets.source = "the built-in table";
  };
  if (options.builtIn) {
    builtIn();
    return alphabets;
  }
  const bool named = options.templatePath.has_value();
  const std::string name = named ? EncodeUtf8(options.templateName) : "template.txt";
  TemplateResult read = ReadTemplate(named ? *options.templatePath : "template.txt");
  if (!read.opened) {
    if (named) {
      PrintError("cannot open template " + name + ": " + read.failure);
      alphabets.exitCode = ExitNoInput;
    } else {
      builtIn();
    }
    return alphabets;
  }
  if (!read.complete) {
    PrintError("warning: " + name + " could not be read whole (out of memory); using the " +
               std::to_string(read.alphabets.size()) + " alphabets before that point");
  }
  alphabets.list = std::move(read.alphabets);
  alphabets.source = name;
  return alphabets;
}

// The alphabet -a names, or the reason it names none.
std::optional<std::size_t> SelectAlphabet(const Options& options, const Alphabets& alphabets,
                                          std::string& error) {
  std::size_t number = 1;
  if (options.alphabetNumber) {
    const std::u16string& given = *options.alphabetNumber;
    bool digits = !given.empty();
    number = 0;
    for (char16_t unit : given) {
      if (unit < u'0' || unit > u'9') {
        digits = false;
        break;
      }
      // Saturates: any number this large is out of range anyway.
      number = number > 100000000 ? number : number * 10 + (unit - u'0');
    }
    if (!digits) {
      error = "-a needs a whole number, not '" + EncodeUtf8(given) + "'";
      return std::nullopt;
    }
  }
  const std::size_t count = alphabets.list.size();
  if (number < 1 || number > count) {
    error = "there is no alphabet " +
            (options.alphabetNumber ? EncodeUtf8(*options.alphabetNumber) : std::string("1")) +
            ": " + alphabets.source +
            (count == 0 ? " holds no alphabets"
                        : " holds " + std::to_string(count) + " alphabet" +
                              (count == 1 ? "" : "s") + ", 1 to " + std::to_string(count));
    return std::nullopt;
  }
  return number - 1;
}

// Writes restyled or listed text as UTF-8 or as code units, keeping count of the lone
// surrogates UTF-8 cannot show.
class TextWriter {
 public:
  TextWriter(Output& sink, bool asCodeUnits) : output(sink), codeUnits(asCodeUnits) {}

  void Begin() {
    encoder = Utf8Encoder();
    hex.Restart();
  }
  void Units(const char16_t* units, std::size_t count) {
    bytes.resize(codeUnits ? CodeUnitWriter::MaxBytes(count) : Utf8Encoder::MaxBytes(count));
    const std::size_t written = codeUnits ? hex.Write(units, count, bytes.data())
                                          : encoder.Encode(units, count, bytes.data());
    output.Write(bytes.data(), written);
  }
  void End() {
    if (codeUnits) return;
    char tail[4];
    output.Write(tail, encoder.Finish(tail));
    loneSurrogates += encoder.LoneSurrogates();
  }
  void Text(std::u16string_view text) {
    Begin();
    Units(text.data(), text.size());
    End();
  }

  std::uint64_t LoneSurrogates() const { return loneSurrogates; }
  void CountLoneSurrogates(std::uint64_t count) { loneSurrogates += count; }

 private:
  Output& output;
  bool codeUnits;
  Utf8Encoder encoder;
  CodeUnitWriter hex;
  std::string bytes;
  std::uint64_t loneSurrogates = 0;
};

// Decodes the input piece by piece and hands each piece to `take`, which returns false to stop
// early once the output has failed. On input that is not UTF-8, the pieces before the bad
// byte are handed on first.
template <typename Take>
InputFailure DecodeInput(InputSource& input, Output& output, std::size_t chunkBytes, Take take) {
  std::string bytes(chunkBytes, '\0');
  std::u16string units(Utf8Decoder::MaxUnits(chunkBytes), u'\0');
  Utf8Decoder decoder;
  for (;;) {
    if (input.MayWait()) output.Flush();
    std::size_t got = 0;
    if (InputFailure failure = input.Read(bytes.data(), bytes.size(), got); failure.exitCode != 0) {
      return failure;
    }
    if (got == 0) break;
    const std::size_t count = decoder.Decode(bytes.data(), got, units.data());
    if (!take(units.data(), count)) return {};
    if (decoder.Failed()) break;
  }
  decoder.Finish();
  if (decoder.Failed()) {
    return {ExitDataError,
            InvalidUtf8Message("standard input", decoder.ErrorOffset(), decoder.ErrorByte())};
  }
  return {};
}

// Template lines end where the window's reader ends them: LF, CR LF, CR or NUL.
InputFailure MakeTemplate(InputSource& input, Output& output, std::size_t chunkBytes) {
  std::string encoded;
  bool first = true;
  bool atLineStart = true;
  bool afterCarriageReturn = false;
  output.Write("\xFF\xFE", 2);
  InputFailure failure =
      DecodeInput(input, output, chunkBytes, [&](const char16_t* units, std::size_t count) {
        encoded.clear();
        for (std::size_t k = 0; k < count; ++k) {
          const char16_t unit = units[k];
          // A UTF-8 signature is no part of the first alphabet.
          if (std::exchange(first, false) && unit == 0xFEFF) continue;
          if (std::exchange(afterCarriageReturn, false) && unit == u'\n') continue;
          if (unit == u'\n' || unit == u'\r' || unit == 0) {
            encoded.append("\r\0\n\0", 4);
            atLineStart = true;
            afterCarriageReturn = unit == u'\r';
            continue;
          }
          encoded.push_back(static_cast<char>(unit & 0xFF));
          encoded.push_back(static_cast<char>(unit >> 8));
          atLineStart = false;
        }
        output.Write(encoded);
        return !output.Failed();
      });
  if (failure.exitCode != 0 || output.Failed()) return failure;
  if (!atLineStart) output.Write("\r\0\n\0", 4);
  return {};
}

int Finish(Output& output, const TextWriter* writer, int exitCode) {
  output.Flush();
  if (output.Failed()) {
    if (!platform::IsBrokenPipe(output.Error())) {
      PrintError("cannot write standard output: " + platform::ErrorText(output.Error()));
    }
    return ExitIoError;
  }
  if (writer != nullptr && writer->LoneSurrogates() > 0) {
    const std::uint64_t count = writer->LoneSurrogates();
    PrintError("warning: " + std::to_string(count) + " lone surrogate" + (count == 1 ? "" : "s") +
               " (half of a character above U+FFFF) written as U+FFFD; --code-units shows the "
               "code units as they are");
  }
  return exitCode;
}

int Restyle(const Options& options, const RunSettings& settings) {
  const Alphabets alphabets = GatherAlphabets(options);
  if (alphabets.exitCode != 0) return alphabets.exitCode;

  std::optional<std::size_t> selected;
  if (options.mode == Mode::Restyle) {
    std::string error;
    selected = SelectAlphabet(options, alphabets, error);
    if (!selected) return UsageError(error);
  }

  Output output(platform::StandardOutput);
  TextWriter writer(output, options.codeUnits);
  const std::string lineEnd = "\n";

  if (options.mode == Mode::List) {
    for (std::size_t k = 0; k < alphabets.list.size() && !output.Failed(); ++k) {
      output.Write(std::to_string(k + 1) + "\t");
      writer.Text(alphabets.list[k]);
      output.Write(lineEnd);
    }
    return Finish(output, &writer, 0);
  }

  // Read as it comes: each piece's outcome goes out before the next piece is read.
  std::optional<InputSource> input;
  if (!options.text) {
    input.emplace(platform::StandardInput, options.mode == Mode::All, settings.memoryLimit);
  }

  bool firstPass = true;
  const auto restyleOnce = [&](std::u16string_view alphabet) -> InputFailure {
    // Once per alphabet and run: every piece of the input shares it.
    const CompiledAlphabet compiled(alphabet, options.ignoreCase);
    if (options.text) {
      writer.Text(compiled.Apply(*options.text));
      return {};
    }
    if (!std::exchange(firstPass, false)) {
      if (InputFailure rewound = input->Rewind(); rewound.exitCode != 0) return rewound;
    }
    const std::unique_ptr<StreamRestyler> restyler =
        MakeStreamRestyler(compiled, alphabet.size(), options.codeUnits);
    InputFailure failure = RestyleStream(*input, *restyler, output, settings.chunkBytes);
    writer.CountLoneSurrogates(restyler->LoneSurrogates());
    return failure;
  };

  if (options.mode == Mode::All) {
    for (std::size_t k = 0; k < alphabets.list.size() && !output.Failed(); ++k) {
      output.Write(std::to_string(k + 1) + "\t");
      if (InputFailure failure = restyleOnce(alphabets.list[k]); failure.exitCode != 0) {
        output.Flush();
        PrintError(failure.message);
        return failure.exitCode;
      }
      output.Write(lineEnd);
    }
    return Finish(output, &writer, 0);
  }

  if (InputFailure failure = restyleOnce(alphabets.list[*selected]); failure.exitCode != 0) {
    output.Flush();
    PrintError(failure.message);
    return failure.exitCode;
  }
  if (options.codeUnits) output.Write(lineEnd);
  return Finish(output, &writer, 0);
}

}  // namespace

int RunRestyle(const std::vector<Argument>& arguments, const RunSettings& settings) {
  const ParseResult parsed = ParseCommandLine(arguments);
  if (parsed.exitCode == ExitUsage) return UsageError(parsed.error);
  if (parsed.exitCode != 0) {
    PrintError(parsed.error);
    return parsed.exitCode;
  }
  const Options& options = parsed.options;
  switch (options.mode) {
    case Mode::Help: {
      Output output(platform::StandardOutput);
      output.Write(HelpText);
      return Finish(output, nullptr, 0);
    }
    case Mode::Version: {
      Output output(platform::StandardOutput);
      output.Write(std::string(ProgramName) + " " + std::string(quillora::Version) + "\n");
      return Finish(output, nullptr, 0);
    }
    case Mode::CheckTemplate: {
      const bool named = options.checkPath.has_value();
      const TemplateCheck check =
          CheckTemplate(named ? *options.checkPath : std::filesystem::path("template.txt"),
                        named ? std::u16string_view(options.checkName) : u"template.txt", named);
      if (!check.error.empty()) PrintError(check.error);
      Output output(platform::StandardOutput);
      output.Write(check.report);
      return Finish(output, nullptr, check.exitCode);
    }
    case Mode::MakeTemplate: {
      InputSource input(platform::StandardInput, false, settings.memoryLimit);
      Output output(platform::StandardOutput);
      if (InputFailure failure = MakeTemplate(input, output, settings.chunkBytes);
          failure.exitCode != 0) {
        output.Flush();
        PrintError(failure.message);
        return failure.exitCode;
      }
      return Finish(output, nullptr, 0);
    }
    default:
      return Restyle(options, settings);
  }
}

}  // namespace quillora::cli
