/*
 * Hands events out in the order raised, remembering the latest control event taken.
 */
#include "ui/toolkit/eventqueue.h"

namespace quillora::toolkit {

void EventQueue::Raise(Event value, Control control, EventType type) {
  waiting.push_back({value, control, type});
}

Event EventQueue::TakeOldest() {
  // A copy, since pop_front destroys the element.
  const Raised event = waiting.front();
  waiting.pop_front();
  // A close event leaves the previous control and type current.
  if (event.value == Event::ControlEvent) {
    currentControl = event.control;
    currentType = event.type;
  }
  return event.value;
}

void EventQueue::Clear() {
  waiting.clear();
  currentControl = NoControl;
  currentType = NoType;
}

}  // namespace quillora::toolkit
