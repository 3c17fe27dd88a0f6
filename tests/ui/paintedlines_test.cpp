/*
 * Edits and scrolls the program's two text fields, then compares their pixels with those of a
 * plain QPlainTextEdit in the same state. Each data row names one Steps value. The test starts the
 * program, fills the input, paints the result, carries out the steps, lets the program handle its
 * events and compares both fields. The paint before the edit is essential: without it no line
 * would hold old glyphs that could wrongly survive.
 */
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include "tests/ui/uitesting.h"
#include "ui/refreshresult.h"
#include "ui/shutdown.h"

using namespace quillora::uitesting;
namespace tk = quillora::toolkit;
using quillora::toolkit::Control;

namespace {

// Sends the key without text, which suits keys that move or delete; letters go through Type.
void Press(QWidget* field, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(field, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(field, &release);
}

// grab paints the viewport at once, so a call that drops the image still serves to force a paint.
QImage Painted(QPlainTextEdit* field) { return field->viewport()->grab().toImage(); }

void ScrollTo(QPlainTextEdit* field, int vertical, int horizontal = 0) {
  field->verticalScrollBar()->setValue(vertical);
  field->horizontalScrollBar()->setValue(horizontal);
}

void ScrollToBottom(QPlainTextEdit* field) {
  // The maximum is read at the time of the call, so text must be in place first.
  ScrollTo(field, field->verticalScrollBar()->maximum());
}

// Lines of words in both cases, numbered so that no two lines look alike.
QString Lines(int count) {
  QString text;
  for (int line = 0; line < count; ++line) {
    if (line > 0) text += u'\n';
    text += QStringLiteral("Line %1 of The quick Brown fox jumps over the lazy Dog").arg(line);
  }
  return text;
}

// Qt's own field of the same settings beside `field`, so that both paint in the same state,
// given the same text and scrolled alike, must paint the same pixels.
void ComparePaintWithQtsOwnField(QPlainTextEdit* field) {
  // The lines alone: a caret that typed keys left on would be the one difference.
  field->setCursorWidth(0);
  const QImage shown = Painted(field);
  // A local child of the same parent: it leaves the window when the function returns, also after a
  // failed comparison.
  QPlainTextEdit twin(field->parentWidget());
  twin.setGeometry(field->geometry());
  twin.setFont(field->font());
  twin.setCursorWidth(0);
  // Qt's defaults wrap lines and hide unneeded bars, which would change both the layout and the
  // viewport's size.
  twin.setLineWrapMode(QPlainTextEdit::NoWrap);
  twin.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  twin.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  twin.setPlainText(field->toPlainText());
  twin.show();
  ScrollTo(&twin, field->verticalScrollBar()->value(), field->horizontalScrollBar()->value());
  // Scroll bars clamp their values, so a twin with a shorter range is caught here, before the
  // pixels are compared.
  QCOMPARE(twin.verticalScrollBar()->value(), field->verticalScrollBar()->value());
  QCOMPARE(twin.horizontalScrollBar()->value(), field->horizontalScrollBar()->value());
  QCOMPARE(shown, Painted(&twin));
}

enum class Steps {
  TypedAtTheEnd,
  FirstLineDeletedBelowTheShownOnes,
  LineBreakTypedIntoAShownLine,
  EditedWhileScrolledAway,
  ShownLineGrowsLong,
  AnotherAlphabet,
  ScrolledSideways,
};

}  // namespace

// Lets the test table carry Steps values; the macro has to stand outside the namespace.
Q_DECLARE_METATYPE(Steps)

// A field keeps the shaped lines it shows from one paint to the next; after any edit and
// scroll it must paint exactly what Qt's own field given the same text paints.
class PaintedLinesTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    // A test that fails before the program has started leaves no window to shut down.
    if (tk::testing::Window()) QCOMPARE(quillora::ui::ShutDown(0), 0);
  }

  void paintsWhatQtsOwnFieldPaints_data() {
    QTest::addColumn<Steps>("steps");
    QTest::addRow("typed at the end") << Steps::TypedAtTheEnd;
    QTest::addRow("first line deleted below the shown ones")
        << Steps::FirstLineDeletedBelowTheShownOnes;
    QTest::addRow("line break typed into a shown line") << Steps::LineBreakTypedIntoAShownLine;
    QTest::addRow("edited while scrolled away") << Steps::EditedWhileScrolledAway;
    QTest::addRow("shown line grows long") << Steps::ShownLineGrowsLong;
    QTest::addRow("another alphabet") << Steps::AnotherAlphabet;
    QTest::addRow("scrolled sideways") << Steps::ScrolledSideways;
  }

  void paintsWhatQtsOwnFieldPaints() {
    QFETCH(Steps, steps);
    WorkingFolder folder(TemplateBytes(
        {Q(u"ΔБᄃDΣFGｻIJКᄂMПӨPQЯƧƬЦVЩXΥZ"), Q(u"\U0001D4D0\U0001D4D1\U0001D4D2\U0001D4D3")}));
    QVERIFY(folder.ok);
    QVERIFY(StartProgram());
    QVERIFY(QTest::qWaitForWindowExposed(tk::testing::Window()));
    QPlainTextEdit* input = Field(Control::InputField);
    QPlainTextEdit* result = Field(Control::ResultField);
    tk::SetText(Control::InputField, U(Lines(60)));
    quillora::ui::RefreshResult();
    input->moveCursor(QTextCursor::End);
    ScrollToBottom(result);
    // Painted once, so that the lines on show hold their glyphs before the edit.
    Painted(result);

    switch (steps) {
      // Paints between the edits make each one meet lines kept from the previous paint. The text
      // ends in "Za".
      case Steps::TypedAtTheEnd:
        Type(input, QStringLiteral("Z"));
        QVERIFY(HandleRaisedEvents());
        Painted(result);
        Type(input, QStringLiteral("ap"));
        QVERIFY(HandleRaisedEvents());
        Painted(result);
        Press(input, Qt::Key_Backspace);
        break;
      // Shift+Down selects the first line with its break. The shown lines keep their text, but
      // each moves up by one.
      case Steps::FirstLineDeletedBelowTheShownOnes:
        input->moveCursor(QTextCursor::Start);
        Press(input, Qt::Key_Down, Qt::ShiftModifier);
        Press(input, Qt::Key_Delete);
        break;
      case Steps::LineBreakTypedIntoAShownLine:
        input->moveCursor(QTextCursor::End);
        input->moveCursor(QTextCursor::Up);
        Type(input, QStringLiteral("\r"));
        break;
      // The last line changes while the result shows its top, so scrolling back must not bring up
      // the old line.
      case Steps::EditedWhileScrolledAway:
        ScrollTo(result, 0);
        Painted(result);
        Type(input, QStringLiteral("Away"));
        QVERIFY(HandleRaisedEvents());
        Painted(result);
        ScrollToBottom(result);
        break;
      case Steps::ShownLineGrowsLong:
        Type(input, QStringLiteral("Long ").repeated(1000));
        break;
      // Changes the result's lines without any edit of the input.
      case Steps::AnotherAlphabet:
        qobject_cast<QComboBox*>(Widget(Control::AlphabetSelector))->setCurrentIndex(1);
        break;
      case Steps::ScrolledSideways:
        Type(input, QStringLiteral("Wide ").repeated(40));
        // The result must have the widened line before its horizontal maximum is read.
        QVERIFY(HandleRaisedEvents());
        Painted(result);
        ScrollTo(result, result->verticalScrollBar()->maximum(),
                 result->horizontalScrollBar()->maximum() / 2);
        break;
    }
    QVERIFY(HandleRaisedEvents());
    ComparePaintWithQtsOwnField(result);
    ComparePaintWithQtsOwnField(input);
  }
};

QTEST_MAIN(PaintedLinesTest)
#include "paintedlines_test.moc"
