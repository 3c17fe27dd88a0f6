#include "ui/refreshresult.h"

#include <string>

#include "engine/applyalphabet.h"
#include "ui/toolkit/toolkit.h"

namespace quillora::ui {

void RefreshResult() {
  namespace tk = quillora::toolkit;
  using tk::Control;
  const std::u16string alphabet = tk::GetText(Control::AlphabetSelector);
  const std::u16string text = tk::GetText(Control::InputField);
  const bool ignoreCase = tk::GetState(Control::IgnoreCaseBox) != 0;
  tk::SetText(Control::ResultField, ApplyAlphabet(alphabet, text, ignoreCase));
}

}  // namespace quillora::ui
