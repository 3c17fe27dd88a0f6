#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "styles/streamrestyler.h"

// Unicode's own letter styles by name, and styles made of the user's own characters.
//
// For the command line: look a style up with LookUpStyle (FindStyle takes only its exact
// name), make its restyler with
// MakeStyleRestyler and drive it as any StreamRestyler, sizing every output buffer with that
// restyler's MaxOutputBytes: some styles write more per input byte (an invisible separator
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

/// How --plain reads a style's outcome back.
enum class ReadBack {
  // Each character the style writes becomes the one it replaced (the capital where the style
  // is capitals-only).
  Characters,
  // The style's mark goes.
  DropMark,
  // It stays as it is.
  Stays,
};

/// Per printable ASCII character, U+0020 to U+007E, the outcome of a letter set, 0 for none.
using LetterForms = std::array<char32_t, 95>;

/// One style: all that the listing, the restyler, the sample and --plain know of it.
struct Style {
  std::string_view name;
  StyleKind kind;
  /// Letters: its forms, made by styles/styles.py from Unicode's data.
  const LetterForms* forms = nullptr;
  /// Marks: the combining mark written after each cluster, U+0080 to U+07FF.
  char32_t mark = 0;
  /// Letters: small letters come out as their capitals' forms.
  bool capitalsOnly = false;
  ReadBack readBack = ReadBack::Stays;
  /// Other names people type for it, separated by spaces: each unique among all names and
  /// aliases, small letters, digits and '-' only.
  std::string_view aliases = {};
};

/// Every style, in the order --styles lists them.
std::span<const Style> Styles();

/// The style called exactly `name`, or nullptr.
const Style* FindStyle(std::string_view name);

/// The aliases of `style`, in the order its row gives them.
std::vector<std::string_view> AliasesOf(const Style& style);

/// What a name the user typed stands for.
struct StyleMatch {
  /// The style, where the name is one's name or alias, or a prefix of those of one style only.
  const Style* style = nullptr;
  /// Where it is a prefix of several styles' names: those styles, in the order of Styles().
  std::vector<const Style*> candidates;
  /// Where it stands for none: the styles nearest to it by edit distance, for "did you mean".
  std::vector<const Style*> nearest;
};

/// Looks up a typed name: small and capital letters alike; an exact name or alias wins over a
/// prefix.
StyleMatch LookUpStyle(std::string_view typed);

/// The styles' names quoted for a message: 'a', 'b' `last` 'c'.
std::string QuotedNames(std::span<const Style* const> list, std::string_view last);

/// Where a letter set's restyler gets its tables of two bytes' outcomes (up to 1 MB each).
enum class TableUse {
  /// Its own, freed with it: for a run that makes one restyler, or each style once in turn.
  Own,
  /// The style's one copy in the process, built by the first restyler that asks and kept: for a
  /// program that makes restylers again and again (the C interface).
  Shared,
};

/// A restyler for `style`: UTF-8 in, UTF-8 out, constant memory, the same outcome however the
/// input is cut into pieces.
std::unique_ptr<StreamRestyler> MakeStyleRestyler(const Style& style,
                                                  TableUse tables = TableUse::Own);

/// The maker of what MakeStyleRestyler makes, with the tables built once for all it makes
/// (once for the process with TableUse::Shared, for a style of Styles()).
StreamRestylerMaker StyleRestylerMaker(const Style& style, TableUse tables = TableUse::Own);

/// The text every sample line restyles.
inline constexpr std::string_view StyleSampleText = "Quillora 2026";

/// `style` applied to StyleSampleText, in UTF-8.
std::string StyleSample(const Style& style);

/// The printable ASCII character (U+0020 to U+007E) that some letter-set style read back as
/// characters writes as `point`, or 0 for none. A capitals-only style gives the capital for
/// both cases.
char StyleCharacter(char32_t point);

/// Whether `unit` is the mark of some style whose mark --plain drops.
bool IsDroppedMark(char16_t unit);

/// A style made of the user's own characters (--style-text): positions, counted in code
/// points, 1-26 replace A-Z, 27-52 a-z, 53-62 0-9. A shorter text styles only the
/// characters its positions reach; the rest stay as they are.
class CustomStyle {
 public:
  /// `pass` maps the bytes where every outcome is ASCII and only U+0040 to U+007F change.
  std::unique_ptr<StreamRestyler> MakeRestyler(BytePass pass = ChooseBytePass()) const;
  /// The maker of what MakeRestyler makes, with its tables built once, here.
  StreamRestylerMaker RestylerMaker(BytePass pass = ChooseBytePass()) const;

 private:
  friend std::optional<CustomStyle> StyleFromText(std::u16string_view, std::string&);
  // Per ASCII character its outcome, 0 for none.
  std::array<char32_t, 128> forms = {};
};

/// Most code points --style-text takes.
inline constexpr std::size_t StyleTextMaxLength = 62;

/// The style that `text` describes. An empty text, one longer than StyleTextMaxLength code
/// points or one holding a lone surrogate is refused: nullopt, with a sentence for the user in
/// `error` (no program name, no full stop), such as
/// "--style-text has 63 characters; a style takes at most 62 (A-Z, a-z, 0-9)".
std::optional<CustomStyle> StyleFromText(std::u16string_view text, std::string& error);

}  // namespace quillora::styles
