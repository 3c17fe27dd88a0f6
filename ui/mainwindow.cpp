#include "ui/mainwindow.h"

#include "ui/toolkit/toolkit.h"

namespace quillora::ui {

bool OpenMainWindow() {
  namespace tk = quillora::toolkit;
  using tk::Control;
  using tk::FieldOption;
  using tk::WindowOption;
  if (!tk::Initialize({.name = "quillora",
                       .desktopId = u"io.github.quillora.Quillora",
                       .icon = 1,
                       .largeIcon = 2})) {
    return false;
  }
  if (!tk::OpenWindow({0, 0, 640, 480}, u"Quillora",
                      WindowOption::TitleBar | WindowOption::SystemMenu |
                          WindowOption::MinimizeButton | WindowOption::Centred)) {
    return false;
  }
  // The order of creation is the order Tab moves through.
  tk::CreateDropDownList(Control::AlphabetSelector, {20, 0, 620, 20});
  tk::CreateCheckBox(Control::IgnoreCaseBox, {0, 0, 20, 20}, u"");
  const tk::FieldOptions fieldOptions = FieldOption::MultiLine | FieldOption::VerticalScrollBar |
                                        FieldOption::HorizontalScrollBar |
                                        FieldOption::AutoVerticalScroll;
  tk::CreateTextField(Control::InputField, {0, 20, 640, 230}, u"", fieldOptions);
  // 250 high, not 230 like the input: its lowest 20 pixels, with the horizontal scroll bar, lie
  // below the client area, cut off; the caret and the keyboard still scroll it sideways.
  tk::CreateTextField(Control::ResultField, {0, 250, 640, 250}, u"", fieldOptions);

  // The names are for assistive technology only; the tips describe the controls to it as well.
  tk::SetAccessibleName(Control::AlphabetSelector, u"alphabet");
  tk::SetAccessibleName(Control::IgnoreCaseBox, u"no case sensitive");
  tk::SetAccessibleName(Control::InputField, u"type text");
  tk::SetAccessibleName(Control::ResultField, u"result");
  tk::AttachToolTip(Control::InputField, u"type text");
  tk::AttachToolTip(Control::ResultField, u"result");
  tk::AttachToolTip(Control::IgnoreCaseBox, u"no case sensitive");
  return true;
}

}  // namespace quillora::ui
