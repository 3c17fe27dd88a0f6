#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>

namespace quillora::toolkit {

/// Top-left corner that centres a window of `outer` size on a screen of `screen` size; a window
/// larger than the screen in one direction goes to 0 in that direction.
QPoint CentredPosition(QSize outer, QSize screen);

// The program's one top-level window. A close request (close button, Alt+F4, window menu) is
// refused and handed to `onCloseRequest`: the window stays until it is destroyed.
class TopLevelWindow : public QWidget {
  Q_OBJECT

 public:
  TopLevelWindow(Qt::WindowFlags flags, std::function<void()> onCloseRequest);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::function<void()> onCloseRequest;
};

}  // namespace quillora::toolkit
