#include "ui/refreshresult.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/applyalphabet.h"
#include "ui/toolkit/toolkit.h"

namespace quillora::ui {
namespace {

namespace tk = quillora::toolkit;
using tk::Control;

// The window keeps the mapping of the alphabet and box state it shows, so that an edit costs
// the restyling of the edit alone and a long alphabet is composed once, not at every key. The
// alphabet is known by where the list holds it, which stays until its entries are set again:
// a copy to compare with would double a long entry's memory.
struct ShownMapping {
  const char16_t* alphabet = nullptr;
  std::size_t length = 0;
  bool ignoreCase = false;
  std::optional<CompiledAlphabet> mapping;
};

ShownMapping& Shown() {
  static ShownMapping shown;
  return shown;
}

}  // namespace

void RefreshResult(Cause cause) {
  ShownMapping& shown = Shown();
  bool whole = false;
  if (cause != Cause::InputEdited || !shown.mapping) {
    const std::u16string_view alphabet = tk::SelectedEntry(Control::AlphabetSelector);
    const bool ignoreCase = tk::GetState(Control::IgnoreCaseBox) != 0;
    if (!shown.mapping || shown.alphabet != alphabet.data() || shown.length != alphabet.size() ||
        shown.ignoreCase != ignoreCase) {
      shown.mapping.emplace(alphabet, ignoreCase);
      shown.alphabet = alphabet.data();
      shown.length = alphabet.size();
      shown.ignoreCase = ignoreCase;
      whole = true;
    }
  }
  const tk::TextChange input = tk::TakeChange(Control::InputField);
  // What the user typed into the result stays until a refresh, which then shows it all anew.
  const tk::TextChange typedIntoResult = tk::TakeChange(Control::ResultField);
  if (whole || input.whole || !typedIntoResult.None()) {
    std::u16string text = tk::GetText(Control::InputField);
    shown.mapping->Apply(text.data(), text.size(), text.data());
    tk::ReplaceText(Control::ResultField, 0, tk::ToEnd, text);
  } else if (!input.None()) {
    // Each unit of the outcome depends on the input's unit at the same place alone, so the
    // result changes in the same span as the input.
    std::u16string span = tk::GetText(Control::InputField, input.start, input.inserted);
    shown.mapping->Apply(span.data(), span.size(), span.data());
    tk::ReplaceText(Control::ResultField, input.start, input.removed, span);
  }
}

void ForgetShownAlphabet() { Shown() = ShownMapping(); }

}  // namespace quillora::ui
