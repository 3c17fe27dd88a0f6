#include "ui/mainwindow.h"

#include "ui/toolkit/toolkit.h"

namespace quillora::ui {

bool OpenMainWindow() {
  namespace tk = quillora::toolkit;
  if (!tk::Initialize()) return false;
  if (tk::OpenWindow(tk::MainWindowNumber, 0, 0, 640, 480, u"Quillora",
                     tk::TitleBar | tk::SystemMenu | tk::MinimizeButton | tk::Centred) == 0) {
    return false;
  }
  // The order of creation is the order Tab moves through.
  tk::CreateDropDownList(tk::AlphabetSelector, 20, 0, 620, 20, 0);
  tk::CreateCheckBox(tk::IgnoreCaseBox, 0, 0, 20, 20, u"", 0);
  const unsigned fieldOptions =
      tk::MultiLine | tk::VerticalScrollBar | tk::HorizontalScrollBar | tk::AutoVerticalScroll;
  tk::CreateTextField(tk::InputField, 0, 20, 640, 230, u"", fieldOptions);
  // 230 high like the input: at 250 the lowest 20 pixels, with the horizontal scroll bar,
  // would lie below the client area where no one can reach them.
  tk::CreateTextField(tk::ResultField, 0, 250, 640, 230, u"", fieldOptions);

  tk::AttachToolTip(tk::InputField, u"type text");
  tk::AttachToolTip(tk::ResultField, u"result");
  tk::AttachToolTip(tk::IgnoreCaseBox, u"no case sensitive");
  return true;
}

}  // namespace quillora::ui
