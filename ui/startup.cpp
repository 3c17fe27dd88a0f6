#include "ui/startup.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "alphabets/loadalphabets.h"
#include "ui/mainwindow.h"
#include "ui/refreshresult.h"
#include "ui/toolkit/toolkit.h"

namespace quillora::ui {
namespace {

// A first run shows the built-in list; its tip says where a template goes.
std::u16string TemplateFolderTip() {
  std::u16string folder = u"the working folder";
  std::error_code error;
  try {
    if (const auto path = std::filesystem::current_path(error); !error) folder = path.u16string();
  } catch (...) {  // a name that is no Unicode
  }
  return u"built-in alphabets; template.txt is read from " + folder;
}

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
  LoadedAlphabets loaded = LoadAlphabets();
  AlphabetList& offered = Offered();
  offered = std::move(loaded.alphabets);
  // A view per entry and nothing more: the list measures and cuts only what it draws.
  tk::SetEntries(Control::AlphabetSelector,
                 std::vector<std::u16string_view>(offered.begin(), offered.end()));
  if (loaded.source == AlphabetSource::BuiltIn) {
    tk::AttachToolTip(Control::AlphabetSelector, TemplateFolderTip());
  }
  tk::SelectEntry(Control::AlphabetSelector, 0);
  RefreshResult();
  return true;
}

void ReleaseOfferedAlphabets() {
  ForgetShownAlphabet();
  Offered() = AlphabetList();
}

}  // namespace quillora::ui
