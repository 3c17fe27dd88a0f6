#include "ui/startup.h"

#include <filesystem>
#include <string>
#include <system_error>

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

}  // namespace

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
    if (loaded.source == AlphabetSource::BuiltIn) {
      tk::AttachToolTip(Control::AlphabetSelector, TemplateFolderTip());
    }
  }
  tk::SelectEntry(Control::AlphabetSelector, 0);
  RefreshResult();
  return true;
}

}  // namespace quillora::ui
