#pragma once

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "ui/toolkit/qt/escapekey.h"
#include "ui/toolkit/qt/toplevelwindow.h"
#include "ui/toolkit/toolkit.h"

// What the Qt backend holds between calls; the backend's own, read by its test instrumentation.
namespace quillora::toolkit::qt {

/// What WaitForEvent returns for a platform message that raised no event.
inline constexpr Event PlatformMessage = static_cast<Event>(1);
inline constexpr Control NoControl = static_cast<Control>(-1);
inline constexpr EventType NoType = static_cast<EventType>(-1);

struct RaisedEvent {
  Event value = PlatformMessage;
  Control control = NoControl;
  EventType type = NoType;
};

struct Toolkit {
  std::string name;
  std::unique_ptr<QApplication> ownedApplication;
  QIcon icon;
  std::unique_ptr<TopLevelWindow> window;
  std::map<Control, QPointer<QWidget>> controls;
  /// Raised and not yet returned by WaitForEvent.
  std::deque<RaisedEvent> pending;
  Control eventControl = NoControl;
  EventType eventType = NoType;
  std::string failure;
  /// Qt keeps the accessibility factory until the process ends.
  bool windowAccessible = false;
  EscapeKey escape;
  /// SetText calls per control since Initialize.
  std::map<Control, int> writes;
};

Toolkit& State();

/// The widget created under `number`, or null.
QWidget* ControlWidget(Control number);

}  // namespace quillora::toolkit::qt
