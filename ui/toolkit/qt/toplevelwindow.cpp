/*
 * Centres a window on a screen and turns close requests into a callback, leaving the window open.
 */
#include "ui/toolkit/qt/toplevelwindow.h"

#include <QCloseEvent>

#include <algorithm>
#include <utility>

namespace quillora::toolkit {

QPoint CentredPosition(QSize outer, QSize screen) {
  return {(screen.width() - std::min(outer.width(), screen.width())) / 2,
          (screen.height() - std::min(outer.height(), screen.height())) / 2};
}

TopLevelWindow::TopLevelWindow(Qt::WindowFlags flags, std::function<void()> onClose)
    : QWidget(nullptr, flags), onCloseRequest(std::move(onClose)) {}

void TopLevelWindow::closeEvent(QCloseEvent* event) {
  // An accepted close event would hide the window; the callback may be empty.
  event->ignore();
  if (onCloseRequest) onCloseRequest();
}

}  // namespace quillora::toolkit
