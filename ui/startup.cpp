#include "ui/startup.h"

#include "alphabets/loadalphabets.h"
#include "ui/mainwindow.h"
#include "ui/refreshresult.h"
#include "ui/toolkit/toolkit.h"

namespace quillora::ui {

bool StartUp() {
  namespace tk = quillora::toolkit;
  using tk::Control;
  if (!OpenMainWindow()) return false;
  {
    // Gone before the first refresh, which holds a copy of the selected entry beside the list's.
    const LoadedAlphabets loaded = LoadAlphabets();
    for (const std::u16string_view alphabet : loaded.alphabets) {
      tk::AppendEntry(Control::AlphabetSelector, -1, alphabet);
    }
  }
  tk::SelectEntry(Control::AlphabetSelector, 0);
  RefreshResult();
  return true;
}

}  // namespace quillora::ui
