#pragma once

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

#include "ui/toolkit/eventqueue.h"
#include "ui/toolkit/qt/escapekey.h"
#include "ui/toolkit/qt/toplevelwindow.h"
#include "ui/toolkit/toolkit.h"

// What the Qt backend holds between calls; the backend's own, read by its test instrumentation.
namespace quillora::toolkit::qt {

/// What WaitForEvent returns for a platform message that raised no event.
inline constexpr Event PlatformMessage = static_cast<Event>(1);

struct Toolkit {
  std::string name;
  std::unique_ptr<QApplication> ownedApplication;
  QIcon icon;
  std::unique_ptr<TopLevelWindow> window;
  std::map<Control, QPointer<QWidget>> controls;
  EventQueue events;
  std::string failure;
  /// Qt keeps the accessibility factory until the process ends.
  bool windowAccessible = false;
  EscapeKey escape;
};

Toolkit& State();

/// The widget created under `number`, or null.
QWidget* ControlWidget(Control number);

}  // namespace quillora::toolkit::qt
