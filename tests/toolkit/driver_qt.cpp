/*
 * Plays user actions on the Qt backend by delivering mouse and key events directly to the widgets
 * behind the control numbers. Carets are set through QTextCursor, and pasted text goes by way of
 * the clipboard. The toolkit events that result are collected afterwards by RunUntilIdle.
 */
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>
#include <QTextCursor>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "tests/toolkit/driver.h"
#include "ui/toolkit/qt/testing/testhooks.h"

namespace quillora::toolkitdriver {

namespace testing = toolkit::testing;

namespace {

QString ToQString(std::u16string_view text) {
  return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

// Gives null when the control is no plain text edit; the callers use the result unchecked, so they
// need the number of an existing text field.
QPlainTextEdit* TextField(toolkit::Control number) {
  return qobject_cast<QPlainTextEdit*>(testing::NativeControl(number));
}

}  // namespace

void RunUntilIdle(const std::function<void(toolkit::Event)>& take) {
  // Qt's own waiting events go first, as handling them can raise toolkit events. WaitForEvent is
  // then called only while one is pending, so it has no reason to block.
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

void Select(toolkit::Control number, std::size_t anchor, std::size_t position) {
  QPlainTextEdit* field = TextField(number);
  // characterCount() includes the closing paragraph separator: `abc` counts 4 and has length 3,
  // and an empty document counts 1.
  const auto length = static_cast<std::size_t>(field->document()->characterCount() - 1);
  QTextCursor caret = field->textCursor();
  caret.setPosition(static_cast<int>(std::min(anchor, length)));
  caret.setPosition(static_cast<int>(std::min(position, length)), QTextCursor::KeepAnchor);
  // textCursor() returned a copy, so the field's selection changes only here.
  field->setTextCursor(caret);
}

void Type(toolkit::Control number, std::u16string_view text) {
  // One key event with the text, as the window system hands on a composed character.
  const QString typed = ToQString(text);
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
  QCoreApplication::sendEvent(TextField(number), &press);
  QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, typed);
  QCoreApplication::sendEvent(TextField(number), &release);
}

void Press(toolkit::Control number, Key key) {
  // Indexed by the value of Key, so the order must match the enumerators in driver.h.
  static constexpr Qt::Key Keys[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return};
  QTest::keyClick(TextField(number), Keys[static_cast<int>(key)]);
}

void Paste(toolkit::Control number, std::u16string_view text) {
  QGuiApplication::clipboard()->setText(ToQString(text));
  QTest::keyClick(TextField(number), Qt::Key_V, Qt::ControlModifier);
}

void Undo(toolkit::Control number) {
  QTest::keyClick(TextField(number), Qt::Key_Z, Qt::ControlModifier);
}

void RequestClose() { testing::Window()->windowHandle()->close(); }

}  // namespace quillora::toolkitdriver
