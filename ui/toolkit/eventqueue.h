#pragma once

#include <cstddef>
#include <deque>

#include "ui/toolkit/toolkit.h"

namespace quillora::toolkit {

inline constexpr Control NoControl = static_cast<Control>(-1);
inline constexpr EventType NoType = static_cast<EventType>(-1);

/// The events a backend raised and WaitForEvent has not yet returned, oldest first, and the
/// control and type of the latest control event returned.
class EventQueue {
 public:
  void Raise(Event value, Control control = NoControl, EventType type = NoType);
  bool Empty() const { return waiting.empty(); }
  std::size_t Size() const { return waiting.size(); }
  /// Removes and returns the oldest event, which must be there; a control event's control and
  /// type become the current ones.
  Event TakeOldest();
  Control CurrentControl() const { return currentControl; }
  EventType CurrentType() const { return currentType; }
  /// Forgets the waiting events and the current control and type.
  void Clear();

 private:
  struct Raised {
    Event value;
    Control control;
    EventType type;
  };

  std::deque<Raised> waiting;
  Control currentControl = NoControl;
  EventType currentType = NoType;
};

}  // namespace quillora::toolkit
