#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillora {

/// The template file's name, looked up in the working directory.
inline constexpr std::u16string_view TemplateFileName = u"template.txt";

/// How much of a template is read: at most this many bytes from its start (64 MiB, one line of
/// 32M units, or 512 alphabets of 65,536 units), and at most TemplateLineBudget lines. Real
/// templates are far below both; a hostile one (64 MiB of zeros is 33 million empty lines,
/// a file that keeps growing never ends) stops there and keeps the lines before, so the window
/// still starts at once in bounded memory.
inline constexpr std::uint64_t TemplateByteBudget = std::uint64_t{64} << 20;

/// At most this many lines (alphabets) are kept from a template.
inline constexpr std::size_t TemplateLineBudget = 65536;

/// The two bytes every template starts with: the UTF-16 little-endian byte-order mark. The
/// reader drops the first unit whatever it holds.
inline constexpr std::string_view TemplateMark = "\xFF\xFE";

/// Writes text as template bytes, piece by piece: the mark first, then each line as UTF-16
/// little-endian units closed by CR LF. Lines end where the reader ends them (LF, CR LF, CR
/// or NUL), so reading the outcome back gives the same lines; a CR LF split between two
/// pieces is one line end.
class TemplateWriter {
 public:
  /// Appends the template bytes for `units` to `bytes`; the first call puts the mark in
  /// front. A U+FEFF that starts the text is a signature, not part of the first alphabet.
  void Write(std::u16string_view units, std::string& bytes);
  /// Appends the line end of a last line left open, and the mark when nothing was written.
  void Finish(std::string& bytes);

 private:
  bool started = false;
  bool firstUnit = true;
  bool atLineStart = true;
  bool afterCarriageReturn = false;
};

}  // namespace quillora
