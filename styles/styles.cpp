#include "styles/styles.h"

#include <algorithm>
#include <array>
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
     .readBack = ReadBack::Characters},
    {.name = "italic",
     .kind = StyleKind::Letters,
     .forms = &ItalicForms,
     .readBack = ReadBack::Characters},
    {.name = "bold-italic",
     .kind = StyleKind::Letters,
     .forms = &BoldItalicForms,
     .readBack = ReadBack::Characters},
    {.name = "script",
     .kind = StyleKind::Letters,
     .forms = &ScriptForms,
     .readBack = ReadBack::Characters},
    {.name = "bold-script",
     .kind = StyleKind::Letters,
     .forms = &BoldScriptForms,
     .readBack = ReadBack::Characters},
    {.name = "fraktur",
     .kind = StyleKind::Letters,
     .forms = &FrakturForms,
     .readBack = ReadBack::Characters},
    {.name = "bold-fraktur",
     .kind = StyleKind::Letters,
     .forms = &BoldFrakturForms,
     .readBack = ReadBack::Characters},
    {.name = "double-struck",
     .kind = StyleKind::Letters,
     .forms = &DoubleStruckForms,
     .readBack = ReadBack::Characters},
    {.name = "sans",
     .kind = StyleKind::Letters,
     .forms = &SansForms,
     .readBack = ReadBack::Characters},
    {.name = "sans-bold",
     .kind = StyleKind::Letters,
     .forms = &SansBoldForms,
     .readBack = ReadBack::Characters},
    {.name = "sans-italic",
     .kind = StyleKind::Letters,
     .forms = &SansItalicForms,
     .readBack = ReadBack::Characters},
    {.name = "sans-bold-italic",
     .kind = StyleKind::Letters,
     .forms = &SansBoldItalicForms,
     .readBack = ReadBack::Characters},
    {.name = "monospace",
     .kind = StyleKind::Letters,
     .forms = &MonospaceForms,
     .readBack = ReadBack::Characters},
    {.name = "fullwidth",
     .kind = StyleKind::Letters,
     .forms = &FullwidthForms,
     .readBack = ReadBack::Characters},
    {.name = "circled",
     .kind = StyleKind::Letters,
     .forms = &CircledForms,
     .readBack = ReadBack::Characters},
    {.name = "negative-circled",
     .kind = StyleKind::Letters,
     .forms = &NegativeCircledForms,
     .capitalsOnly = true,
     .readBack = ReadBack::Characters},
    {.name = "parenthesized",
     .kind = StyleKind::Letters,
     .forms = &ParenthesizedForms,
     .readBack = ReadBack::Characters},
    {.name = "squared",
     .kind = StyleKind::Letters,
     .forms = &SquaredForms,
     .capitalsOnly = true,
     .readBack = ReadBack::Characters},
    {.name = "negative-squared",
     .kind = StyleKind::Letters,
     .forms = &NegativeSquaredForms,
     .capitalsOnly = true,
     .readBack = ReadBack::Characters},
    {.name = "regional-indicator",
     .kind = StyleKind::Letters,
     .forms = &RegionalIndicatorForms,
     .capitalsOnly = true,
     .readBack = ReadBack::Characters},
    {.name = "small-caps",
     .kind = StyleKind::Letters,
     .forms = &SmallCapsForms,
     .readBack = ReadBack::Characters},
    {.name = "superscript",
     .kind = StyleKind::Letters,
     .forms = &SuperscriptForms,
     .readBack = ReadBack::Characters},
    {.name = "subscript",
     .kind = StyleKind::Letters,
     .forms = &SubscriptForms,
     .readBack = ReadBack::Characters},
    {.name = "strike", .kind = StyleKind::Marks, .mark = U'\u0336', .readBack = ReadBack::DropMark},
    {.name = "short-strike",
     .kind = StyleKind::Marks,
     .mark = U'\u0335',
     .readBack = ReadBack::DropMark},
    {.name = "slash", .kind = StyleKind::Marks, .mark = U'\u0338', .readBack = ReadBack::DropMark},
    {.name = "short-slash",
     .kind = StyleKind::Marks,
     .mark = U'\u0337',
     .readBack = ReadBack::DropMark},
    {.name = "underline",
     .kind = StyleKind::Marks,
     .mark = U'\u0332',
     .readBack = ReadBack::DropMark},
    {.name = "double-underline",
     .kind = StyleKind::Marks,
     .mark = U'\u0333',
     .readBack = ReadBack::DropMark},
    {.name = "overline",
     .kind = StyleKind::Marks,
     .mark = U'\u0305',
     .readBack = ReadBack::DropMark},
    {.name = "double-overline",
     .kind = StyleKind::Marks,
     .mark = U'\u033F',
     .readBack = ReadBack::DropMark},
    {.name = "upside-down", .kind = StyleKind::UpsideDown, .readBack = ReadBack::Stays},
};

// A letter set is capitals-only when, and only when, it writes each small letter as its
// capital.
constexpr bool CapitalsOnlyHold() {
  for (const Style& style : AllStyles) {
    if (style.kind != StyleKind::Letters) {
      if (style.capitalsOnly) return false;
      continue;
    }
    bool sameForms = true;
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
        if (style.forms != nullptr || style.mark < 0x80 || style.mark > 0x7FF) return false;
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

// Per ASCII byte the outcome of `forms`, 0 for none.
std::array<char32_t, 128> AsciiOutcomes(const LetterForms& forms) {
  std::array<char32_t, 128> outcomes{};
  std::ranges::copy(forms, outcomes.begin() + 0x20);
  return outcomes;
}

struct Outcome {
  char32_t point;
  char character;
};

std::vector<Outcome> MakeOutcomes() {
  std::vector<Outcome> outcomes;
  for (const Style& style : AllStyles) {
    if (style.readBack != ReadBack::Characters) continue;
    for (std::size_t k = 0; k < style.forms->size(); ++k) {
      const char character = static_cast<char>(0x20 + k);
      // A capitals-only style's small letters give their capitals back.
      if (style.capitalsOnly && character >= 'a' && character <= 'z') continue;
      if ((*style.forms)[k] != 0) outcomes.push_back({(*style.forms)[k], character});
    }
  }
  // Where two styles write one character for two, the lower wins.
  std::ranges::sort(outcomes, [](const Outcome& a, const Outcome& b) {
    return a.point != b.point ? a.point < b.point : a.character < b.character;
  });
  return outcomes;
}

// Marks lie in U+0080 to U+07FF (RowsHold).
std::array<bool, 0x800> MakeDroppedMarks() {
  std::array<bool, 0x800> dropped{};
  for (const Style& style : AllStyles) {
    if (style.readBack == ReadBack::DropMark) dropped[style.mark] = true;
  }
  return dropped;
}

}  // namespace

std::span<const Style> Styles() { return AllStyles; }

const Style* FindStyle(std::string_view name) {
  const auto found = std::ranges::find(AllStyles, name, &Style::name);
  return found == std::end(AllStyles) ? nullptr : &*found;
}

std::unique_ptr<StreamRestyler> MakeStyleRestyler(const Style& style) {
  switch (style.kind) {
    case StyleKind::Letters:
      return std::make_unique<AsciiStreamRestyler>(AsciiOutcomes(*style.forms));
    case StyleKind::Marks:
      return MakeMarkRestyler(style.mark);
    case StyleKind::UpsideDown:
      return MakeUpsideDownRestyler();
  }
  return nullptr;
}

std::string StyleSample(const Style& style) {
  const std::unique_ptr<StreamRestyler> restyler = MakeStyleRestyler(style);
  if (!restyler) return {};
  // A copy of its own: the restylers read whole words where they can, which GCC takes for
  // reading past a short constant.
  const std::string sample(StyleSampleText);
  std::string out(restyler->MaxOutputBytes(sample.size()), '\0');
  std::size_t written = restyler->Restyle(sample.data(), sample.size(), out.data());
  written += restyler->Finish(out.data() + written);
  out.resize(written);
  return out;
}

char StyleCharacter(char32_t point) {
  static const std::vector<Outcome> byPoint = MakeOutcomes();
  const auto found = std::ranges::lower_bound(byPoint, point, {}, &Outcome::point);
  return found != byPoint.end() && found->point == point ? found->character : '\0';
}

bool IsDroppedMark(char16_t unit) {
  static const std::array<bool, 0x800> dropped = MakeDroppedMarks();
  return unit < dropped.size() && dropped[unit];
}

std::unique_ptr<StreamRestyler> CustomStyle::MakeRestyler(BytePass pass) const {
  return std::make_unique<AsciiStreamRestyler>(forms, pass);
}

std::optional<CustomStyle> StyleFromText(std::u16string_view text, std::string& error) {
  if (text.empty()) {
    error = "--style-text is empty; it takes up to " + std::to_string(StyleTextMaxLength) +
            " characters (A-Z, a-z, 0-9)";
    return std::nullopt;
  }
  std::vector<char32_t> points;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char16_t unit = text[k];
    if (text::utf16::IsHighSurrogate(unit) && k + 1 < text.size() &&
        text::utf16::IsLowSurrogate(text[k + 1])) {
      points.push_back(text::utf16::CombineSurrogates(unit, text[k + 1]));
      ++k;
    } else if (text::utf16::IsHighSurrogate(unit) || text::utf16::IsLowSurrogate(unit)) {
      error = "--style-text has a lone surrogate at position " + std::to_string(points.size() + 1);
      return std::nullopt;
    } else {
      points.push_back(unit);
    }
  }
  if (points.size() > StyleTextMaxLength) {
    error = "--style-text has " + std::to_string(points.size()) +
            " characters; a style takes at most " + std::to_string(StyleTextMaxLength) +
            " (A-Z, a-z, 0-9)";
    return std::nullopt;
  }
  CustomStyle style;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const char ascii = k < 26   ? static_cast<char>('A' + k)
                       : k < 52 ? static_cast<char>('a' + (k - 26))
                                : static_cast<char>('0' + (k - 52));
    style.forms[static_cast<unsigned char>(ascii)] = points[k];
  }
  return style;
}

}  // namespace quillora::styles
