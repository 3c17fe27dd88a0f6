// The baseline for start-up and idle memory: a plain Qt window of the program's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare"));
  window.setFixedSize(640, 480);
  window.show();
  return QApplication::exec();
}
