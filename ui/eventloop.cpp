#include "ui/eventloop.h"

#include "ui/refreshresult.h"

namespace quillora::ui {

namespace tk = quillora::toolkit;
using tk::Control;
using tk::Event;
using tk::EventType;

bool HandleEvent(Event lastEvent) {
  // Looked at before the event: a key typed or a change made while Escape is held never shows.
  if (tk::EscapeHeld()) return false;
  if (lastEvent == Event::ControlEvent) {
    switch (tk::EventControl()) {
      case Control::InputField:
        if (tk::CurrentEventType() == EventType::TypeChange) RefreshResult(Cause::InputEdited);
        break;
      case Control::AlphabetSelector:
        if (tk::CurrentEventType() == EventType::TypeChange) RefreshResult();
        break;
      case Control::IgnoreCaseBox:
        if (tk::CurrentEventType() == EventType::TypeClick) RefreshResult();
        break;
      case Control::ResultField:
        break;
    }
  }
  return lastEvent != Event::CloseWindowEvent;
}

void RunEventLoop() {
  for (;;) {
    const Event lastEvent = tk::WaitForEvent();
    if (!HandleEvent(lastEvent)) return;
  }
}

}  // namespace quillora::ui
