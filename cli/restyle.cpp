#include "cli/restyle.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "alphabets/builtinalphabets.h"
#include "alphabets/loadalphabets.h"
#include "alphabets/templateformat.h"
#include "cli/builtinnames.h"
#include "cli/checktemplate.h"
#include "cli/platform.h"
#include "cli/streams.h"
#include "engine/applyalphabet.h"
#include "styles/plain.h"
#include "styles/streamrestyler.h"
#include "styles/styles.h"
#include "text/utf8codec.h"

namespace quillora::cli {
namespace {

// Standard input that is not a regular file is kept in memory up to this size for --all's
// later passes, and in a temporary file beyond it.
constexpr std::size_t MemoryLimit = std::size_t{4} << 20;
// Bytes read from the input at a time.
constexpr std::size_t ChunkBytes = std::size_t{1} << 16;

// A style to restyle with: what makes its restylers, one per pass.
using StyleUse = std::function<std::unique_ptr<styles::StreamRestyler>()>;

StyleUse UseOf(const styles::Style& style) {
  return [&style] { return styles::MakeStyleRestyler(style); };
}

// The alphabets a run goes through and the one it restyles with, resolved once from the
// choice on the command line.
struct Alphabets {
  AlphabetList list;
  std::string source;
  // True when `list` is the built-in table, whose entries have names.
  bool builtIn = false;
  // True when `list` is a template's, whose alphabets --plain knows as well.
  bool fromTemplate = false;
  // The entry of `list` to restyle with, where the choice and the mode ask for one.
  std::optional<std::size_t> chosen;
  // The style to restyle with instead, where the choice is one.
  std::optional<StyleUse> style;
};

// The built-in table, -t FILE or template.txt, or the built-in table where there is none.
ExitCode LoadList(const Options& options, Alphabets& alphabets) {
  if (options.builtIn) {
    alphabets.list.assign(BuiltInAlphabets.begin(), BuiltInAlphabets.end());
    alphabets.source = "the built-in table";
    alphabets.builtIn = true;
    return ExitCode::Success;
  }
  const bool named = options.templatePath.has_value();
  const std::string name =
      text::EncodeUtf8(named ? std::u16string_view(options.templateName) : TemplateFileName);
  LoadedAlphabets loaded = named ? LoadAlphabets(*options.templatePath) : LoadAlphabets();
  if (loaded.source == AlphabetSource::BuiltIn) {
    if (named) {
      // -t names a file the user wants: the built-ins would be a silent substitute.
      PrintError("cannot open template " + name + ": " + loaded.openFailure);
      return ExitCode::NoInput;
    }
    alphabets.source = "the built-in table";
    alphabets.builtIn = true;
  } else {
    alphabets.source = name;
    alphabets.fromTemplate = true;
    if (!loaded.Complete()) {
      PrintError("warning: " + name + " was read only in part (" +
                 DescribeShortfall(loaded.shortfall) + "); using the " +
                 std::to_string(loaded.alphabets.size()) + " alphabets before that point");
    }
  }
  alphabets.list = std::move(loaded.alphabets);
  return ExitCode::Success;
}

// Alphabet `number` (counted from 1, as `shown`) of the list, or a usage error.
ExitCode Pick(std::size_t number, std::string_view shown, Alphabets& alphabets) {
  const std::size_t count = alphabets.list.size();
  if (number < 1 || number > count) {
    return UsageError("there is no alphabet " + std::string(shown) + ": " + alphabets.source +
                      (count == 0
                           ? " holds no alphabets"
                           : " holds " + std::to_string(count) + " alphabet" +
                                 (count == 1 ? "" : "s") + ", 1 to " + std::to_string(count)));
  }
  alphabets.chosen = number - 1;
  return ExitCode::Success;
}

template <typename... Cases>
struct Overloaded : Cases... {
  using Cases::operator()...;
};
// clang before 17 deduces no aggregate's arguments by itself.
template <typename... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

// The one place that turns the choice into alphabets.
ExitCode Resolve(const Options& options, Alphabets& alphabets) {
  const auto one = [&](std::u16string_view alphabet, const char* source) {
    // Whatever template.txt holds: not even read.
    alphabets.list.push_back(std::u16string(alphabet));
    alphabets.source = source;
    alphabets.chosen = 0;
    return ExitCode::Success;
  };
  return std::visit(
      Overloaded{
          [&](const DefaultAlphabet&) {
            const ExitCode loaded = LoadList(options, alphabets);
            // Only a restyle needs alphabet 1; --plain without -a draws on them all.
            if (loaded != ExitCode::Success || options.mode != Mode::Restyle) return loaded;
            return Pick(1, "1", alphabets);
          },
          [&](const AlphabetNumber& choice) {
            const ExitCode loaded = LoadList(options, alphabets);
            if (loaded != ExitCode::Success) return loaded;
            return Pick(choice.number, text::EncodeUtf8(choice.given), alphabets);
          },
          [&](const BuiltInAlphabet& choice) { return one(BuiltInAlphabets[choice.index], "-a"); },
          [&](const AlphabetText& choice) { return one(choice.text, "-A"); },
          [&](const NamedStyle& choice) {
            alphabets.style = UseOf(*choice.style);
            return ExitCode::Success;
          },
          [&](const TextStyle& choice) {
            const styles::CustomStyle& style = choice.style;
            alphabets.style = [&style] { return style.MakeRestyler(); };
            return ExitCode::Success;
          },
      },
      options.alphabet);
}

// Writes restyled or listed text as UTF-8 or as code units, keeping count of the lone
// surrogates UTF-8 cannot show.
class TextWriter {
 public:
  TextWriter(Output& sink, const Options& options)
      : output(sink),
        codeUnits(options.codeUnits),
        fromAlphabetText(std::holds_alternative<AlphabetText>(options.alphabet)) {}

  void Begin() {
    encoder = text::Utf8Encoder();
    hex.Restart();
  }
  void Units(const char16_t* units, std::size_t count) {
    bytes.resize(codeUnits ? text::CodeUnitWriter::MaxBytes(count)
                           : text::Utf8Encoder::MaxBytes(count));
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
  // -A gives single code units: where the user meant whole characters, styles take them.
  bool SuggestsStyles() const { return fromAlphabetText; }
  void CountLoneSurrogates(std::uint64_t count) { loneSurrogates += count; }

 private:
  Output& output;
  bool codeUnits;
  bool fromAlphabetText;
  text::Utf8Encoder encoder;
  text::CodeUnitWriter hex;
  std::string bytes;
  std::uint64_t loneSurrogates = 0;
};

// Decodes the input piece by piece and hands each piece to `take`, which returns false to stop
// early once the output has failed. On input that is not UTF-8, the pieces before the bad
// byte are handed on first.
template <typename Take>
InputFailure DecodeInput(InputSource& input, Output& output, Take take) {
  std::string bytes(ChunkBytes, '\0');
  std::u16string units(text::Utf8Decoder::MaxUnits(ChunkBytes), u'\0');
  text::Utf8Decoder decoder;
  for (;;) {
    if (input.MayWait()) output.Flush();
    std::size_t got = 0;
    if (InputFailure failure = input.Read(bytes.data(), bytes.size(), got);
        failure.exitCode != ExitCode::Success) {
      return failure;
    }
    if (got == 0) break;
    const std::size_t count = decoder.Decode(bytes.data(), got, units.data());
    if (!take(units.data(), count)) return {};
    if (decoder.Failed()) break;
  }
  decoder.Finish();
  if (decoder.Failed()) {
    return {ExitCode::DataError,
            InvalidUtf8Message("standard input", decoder.ErrorOffset(), decoder.ErrorByte())};
  }
  return {};
}

// Turns the input back into plain letters, piece by piece.
InputFailure PlainInput(InputSource& input, styles::PlainConverter& plain, TextWriter& writer,
                        Output& output) {
  std::u16string converted;
  writer.Begin();
  InputFailure failure = DecodeInput(input, output, [&](const char16_t* units, std::size_t count) {
    converted.clear();
    plain.Convert(std::u16string_view(units, count), converted);
    writer.Units(converted.data(), converted.size());
    return !output.Failed();
  });
  if (failure.exitCode != ExitCode::Success || output.Failed()) return failure;
  converted.clear();
  plain.Finish(converted);
  writer.Units(converted.data(), converted.size());
  writer.End();
  return {};
}

// The alphabets library owns the format both ways, so the window reads back these lines.
InputFailure TemplateFromInput(InputSource& input, Output& output) {
  TemplateWriter writer;
  std::string encoded;
  InputFailure failure = DecodeInput(input, output, [&](const char16_t* units, std::size_t count) {
    encoded.clear();
    writer.Write(std::u16string_view(units, count), encoded);
    output.Write(encoded);
    return !output.Failed();
  });
  if (failure.exitCode != ExitCode::Success || output.Failed()) return failure;
  encoded.clear();
  writer.Finish(encoded);
  output.Write(encoded);
  return {};
}

// The ending of a run that went through: a write error, or the warning about what UTF-8
// could not show.
ExitCode Finish(Output& output, const TextWriter* writer, ExitCode exitCode = ExitCode::Success) {
  output.Flush();
  if (output.Failed()) {
    if (!platform::IsBrokenPipe(output.Error())) {
      PrintError("cannot write standard output: " + platform::ErrorText(output.Error()));
    }
    return ExitCode::IoError;
  }
  if (writer != nullptr && writer->LoneSurrogates() > 0) {
    const std::uint64_t count = writer->LoneSurrogates();
    PrintError("warning: " + std::to_string(count) + " lone surrogate" + (count == 1 ? "" : "s") +
               " (half of a character above U+FFFF) written as U+FFFD; --code-units shows the "
               "code units as they are" +
               (writer->SuggestsStyles()
                    ? ", and --style-text (or -s NAME, see --styles) takes characters above "
                      "U+FFFF whole"
                    : ""));
  }
  return exitCode;
}

// The ending of a run the input stopped: what came before goes out, then the reason.
ExitCode Fail(Output& output, const InputFailure& failure) {
  output.Flush();
  PrintError(failure.message);
  return failure.exitCode;
}

// TEXT ends with a newline, as echo does; standard input keeps its bytes exactly.
bool EndsWithLine(const Options& options) {
  return options.text ? !options.noNewline : options.codeUnits;
}

// Standard input is read only where there is no TEXT.
void OpenInputUnlessText(const Options& options, std::optional<InputSource>& input) {
  const bool readAgain = options.mode == Mode::All || options.mode == Mode::AllStyles;
  if (!options.text) input.emplace(platform::StandardInput, readAgain, MemoryLimit);
}

// One pass with `alphabet` over TEXT or the input, from where the input stands.
InputFailure RestyleWith(std::u16string_view alphabet, const Options& options,
                         std::optional<InputSource>& input, TextWriter& writer, Output& output) {
  // Once per alphabet and run: every piece of the input shares it.
  const CompiledAlphabet compiled(alphabet, options.ignoreCase);
  if (options.text) {
    writer.Text(compiled.Apply(*options.text));
    return {};
  }
  const std::unique_ptr<styles::StreamRestyler> restyler =
      styles::MakeStreamRestyler(compiled, alphabet.size(), options.codeUnits);
  InputFailure failure = RestyleStream(*input, *restyler, output, ChunkBytes);
  writer.CountLoneSurrogates(restyler->LoneSurrogates());
  return failure;
}

// One pass with a style over TEXT or the input: the same stream loop as alphabets.
InputFailure StyleWith(const StyleUse& style, const Options& options,
                       std::optional<InputSource>& input, Output& output) {
  const std::unique_ptr<styles::StreamRestyler> restyler = style();
  if (!options.text) return RestyleStream(*input, *restyler, output, ChunkBytes);
  // TEXT came as valid UTF-8, so the restyler cannot fail on it.
  const std::string bytes = text::EncodeUtf8(*options.text);
  std::string out(restyler->MaxOutputBytes(bytes.size()) + restyler->MaxOutputBytes(0), '\0');
  std::size_t written = restyler->Restyle(bytes.data(), bytes.size(), out.data());
  written += restyler->Finish(out.data() + written);
  output.Write(out.data(), written);
  return {};
}

ExitCode RunRestyleMode(const Options& options, const Alphabets& alphabets) {
  Output output(platform::StandardOutput);
  TextWriter writer(output, options);
  std::optional<InputSource> input;
  OpenInputUnlessText(options, input);
  if (InputFailure failure = alphabets.style ? StyleWith(*alphabets.style, options, input, output)
                                             : RestyleWith(alphabets.list[*alphabets.chosen],
                                                           options, input, writer, output);
      failure.exitCode != ExitCode::Success) {
    return Fail(output, failure);
  }
  if (EndsWithLine(options)) output.Write("\n");
  return Finish(output, &writer);
}

ExitCode RunList(const Options& options, const Alphabets& alphabets) {
  Output output(platform::StandardOutput);
  TextWriter writer(output, options);
  for (std::size_t k = 0; k < alphabets.list.size() && !output.Failed(); ++k) {
    output.Write(std::to_string(k + 1) + "\t");
    writer.Text(alphabets.list[k]);
    if (alphabets.builtIn) {
      output.Write("\t");
      output.Write(BuiltInNames[k]);
    }
    output.Write("\n");
  }
  return Finish(output, &writer);
}

ExitCode RunAll(const Options& options, const Alphabets& alphabets) {
  Output output(platform::StandardOutput);
  TextWriter writer(output, options);
  std::optional<InputSource> input;
  OpenInputUnlessText(options, input);
  for (std::size_t k = 0; k < alphabets.list.size() && !output.Failed(); ++k) {
    output.Write(std::to_string(k + 1) + "\t");
    InputFailure failure;
    if (input && k > 0) failure = input->Rewind();
    if (failure.exitCode == ExitCode::Success) {
      failure = RestyleWith(alphabets.list[k], options, input, writer, output);
    }
    if (failure.exitCode != ExitCode::Success) return Fail(output, failure);
    output.Write("\n");
  }
  return Finish(output, &writer);
}

ExitCode RunStyles() {
  Output output(platform::StandardOutput);
  for (const styles::Style& style : styles::Styles()) {
    if (output.Failed()) break;
    output.Write(std::string(style.name) + "\t" + styles::StyleSample(style) + "\n");
  }
  return Finish(output, nullptr);
}

ExitCode RunAllStyles(const Options& options) {
  Output output(platform::StandardOutput);
  std::optional<InputSource> input;
  OpenInputUnlessText(options, input);
  bool first = true;
  for (const styles::Style& style : styles::Styles()) {
    if (output.Failed()) break;
    output.Write(std::string(style.name) + "\t");
    InputFailure failure;
    if (input && !std::exchange(first, false)) failure = input->Rewind();
    if (failure.exitCode == ExitCode::Success)
      failure = StyleWith(UseOf(style), options, input, output);
    if (failure.exitCode != ExitCode::Success) return Fail(output, failure);
    output.Write("\n");
  }
  return Finish(output, nullptr);
}

ExitCode RunPlain(const Options& options, const Alphabets& alphabets) {
  std::vector<std::u16string_view> known(BuiltInAlphabets.begin(), BuiltInAlphabets.end());
  if (alphabets.fromTemplate)
    known.insert(known.end(), alphabets.list.begin(), alphabets.list.end());
  std::optional<std::u16string_view> alphabet;
  if (alphabets.chosen) alphabet = alphabets.list[*alphabets.chosen];
  styles::PlainConverter plain(alphabet, known);

  Output output(platform::StandardOutput);
  TextWriter writer(output, options);
  std::optional<InputSource> input;
  OpenInputUnlessText(options, input);
  if (options.text) {
    std::u16string converted;
    plain.Convert(*options.text, converted);
    plain.Finish(converted);
    writer.Text(converted);
  } else if (InputFailure failure = PlainInput(*input, plain, writer, output);
             failure.exitCode != ExitCode::Success) {
    return Fail(output, failure);
  }
  if (EndsWithLine(options)) output.Write("\n");
  if (const std::uint64_t count = plain.Ambiguous(); count > 0 && !output.Failed()) {
    output.Flush();
    PrintError("warning: " + std::to_string(count) +
               (count == 1 ? " unit stands" : " units stand") +
               " for more than one letter and stayed as " + (count == 1 ? "it was" : "they were"));
  }
  return Finish(output, &writer);
}

ExitCode RunCheckTemplate(const Options& options) {
  const bool named = options.checkPath.has_value();
  Output output(platform::StandardOutput);
  // A template of many lines makes a report larger than itself: write it as it is made.
  const TemplateCheck check =
      CheckTemplate(named ? *options.checkPath : std::filesystem::path(TemplateFileName),
                    named ? std::u16string_view(options.checkName) : TemplateFileName, named,
                    [&output](std::string_view piece) { output.Write(piece); });
  if (!check.error.empty()) {
    output.Flush();
    PrintError(check.error);
  }
  return Finish(output, nullptr, check.exitCode);
}

ExitCode RunMakeTemplate() {
  InputSource input(platform::StandardInput, false, MemoryLimit);
  Output output(platform::StandardOutput);
  if (InputFailure failure = TemplateFromInput(input, output);
      failure.exitCode != ExitCode::Success) {
    return Fail(output, failure);
  }
  return Finish(output, nullptr);
}

ExitCode Print(const std::string& text) {
  Output output(platform::StandardOutput);
  output.Write(text);
  return Finish(output, nullptr);
}

// The modes that draw on the alphabets.
ExitCode RunWithAlphabets(const Options& options) {
  Alphabets alphabets;
  if (const ExitCode resolved = Resolve(options, alphabets); resolved != ExitCode::Success) {
    return resolved;
  }
  switch (options.mode) {
    case Mode::Plain:
      return RunPlain(options, alphabets);
    case Mode::List:
      return RunList(options, alphabets);
    case Mode::All:
      return RunAll(options, alphabets);
    default:
      return RunRestyleMode(options, alphabets);
  }
}

}  // namespace

ExitCode RunRestyle(const std::vector<Argument>& arguments) {
  const ParseResult parsed = ParseCommandLine(arguments);
  if (parsed.exitCode != ExitCode::Success) return parsed.exitCode;
  const Options& options = parsed.options;
  switch (options.mode) {
    case Mode::Help:
      return Print(HelpText());
    case Mode::Version:
      return Print(VersionText());
    case Mode::CheckTemplate:
      return RunCheckTemplate(options);
    case Mode::MakeTemplate:
      return RunMakeTemplate();
    case Mode::Styles:
      return RunStyles();
    case Mode::AllStyles:
      return RunAllStyles(options);
    default:
      return RunWithAlphabets(options);
  }
}

}  // namespace quillora::cli
