#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "alphabets/templateformat.h"
#include "cli/commandline.h"
#include "cli/exitcode.h"
#include "styles/streamrestyler.h"
#include "text/utf8codec.h"

namespace quillora::cli {

/// What --make-template reads its lines in.
enum class InputEncoding { Utf8, Utf16Le, Utf16Be };

/// How many bytes from the start --check-template reads to tell the encoding.
inline constexpr std::size_t EncodingHeadBytes = std::size_t{1} << 16;

/// The encoding of a text that starts with `head`: a byte-order mark says it (EF BB BF, FF FE,
/// FE FF); without one, a zero byte in three pairs of four, always on the same side, is UTF-16
/// of text mostly below U+0100; anything else is taken as UTF-8.
InputEncoding GuessEncoding(std::string_view head);

/// --make-template over a stream: its lines become the UTF-16LE template the window and
/// --template read, through the alphabets library's own writer. The bytes of the first call
/// (two at least) say the encoding (GuessEncoding), so that a template already in UTF-16 of either
/// order comes out as it should. At a bad UTF-8 byte the lines before it go out whole, the last one
/// with its line end; a last odd byte of UTF-16 is dropped, as the window drops it.
class TemplateMaker final : public styles::StreamRestyler {
 public:
  std::size_t MaxOutputBytes(std::size_t count) const override;
  std::size_t Restyle(const char* in, std::size_t count, char* out) override;
  std::size_t Finish(char* out) override;

 private:
  void Decide();
  void Convert(const char* in, std::size_t count);
  std::size_t Take(char* out);

  bool decided = false;
  InputEncoding encoding = InputEncoding::Utf8;
  // The start, held until it tells the encoding.
  std::string head;
  text::Utf8Decoder decoder;
  // The first byte of a UTF-16 unit split between two calls.
  bool oddByteHeld = false;
  unsigned char oddByte = 0;
  TemplateWriter writer;
  std::u16string units;
  std::string bytes;
};

/// Runs --make-template: reads the FILE of `options` (standard input when there is none) and
/// writes the template to -o FILE (standard output when there is none). The output file is
/// written beside itself under another name and put in its place only when complete, so it
/// may be the file read, and a failure leaves it as it was.
ExitCode MakeTemplate(const Options& options);

}  // namespace quillora::cli
