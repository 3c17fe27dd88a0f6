#include "cli/maketemplate.h"

#include <cstring>
#include <optional>

#include "cli/platform.h"
#include "cli/streams.h"

namespace quillora::cli {
namespace {

// Zeros at offset `zeroAt` of most pairs and at the other offset of few: UTF-16 of text mostly
// below U+0100. A zero byte ends a line in UTF-8 input, so a few of them say nothing.
bool ZerosPoint(std::string_view head, std::size_t zeroAt) {
  std::size_t here = 0;
  std::size_t there = 0;
  for (std::size_t k = 0; k + 1 < head.size(); k += 2) {
    here += head[k + zeroAt] == '\0';
    there += head[k + 1 - zeroAt] == '\0';
  }
  const std::size_t pairs = head.size() / 2;
  return pairs > 0 && here * 4 >= pairs * 3 && there * 4 <= here;
}

}  // namespace

InputEncoding GuessEncoding(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) return InputEncoding::Utf8;
  if (head.starts_with("\xFF\xFE")) return InputEncoding::Utf16Le;
  if (head.starts_with("\xFE\xFF")) return InputEncoding::Utf16Be;
  if (ZerosPoint(head, 0)) return InputEncoding::Utf16Be;
  if (ZerosPoint(head, 1)) return InputEncoding::Utf16Le;
  return InputEncoding::Utf8;
}

std::size_t TemplateMaker::MaxOutputBytes(std::size_t count) const {
  // A unit takes two bytes and a line end four; the mark and a last line's end come on top,
  // and a first byte held for the next call.
  constexpr std::size_t LineEndBytes = 4;
  return LineEndBytes * (text::Utf8Decoder::MaxUnits(count + 1) + 1) + TemplateMark.size();
}

void TemplateMaker::Decide() {
  decided = true;
  encoding = GuessEncoding(head);
}

void TemplateMaker::Convert(const char* in, std::size_t count) {
  if (encoding == InputEncoding::Utf8) {
    units.resize(text::Utf8Decoder::MaxUnits(count));
    units.resize(decoder.Decode(in, count, units.data()));
  } else {
    const bool little = encoding == InputEncoding::Utf16Le;
    const auto unit = [little](unsigned char first, unsigned char second) {
      return static_cast<char16_t>(little ? first | second << 8 : first << 8 | second);
    };
    const auto* from = reinterpret_cast<const unsigned char*>(in);
    units.clear();
    std::size_t k = 0;
    if (oddByteHeld && count > 0) {
      units.push_back(unit(oddByte, from[0]));
      oddByteHeld = false;
      k = 1;
    }
    for (; k + 1 < count; k += 2) units.push_back(unit(from[k], from[k + 1]));
    if (k < count) {
      oddByteHeld = true;
      oddByte = from[k];
    }
  }
  writer.Write(units, bytes);
  if (decoder.Failed()) {
    Fail(decoder.ErrorOffset(), decoder.ErrorByte());
    writer.Finish(bytes);
  }
}

std::size_t TemplateMaker::Take(char* out) {
  std::memcpy(out, bytes.data(), bytes.size());
  const std::size_t written = bytes.size();
  bytes.clear();
  return written;
}

std::size_t TemplateMaker::Restyle(const char* in, std::size_t count, char* out) {
  if (failed) return 0;
  if (!decided) {
    // The first call's bytes tell the encoding, so that each piece of a pipe still comes
    // out before the next is read; a single byte waits for one more.
    head.append(in, count);
    if (head.size() < 2) return 0;
    Decide();
    Convert(head.data(), head.size());
    head = std::string();
    return Take(out);
  }
  Convert(in, count);
  return Take(out);
}

std::size_t TemplateMaker::Finish(char* out) {
  if (failed) return 0;
  if (!decided) {
    Decide();
    Convert(head.data(), head.size());
    head = std::string();
    if (failed) return Take(out);
  }
  if (encoding == InputEncoding::Utf8) {
    decoder.Finish();
    if (decoder.Failed()) Fail(decoder.ErrorOffset(), decoder.ErrorByte());
  }
  writer.Finish(bytes);
  return Take(out);
}

namespace {

// Where the template goes: standard output, or a new file that takes the place of -o FILE
// once it is complete.
class TemplateOutput {
 public:
  explicit TemplateOutput(const Options& options) : target(options.outputPath) {
    if (!target) return;
    name = text::EncodeUtf8(options.outputName);
    file = platform::CreateBeside(*target);
    fd = file.fd;
  }
  ~TemplateOutput() {
    if (target && file.fd >= 0) {
      platform::Close(file.fd);
      platform::RemoveFile(file.path);
    }
  }
  TemplateOutput(const TemplateOutput&) = delete;
  TemplateOutput& operator=(const TemplateOutput&) = delete;

  /// The error of opening it, 0 when it is open.
  int OpenError() const { return target && file.fd < 0 ? file.error : 0; }
  int Descriptor() const { return fd; }
  const std::string& Name() const { return name; }
  bool Named() const { return target.has_value(); }

  /// Puts the new file in place; 0 or the error, after which the old one is as it was.
  int Commit() {
    if (!target) return 0;
    const int closed = platform::CloseWritten(file.fd);
    file.fd = -1;
    const int error = closed != 0 ? closed : platform::ReplaceWith(file.path, *target);
    if (error != 0) platform::RemoveFile(file.path);
    return error;
  }

 private:
  std::optional<std::filesystem::path> target;
  std::string name = "standard output";
  platform::NewFile file;
  int fd = platform::StandardOutput;
};

std::string NotTextMessage(const std::string& inputName, const TemplateMaker& maker) {
  return InvalidUtf8Message(inputName, maker.ErrorOffset(), maker.ErrorByte()) +
         "; --make-template reads UTF-8 or UTF-16: save the lines in one of them first";
}

}  // namespace

ExitCode MakeTemplate(const Options& options) {
  int inputFd = platform::StandardInput;
  std::string inputName = "standard input";
  if (options.inputPath) {
    inputName = text::EncodeUtf8(options.inputName);
    const platform::OpenedFile opened = platform::OpenForReading(*options.inputPath);
    if (opened.fd < 0) {
      PrintError("cannot open " + inputName + ": " + platform::ErrorText(opened.error));
      return ExitCode::NoInput;
    }
    inputFd = opened.fd;
  }
  const auto closeInput = [&] {
    if (inputFd != platform::StandardInput) platform::Close(inputFd);
    inputFd = platform::StandardInput;
  };

  TemplateOutput target(options);
  if (const int error = target.OpenError(); error != 0) {
    closeInput();
    PrintError("cannot write " + target.Name() + ": " + platform::ErrorText(error));
    return ExitCode::IoError;
  }

  TemplateMaker maker;
  InputFailure failure;
  int writeError = 0;
  {
    InputSource input(inputFd, std::nullopt);
    Output output(target.Descriptor());
    failure = RestyleStream(input, maker, output, platform::PieceBytes);
    output.Flush();
    writeError = output.Error();
  }
  // Closed before the rename: Windows does not replace a file that is open.
  closeInput();
  if (failure.exitCode != ExitCode::Success) {
    // Standard output keeps the lines before the bad byte; a named file stays as it was.
    PrintError(maker.Failed() ? NotTextMessage(inputName, maker) : failure.message);
    return failure.exitCode;
  }
  if (writeError == 0) writeError = target.Commit();
  if (writeError != 0) {
    if (target.Named() || !platform::IsBrokenPipe(writeError)) {
      PrintError("cannot write " + target.Name() + ": " + platform::ErrorText(writeError));
    }
    return ExitCode::IoError;
  }
  return ExitCode::Success;
}

}  // namespace quillora::cli
