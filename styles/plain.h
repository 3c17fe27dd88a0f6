#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "styles/streamrestyler.h"
#include "text/utf8codec.h"

namespace quillora::styles {

/// Turns restyled text back into plain letters, in pieces of any size.
///
/// With an alphabet, every code unit of it that replaces exactly one of its letters (positions
/// 1-26 capitals, 33-58 small letters) becomes that letter, unit by unit. Then a character
/// that a letter-set style writes becomes the character it replaced (a capital for the
/// capitals-only styles), a character whose compatibility decomposition is one ASCII letter becomes
/// that letter, and then any other non-ASCII unit that replaces exactly one letter (up to case)
/// across `known`, save the letters of the Latin script and the ideographs of the Han script
/// (sharp s, e acute, L with stroke, U+6C49), which are far more likely text than look-alikes
/// and stay. A regional indicator becomes a letter only when it stands alone or apart by
/// invisible separators, which go too; two side by side are a flag and stay. The marks the
/// mark styles add go; every other combining mark stays. ASCII stays as it is; a unit that
/// replaces two letters stays and is counted.
class PlainConverter {
 public:
  PlainConverter(std::optional<std::u16string_view> alphabet,
                 const std::vector<std::u16string_view>& known);

  /// Appends the plain form of `text` to `out`. A high surrogate at the end waits for the
  /// next piece, since the two may form one character, and so does the end of a run of
  /// regional indicators and separators that the next piece decides.
  void Convert(std::u16string_view text, std::u16string& out);
  /// Ends the text, appending whatever waited.
  void Finish(std::u16string& out);

  /// Units left as they were because they replace more than one letter.
  std::uint64_t Ambiguous() const { return ambiguous; }

 private:
  void ConvertWhole(std::u16string_view text, bool atEnd, std::u16string& out);

  // Per code unit: 0 for none, Ambiguous for two or more letters, else the letter.
  std::vector<char16_t> ofAlphabet;
  std::vector<char16_t> acrossAlphabets;
  bool haveAlphabet = false;
  std::u16string waiting;
  // What came right before: a regional indicator that became a letter, one of a flag, or
  // anything else.
  enum class Previous { Other, LoneRegional, InFlag };
  Previous previous = Previous::Other;
  std::uint64_t ambiguous = 0;
};

/// --plain over a UTF-8 stream: decodes it, turns it back through a PlainConverter and writes
/// the outcome as UTF-8 or, on request, as code units. At a bad byte, what the converter held
/// back for the next piece goes out with the rest before it.
class PlainStreamRestyler final : public StreamRestyler {
 public:
  PlainStreamRestyler(std::optional<std::u16string_view> alphabet,
                      const std::vector<std::u16string_view>& known, bool asCodeUnits);

  std::size_t MaxOutputBytes(std::size_t count) const override;
  std::size_t Restyle(const char* in, std::size_t count, char* out) override;
  std::size_t Finish(char* out) override;

  /// Units left as they were because they replace more than one letter.
  std::uint64_t Ambiguous() const { return converter.Ambiguous(); }

 private:
  std::size_t Write(bool atEnd, char* out);

  PlainConverter converter;
  text::Utf8Decoder decoder;
  text::TextEncoder encoder;
  std::u16string units;
  std::u16string converted;
};

/// The restyler --plain reads standard input with.
std::unique_ptr<PlainStreamRestyler> MakePlainRestyler(
    std::optional<std::u16string_view> alphabet, const std::vector<std::u16string_view>& known,
    bool codeUnits);

}  // namespace quillora::styles
