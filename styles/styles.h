#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "styles/streamrestyler.h"

// Unicode's own letter styles by name, and styles made of the user's own characters.
//
// For the command line: look a style up with FindStyle, make its restyler with
// MakeStyleRestyler and drive it as any StreamRestyler, but size every output buffer with
// StyleMaxBytes (or CustomStyle::MaxBytes; the restyler's own MaxOutputBytes says the same),
// not StreamRestyler::MaxBytes: some styles write more per input byte (an invisible separator
// between regional indicators, a mark after every grapheme cluster, a held line).
namespace quillora::styles {

enum class StyleKind {
  // Maps A-Z, a-z and 0-9 (fullwidth: all printable ASCII and the space), byte table fast.
  Letters,
  // Puts one combining mark after each grapheme cluster.
  Marks,
  // Turns letters over and reverses each line by grapheme cluster.
  UpsideDown,
};

struct Style {
  std::string_view name;
  StyleKind kind;
};

/// Every style, in the order --styles lists them.
std::span<const Style> Styles();

/// The style called exactly `name`, or nullptr.
const Style* FindStyle(std::string_view name);

/// A restyler for `style`: UTF-8 in, UTF-8 out, constant memory, the same outcome however the
/// input is cut into pieces.
std::unique_ptr<StreamRestyler> MakeStyleRestyler(const Style& style);

/// Most bytes one Restyle or Finish call of `style`'s restyler writes for `count` input bytes.
std::size_t StyleMaxBytes(const Style& style, std::size_t count);

/// The text every sample line restyles.
inline constexpr std::string_view StyleSampleText = "Quillora 2026";

/// `style` applied to StyleSampleText, in UTF-8.
std::string StyleSample(const Style& style);

/// The printable ASCII character (U+0020 to U+007E) that some letter-set style writes as
/// `point`, or 0 for none. A capitals-only style gives the capital for both cases.
char StyleCharacter(char32_t point);

/// A style made of the user's own characters (--style-text): positions, counted in code
/// points, 1-26 replace A-Z, 27-52 a-z, 53-62 0-9. A shorter text styles only the
/// characters its positions reach; the rest stay as they are.
class CustomStyle {
 public:
  std::unique_ptr<StreamRestyler> MakeRestyler() const;
  /// As StyleMaxBytes, for this style's restylers.
  std::size_t MaxBytes(std::size_t count) const;

 private:
  friend std::optional<CustomStyle> StyleFromText(std::u16string_view, std::string&);
  // Per ASCII character its outcome, 0 for none.
  char32_t forms[128] = {};
};

/// Most code points --style-text takes.
inline constexpr std::size_t StyleTextMaxLength = 62;

/// The style that `text` describes. An empty text, one longer than StyleTextMaxLength code
/// points or one holding a lone surrogate is refused: nullopt, with a sentence for the user in
/// `error` (no program name, no full stop), such as
/// "--style-text has 63 characters; a style takes at most 62 (A-Z, a-z, 0-9)".
std::optional<CustomStyle> StyleFromText(std::u16string_view text, std::string& error);

}  // namespace quillora::styles
