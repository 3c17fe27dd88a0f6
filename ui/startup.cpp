#include "ui/startup.h"

#include <string_view>
#include <vector>

#include "alphabets/loadalphabets.h"
#include "ui/mainwindow.h"
#include "ui/refreshresult.h"
#include "ui/toolkit/toolkit.h"

namespace quillora::ui {
namespace {

// The selector's entries are views of this list's one buffer, so it lives as long as they do.
AlphabetList& Offered() {
  static AlphabetList offered;
  return offered;
}

}  // namespace

bool StartUp() {
  namespace tk = quillora::toolkit;
  using tk::Control;
  if (!OpenMainWindow()) return false;
  ForgetShownAlphabet();
  AlphabetList& offered = Offered();
  offered = std::move(LoadAlphabets().alphabets);
  // A view per entry and nothing more: the list measures and cuts only what it draws.
  tk::SetEntries(Control::AlphabetSelector,
                 std::vector<std::u16string_view>(offered.begin(), offered.end()));
  tk::SelectEntry(Control::AlphabetSelector, 0);
  RefreshResult();
  return true;
}

void ReleaseOfferedAlphabets() {
  ForgetShownAlphabet();
  Offered() = AlphabetList();
}

}  // namespace quillora::ui
