#include "cli/restyle.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "alphabets/builtinalphabets.h"
#include "alphabets/builtinnames.h"
#include "alphabets/loadalphabets.h"
#include "alphabets/templateformat.h"
#include "cli/checktemplate.h"
#include "cli/maketemplate.h"
#include "cli/platform.h"
#include "cli/spill.h"
#include "cli/streams.h"
#include "engine/applyalphabet.h"
#include "styles/clusterstyles.h"
#include "styles/combined.h"
#include "styles/plain.h"
#include "styles/streamrestyler.h"
#include "styles/styles.h"
#include "text/utf8codec.h"

namespace quillora::cli {
namespace {

// Bytes read from the input at a time.
constexpr std::size_t ChunkBytes = platform::PieceBytes;
// Units of TEXT restyled at a time.
constexpr std::size_t TextPieceUnits = std::size_t{1} << 14;

// A style to restyle with: what makes its restylers, one per pass, given where a long line
// of upside-down goes.
using StyleUse = std::function<std::unique_ptr<styles::StreamRestyler>(styles::LineSpill&)>;

// The restyler of one style, upside-down keeping a long line in `spill`.
std::unique_ptr<styles::StreamRestyler> MakeRestyler(const styles::Style& style,
                                                     styles::LineSpill& spill) {
  return style.kind == styles::StyleKind::UpsideDown ? styles::MakeUpsideDownRestyler(spill)
                                                     : styles::MakeStyleRestyler(style);
}

// What the choice on the command line resolved to, once: the alphabets a run goes through and
// the one it restyles with, or the style it restyles with.
struct ResolvedChoice {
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
ExitCode LoadList(const Options& options, ResolvedChoice& resolved) {
  if (options.builtIn) {
    resolved.list.assign(BuiltInAlphabets.begin(), BuiltInAlphabets.end());
    resolved.source = "the built-in table";
    resolved.builtIn = true;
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
    resolved.source = "the built-in table";
    resolved.builtIn = true;
  } else {
    resolved.source = name;
    resolved.fromTemplate = true;
    if (!loaded.Complete()) {
      PrintError("warning: " + name + " was read only in part (" +
                 DescribeShortfall(loaded.shortfall) + "); using the " +
                 std::to_string(loaded.alphabets.size()) + " alphabets before that point");
    }
  }
  resolved.list = std::move(loaded.alphabets);
  return ExitCode::Success;
}

// Alphabet `number` (counted from 1, as `shown`) of the list, or a usage error.
ExitCode Pick(std::size_t number, std::string_view shown, ResolvedChoice& resolved) {
  const std::size_t count = resolved.list.size();
  if (number < 1 || number > count) {
    return UsageError("there is no alphabet " + std::string(shown) + ": " + resolved.source +
                      (count == 0
                           ? " holds no alphabets"
                           : " holds " + std::to_string(count) + " alphabet" +
                                 (count == 1 ? "" : "s") + ", 1 to " + std::to_string(count)));
  }
  resolved.chosen = number - 1;
  return ExitCode::Success;
}

template <typename... Cases>
struct Overloaded : Cases... {
  using Cases::operator()...;
};
// clang before 17 deduces no aggregate's arguments by itself.
template <typename... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

// The one place that turns the choice into the alphabets or the style to use.
ExitCode Resolve(const Options& options, ResolvedChoice& resolved) {
  const auto one = [&](std::u16string_view alphabet, const char* source) {
    // Whatever template.txt holds: not even read.
    resolved.list.push_back(std::u16string(alphabet));
    resolved.source = source;
    resolved.chosen = 0;
    return ExitCode::Success;
  };
  return std::visit(
      Overloaded{
          [&](const DefaultAlphabet&) {
            const ExitCode loaded = LoadList(options, resolved);
            // Only a restyle needs alphabet 1; --plain without -a draws on them all.
            if (loaded != ExitCode::Success || options.mode != Mode::Restyle) return loaded;
            return Pick(1, "1", resolved);
          },
          [&](const AlphabetNumber& choice) {
            const ExitCode loaded = LoadList(options, resolved);
            if (loaded != ExitCode::Success) return loaded;
            return Pick(choice.number, text::EncodeUtf8(choice.given), resolved);
          },
          [&](const BuiltInAlphabet& choice) { return one(BuiltInAlphabets[choice.index], "-a"); },
          [&](const AlphabetText& choice) { return one(choice.text, "-A"); },
          [&](const NamedStyle& choice) {
            resolved.style = [&choice](styles::LineSpill& spill) {
              return choice.styles.size() == 1 ? MakeRestyler(*choice.styles.front(), spill)
                                               : styles::MakeCombinedRestyler(choice.styles);
            };
            return ExitCode::Success;
          },
          [&](const TextStyle& choice) {
            const styles::CustomStyle& style = choice.style;
            resolved.style = [&style](styles::LineSpill&) { return style.MakeRestyler(); };
            return ExitCode::Success;
          },
      },
      options.alphabet);
}

// Writes restyled or listed text as UTF-8 or as code units, keeping count of the lone
// surrogates UTF-8 cannot show, those of the stream restylers too.
class TextWriter {
 public:
  TextWriter(Output& sink, const Options& options)
      : output(sink),
        encoder(options.codeUnits),
        fromAlphabetText(std::holds_alternative<AlphabetText>(options.alphabet)) {}

  void Text(std::u16string_view text) {
    Piece(text);
    End();
  }
  // One text in pieces of any size, then End: a pair split between two pieces stays whole.
  void Piece(std::u16string_view text) {
    bytes.resize(text::TextEncoder::MaxBytes(text.size()));
    output.Write(bytes.data(), encoder.Encode(text.data(), text.size(), bytes.data()));
  }
  void End() {
    bytes.resize(text::TextEncoder::MaxBytes(0));
    output.Write(bytes.data(), encoder.EndText(bytes.data()));
  }

  std::uint64_t LoneSurrogates() const { return encoder.LoneSurrogates() + ofStreams; }
  // -A gives single code units: where the user meant whole characters, styles take them.
  bool SuggestsStyles() const { return fromAlphabetText; }
  void CountLoneSurrogates(std::uint64_t count) { ofStreams += count; }

 private:
  Output& output;
  text::TextEncoder encoder;
  bool fromAlphabetText;
  std::string bytes;
  std::uint64_t ofStreams = 0;
};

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
  std::optional<KeptInput> kept;
  if (options.mode == Mode::All) kept = KeptInput{"--all"};
  if (options.mode == Mode::AllStyles) kept = KeptInput{"--all-styles"};
  if (!options.text) input.emplace(platform::StandardInput, kept);
}

// One pass with `alphabet` over TEXT or the input, from where the input stands.
InputFailure RestyleWith(std::u16string_view alphabet, const Options& options,
                         std::optional<InputSource>& input, TextWriter& writer, Output& output) {
  // Once per alphabet and run: every piece of the input shares it.
  const CompiledAlphabet compiled(alphabet, options.ignoreCase);
  if (options.text) {
    // In pieces, so that a long TEXT needs no second copy of itself.
    const std::u16string_view text = *options.text;
    std::u16string restyled;
    for (std::size_t at = 0; at < text.size(); at += TextPieceUnits) {
      const std::u16string_view piece = text.substr(at, TextPieceUnits);
      restyled.resize(piece.size());
      compiled.Apply(piece.data(), piece.size(), restyled.data());
      writer.Piece(restyled);
    }
    writer.End();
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
  FileSpill spill(output);
  const std::unique_ptr<styles::StreamRestyler> restyler = style(spill);
  if (!options.text) {
    InputFailure failure = RestyleStream(*input, *restyler, output, ChunkBytes);
    // The spill stops the restyler as a bad byte would; the spill says what happened.
    return spill.Failed() ? spill.Failure() : failure;
  }
  // TEXT came as valid UTF-8, so the restyler cannot fail on it but by its spill; it goes in
  // pieces, so that a long TEXT needs no second copy of itself.
  const std::u16string_view text = *options.text;
  text::Utf8Encoder encoder;
  std::string bytes(text::Utf8Encoder::MaxBytes(TextPieceUnits) + 3, '\0');
  std::string out(restyler->MaxOutputBytes(bytes.size()), '\0');
  for (std::size_t at = 0; at <= text.size(); at += TextPieceUnits) {
    const std::u16string_view piece = text.substr(at, TextPieceUnits);
    std::size_t count = encoder.Encode(piece.data(), piece.size(), bytes.data());
    const bool last = at + TextPieceUnits > text.size();
    if (last) count += encoder.Finish(bytes.data() + count);
    output.Write(out.data(), restyler->Restyle(bytes.data(), count, out.data()));
    if (last) output.Write(out.data(), restyler->Finish(out.data()));
  }
  return spill.Failed() ? spill.Failure() : InputFailure{};
}

std::size_t Gap(const char* from, const void* to) {
  return static_cast<std::size_t>(static_cast<const char*>(to) - from);
}

// --all-styles' lines: the style's name and a tab before each line of the outcome, and a line
// end after the last where the text has none, so that no line goes unnamed and none is blank.
// The styles keep every LF where it stands and make none. What upside-down puts out of a long
// line through its spill is named on its way too, so the spill it is given is this.
class NamedLines final : public styles::StreamRestyler, public styles::LineSpill {
 public:
  NamedLines(const styles::Style& style, styles::LineSpill& spill)
      : outer(spill),
        inner(MakeRestyler(style, *this)),
        prefix(std::string(style.name) + "\t"),
        held(1) {}

  // The styles make no line end, so the outcome of `count` bytes begins at most `count` + 1
  // lines.
  std::size_t MaxOutputBytes(std::size_t count) const override {
    return inner->MaxOutputBytes(count) + (count + 1) * prefix.size() + 1;
  }

  std::size_t Restyle(const char* in, std::size_t count, char* out) override {
    return Name(held.data(), inner->Restyle(in, count, Room(count)), out, false);
  }

  std::size_t Finish(char* out) override {
    return Name(held.data(), inner->Finish(Room(0)), out, true);
  }

  bool WriteAt(std::uint64_t offset, const char* bytes, std::size_t count) override {
    return outer.WriteAt(offset, bytes, count);
  }
  bool ReadAt(std::uint64_t offset, char* bytes, std::size_t count) override {
    return outer.ReadAt(offset, bytes, count);
  }
  void Emit(const char* bytes, std::size_t count) override {
    const auto lines = static_cast<std::size_t>(std::count(bytes, bytes + count, '\n')) + 1;
    emitted.resize(std::max(emitted.size(), count + lines * prefix.size() + 1));
    outer.Emit(emitted.data(), Name(bytes, count, emitted.data(), false));
  }

 private:
  char* Room(std::size_t count) {
    held.resize(std::max(held.size(), inner->MaxOutputBytes(count)));
    return held.data();
  }

  // Copies what the style wrote, naming each line where it begins.
  std::size_t Name(const char* from, std::size_t count, char* out, bool last) {
    char* o = out;
    for (std::size_t at = 0; at < count;) {
      if (lineStart) {
        std::memcpy(o, prefix.data(), prefix.size());
        o += prefix.size();
        lineStart = false;
        any = true;
      }
      const void* found = std::memchr(from + at, '\n', count - at);
      const std::size_t line = found == nullptr ? count - at : Gap(from + at, found) + 1;
      std::memcpy(o, from + at, line);
      o += line;
      at += line;
      lineStart = found != nullptr;
    }
    if (inner->Failed() && !Failed()) Fail(inner->ErrorOffset(), inner->ErrorByte());
    if (last && !inner->Failed() && (!any || !lineStart)) {
      if (!any) {
        std::memcpy(o, prefix.data(), prefix.size());
        o += prefix.size();
      }
      *o++ = '\n';
    }
    return static_cast<std::size_t>(o - out);
  }

  styles::LineSpill& outer;
  std::unique_ptr<styles::StreamRestyler> inner;
  std::string prefix;
  std::vector<char> held;
  std::vector<char> emitted;
  bool lineStart = true;
  // Some line has been named.
  bool any = false;
};

// A restyle with `style`, or where there is none with the resolved alphabet.
ExitCode RunRestyleMode(const Options& options, const ResolvedChoice& resolved,
                        const StyleUse* style) {
  Output output(platform::StandardOutput);
  TextWriter writer(output, options);
  std::optional<InputSource> input;
  OpenInputUnlessText(options, input);
  if (InputFailure failure = style != nullptr ? StyleWith(*style, options, input, output)
                                              : RestyleWith(resolved.list[*resolved.chosen],
                                                            options, input, writer, output);
      failure.exitCode != ExitCode::Success) {
    return Fail(output, failure);
  }
  if (EndsWithLine(options)) output.Write("\n");
  return Finish(output, &writer);
}

ExitCode RunRestyleMode(const Options& options, const ResolvedChoice& resolved) {
  return RunRestyleMode(options, resolved, resolved.style ? &*resolved.style : nullptr);
}

ExitCode RunList(const Options& options, const ResolvedChoice& resolved) {
  Output output(platform::StandardOutput);
  TextWriter writer(output, options);
  for (std::size_t k = 0; k < resolved.list.size() && !output.Failed(); ++k) {
    output.Write(std::to_string(k + 1) + "\t");
    writer.Text(resolved.list[k]);
    if (resolved.builtIn) {
      output.Write("\t");
      output.Write(BuiltInNames[k]);
    }
    output.Write("\n");
  }
  return Finish(output, &writer);
}

ExitCode RunAll(const Options& options, const ResolvedChoice& resolved) {
  Output output(platform::StandardOutput);
  TextWriter writer(output, options);
  std::optional<InputSource> input;
  OpenInputUnlessText(options, input);
  for (std::size_t k = 0; k < resolved.list.size() && !output.Failed(); ++k) {
    output.Write(std::to_string(k + 1) + "\t");
    InputFailure failure;
    if (input && k > 0) failure = input->Rewind();
    if (failure.exitCode == ExitCode::Success) {
      failure = RestyleWith(resolved.list[k], options, input, writer, output);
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
    const char* kind = style.kind == styles::StyleKind::Letters ? "letter set"
                       : style.kind == styles::StyleKind::Marks ? "mark"
                                                                : "alone";
    std::string aliases;
    for (const std::string_view alias : styles::AliasesOf(style)) {
      if (!aliases.empty()) aliases += ' ';
      aliases += alias;
    }
    output.Write(std::string(style.name) + "\t" + styles::StyleSample(style) + "\t" + kind + "\t" +
                 aliases + "\n");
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
    InputFailure failure;
    if (input && !std::exchange(first, false)) failure = input->Rewind();
    const StyleUse named = [&style](styles::LineSpill& spill) {
      return std::make_unique<NamedLines>(style, spill);
    };
    if (failure.exitCode == ExitCode::Success) failure = StyleWith(named, options, input, output);
    if (failure.exitCode != ExitCode::Success) return Fail(output, failure);
  }
  return Finish(output, nullptr);
}

ExitCode RunPlain(const Options& options, const ResolvedChoice& resolved) {
  if (const auto* named = std::get_if<NamedStyle>(&options.alphabet)) {
    // -s NAME: those styles alone are read back, like a restyle with their inverse.
    const StyleUse inverse = [named](styles::LineSpill& spill) {
      return styles::MakeReadBackRestyler(named->styles, &spill);
    };
    return RunRestyleMode(options, resolved, &inverse);
  }
  std::vector<std::u16string_view> known(BuiltInAlphabets.begin(), BuiltInAlphabets.end());
  if (resolved.fromTemplate) known.insert(known.end(), resolved.list.begin(), resolved.list.end());
  std::optional<std::u16string_view> alphabet;
  if (resolved.chosen) alphabet = resolved.list[*resolved.chosen];

  Output output(platform::StandardOutput);
  TextWriter writer(output, options);
  std::optional<InputSource> input;
  OpenInputUnlessText(options, input);
  std::uint64_t ambiguous = 0;
  if (options.text) {
    styles::PlainConverter plain(alphabet, known);
    const std::u16string_view text = *options.text;
    std::u16string converted;
    for (std::size_t at = 0; at < text.size(); at += TextPieceUnits) {
      converted.clear();
      plain.Convert(text.substr(at, TextPieceUnits), converted);
      writer.Piece(converted);
    }
    converted.clear();
    plain.Finish(converted);
    writer.Piece(converted);
    writer.End();
    ambiguous = plain.Ambiguous();
  } else {
    const std::unique_ptr<styles::PlainStreamRestyler> restyler =
        styles::MakePlainRestyler(alphabet, known, options.codeUnits);
    const InputFailure failure = RestyleStream(*input, *restyler, output, ChunkBytes);
    if (failure.exitCode != ExitCode::Success) return Fail(output, failure);
    writer.CountLoneSurrogates(restyler->LoneSurrogates());
    ambiguous = restyler->Ambiguous();
  }
  if (EndsWithLine(options)) output.Write("\n");
  if (ambiguous > 0 && !output.Failed()) {
    output.Flush();
    PrintError("warning: " + std::to_string(ambiguous) +
               (ambiguous == 1 ? " unit stands" : " units stand") +
               " for more than one letter and stayed as " +
               (ambiguous == 1 ? "it was" : "they were"));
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

ExitCode Print(const std::string& text) {
  Output output(platform::StandardOutput);
  output.Write(text);
  return Finish(output, nullptr);
}

// The modes that restyle with, list or turn back through what the choice resolves to.
ExitCode RunResolved(const Options& options) {
  ResolvedChoice resolved;
  if (const ExitCode exitCode = Resolve(options, resolved); exitCode != ExitCode::Success) {
    return exitCode;
  }
  switch (options.mode) {
    case Mode::Plain:
      return RunPlain(options, resolved);
    case Mode::List:
      return RunList(options, resolved);
    case Mode::All:
      return RunAll(options, resolved);
    default:
      return RunRestyleMode(options, resolved);
  }
}

}  // namespace

ExitCode RunRestyle(const std::vector<Argument>& arguments) {
  return RunRestyle(ArgumentList(arguments));
}

ExitCode RunRestyle(const ArgumentList& arguments) {
  // A double-click would leave a blank console waiting for input: say what it waits for.
  if (arguments.Size() == 0 && platform::StartedInOwnConsole()) {
    const std::string hint =
        "Type text to restyle, then Enter; Ctrl+Z, Enter ends (/? shows the options).\n";
    platform::Write(platform::StandardError, hint.data(), hint.size());
  }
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
      return MakeTemplate(options);
    case Mode::Styles:
      return RunStyles();
    case Mode::AllStyles:
      return RunAllStyles(options);
    default:
      return RunResolved(options);
  }
}

}  // namespace quillora::cli
