#include "ui/eventloop.h"

#include "ui/refreshresult.h"
#include "ui/toolkit/toolkit.h"

namespace quillora::ui {

bool HandleEvent(std::int32_t lastEvent) {
  namespace tk = quillora::toolkit;
  // Looked at before the event: a key typed or a change made while Escape is held never shows.
  if (tk::EscapeKeyState() & 0x8000) return false;
  if (lastEvent == tk::ControlEvent) {
    const int control = tk::EventControl();
    const int type = tk::CurrentEventType();
    const bool change =
        type == tk::TypeChange && (control == tk::InputField || control == tk::AlphabetSelector);
    const bool click = type == tk::TypeClick && control == tk::IgnoreCaseBox;
    if (change || click) RefreshResult();
  }
  return lastEvent != tk::CloseWindowEvent;
}

void RunEventLoop() {
  while (HandleEvent(quillora::toolkit::WaitForEvent())) {
  }
}

}  // namespace quillora::ui
