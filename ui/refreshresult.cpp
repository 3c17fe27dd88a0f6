#include "ui/refreshresult.h"

#include <string>

#include "engine/applyalphabet.h"
#include "ui/toolkit/toolkit.h"

namespace quillora::ui {

void RefreshResult() {
  namespace tk = quillora::toolkit;
  const std::u16string alphabet = tk::GetText(tk::AlphabetSelector);
  const std::u16string text = tk::GetText(tk::InputField);
  const bool ignoreCase = tk::GetState(tk::IgnoreCaseBox) != 0;
  tk::SetText(tk::ResultField, ApplyAlphabet(alphabet, text, ignoreCase));
}

}  // namespace quillora::ui
