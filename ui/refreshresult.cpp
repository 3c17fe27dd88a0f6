#include "ui/refreshresult.h"

#include <optional>
#include <string>

#include "engine/applyalphabet.h"
#include "ui/toolkit/toolkit.h"

namespace quillora::ui {
namespace {

namespace tk = quillora::toolkit;
using tk::Control;

// The window keeps the mapping of the alphabet and box state it shows, so that an edit costs
// the restyling of the edit alone and a long alphabet is composed once, not at every key.
struct ShownMapping {
  std::u16string alphabet;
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
    std::u16string alphabet = tk::GetText(Control::AlphabetSelector);
    const bool ignoreCase = tk::GetState(Control::IgnoreCaseBox) != 0;
    if (!shown.mapping || shown.alphabet != alphabet || shown.ignoreCase != ignoreCase) {
      shown.mapping.emplace(alphabet, ignoreCase);
      shown.alphabet = std::move(alphabet);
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

}  // namespace quillora::ui
