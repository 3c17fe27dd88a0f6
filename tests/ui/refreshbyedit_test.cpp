#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include <random>
#include <string>

#include "engine/applyalphabet.h"
#include "tests/ui/uitesting.h"
#include "ui/refreshresult.h"
#include "ui/shutdown.h"
#include "ui/startup.h"

using namespace quillora::uitesting;
namespace tk = quillora::toolkit;
using quillora::toolkit::Control;

namespace {

// The whole input restyled, as a field shows it: the units a text document keeps as line
// breaks come back as LF.
QString Expected() {
  QString outcome = Q(quillora::ApplyAlphabet(tk::GetText(Control::AlphabetSelector),
                                              tk::GetText(Control::InputField),
                                              tk::GetState(Control::IgnoreCaseBox) != 0));
  for (QChar& unit : outcome) {
    if (unit == QChar::ParagraphSeparator || unit == QChar(0xFDD0) || unit == QChar(0xFDD1)) {
      unit = u'\n';
    }
  }
  return outcome;
}

// Alphabets with the traps of a result kept by the edit: letters whose outcomes are the two
// halves of one character, outcomes a text document holds as line breaks, chained steps.
const QList<QString> Alphabets{
    Q(u"\U0001D4D0\U0001D4D1\U0001D4D2\U0001D4D3\U0001D4D4\U0001D4D5\U0001D4D6"),
    Q(u"x\u2029\uFDD0\u00A0\u2028yz\uFDD1"),
    QStringLiteral("BA"),
    Q(u"ΔБᄃDΣFGｻIJКᄂMПӨPQЯƧƬЦVЩXΥZ"),
};

// Pieces of typed and pasted text, including lone surrogate halves and every kind of line
// break a paste can bring.
const QList<QString> Pieces{
    QStringLiteral("A"),
    QStringLiteral("B"),
    QStringLiteral("ab"),
    QStringLiteral("ABBA"),
    QStringLiteral("Hello, World"),
    QStringLiteral(" "),
    Q(u"\U0001D4D0"),
    Q(u"\xD835"),
    Q(u"\xDC00"),
    Q(u"\u00E4\u00C4"),
    QStringLiteral("x\ny"),
    QStringLiteral("C\r\nD"),
    QStringLiteral("E\rF"),
    Q(u"G\u2029H"),
    Q(u"\u2028"),
};

}  // namespace

// The result kept by the edit must always equal the restyling of the whole input, after any
// sequence of what a user does: typing, deleting, pasting over a selection, undo and redo,
// with new alphabets, box clicks and text typed into the result in between.
class RefreshByEditTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    if (tk::testing::Window()) QCOMPARE(quillora::ui::ShutDown(0), 0);
  }

  void randomEdits_data() {
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("startLength");
    for (unsigned seed = 1; seed <= 12; ++seed) {
      QTest::addRow("seed %u, empty start", seed) << seed << 0;
    }
    for (unsigned seed = 101; seed <= 104; ++seed) {
      QTest::addRow("seed %u, 5000 units to start", seed) << seed << 5000;
    }
  }

  void randomEdits() {
    QFETCH(unsigned, seed);
    QFETCH(int, startLength);
    WorkingFolder folder(TemplateBytes(Alphabets));
    QVERIFY(folder.ok);
    QVERIFY(StartProgram());
    QVERIFY(QTest::qWaitForWindowActive(tk::testing::Window()));
    QPlainTextEdit* input = Field(Control::InputField);
    QPlainTextEdit* result = Field(Control::ResultField);
    auto* selector = qobject_cast<QComboBox*>(Widget(Control::AlphabetSelector));
    std::mt19937 random(seed);
    const auto below = [&](qsizetype bound) {
      return bound <= 0 ? qsizetype{0}
                        : static_cast<qsizetype>(random() % static_cast<unsigned>(bound));
    };
    const auto piece = [&] { return Pieces[below(Pieces.size())]; };

    QString start;
    while (start.size() < startLength) start += piece();
    input->setFocus();
    QGuiApplication::clipboard()->setText(start);
    input->paste();
    QVERIFY(HandleRaisedEvents());
    QCOMPARE(Q(tk::GetText(Control::ResultField)), Expected());

    QString done;
    // Text typed into the result stays there until a refresh writes the result again.
    ChangeCount resultChanges(result);
    int changesWhenTypedIntoResult = -1;
    for (int step = 0; step < 150; ++step) {
      // Now and then two edits wait for one refresh, as when keys come faster than it runs.
      const int edits = below(5) == 0 ? 2 : 1;
      for (int edit = 0; edit < edits; ++edit) {
        const qsizetype length = input->document()->characterCount() - 1;
        QTextCursor caret = input->textCursor();
        caret.setPosition(static_cast<int>(below(length + 1)));
        if (below(2) == 0) {
          caret.setPosition(static_cast<int>(below(length + 1)), QTextCursor::KeepAnchor);
        }
        input->setTextCursor(caret);
        QWidget* target = input;
        switch (below(12)) {
          case 0:
          case 1:
            done += QStringLiteral("type; ");
            Type(input, piece());
            break;
          case 2:
            done += QStringLiteral("Enter; ");
            QTest::keyClick(input, Qt::Key_Return);
            break;
          case 3:
            done += QStringLiteral("Backspace; ");
            QTest::keyClick(input, Qt::Key_Backspace);
            break;
          case 4:
            done += QStringLiteral("Delete; ");
            QTest::keyClick(input, Qt::Key_Delete);
            break;
          case 5:
          case 6:
            done += QStringLiteral("paste; ");
            QGuiApplication::clipboard()->setText(piece() + piece());
            QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
            break;
          case 7:
            done += QStringLiteral("cut; ");
            QTest::keyClick(input, Qt::Key_X, Qt::ControlModifier);
            break;
          case 8:
            done += QStringLiteral("undo; ");
            QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
            break;
          case 9:
            done += QStringLiteral("redo; ");
            QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            break;
          case 10:
            if (below(2) == 0) {
              done += QStringLiteral("next alphabet; ");
              target = selector;
              QTest::keyClick(selector, selector->currentIndex() + 1 < selector->count()
                                            ? Qt::Key_Down
                                            : Qt::Key_Home);
            } else {
              done += QStringLiteral("box; ");
              target = Widget(Control::IgnoreCaseBox);
              QTest::mouseClick(target, Qt::LeftButton);
            }
            break;
          default:
            done += QStringLiteral("typed into the result; ");
            target = result;
            result->moveCursor(below(2) == 0 ? QTextCursor::End : QTextCursor::Start);
            Type(result, piece());
            changesWhenTypedIntoResult = resultChanges.Count();
            break;
        }
        if (target != input) input->setFocus();
      }
      QVERIFY(HandleRaisedEvents());
      if (resultChanges.Count() == changesWhenTypedIntoResult) continue;
      changesWhenTypedIntoResult = -1;
      if (Q(tk::GetText(Control::ResultField)) != Expected()) {
        QFAIL(qPrintable(QStringLiteral("after %1").arg(done)));
      }
    }
  }

  // What the input field reports after each kind of edit of "abc", caret at its end.
  void changeOfAnEdit_data() {
    QTest::addColumn<int>("edit");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("inserted");
    QTest::newRow("typed at the end") << 0 << false << 3 << 0 << 1;
    QTest::newRow("typed in the middle") << 1 << false << 1 << 0 << 1;
    QTest::newRow("Backspace") << 2 << false << 2 << 1 << 0;
    QTest::newRow("pasted over a selection") << 3 << false << 1 << 1 << 4;
    // X typed at 0, then Y at the new end: one span from the first to the second.
    QTest::newRow("two edits before asking") << 4 << false << 0 << 3 << 5;
    QTest::newRow("typed and taken back") << 5 << false << 3 << 0 << 0;
    QTest::newRow("paste undone") << 6 << false << 1 << 4 << 1;
    QTest::newRow("Enter") << 7 << false << 3 << 0 << 1;
    // Qt counts the closing paragraph mark into a new whole text on both sides.
    QTest::newRow("new text from Qt itself") << 8 << false << 0 << 3 << 5;
    QTest::newRow("whole text set") << 9 << true << 0 << 0 << 0;
    QTest::newRow("span replaced by the program") << 10 << false << 0 << 0 << 0;
    QTest::newRow("nothing") << 11 << false << 0 << 0 << 0;
  }

  void changeOfAnEdit() {
    QFETCH(int, edit);
    QFETCH(bool, whole);
    QFETCH(int, start);
    QFETCH(int, removed);
    QFETCH(int, inserted);
    WorkingFolder folder(TemplateBytes({"xy"}));
    QVERIFY(folder.ok);
    QVERIFY(StartProgram());
    QPlainTextEdit* input = Field(Control::InputField);
    input->setFocus();
    tk::SetText(Control::InputField, u"abc");
    QVERIFY(tk::TakeChange(Control::InputField).whole);
    QVERIFY(tk::TakeChange(Control::InputField).None());
    input->moveCursor(QTextCursor::End);
    const auto select = [&](int from, int to) {
      QTextCursor caret = input->textCursor();
      caret.setPosition(from);
      caret.setPosition(to, QTextCursor::KeepAnchor);
      input->setTextCursor(caret);
    };
    const auto paste = [&](const QString& text) {
      QGuiApplication::clipboard()->setText(text);
      QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
    };
    switch (edit) {
      case 0:
        Type(input, QStringLiteral("X"));
        break;
      case 1:
        select(1, 1);
        Type(input, QStringLiteral("X"));
        break;
      case 2:
        select(3, 3);
        QTest::keyClick(input, Qt::Key_Backspace);
        break;
      case 3:
        select(1, 2);
        paste(QStringLiteral("WXYZ"));
        break;
      case 4:
        select(0, 0);
        Type(input, QStringLiteral("X"));
        input->moveCursor(QTextCursor::End);
        Type(input, QStringLiteral("Y"));
        break;
      case 5:
        Type(input, QStringLiteral("X"));
        QTest::keyClick(input, Qt::Key_Backspace);
        break;
      case 6:
        select(1, 2);
        paste(QStringLiteral("WXYZ"));
        tk::TakeChange(Control::InputField);
        input->undo();
        break;
      case 7:
        QTest::keyClick(input, Qt::Key_Return);
        break;
      case 8:
        input->setPlainText(QStringLiteral("hello"));
        break;
      case 9:
        tk::SetText(Control::InputField, u"abd");
        break;
      case 10:
        tk::ReplaceText(Control::InputField, 1, 1, u"XYZ");
        QCOMPARE(tk::GetText(Control::InputField), u"aXYZc");
        break;
      default:
        break;
    }
    const tk::TextChange change = tk::TakeChange(Control::InputField);
    QCOMPARE(change.whole, whole);
    QCOMPARE(change.start, static_cast<std::size_t>(start));
    QCOMPARE(change.removed, static_cast<std::size_t>(removed));
    QCOMPARE(change.inserted, static_cast<std::size_t>(inserted));
    QVERIFY(tk::TakeChange(Control::InputField).None());
  }

  // A span read or replaced past the end is cut to the text; line breaks go unit for unit.
  void spansAreCutToTheText_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("afterReplacing");
    QTest::newRow("inside") << 1 << 2 << "b\n"
                            << "a*c";
    QTest::newRow("to the end") << 2 << 99 << "\nc"
                                << "ab*";
    QTest::newRow("past the end") << 9 << 2 << ""
                                  << "ab\nc*";
    QTest::newRow("empty at the start") << 0 << 0 << ""
                                        << "*ab\nc";
  }

  void spansAreCutToTheText() {
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(QString, read);
    QFETCH(QString, afterReplacing);
    WorkingFolder folder;
    QVERIFY(StartProgram());
    tk::SetText(Control::ResultField, u"ab\nc");
    const auto from = static_cast<std::size_t>(start);
    const auto units = static_cast<std::size_t>(count);
    QCOMPARE(Q(tk::GetText(Control::ResultField, from, units)), read);
    tk::ReplaceText(Control::ResultField, from, units, u"*");
    QCOMPARE(Q(tk::GetText(Control::ResultField)), afterReplacing);
    // CR LF stays two units, so what follows keeps its place.
    tk::ReplaceText(Control::ResultField, 0, 1, u"\r\n");
    QCOMPARE(static_cast<qsizetype>(tk::GetText(Control::ResultField).size()),
             afterReplacing.size() + 1);
  }

  // An alphabet or box change restyles everything, also where the input did not change.
  void newAlphabetRestylesEverything() {
    WorkingFolder folder(TemplateBytes({"xy", "pq"}));
    QVERIFY(folder.ok);
    QVERIFY(StartProgram());
    QVERIFY(QTest::qWaitForWindowActive(tk::testing::Window()));
    QPlainTextEdit* input = Field(Control::InputField);
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("AB ab"));
    QVERIFY(HandleRaisedEvents());
    QCOMPARE(tk::GetText(Control::ResultField), u"xy ab");
    QTest::keyClick(Widget(Control::AlphabetSelector), Qt::Key_Down);
    QVERIFY(HandleRaisedEvents());
    QCOMPARE(tk::GetText(Control::ResultField), u"pq ab");
    QTest::mouseClick(Widget(Control::IgnoreCaseBox), Qt::LeftButton);
    QVERIFY(HandleRaisedEvents());
    QCOMPARE(tk::GetText(Control::ResultField), u"pq pq");
  }

  // Text set by the program as a whole, in the input or the result, is followed too.
  void textSetAsAWholeIsFollowed() {
    WorkingFolder folder(TemplateBytes({"xy"}));
    QVERIFY(folder.ok);
    QVERIFY(StartProgram());
    tk::SetText(Control::InputField, u"AAA");
    quillora::ui::RefreshResult();
    QCOMPARE(tk::GetText(Control::ResultField), u"xxx");
    tk::SetText(Control::ResultField, u"something else");
    tk::SetText(Control::InputField, u"BAB");
    quillora::ui::RefreshResult();
    QCOMPARE(tk::GetText(Control::ResultField), u"yxy");
  }
};

QTEST_MAIN(RefreshByEditTest)
#include "refreshbyedit_test.moc"
