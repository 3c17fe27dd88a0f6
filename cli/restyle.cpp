/*
 * Carries out one command from its arguments to its exit status. RunRestyle handles help, version
 * and the two template modes itself and leaves the rest to Restyle, which gathers the alphabets,
 * selects one where the mode needs it and sends TEXT or standard input through the conversion.
 * Loops test the output for failure only to stop early; the write error itself is reported by
 * Finish, which has to come last because it flushes. Input failures come back as InputFailure
 * values, printed by the caller after a flush of its own.
 */
#include "cli/restyle.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "alphabets/builtinalphabets.h"
#include "alphabets/loadalphabets.h"
#include "alphabets/templateformat.h"
#include "cli/builtinnames.h"
#include "cli/checktemplate.h"
#include "cli/plain.h"
#include "cli/platform.h"
#include "cli/streamrestyler.h"
#include "cli/streams.h"
#include "cli/utf8codec.h"
#include "engine/applyalphabet.h"

namespace quillora::cli {
namespace {

ExitCode UsageError(std::string_view message) {
  PrintError(message);
  PrintError("Try 'quillora-restyle --help' for more information.");
  return ExitCode::Usage;
}

struct Alphabets {
  AlphabetList list;
  // Names the origin in SelectAlphabet's message, as in "-A holds 1 alphabet, 1 to 1", so it has
  // to read well before "holds".
  std::string source;
  /// True when `list` is the built-in table, whose entries have names.
  bool builtIn = false;
  ExitCode exitCode = ExitCode::Success;
};

// The first source that applies wins: a name given to -a, then the text of -A, then the built-in
// table, then a template file. Only the last can fail or give a partial list.
Alphabets GatherAlphabets(const Options& options) {
  Alphabets alphabets;
  // The list then has a single entry, whatever the index in the built-in table. The builtIn flag
  // stays false because entry 0 here need not match the first built-in name.
  if (options.alphabetName) {
    // A name means the built-in alphabet whatever template.txt holds: not even read.
    alphabets.list.push_back(BuiltInAlphabets[*options.alphabetName]);
    alphabets.source = "-a";
    return alphabets;
  }
  if (options.alphabetText) {
    alphabets.list.push_back(*options.alphabetText);
    alphabets.source = "-A";
    return alphabets;
  }
  if (options.builtIn) {
    alphabets.list.assign(BuiltInAlphabets.begin(), BuiltInAlphabets.end());
    alphabets.source = "the built-in table";
    alphabets.builtIn = true;
    return alphabets;
  }
  const bool named = options.templatePath.has_value();
  const std::string name =
      EncodeUtf8(named ? std::u16string_view(options.templateName) : TemplateFileName);
  LoadedAlphabets loaded = named ? LoadAlphabets(*options.templatePath) : LoadAlphabets();
  // The loader falls back to the built-in table when it cannot use the file. That is an error for
  // a file named by -t, but a quiet default when no template was named.
  if (loaded.source == AlphabetSource::BuiltIn) {
    if (named) {
      // -t names a file the user wants: the built-ins would be a silent substitute.
      PrintError("cannot open template " + name + ": " + loaded.openFailure);
      alphabets.exitCode = ExitCode::NoInput;
      return alphabets;
    }
    alphabets.source = "the built-in table";
    alphabets.builtIn = true;
  } else {
    alphabets.source = name;
    // A partial read only warns: the run goes on with the alphabets that were loaded, and -a N
    // counts within those.
    if (!loaded.Complete()) {
      PrintError("warning: " + name + " was read only in part (" +
                 DescribeShortfall(loaded.shortfall) + "); using the " +
                 std::to_string(loaded.alphabets.size()) + " alphabets before that point");
    }
  }
  alphabets.list = std::move(loaded.alphabets);
  return alphabets;
}

// The alphabet -a names, or the reason it names none.
std::optional<std::size_t> SelectAlphabet(const Options& options, const Alphabets& alphabets,
                                          std::string& error) {
  // GatherAlphabets put the named alphabet alone in the list, so its index there is 0 and not the
  // value of alphabetName.
  if (options.alphabetName) return 0;
  const std::size_t number = options.alphabetNumber.value_or(1);
  const std::size_t count = alphabets.list.size();
  // With three alphabets, -a 3 returns index 2 and -a 4 is an error. An empty list fails even for
  // the default of 1, so a returned index can be used without a further check.
  if (number < 1 || number > count) {
    error = "there is no alphabet " +
            (options.alphabetNumber ? EncodeUtf8(options.alphabetGiven) : std::string("1")) + ": " +
            alphabets.source +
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

  // Each text starts with fresh encoder state, so nothing left from the text before can mix with
  // it. The encoder's count starts again as well, which is why End adds it to the total.
  void Begin() {
    encoder = Utf8Encoder();
    hex.Restart();
  }
  void Units(const char16_t* units, std::size_t count) {
    // Sized for the largest result `count` units can give, since both writers fill the buffer
    // directly; only the `written` bytes are real output.
    bytes.resize(codeUnits ? CodeUnitWriter::MaxBytes(count) : Utf8Encoder::MaxBytes(count));
    const std::size_t written = codeUnits ? hex.Write(units, count, bytes.data())
                                          : encoder.Encode(units, count, bytes.data());
    output.Write(bytes.data(), written);
  }
  void End() {
    // Code-unit output shows lone surrogates as they are, so there is nothing to finish or count.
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
    // Before a read that could block, the results so far are sent out, so that someone typing or a
    // waiting program sees them.
    if (input.MayWait()) output.Flush();
    std::size_t got = 0;
    if (InputFailure failure = input.Read(bytes.data(), bytes.size(), got);
        failure.exitCode != ExitCode::Success) {
      return failure;
    }
    if (got == 0) break;
    const std::size_t count = decoder.Decode(bytes.data(), got, units.data());
    // Stopping here returns success, because the input is not at fault. Callers must check the
    // output themselves.
    if (!take(units.data(), count)) return {};
    if (decoder.Failed()) break;
  }
  // Also catches a character cut off by the end of the input, which no single piece could show to
  // be wrong.
  decoder.Finish();
  if (decoder.Failed()) {
    return {ExitCode::DataError,
            InvalidUtf8Message("standard input", decoder.ErrorOffset(), decoder.ErrorByte())};
  }
  return {};
}

// Turns the input back into plain letters, piece by piece.
InputFailure PlainInput(InputSource& input, PlainConverter& plain, TextWriter& writer,
                        Output& output, std::size_t chunkBytes) {
  std::u16string converted;
  // One Begin and one End enclose all the pieces, so the encoder's state carries over from each
  // piece to the next.
  writer.Begin();
  InputFailure failure =
      DecodeInput(input, output, chunkBytes, [&](const char16_t* units, std::size_t count) {
        converted.clear();
        plain.Convert(std::u16string_view(units, count), converted);
        writer.Units(converted.data(), converted.size());
        return !output.Failed();
      });
  if (failure.exitCode != ExitCode::Success || output.Failed()) return failure;
  converted.clear();
  // Runs before the writer ends, because it may release a high surrogate that the encoder still
  // has to see.
  plain.Finish(converted);
  writer.Units(converted.data(), converted.size());
  writer.End();
  return {};
}

// The alphabets library owns the format both ways, so the window reads back these lines.
InputFailure MakeTemplate(InputSource& input, Output& output, std::size_t chunkBytes) {
  TemplateWriter writer;
  std::string encoded;
  InputFailure failure =
      DecodeInput(input, output, chunkBytes, [&](const char16_t* units, std::size_t count) {
        encoded.clear();
        writer.Write(std::u16string_view(units, count), encoded);
        output.Write(encoded);
        return !output.Failed();
      });
  // After a failure the template is left unfinished. An output failure comes back as success here,
  // and the caller's Finish then reports it.
  if (failure.exitCode != ExitCode::Success || output.Failed()) return failure;
  encoded.clear();
  writer.Finish(encoded);
  output.Write(encoded);
  return {};
}

// Settles the exit status: a failed write overrides the `exitCode` passed in. `writer` is null for
// modes that send their bytes to the output without a TextWriter.
ExitCode Finish(Output& output, const TextWriter* writer, ExitCode exitCode) {
  // Buffered bytes may fail only when they are flushed, so the test has to come after this.
  output.Flush();
  if (output.Failed()) {
    // A reader that closes the pipe early, as head does, gets no message, but the status is still
    // IoError.
    if (!platform::IsBrokenPipe(output.Error())) {
      PrintError("cannot write standard output: " + platform::ErrorText(output.Error()));
    }
    return ExitCode::IoError;
  }
  if (writer != nullptr && writer->LoneSurrogates() > 0) {
    const std::uint64_t count = writer->LoneSurrogates();
    PrintError("warning: " + std::to_string(count) + " lone surrogate" + (count == 1 ? "" : "s") +
               " (half of a character above U+FFFF) written as U+FFFD; --code-units shows the "
               "code units as they are");
  }
  return exitCode;
}

ExitCode Restyle(const Options& options, const RunSettings& settings) {
  const Alphabets alphabets = GatherAlphabets(options);
  if (alphabets.exitCode != ExitCode::Success) return alphabets.exitCode;

  std::optional<std::size_t> selected;
  // Plain needs a selection only when the user gave an alphabet; without one it relies on the
  // compatibility letters and the known alphabets. List and All walk the whole list.
  if (options.mode == Mode::Restyle ||
      (options.mode == Mode::Plain &&
       (options.alphabetNumber || options.alphabetName || options.alphabetText))) {
    std::string error;
    selected = SelectAlphabet(options, alphabets, error);
    if (!selected) return UsageError(error);
  }

  Output output(platform::StandardOutput);
  TextWriter writer(output, options.codeUnits);
  const std::string lineEnd = "\n";
  // TEXT ends with a newline, as echo does; standard input keeps its bytes exactly.
  const bool endLine = options.text ? !options.noNewline : options.codeUnits;

  if (options.mode == Mode::List) {
    for (std::size_t k = 0; k < alphabets.list.size() && !output.Failed(); ++k) {
      output.Write(std::to_string(k + 1) + "\t");
      writer.Text(alphabets.list[k]);
      // Names are found by index, which is right only while the list is the whole built-in table
      // in its own order.
      if (alphabets.builtIn) {
        output.Write("\t");
        output.Write(BuiltInNames[k]);
      }
      output.Write(lineEnd);
    }
    return Finish(output, &writer, ExitCode::Success);
  }

  // Read as it comes: each piece's outcome goes out before the next piece is read.
  std::optional<InputSource> input;
  if (!options.text) {
    // All is the mode that reads the input once per alphabet, so it alone asks for an input that
    // can be replayed.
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
    // The exchange yields true on the first call and false afterwards, so only the second and
    // later alphabets rewind the input.
    if (!std::exchange(firstPass, false)) {
      if (InputFailure rewound = input->Rewind(); rewound.exitCode != ExitCode::Success)
        return rewound;
    }
    const std::unique_ptr<StreamRestyler> restyler =
        MakeStreamRestyler(compiled, alphabet.size(), options.codeUnits);
    InputFailure failure = RestyleStream(*input, *restyler, output, settings.chunkBytes);
    // The restyler writes to the output without passing through `writer`, so its count is added
    // here for the warning in Finish.
    writer.CountLoneSurrogates(restyler->LoneSurrogates());
    return failure;
  };

  if (options.mode == Mode::All) {
    for (std::size_t k = 0; k < alphabets.list.size() && !output.Failed(); ++k) {
      output.Write(std::to_string(k + 1) + "\t");
      if (InputFailure failure = restyleOnce(alphabets.list[k]);
          failure.exitCode != ExitCode::Success) {
        // Flushed first so that the results before the failure come out ahead of the message.
        // Returning without Finish keeps the input's exit code.
        output.Flush();
        PrintError(failure.message);
        return failure.exitCode;
      }
      output.Write(lineEnd);
    }
    return Finish(output, &writer, ExitCode::Success);
  }

  if (options.mode == Mode::Plain) {
    std::vector<std::u16string_view> known(BuiltInAlphabets.begin(), BuiltInAlphabets.end());
    // A template's alphabets widen the known set. The built-in ones are already in it, and an
    // alphabet given by name or text reaches the converter as `alphabet` below.
    if (!alphabets.builtIn && !options.alphabetName && !options.alphabetText) {
      known.insert(known.end(), alphabets.list.begin(), alphabets.list.end());
    }
    std::optional<std::u16string_view> alphabet;
    if (selected) alphabet = alphabets.list[*selected];
    PlainConverter plain(alphabet, known);
    InputFailure failure;
    if (options.text) {
      std::u16string converted;
      plain.Convert(*options.text, converted);
      // TEXT is a single piece, but a high surrogate at its end would be lost without this call.
      plain.Finish(converted);
      writer.Text(converted);
    } else {
      failure = PlainInput(*input, plain, writer, output, settings.chunkBytes);
    }
    if (failure.exitCode != ExitCode::Success) {
      output.Flush();
      PrintError(failure.message);
      return failure.exitCode;
    }
    if (endLine) output.Write(lineEnd);
    // The count is complete only once the conversion has finished. The flush puts the converted
    // text ahead of the warning on a shared terminal.
    if (const std::uint64_t count = plain.Ambiguous(); count > 0 && !output.Failed()) {
      output.Flush();
      PrintError(
          "warning: " + std::to_string(count) + (count == 1 ? " unit stands" : " units stand") +
          " for more than one letter and stayed as " + (count == 1 ? "it was" : "they were"));
    }
    return Finish(output, &writer, ExitCode::Success);
  }

  // Only Mode::Restyle gets this far, and for it `selected` was set above, so it can be
  // dereferenced.
  if (InputFailure failure = restyleOnce(alphabets.list[*selected]);
      failure.exitCode != ExitCode::Success) {
    output.Flush();
    PrintError(failure.message);
    return failure.exitCode;
  }
  if (endLine) output.Write(lineEnd);
  return Finish(output, &writer, ExitCode::Success);
}

}  // namespace

ExitCode RunRestyle(const std::vector<Argument>& arguments, const RunSettings& settings) {
  const ParseResult parsed = ParseCommandLine(arguments);
  // The parser has already printed its messages, so the code is passed on in silence.
  if (parsed.exitCode != ExitCode::Success) return parsed.exitCode;
  const Options& options = parsed.options;
  switch (options.mode) {
    case Mode::Help: {
      Output output(platform::StandardOutput);
      output.Write(HelpText());
      return Finish(output, nullptr, ExitCode::Success);
    }
    case Mode::Version: {
      Output output(platform::StandardOutput);
      output.Write(VersionText());
      return Finish(output, nullptr, ExitCode::Success);
    }
    case Mode::CheckTemplate: {
      const bool named = options.checkPath.has_value();
      const TemplateCheck check =
          CheckTemplate(named ? *options.checkPath : std::filesystem::path(TemplateFileName),
                        named ? std::u16string_view(options.checkName) : TemplateFileName, named);
      // The error and the report are independent: both are put out when present, and the check's
      // own exit code stands unless writing the report fails.
      if (!check.error.empty()) PrintError(check.error);
      Output output(platform::StandardOutput);
      output.Write(check.report);
      return Finish(output, nullptr, check.exitCode);
    }
    case Mode::MakeTemplate: {
      // The input is read once from start to end, so no replay is asked for.
      InputSource input(platform::StandardInput, false, settings.memoryLimit);
      Output output(platform::StandardOutput);
      if (InputFailure failure = MakeTemplate(input, output, settings.chunkBytes);
          failure.exitCode != ExitCode::Success) {
        output.Flush();
        PrintError(failure.message);
        return failure.exitCode;
      }
      return Finish(output, nullptr, ExitCode::Success);
    }
    // Restyle, Plain, List and All share the gathering of alphabets, so one function serves them.
    default:
      return Restyle(options, settings);
  }
}

}  // namespace quillora::cli
