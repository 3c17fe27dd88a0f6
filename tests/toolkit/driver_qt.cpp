/*
 * Plays the user on Qt widgets through QTest, which delivers the input before the call returns.
 * RunUntilIdle then hands on the toolkit events still pending.
 */
#include <QCoreApplication>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "tests/toolkit/driver.h"
#include "ui/toolkit/qt/testing/testhooks.h"

namespace quillora::toolkitdriver {

namespace testing = toolkit::testing;

void RunUntilIdle(const std::function<void(toolkit::Event)>& take) {
  // WaitForEvent is called only while an event is pending, so the loop never waits on a dry queue.
  QCoreApplication::processEvents();
  while (testing::PendingEvents() > 0) take(toolkit::WaitForEvent());
}

void Click(toolkit::Control number) {
  QTest::mouseClick(testing::NativeControl(number), Qt::LeftButton);
}

void PressDown(toolkit::Control number) {
  QTest::keyClick(testing::NativeControl(number), Qt::Key_Down);
}

void TypeCharacter(toolkit::Control number, char16_t character) {
  QWidget* field = testing::NativeControl(number);
  field->setFocus();
  QTest::keyClicks(field, QString(QChar(character)));
}

void RequestClose() { testing::Window()->windowHandle()->close(); }

}  // namespace quillora::toolkitdriver
