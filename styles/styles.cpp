/*
 * Holds the table of built-in text styles, finds a style by what a user typed, and turns a style
 * into a restyler that writes it or a styled character back into ASCII. A row's kind decides its
 * restyler: letter sets go through AsciiOutcomes into tables for AsciiStreamRestyler, which are
 * built once per row and kept for the process unless the caller asks for its own. Reading back
 * uses two lookup tables derived from the same rows on first use, so one row serves both
 * directions. The static_asserts check at compile time what the run-time code takes for granted,
 * such as a letter row having forms. A user's own style text takes a separate path, through
 * StyleFromText and CustomStyle.
 */
#include "styles/styles.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include "styles/clusterstyles.h"
#include "text/utf16.h"

namespace quillora::styles {
namespace {

// Made by styles.py from the Unicode character data.
#include "styles/styles.inc"

// One row per style, in the order --styles lists them.
constexpr Style AllStyles[] = {
    {.name = "bold",
     .kind = StyleKind::Letters,
     .forms = &BoldForms,
     .readBack = ReadBack::Characters,
     .aliases = "serif-bold bold-serif"},
    {.name = "italic",
     .kind = StyleKind::Letters,
     .forms = &ItalicForms,
     .readBack = ReadBack::Characters,
     .aliases = "serif-italic italics"},
    {.name = "bold-italic",
     .kind = StyleKind::Letters,
     .forms = &BoldItalicForms,
     .readBack = ReadBack::Characters,
     .aliases = "serif-bold-italic italic-bold"},
    {.name = "script",
     .kind = StyleKind::Letters,
     .forms = &ScriptForms,
     .readBack = ReadBack::Characters,
     .aliases = "cursive calligraphy handwriting"},
    {.name = "bold-script",
     .kind = StyleKind::Letters,
     .forms = &BoldScriptForms,
     .readBack = ReadBack::Characters,
     .aliases = "bold-cursive script-bold"},
    {.name = "fraktur",
     .kind = StyleKind::Letters,
     .forms = &FrakturForms,
     .readBack = ReadBack::Characters,
     .aliases = "gothic blackletter old-english"},
    {.name = "bold-fraktur",
     .kind = StyleKind::Letters,
     .forms = &BoldFrakturForms,
     .readBack = ReadBack::Characters,
     .aliases = "bold-gothic bold-blackletter"},
    {.name = "double-struck",
     .kind = StyleKind::Letters,
     .forms = &DoubleStruckForms,
     .readBack = ReadBack::Characters,
     .aliases = "doublestruck blackboard blackboard-bold outline"},
    {.name = "sans",
     .kind = StyleKind::Letters,
     .forms = &SansForms,
     .readBack = ReadBack::Characters,
     .aliases = "sans-serif"},
    {.name = "sans-bold",
     .kind = StyleKind::Letters,
     .forms = &SansBoldForms,
     .readBack = ReadBack::Characters,
     .aliases = "sans-serif-bold bold-sans"},
    {.name = "sans-italic",
     .kind = StyleKind::Letters,
     .forms = &SansItalicForms,
     .readBack = ReadBack::Characters,
     .aliases = "sans-serif-italic italic-sans"},
    {.name = "sans-bold-italic",
     .kind = StyleKind::Letters,
     .forms = &SansBoldItalicForms,
     .readBack = ReadBack::Characters,
     .aliases = "sans-serif-bold-italic bold-italic-sans"},
    {.name = "monospace",
     .kind = StyleKind::Letters,
     .forms = &MonospaceForms,
     .readBack = ReadBack::Characters,
     .aliases = "mono typewriter"},
    {.name = "fullwidth",
     .kind = StyleKind::Letters,
     .forms = &FullwidthForms,
     .readBack = ReadBack::Characters,
     .aliases = "full-width wide vaporwave aesthetic"},
    {.name = "circled",
     .kind = StyleKind::Letters,
     .forms = &CircledForms,
     .readBack = ReadBack::Characters,
     .aliases = "bubble bubbles circle"},
    {.name = "negative-circled",
     .kind = StyleKind::Letters,
     .forms = &NegativeCircledForms,
     .capitalsOnly = true,
     .readBack = ReadBack::Characters,
     .aliases = "black-bubble black-circled"},
    {.name = "parenthesized",
     .kind = StyleKind::Letters,
     .forms = &ParenthesizedForms,
     .readBack = ReadBack::Characters,
     .aliases = "parenthesised parentheses"},
    {.name = "squared",
     .kind = StyleKind::Letters,
     .forms = &SquaredForms,
     .capitalsOnly = true,
     .readBack = ReadBack::Characters,
     .aliases = "square boxed"},
    {.name = "negative-squared",
     .kind = StyleKind::Letters,
     .forms = &NegativeSquaredForms,
     .capitalsOnly = true,
     .readBack = ReadBack::Characters,
     .aliases = "black-square black-squared"},
    {.name = "regional-indicator",
     .kind = StyleKind::Letters,
     .forms = &RegionalIndicatorForms,
     .capitalsOnly = true,
     .readBack = ReadBack::Characters,
     .aliases = "flags flag"},
    {.name = "small-caps",
     .kind = StyleKind::Letters,
     .forms = &SmallCapsForms,
     .readBack = ReadBack::Characters,
     .aliases = "smallcaps tiny"},
    {.name = "superscript",
     .kind = StyleKind::Letters,
     .forms = &SuperscriptForms,
     .readBack = ReadBack::Characters,
     .aliases = "super sup"},
    {.name = "subscript",
     .kind = StyleKind::Letters,
     .forms = &SubscriptForms,
     .readBack = ReadBack::Characters,
     .aliases = "sub"},
    {.name = "strike",
     .kind = StyleKind::Marks,
     .mark = U'\u0336',
     .readBack = ReadBack::DropMark,
     .aliases = "strikethrough strike-through crossed line-through"},
    {.name = "short-strike",
     .kind = StyleKind::Marks,
     .mark = U'\u0335',
     .readBack = ReadBack::DropMark,
     .aliases = "short-strikethrough"},
    {.name = "slash",
     .kind = StyleKind::Marks,
     .mark = U'\u0338',
     .readBack = ReadBack::DropMark,
     .aliases = "slashed slash-through"},
    {.name = "short-slash",
     .kind = StyleKind::Marks,
     .mark = U'\u0337',
     .readBack = ReadBack::DropMark,
     .aliases = "short-slashed"},
    {.name = "underline",
     .kind = StyleKind::Marks,
     .mark = U'\u0332',
     .readBack = ReadBack::DropMark,
     .aliases = "underlined"},
    {.name = "double-underline",
     .kind = StyleKind::Marks,
     .mark = U'\u0333',
     .readBack = ReadBack::DropMark,
     .aliases = "double-underlined"},
    {.name = "overline",
     .kind = StyleKind::Marks,
     .mark = U'\u0305',
     .readBack = ReadBack::DropMark,
     .aliases = "overlined"},
    {.name = "double-overline",
     .kind = StyleKind::Marks,
     .mark = U'\u033F',
     .readBack = ReadBack::DropMark,
     .aliases = "double-overlined"},
    {.name = "upside-down",
     .kind = StyleKind::UpsideDown,
     .readBack = ReadBack::Stays,
     .aliases = "flip flipped upsidedown turned"},
};

// A letter set is capitals-only when, and only when, it writes each small letter as its
// capital.
constexpr bool CapitalsOnlyHold() {
  for (const Style& style : AllStyles) {
    // The flag has a meaning for letter sets only, so a row of another kind must leave it false;
    // its forms are not read here.
    if (style.kind != StyleKind::Letters) {
      if (style.capitalsOnly) return false;
      continue;
    }
    bool sameForms = true;
    // Forms are indexed from U+0020, so 'A' (0x41) is entry 33 and 'a' (0x61) is entry 65, 32
    // further on. One letter without a form, or with two different forms, is enough to make the
    // set not capitals-only.
    for (std::size_t capital = 'A' - 0x20; capital <= 'Z' - 0x20; ++capital) {
      const LetterForms& forms = *style.forms;
      sameForms = sameForms && forms[capital] != 0 && forms[capital] == forms[capital + 32];
    }
    if (sameForms != style.capitalsOnly) return false;
  }
  return true;
}
static_assert(CapitalsOnlyHold());

// What each kind needs of its row, and --plain can read it back.
constexpr bool RowsHold() {
  for (const Style& style : AllStyles) {
    switch (style.kind) {
      case StyleKind::Letters:
        if (style.forms == nullptr || style.mark != 0) return false;
        break;
      case StyleKind::Marks:
        // The range is that of two-byte UTF-8, and its upper end also keeps the mark inside the
        // 0x800 entries MakeDroppedMarks indexes with it.
        if (style.forms != nullptr || style.mark < 0x80 || style.mark > 0x7FF) return false;
        // MakeOutcomes follows `forms` of each row read back by characters, and a mark row has
        // none to follow.
        if (style.readBack == ReadBack::Characters) return false;
        break;
      case StyleKind::UpsideDown:
        if (style.forms != nullptr || style.mark != 0) return false;
        break;
    }
  }
  return true;
}
static_assert(RowsHold());

// Calls `each` with every name and alias of every style, with the style's index.
template <typename Each>
constexpr void ForEachName(Each each) {
  for (std::size_t index = 0; index < std::size(AllStyles); ++index) {
    const Style& style = AllStyles[index];
    each(style.name, index);
    // Takes one word off the front per round. For "mono typewriter" the first space is at 4,
    // giving "mono" and leaving "typewriter"; then find returns npos, substr takes the whole rest,
    // and the rest becomes empty, which ends the loop. Two spaces in a row would yield an empty
    // word, which NamesHold rejects.
    for (std::string_view rest = style.aliases; !rest.empty();) {
      const std::size_t space = rest.find(' ');
      each(rest.substr(0, space), index);
      rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
  }
}

// Every name and alias is one word of small letters, digits and '-' (a comma separates styles
// on the command line) and stands for one style only.
constexpr bool NamesHold() {
  bool hold = true;
  ForEachName([&](std::string_view name, std::size_t) {
    hold = hold && !name.empty() && std::ranges::all_of(name, [](char c) {
             return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
           });
    // Counts the name itself too, so a unique name gives exactly 1. An alias that repeats its own
    // style's name gives 2 and fails just as one shared by two styles does.
    std::size_t same = 0;
    ForEachName([&](std::string_view other, std::size_t) {
      if (other == name) ++same;
    });
    hold = hold && same == 1;
  });
  return hold;
}
static_assert(NamesHold());

// Edits that turn one into the other: insertions, deletions, substitutions and swaps of two
// neighbours, each one.
std::size_t EditDistance(std::string_view from, std::string_view to) {
  // d[i][j] is the distance between the first i characters of `from` and the first j of `to`. Row
  // 0 and column 0 are pure insertions and deletions, and each later cell needs only cells already
  // filled above it or to its left.
  std::vector<std::vector<std::size_t>> d(from.size() + 1, std::vector<std::size_t>(to.size() + 1));
  for (std::size_t i = 0; i <= from.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= to.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= from.size(); ++i) {
    for (std::size_t j = 1; j <= to.size(); ++j) {
      const std::size_t change = from[i - 1] == to[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // The last two characters are the same pair in reverse order, so one swap on top of
      // d[i-2][j-2] may be cheaper. "blod" against "bold" reaches d[1][1] + 1 = 1 at i = j = 3,
      // where substitutions alone would cost 2. A swapped pair is not edited again, so "ca" to
      // "abc" counts 3.
      if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[from.size()][to.size()];
}

// How far a typed name may be from a style's for the hint: about one edit in four letters.
std::size_t FarthestHint(std::size_t length) { return length < 4 ? 1 : length < 8 ? 2 : 3; }

// Per ASCII byte the outcome of `forms`, 0 for none.
std::array<char32_t, 128> AsciiOutcomes(const LetterForms& forms) {
  std::array<char32_t, 128> outcomes{};
  // Entry k of the forms belongs to character 0x20 + k, so the form of 'A' moves from index 33 to
  // 65. The first 32 outcomes stay 0, which leaves control characters unchanged.
  std::ranges::copy(forms, outcomes.begin() + 0x20);
  return outcomes;
}

// One step of reading back: the styled code point and the ASCII character it stands for.
struct Outcome {
  char32_t point;
  char character;
};

// Inverts the letter sets into one list ordered for StyleCharacter's binary search. Rows that are
// not read back by characters are passed over before their forms are touched.
std::vector<Outcome> MakeOutcomes() {
  std::vector<Outcome> outcomes;
  for (const Style& style : AllStyles) {
    if (style.readBack != ReadBack::Characters) continue;
    for (std::size_t k = 0; k < style.forms->size(); ++k) {
      const char character = static_cast<char>(0x20 + k);
      // A capitals-only style's small letters give their capitals back.
      if (style.capitalsOnly && character >= 'a' && character <= 'z') continue;
      // A 0 means the style leaves the character as it is; listing it would make U+0000 read back
      // as a letter.
      if ((*style.forms)[k] != 0) outcomes.push_back({(*style.forms)[k], character});
    }
  }
  // Where two styles write one character for two, the lower wins.
  std::ranges::sort(outcomes, [](const Outcome& a, const Outcome& b) {
    // Equal code points stay in the list side by side. Ordering them by character puts the lowest
    // first, which is where lower_bound lands.
    return a.point != b.point ? a.point < b.point : a.character < b.character;
  });
  return outcomes;
}

// Marks lie in U+0080 to U+07FF (RowsHold).
std::array<bool, 0x800> MakeDroppedMarks() {
  // Indexed directly by the mark's code point, so that IsDroppedMark costs one load per unit.
  std::array<bool, 0x800> dropped{};
  for (const Style& style : AllStyles) {
    if (style.readBack == ReadBack::DropMark) dropped[style.mark] = true;
  }
  return dropped;
}

}  // namespace

std::span<const Style> Styles() { return AllStyles; }

// Matches the main name exactly: aliases, capitals and abbreviations are LookUpStyle's work. The
// pointer refers to a row of AllStyles and stays valid for the whole run; null means no such name.
const Style* FindStyle(std::string_view name) {
  const auto found = std::ranges::find(AllStyles, name, &Style::name);
  return found == std::end(AllStyles) ? nullptr : &*found;
}

std::vector<std::string_view> AliasesOf(const Style& style) {
  std::vector<std::string_view> aliases;
  ForEachName([&](std::string_view name, std::size_t index) {
    // Compares addresses, not contents, so `style` must be a row of the registry itself; a copy of
    // a row gets an empty list.
    if (&AllStyles[index] == &style && name != style.name) aliases.push_back(name);
  });
  return aliases;
}

std::string QuotedNames(std::span<const Style* const> list, std::string_view last) {
  std::string names;
  for (std::size_t k = 0; k < list.size(); ++k) {
    // `last` stands before the final name only. With " or " three styles read 'a', 'b' or 'c' and
    // two read 'a' or 'b'; a single name uses no separator, and an empty list gives an empty
    // string.
    if (k > 0) names += k + 1 < list.size() ? std::string_view(", ") : last;
    // Appended piece by piece: GCC 12 takes "'" + a string for an overlapping copy.
    names += '\'';
    names += list[k]->name;
    names += '\'';
  }
  return names;
}

// Tries three readings in turn and stops at the first that gives anything: an exact name or alias,
// the beginning of one, then a misspelling. A settled answer is in `style`; several possible
// completions are in `candidates`; near misses are in `nearest`, as a hint only, with `style`
// still null. When nothing is close enough, all three stay empty.
StyleMatch LookUpStyle(std::string_view typed) {
  std::string name(typed);
  for (char& c : name) {
    // NamesHold keeps names to small letters, digits and '-', so folding ASCII capitals is enough
    // to make the comparison ignore case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  StyleMatch match;
  // Per style: whether `name` begins its name, or else one of its aliases; where it stands for
  // none, its least distance from them.
  std::vector<bool> prefixOfName(std::size(AllStyles), false);
  std::vector<bool> prefixOfAlias(std::size(AllStyles), false);
  std::vector<std::size_t> distance(std::size(AllStyles), SIZE_MAX);
  ForEachName([&](std::string_view candidate, std::size_t index) {
    if (candidate == name) match.style = &AllStyles[index];
    // An empty string begins every name and would make each style a candidate, so it is left out
    // here. It then falls through to the distances, where the shortest alias is 3 away and the
    // limit is 1, so it finds nothing.
    if (!name.empty() && candidate.starts_with(name)) {
      (candidate == AllStyles[index].name ? prefixOfName : prefixOfAlias)[index] = true;
    }
  });
  // Tested only after the whole pass and before the prefixes: "sans" is a style's full name
  // although it also begins "sans-bold" and others.
  if (match.style != nullptr) return match;
  // "bol" means the styles called bold-something, not also the one alias bold-sans names.
  const bool anyName = std::ranges::find(prefixOfName, true) != prefixOfName.end();
  // Aliases count only when no main name begins with the text: "goth" begins none, so the alias
  // "gothic" leads to fraktur.
  const std::vector<bool>& prefixOf = anyName ? prefixOfName : prefixOfAlias;
  for (std::size_t index = 0; index < prefixOf.size(); ++index) {
    if (prefixOf[index]) match.candidates.push_back(&AllStyles[index]);
  }
  // A beginning that fits one style counts as that style. The list is emptied so that filled
  // candidates always mean an undecided answer.
  if (match.candidates.size() == 1) {
    match.style = match.candidates.front();
    match.candidates.clear();
    return match;
  }
  if (!match.candidates.empty()) return match;
  // Distances are worked out only when the quicker readings failed. Each style keeps the least
  // over its name and aliases, so a misspelt alias leads to its style as well.
  ForEachName([&](std::string_view candidate, std::size_t index) {
    distance[index] = std::min(distance[index], EditDistance(name, candidate));
  });
  const std::size_t least = std::ranges::min(distance);
  // The limit grows with what was typed: "itallic" has 7 letters, so up to 2 edits are allowed,
  // and it is 1 away from "italic".
  if (least > FarthestHint(name.size())) return match;
  for (std::size_t index = 0; index < distance.size(); ++index) {
    // Ties are all kept, in table order: "sud" is one edit from both "sup" and "sub", so
    // superscript and subscript are both suggested.
    if (distance[index] == least) match.nearest.push_back(&AllStyles[index]);
  }
  return match;
}

namespace {

// A letter set's tables, built by the first restyler in the process that shares them and kept
// for all after it: making a restyler for a short text then costs little more than the text.
std::shared_ptr<const AsciiStreamRestyler::Tables> SharedTables(
    const Style& style, const std::array<char32_t, 128>& outcomes) {
  constexpr std::size_t Count = std::size(AllStyles);
  // One flag per row, so building one style's tables does not hold up threads that want another.
  // Threads after the same style wait for the first; if MakeTables throws, the flag stays unset
  // and the next call tries again.
  static std::array<std::once_flag, Count> once;
  static std::array<std::shared_ptr<const AsciiStreamRestyler::Tables>, Count> tables;
  // Pointer subtraction gives the row number only if `style` is an element of AllStyles, so
  // callers must check InRegistry first.
  const auto index = static_cast<std::size_t>(&style - AllStyles);
  std::call_once(once[index], [&] { tables[index] = AsciiStreamRestyler::MakeTables(outcomes); });
  // Read after call_once has returned, which guarantees that the finished pointer is visible to
  // this thread whichever thread stored it.
  return tables[index];
}

bool InRegistry(const Style& style) {
  // `style` may lie outside the array, and `<` on unrelated pointers has no specified result;
  // std::less gives a total order for them.
  const std::less<const Style*> before;
  return !before(&style, std::begin(AllStyles)) && before(&style, std::end(AllStyles));
}

}  // namespace

// Does the costly work now, so that calling the maker costs little. The makers capture what they
// need by value and keep no reference to `style`, which may go away before them.
StreamRestylerMaker StyleRestylerMaker(const Style& style, TableUse tables) {
  switch (style.kind) {
    case StyleKind::Letters: {
      const std::array<char32_t, 128> outcomes = AsciiOutcomes(*style.forms);
      // A style the caller made itself, not a row of the registry, has none to share.
      std::shared_ptr<const AsciiStreamRestyler::Tables> made =
          tables == TableUse::Own || !InRegistry(style) ? AsciiStreamRestyler::MakeTables(outcomes)
                                                        : SharedTables(style, outcomes);
      // Each restyler gets the same immutable tables through the shared pointer, which lives as
      // long as the maker or one of its restylers. With TableUse::Own the tables are still shared
      // among this maker's restylers, just not with the process.
      return [made = std::move(made)] { return std::make_unique<AsciiStreamRestyler>(made); };
    }
    case StyleKind::Marks:
      return [mark = style.mark] { return MakeMarkRestyler(mark); };
    case StyleKind::UpsideDown:
      return [] { return MakeUpsideDownRestyler(); };
  }
  // Reached only if `kind` holds a value that is none of the enumerators. The maker then gives
  // null, which StyleSample tests for.
  return [] { return std::unique_ptr<StreamRestyler>(); };
}

std::unique_ptr<StreamRestyler> MakeStyleRestyler(const Style& style, TableUse tables) {
  // The maker is a temporary that ends with this statement; a letter set's restyler keeps the
  // tables alive through its own shared pointer.
  return StyleRestylerMaker(style, tables)();
}

std::string StyleSample(const Style& style) {
  const std::unique_ptr<StreamRestyler> restyler = MakeStyleRestyler(style);
  if (!restyler) return {};
  // A copy of its own: the restylers read whole words where they can, which GCC takes for
  // reading past a short constant.
  const std::string sample(StyleSampleText);
  // Restyle writes through a bare pointer without a limit, so the room has to be there beforehand.
  std::string out(restyler->MaxOutputBytes(sample.size()), '\0');
  std::size_t written = restyler->Restyle(sample.data(), sample.size(), out.data());
  // A restyler may hold back the end of its input, such as a digit that could begin a keycap.
  // Finish writes that out, right behind what Restyle wrote; without it the sample could lose its
  // last character.
  written += restyler->Finish(out.data() + written);
  out.resize(written);
  return out;
}

// Returns the ASCII character a styled code point stands for, or '\0' for none. The two cannot be
// confused, since listed characters start at U+0020.
char StyleCharacter(char32_t point) {
  // Built by the first call; initialization of a local static runs once even when several threads
  // arrive together.
  static const std::vector<Outcome> byPoint = MakeOutcomes();
  // Gives the first entry not below `point`, which may belong to a larger code point or be the
  // end, hence both tests below.
  const auto found = std::ranges::lower_bound(byPoint, point, {}, &Outcome::point);
  return found != byPoint.end() && found->point == point ? found->character : '\0';
}

bool IsDroppedMark(char16_t unit) {
  static const std::array<bool, 0x800> dropped = MakeDroppedMarks();
  // The size test must come first: a UTF-16 unit goes up to 0xFFFF and the table ends at 0x7FF.
  // One unit is enough to name a mark, as marks lie below the surrogates.
  return unit < dropped.size() && dropped[unit];
}

std::unique_ptr<StreamRestyler> CustomStyle::MakeRestyler(BytePass pass) const {
  // Starts from the forms on each call; for many restylers of one style, RestylerMaker builds the
  // tables once.
  return std::make_unique<AsciiStreamRestyler>(forms, pass);
}

StreamRestylerMaker CustomStyle::RestylerMaker(BytePass pass) const {
  // The tables are made here and owned by the lambda, which does not capture `this`, so the maker
  // may outlive the CustomStyle.
  return [tables = AsciiStreamRestyler::MakeTables(forms, pass)] {
    return std::make_unique<AsciiStreamRestyler>(tables);
  };
}

// Reads the text as a list of outcomes for A-Z, a-z and 0-9, in that order. On failure it returns
// nullopt with the reason in `error`; on success `error` is left as it was.
std::optional<CustomStyle> StyleFromText(std::u16string_view text, std::string& error) {
  if (text.empty()) {
    error = "--style-text is empty; it takes up to " + std::to_string(StyleTextMaxLength) +
            " characters (A-Z, a-z, 0-9)";
    return std::nullopt;
  }
  std::vector<char32_t> points;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char16_t unit = text[k];
    // The bound on k + 1 keeps a high surrogate at the very end from reading past the text; it
    // then falls to the next branch and is reported as lone.
    if (text::utf16::IsHighSurrogate(unit) && k + 1 < text.size() &&
        text::utf16::IsLowSurrogate(text[k + 1])) {
      points.push_back(text::utf16::CombineSurrogates(unit, text[k + 1]));
      // Steps over the low half, which would otherwise be taken for a lone surrogate in the next
      // round.
      ++k;
    } else if (text::utf16::IsHighSurrogate(unit) || text::utf16::IsLowSurrogate(unit)) {
      // The position counts characters from 1, not UTF-16 units: a lone half right after one
      // surrogate pair is at position 2, though it is the third unit.
      error = "--style-text has a lone surrogate at position " + std::to_string(points.size() + 1);
      return std::nullopt;
    } else {
      points.push_back(unit);
    }
  }
  // Checked on characters after pairs are joined, since a style of characters beyond U+FFFF takes
  // two units for each. It must precede the loop below, whose mapping has 26 + 26 + 10 = 62
  // places.
  if (points.size() > StyleTextMaxLength) {
    error = "--style-text has " + std::to_string(points.size()) +
            " characters; a style takes at most " + std::to_string(StyleTextMaxLength) +
            " (A-Z, a-z, 0-9)";
    return std::nullopt;
  }
  CustomStyle style;
  for (std::size_t k = 0; k < points.size(); ++k) {
    // Place 0 is 'A', 25 is 'Z', 26 is 'a', 51 is 'z', 52 is '0' and 61 is '9'. A text of 26
    // characters therefore sets the capitals alone, and the remaining forms keep their initial
    // values.
    const char ascii = k < 26   ? static_cast<char>('A' + k)
                       : k < 52 ? static_cast<char>('a' + (k - 26))
                                : static_cast<char>('0' + (k - 52));
    style.forms[static_cast<unsigned char>(ascii)] = points[k];
  }
  return style;
}

}  // namespace quillora::styles
