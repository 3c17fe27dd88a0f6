/*
 * Opens the program's real main window and checks it from both sides: through the Qt widgets and
 * through the toolkit functions the program itself calls. Qt Test runs init and cleanup around
 * each data row, so a row starts with a newly opened window and empty fields, and ends with a
 * shutdown. A function ending in _data fills the table that the test of the same name reads with
 * QFETCH. Text crosses between QString and the toolkit's UTF-16 strings through Q and U, and
 * Widget turns a Control number into its widget.
 */
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QImage>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QToolTip>
#include <QWindow>

#include <memory>

#include "tests/ui/uitesting.h"
#include "ui/mainwindow.h"
#include "ui/shutdown.h"
#include "ui/toolkit/qt/toplevelwindow.h"

using namespace quillora::uitesting;
namespace tk = quillora::toolkit;
using quillora::toolkit::Control;

// The window and its controls as OpenMainWindow leaves them, through the Qt backend.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test skips the test body when a check in here fails. The wait for activation matters
  // because the focus and key tests need an active window.
  void init() {
    QVERIFY(quillora::ui::OpenMainWindow());
    tk::testing::TrackEscapeKeyEvents();
    QVERIFY(QTest::qWaitForWindowActive(tk::testing::Window()));
  }

  // Runs after a failed test too, so a window left by one row does not meet the next row's
  // OpenMainWindow. ShutDown is given 0 and must hand back 0.
  void cleanup() { QCOMPARE(quillora::ui::ShutDown(0), 0); }

  // Equal minimum, maximum and current sizes are what make the window fixed; the missing maximize
  // button alone would not stop a drag at the frame.
  void windowIsFixedWithTitleAndIcon() {
    QWidget* window = tk::testing::Window();
    QCOMPARE(window->windowTitle(), QStringLiteral("Quillora"));
    QCOMPARE(window->size(), QSize(640, 480));
    QCOMPARE(window->minimumSize(), QSize(640, 480));
    QCOMPARE(window->maximumSize(), QSize(640, 480));
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(window->isVisible());
    QVERIFY(!window->isMinimized() && !window->isMaximized());

    // The icon must offer the 16 x 16 size alone, so the pixmap fetched next is the stored image
    // and not one scaled down from a larger size.
    const QList<QSize> sizes = window->windowIcon().availableSizes();
    QCOMPARE(sizes, QList<QSize>{QSize(16, 16)});
    const QImage icon = window->windowIcon().pixmap(QSize(16, 16)).toImage();
    QVERIFY(!icon.hasAlphaChannel());
    QCOMPARE(icon.pixelColor(0, 0), QColor(Qt::white));
  }

  void backgroundIsTheButtonFace() {
    QWidget* window = tk::testing::Window();
    // The check box draws only its indicator; its cell's far corner shows the window.
    const QImage image = window->grab().toImage();
    // Pixel (19, 0) is the last column of the 20 x 20 box at the window's corner; at x = 20 the
    // selector begins and would be sampled instead.
    QCOMPARE(image.pixelColor(19, 0), window->palette().color(QPalette::Button));
  }

  // On each axis the position is half the spare space, and 0 when there is none. In the first row
  // (1024 - 644) / 2 = 190 and (768 - 506) / 2 = 131.
  void windowIsCentred_data() {
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("room both ways") << QSize(644, 506) << QSize(1024, 768) << QPoint(190, 131);
    // The spare space is 383 by 287, so the halves 191.5 and 143.5 lose their fraction.
    QTest::newRow("odd spare rounds down")
        << QSize(641, 481) << QSize(1024, 768) << QPoint(191, 143);
    QTest::newRow("exact fit") << QSize(800, 600) << QSize(800, 600) << QPoint(0, 0);
    // The axes are independent: the width has -60 to spare and gives 0, while the height still
    // centres at (768 - 500) / 2 = 134.
    QTest::newRow("too wide") << QSize(660, 500) << QSize(600, 768) << QPoint(0, 134);
    QTest::newRow("too high") << QSize(660, 500) << QSize(1024, 400) << QPoint(182, 0);
    QTest::newRow("larger both ways") << QSize(660, 500) << QSize(320, 240) << QPoint(0, 0);
  }

  void windowIsCentred() {
    QFETCH(QSize, outer);
    QFETCH(QSize, screen);
    QFETCH(QPoint, position);
    QCOMPARE(tk::CentredPosition(outer, screen), position);
  }

  void openWindowIsCentredOnTheScreen() {
    // The offscreen platform: an 800 x 800 screen and a frame 2 pixels wide all round.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 800));
    // The frame is 640 + 2 * 2 = 644 wide and 480 + 2 * 2 = 484 high, so it starts at (800 - 644)
    // / 2 = 78 and (800 - 484) / 2 = 158. The client area lies 2 pixels further in, at (80, 160).
    QCOMPARE(tk::testing::Window()->frameGeometry(), QRect(78, 158, 644, 484));
    QCOMPARE(tk::testing::Window()->geometry(), QRect(80, 160, 640, 480));
  }

  // "geometry" is in the window's coordinates, "visible" in the control's own, which is why the
  // visible rectangles start at (0, 0).
  void controls_data() {
    QTest::addColumn<Control>("number");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QRect>("visible");
    QTest::addColumn<QString>("tip");
    QTest::newRow("AlphabetSelector") << Control::AlphabetSelector << QByteArray("QComboBox")
                                      << QRect(20, 0, 620, 20) << QRect(0, 0, 620, 20) << QString();
    QTest::newRow("IgnoreCaseBox")
        << Control::IgnoreCaseBox << QByteArray("QCheckBox") << QRect(0, 0, 20, 20)
        << QRect(0, 0, 20, 20) << QStringLiteral("no case sensitive");
    QTest::newRow("InputField") << Control::InputField << QByteArray("QPlainTextEdit")
                                << QRect(0, 20, 640, 230) << QRect(0, 0, 640, 230)
                                << QStringLiteral("type text");
    // Reaches y = 500: its lowest 20 pixels lie below the client area, cut off.
    QTest::newRow("ResultField") << Control::ResultField << QByteArray("QPlainTextEdit")
                                 << QRect(0, 250, 640, 250) << QRect(0, 0, 640, 230)
                                 << QStringLiteral("result");
  }

  void controls() {
    QFETCH(Control, number);
    QFETCH(QByteArray, className);
    QFETCH(QRect, geometry);
    QFETCH(QRect, visible);
    QFETCH(QString, tip);
    QWidget* control = Widget(number);
    QVERIFY(control);
    // inherits also accepts a subclass, so a control may be a class derived from the Qt one named
    // in the row.
    QVERIFY(control->inherits(className.constData()));
    QCOMPARE(control->parentWidget(), tk::testing::Window());
    QCOMPARE(control->geometry(), geometry);
    // visibleRegion is clipped by the parent. The result field runs from y = 250 in a window 480
    // high, which leaves 230 of its 250 pixels.
    QCOMPARE(control->visibleRegion().boundingRect(), visible);
    QVERIFY(control->isVisible());
    // TabFocus is one bit of the policy, so stronger policies that include it, such as
    // StrongFocus, pass as well.
    QVERIFY(control->focusPolicy() & Qt::TabFocus);
    QCOMPARE(control->font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    QCOMPARE(control->toolTip(), tip);
  }

  // The selector has a name but no description, matching its lack of a tool tip; the other three
  // carry the same text in both places.
  void accessibleNamesAndRoles_data() {
    QTest::addColumn<Control>("number");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("AlphabetSelector")
        << Control::AlphabetSelector << QAccessible::ComboBox << "alphabet" << QString();
    QTest::newRow("IgnoreCaseBox")
        << Control::IgnoreCaseBox << QAccessible::CheckBox << "no case sensitive"
        << "no case sensitive";
    QTest::newRow("InputField") << Control::InputField << QAccessible::EditableText << "type text"
                                << "type text";
    QTest::newRow("ResultField") << Control::ResultField << QAccessible::EditableText << "result"
                                 << "result";
  }

  void accessibleNamesAndRoles() {
    QFETCH(Control, number);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    // Qt keeps ownership of the interface, so it must not be deleted here.
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(Widget(number));
    QVERIFY(control);
    QCOMPARE(control->role(), role);
    QCOMPARE(control->text(QAccessible::Name), name);
    QCOMPARE(control->text(QAccessible::Description), description);
    // Going up from the control checks that a screen reader finds it directly inside the named
    // window.
    QAccessibleInterface* window = control->parent();
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Quillora"));
    // The names add nothing visible: the box keeps its empty caption.
    QCOMPARE(tk::GetText(Control::IgnoreCaseBox), std::u16string());
  }

  // The focus chain is a ring through the window and the widgets in it, so the walk ends when it
  // is back at the window. Widgets that Tab does not stop at, such as a field's inner parts, are
  // passed over.
  void tabOrderIsTheCreationOrder() {
    QWidget* window = tk::testing::Window();
    QList<QWidget*> chain;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
      if (w->focusPolicy() & Qt::TabFocus) chain.append(w);
    }
    const QList<QWidget*> expected{Widget(Control::AlphabetSelector),
                                   Widget(Control::IgnoreCaseBox), Widget(Control::InputField),
                                   Widget(Control::ResultField)};
    QCOMPARE(chain, expected);
    QVERIFY(!(window->focusPolicy() & Qt::TabFocus));
  }

  void selectorKeepsOrderAndScrolls() {
    auto* list = qobject_cast<QComboBox*>(Widget(Control::AlphabetSelector));
    QVERIFY(!list->isEditable());
    // Counting down from 40 makes the order telling: a list that sorted its entries would not
    // begin with "40" and end with "1".
    for (int i = 40; i > 0; --i)
      tk::AppendEntry(Control::AlphabetSelector, -1, U(QString::number(i)));
    QCOMPARE(list->itemText(0), QStringLiteral("40"));
    QCOMPARE(list->itemText(39), QStringLiteral("1"));
    list->showPopup();
    // Forty entries are more than the popup shows at once, so its scroll bar must have a range.
    QTRY_VERIFY(list->view()->isVisible());
    QVERIFY(list->view()->verticalScrollBar()->maximum() > 0);
    list->hidePopup();
  }

  // Two clicks must bring the state from 0 to 1 and back to 0; a third state would show up as
  // another value on the way.
  void boxIsTwoStateWithoutCaption() {
    auto* box = qobject_cast<QCheckBox*>(Widget(Control::IgnoreCaseBox));
    QVERIFY(!box->isTristate());
    QVERIFY(box->text().isEmpty());
    QCOMPARE(tk::GetState(Control::IgnoreCaseBox), 0);
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(tk::GetState(Control::IgnoreCaseBox), 1);
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(tk::GetState(Control::IgnoreCaseBox), 0);
  }

  // "barShown" tells whether the horizontal scroll bar lies inside the client area. The input
  // field ends at y = 250, well within the 480 pixels, but the result field ends at y = 500.
  void fields_data() {
    QTest::addColumn<Control>("number");
    QTest::addColumn<bool>("barShown");
    QTest::newRow("InputField") << Control::InputField << true;
    // Its horizontal scroll bar runs along the cut-off edge; caret and keys still scroll it.
    QTest::newRow("ResultField") << Control::ResultField << false;
  }

  void fields() {
    QFETCH(Control, number);
    QFETCH(bool, barShown);
    auto* field = qobject_cast<QPlainTextEdit*>(Widget(number));
    QVERIFY(!field->isReadOnly());
    QCOMPARE(field->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(field->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(field->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(field->verticalScrollBar()->isVisible());
    QVERIFY(field->horizontalScrollBar()->isVisible());
    // isVisible stays true for a widget that its parent cuts off, so the bar's rectangle is mapped
    // to the window and compared with the client area.
    const QRect bar(field->horizontalScrollBar()->mapTo(tk::testing::Window(), QPoint(0, 0)),
                    field->horizontalScrollBar()->size());
    QCOMPARE(tk::testing::Window()->rect().intersects(bar), barShown);

    // One line of 2000 wide letters cannot fit in 640 pixels. With wrapping off it stays a single
    // line and gives the bar a range to scroll.
    tk::SetText(number, std::u16string(2000, u'W'));
    QApplication::processEvents();
    QCOMPARE(field->document()->lineCount(), 1);
    QVERIFY(field->horizontalScrollBar()->maximum() > 0);

    // Sideways by keyboard: the view follows the caret to the line's end and back.
    field->setFocus();
    // Home comes first because the starting place of the caret is not what is tested; End must
    // then reach the bar's maximum, and Home its zero.
    QTest::keyClick(field, Qt::Key_Home);
    QCOMPARE(field->horizontalScrollBar()->value(), 0);
    QTest::keyClick(field, Qt::Key_End);
    QCOMPARE(field->horizontalScrollBar()->value(), field->horizontalScrollBar()->maximum());
    QTest::keyClick(field, Qt::Key_Home);
    QCOMPARE(field->horizontalScrollBar()->value(), 0);
  }

  // Units every backend keeps are the toolkit suite's; these are the Qt field's own traps.
  void textRoundTrip_data() {
    QTest::addColumn<QString>("text");
    // QPlainTextEdit::toPlainText turns U+2028 into a line feed, so a GetText that merely returned
    // its result would fail this row.
    QTest::newRow("line separator") << Q(u"one\u2028two");
    // The length is given because a view built from the bare literal would stop at the NUL and
    // hold only "a".
    QTest::newRow("NUL") << Q(std::u16string_view(u"a\0b", 3));
    QTest::newRow("lines") << Q(u"one\ntwo\n\nfour");
    QTest::newRow("trailing line feed") << Q(u"end\n");
    QTest::newRow("only line feeds") << Q(u"\n\n");
    QTest::newRow("object replacement") << Q(u"a\uFFFCb");
  }

  // Both fields go through the same rows, since either can be written and read by the program.
  void textRoundTrip() {
    QFETCH(QString, text);
    for (const Control number : {Control::InputField, Control::ResultField}) {
      tk::SetText(number, U(text));
      QCOMPARE(Q(tk::GetText(number)), text);
    }
  }

  // The field gets "before", then "after", and must read back as "shown". The two differ only
  // where a line break changes its form. Many rows share a beginning or an end between the texts,
  // where an update that replaces only the changed part could miscount.
  void replacingContent_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("shown");
    QTest::newRow("insert in middle") << "abc"
                                      << "abXc"
                                      << "abXc";
    QTest::newRow("remove in middle") << "abXc"
                                      << "abc"
                                      << "abc";
    // The common beginning and the common end are three units each, together more than the three
    // units of the new text, so they must not both be counted in full.
    QTest::newRow("repeated units") << "aaaa"
                                    << "aaa"
                                    << "aaa";
    QTest::newRow("grow from repeat") << "aa"
                                      << "aXa"
                                      << "aXa";
    QTest::newRow("to empty") << "abc"
                              << ""
                              << "";
    QTest::newRow("from empty") << ""
                                << "abc"
                                << "abc";
    QTest::newRow("all different") << "abc"
                                   << "xyz"
                                   << "xyz";
    QTest::newRow("join lines") << "ab\ncd"
                                << "abcd"
                                << "abcd";
    QTest::newRow("split line") << "abcd"
                                << "ab\ncd"
                                << "ab\ncd";
    QTest::newRow("line break kept, letters change") << "A\nB"
                                                     << "x\ny"
                                                     << "x\ny";
    // Pairs sharing their high surrogate must not be split in the middle.
    QTest::newRow("same high surrogate")
        << Q(u"\U0001D400") << Q(u"\U0001D401") << Q(u"\U0001D401");
    // U+1D400 is D835 DC00 and U+1E400 is D839 DC00: only the first half differs, and a common end
    // counted by single units would cut between the halves.
    QTest::newRow("same low surrogate") << Q(u"\U0001D400") << Q(u"\U0001E400") << Q(u"\U0001E400");
    // The pair D835 DC00 shrinks to its first half alone, so the new text holds an unpaired
    // surrogate that must come back unchanged.
    QTest::newRow("pair to lone half") << Q(u"x\U0001D400y") << Q(u"x\xD835y") << Q(u"x\xD835y");
    QTest::newRow("line separator to break") << Q(u"a\u2028b") << "a\nb"
                                             << "a\nb";
    // A text document has one kind of line break; these come back as LF.
    QTest::newRow("CR LF") << ""
                           << "a\r\nb"
                           << "a\nb";
    QTest::newRow("CR") << ""
                        << "a\rb"
                        << "a\nb";
    QTest::newRow("paragraph separator") << "" << Q(u"a\u2029b") << "a\nb";
  }

  // The first comparison makes sure that the field really starts from "before", so that a failure
  // of the second one points at the replacement.
  void replacingContent() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, shown);
    tk::SetText(Control::ResultField, U(before));
    QCOMPARE(Q(tk::GetText(Control::ResultField)), before);
    tk::SetText(Control::ResultField, U(after));
    QCOMPARE(Q(tk::GetText(Control::ResultField)), shown);
  }

  // A rewrite that changes part of a long text must leave both scroll bars and the caret where the
  // user had them. Clearing the field and filling it again would send them back to the start.
  void replacingContentKeepsTheView() {
    auto* field = qobject_cast<QPlainTextEdit*>(Widget(Control::ResultField));
    QString text;
    for (int line = 0; line < 500; ++line)
      text += QStringLiteral("line %1 ").arg(line) + QString(300, u'a') + u'\n';
    tk::SetText(Control::ResultField, U(text));
    QApplication::processEvents();
    field->verticalScrollBar()->setValue(200);
    field->horizontalScrollBar()->setValue(150);
    QTextCursor caret = field->textCursor();
    caret.setPosition(static_cast<int>(text.indexOf(QStringLiteral("line 250 "))));
    field->setTextCursor(caret);
    field->verticalScrollBar()->setValue(200);
    field->horizontalScrollBar()->setValue(150);
    text.replace(QStringLiteral("line 300 "), QStringLiteral("LINE 300 "));
    text.replace(QStringLiteral("line 499 "), QStringLiteral("line 499 and more "));
    tk::SetText(Control::ResultField, U(text));
    QApplication::processEvents();
    QCOMPARE(Q(tk::GetText(Control::ResultField)), text);
    QCOMPARE(field->verticalScrollBar()->value(), 200);
    QCOMPARE(field->horizontalScrollBar()->value(), 150);
    QCOMPARE(field->textCursor().position(), caret.position());
  }

  // Undo belongs to what the user typed or pasted. After two program writes there is nothing to
  // undo, and calling undo anyway must not bring "first" back.
  void programWritesLeaveNoUndoStep() {
    auto* field = qobject_cast<QPlainTextEdit*>(Widget(Control::ResultField));
    tk::SetText(Control::ResultField, u"first");
    tk::SetText(Control::ResultField, u"second");
    QVERIFY(!field->document()->isUndoAvailable());
    field->undo();
    QCOMPARE(tk::GetText(Control::ResultField), u"second");
  }

  // Qt's plain text conversion makes a no-break space an ordinary space and U+2028 a line feed, so
  // the copy must not pass through it.
  void copyKeepsEveryUnit_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("no-break space") << Q(u"a\u00A0b");
    QTest::newRow("line separator") << Q(u"a\u2028b");
    QTest::newRow("lines") << Q(u"x\ny\n");
    // A whole pair followed by a second low half that has no partner.
    QTest::newRow("surrogates") << Q(u"\U0001D4D0\xDC00");
  }

  void copyKeepsEveryUnit() {
    QFETCH(QString, text);
    auto* field = qobject_cast<QPlainTextEdit*>(Widget(Control::ResultField));
    tk::SetText(Control::ResultField, U(text));
    field->selectAll();
    field->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
  }

  // What a paste over the selected "p" of "kept", or a drop at its end, makes of the offer.
  void pasteTakesPlainTextAlone_data() {
    QTest::addColumn<Control>("number");
    // The formats are offered in the order listed, all with the same "text". An empty list offers
    // nothing.
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    for (const Control number : {Control::InputField, Control::ResultField}) {
      const QByteArray field = number == Control::InputField ? "input" : "result";
      // A clipboard whose owner went away before it listed its formats offers none; Qt 6.4's
      // own paste read the first entry of that empty list (a crash on Ctrl+V).
      QTest::newRow(field + ", no format at all") << number << QStringList{} << QString() << "kept";
      // An empty text must not count as a replacement: the selected "p" stays.
      QTest::newRow(field + ", empty text") << number << QStringList{"text/plain"} << ""
                                            << "kept";
      QTest::newRow(field + ", text replaces the selection")
          << number << QStringList{"text/plain"} << Q(u"\U0001D4D0\u00A0\n!")
          << Q(u"ke\U0001D4D0\u00A0\n!t");
      // HTML is listed first, yet the plain text is taken, and its tags arrive as ordinary
      // characters.
      QTest::newRow(field + ", markup comes in as its text")
          << number << QStringList{"text/html", "text/plain"} << "<b>B</b>"
          << "ke<b>B</b>t";
      QTest::newRow(field + ", markup alone is no text")
          << number << QStringList{"text/html"} << "<b>B</b>"
          << "kept";
    }
  }

  // Each offer is tried twice on a fresh "kept": first as a paste over the selection, then as a
  // drop at the end of the line.
  void pasteTakesPlainTextAlone() {
    QFETCH(Control, number);
    QFETCH(QStringList, formats);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    auto* field = qobject_cast<QPlainTextEdit*>(Widget(number));
    // Builds a new object on each call, because the clipboard takes ownership of the one it gets,
    // while the drop keeps its own in a unique_ptr.
    const auto offered = [&] {
      auto* data = new QMimeData;
      for (const QString& format : formats) {
        if (format == QStringLiteral("text/plain")) {
          data->setText(text);
        } else {
          data->setData(format, text.toUtf8());
        }
      }
      return data;
    };
    for (const bool drop : {false, true}) {
      tk::SetText(number, u"kept");
      QTextCursor selection = field->textCursor();
      // Anchor at 2 and caret at 3 select the "p" of "kept".
      selection.setPosition(2);
      selection.setPosition(3, QTextCursor::KeepAnchor);
      field->setTextCursor(selection);
      if (drop) {
        // Dropped beyond the end of the line; the data must outlive the events.
        const std::unique_ptr<QMimeData> data(offered());
        // `selection` is a copy, so moving it finds the end of the text while the field itself
        // still has "p" selected.
        selection.movePosition(QTextCursor::End);
        const QPoint at = field->cursorRect(selection).center() + QPoint(20, 0);
        // The enter event goes first, as in a real drag, and both go to the viewport, the part of
        // the field that receives drops.
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field->viewport(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field->viewport(), &dropped);
        // A drop adds at its own place and leaves the selection alone, so the markup row gives
        // "kept<b>B</b>" here and "ke<b>B</b>t" when pasted. Rows that show "kept" are refused
        // offers, where nothing is added.
        const QString expected =
            shown == QStringLiteral("kept") ? shown : QStringLiteral("kept") + text;
        QCOMPARE(Q(tk::GetText(number)), expected);
        continue;
      }
      QGuiApplication::clipboard()->setMimeData(offered());
      field->paste();
      QCOMPARE(Q(tk::GetText(number)), shown);
      // A paste is one step to undo, whatever it holds.
      field->undo();
      // For a refused offer this also relies on SetText leaving no undo step; otherwise undo would
      // take back the "kept" written above.
      QCOMPARE(Q(tk::GetText(number)), QStringLiteral("kept"));
    }
  }

  void toolTips_data() {
    QTest::addColumn<Control>("number");
    QTest::addColumn<QString>("tip");
    QTest::newRow("InputField") << Control::InputField << QStringLiteral("type text");
    QTest::newRow("ResultField") << Control::ResultField << QStringLiteral("result");
    QTest::newRow("IgnoreCaseBox") << Control::IgnoreCaseBox << QStringLiteral("no case sensitive");
    QTest::newRow("AlphabetSelector") << Control::AlphabetSelector << QString();
  }

  void toolTips() {
    QFETCH(Control, number);
    QFETCH(QString, tip);
    QWidget* control = Widget(number);
    // The event carries the same point twice, in the control's coordinates and in the screen's.
    // Sending it directly asks for the tip without the hover delay.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), control->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(control, &help);
    QCOMPARE(QToolTip::isVisible(), !tip.isEmpty());
    if (!tip.isEmpty()) QCOMPARE(QToolTip::text(), tip);
    QToolTip::hideText();
  }

  // Qt normally shows tips only in an active window, so a second window takes the activation
  // before the mouse moves over the field.
  void toolTipShowsWhileInactive() {
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QWidget* field = Widget(Control::InputField);
    QTest::mouseMove(field, QPoint(30, 30));
    QTest::mouseMove(field, QPoint(31, 31));
    // The tip comes only after the mouse has rested for a while, hence the repeated check with a
    // generous limit of ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), QStringLiteral("type text"), 10000);
    QToolTip::hideText();
  }

  // Focus may rest on nothing or on the window itself, but not on a control, until the user picks
  // one.
  void noFocusAtStart() {
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused == nullptr || focused == tk::testing::Window());
    // Keys typed now reach no field.
    QTest::keyClicks(tk::testing::Window(), QStringLiteral("abc"));
    QCOMPARE(tk::GetText(Control::InputField), std::u16string());
    QCOMPARE(tk::GetText(Control::ResultField), std::u16string());
  }

  // The four controls form a ring. Going forward, press n lands on entry (n - 1) mod 4, so the
  // ninth press is back at entry 0, the selector. Going backward, the first press lands on the
  // last control.
  void tabMovesFocus_data() {
    QTest::addColumn<bool>("backward");
    QTest::addColumn<int>("presses");
    QTest::addColumn<Control>("focused");
    QTest::newRow("first Tab") << false << 1 << Control::AlphabetSelector;
    QTest::newRow("Tab 2") << false << 2 << Control::IgnoreCaseBox;
    QTest::newRow("Tab 3") << false << 3 << Control::InputField;
    QTest::newRow("Tab 4") << false << 4 << Control::ResultField;
    QTest::newRow("Tab wraps") << false << 5 << Control::AlphabetSelector;
    QTest::newRow("Tab around twice") << false << 9 << Control::AlphabetSelector;
    QTest::newRow("first Shift+Tab") << true << 1 << Control::ResultField;
    QTest::newRow("Shift+Tab 2") << true << 2 << Control::InputField;
    QTest::newRow("Shift+Tab 3") << true << 3 << Control::IgnoreCaseBox;
    QTest::newRow("Shift+Tab 4") << true << 4 << Control::AlphabetSelector;
    QTest::newRow("Shift+Tab wraps") << true << 5 << Control::ResultField;
  }

  void tabMovesFocus() {
    QFETCH(bool, backward);
    QFETCH(int, presses);
    QFETCH(Control, focused);
    for (int i = 0; i < presses; ++i) {
      // Before the first press no control has the focus, so the key goes to the window; later
      // presses go to the control that the previous one reached.
      QWidget* target =
          QApplication::focusWidget() ? QApplication::focusWidget() : tk::testing::Window();
      // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
      QTest::keyClick(target, backward ? Qt::Key_Backtab : Qt::Key_Tab,
                      backward ? Qt::ShiftModifier : Qt::NoModifier);
    }
    QCOMPARE(QApplication::focusWidget(), Widget(focused));
    // Tab must also leave the two text fields without typing a tab character into them.
    QCOMPARE(tk::GetText(Control::InputField), std::u16string());
    QCOMPARE(tk::GetText(Control::ResultField), std::u16string());
  }

  void focusComesBackAfterSwitching() {
    QWidget* input = Widget(Control::InputField);
    input->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), input);
    {
      // The block ends the other window's life before the main window is activated again.
      QWidget other;
      other.show();
      other.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&other));
      QVERIFY(QApplication::focusWidget() != input);
    }
    tk::testing::Window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(tk::testing::Window()));
    QCOMPARE(QApplication::focusWidget(), input);
  }

  void escapeFollowsKeyEvents_data() {
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<bool>("down");
    // Steps: 1 press, 2 release, 3 auto-repeated release, 4 application deactivated.
    QTest::newRow("untouched") << QList<int>{} << false;
    QTest::newRow("pressed") << QList<int>{1} << true;
    QTest::newRow("pressed and released") << QList<int>{1, 2} << false;
    // While a key is held, some systems send release events marked as auto-repeat; they must not
    // count as letting go.
    QTest::newRow("held with auto-repeat") << QList<int>{1, 3} << true;
    // A key let go in another application sends no release here, so losing the activation has to
    // clear the state.
    QTest::newRow("released elsewhere") << QList<int>{1, 4} << false;
    QTest::newRow("pressed again") << QList<int>{1, 2, 1} << true;
  }

  void escapeFollowsKeyEvents() {
    QFETCH(QList<int>, steps);
    QFETCH(bool, down);
    QVERIFY(!tk::testing::EscapeKeyFromServer());
    QWidget* target = Widget(Control::InputField);
    for (const int step : steps) {
      if (step == 4) {
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QApplication::sendEvent(qApp, &deactivate);
        continue;
      }
      // Steps 2 and 3 are both releases and differ only in the auto-repeat flag. sendEvent
      // delivers at once, so EscapeHeld can be read straight after the loop.
      QKeyEvent key(step == 1 ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Escape,
                    Qt::NoModifier, QString(), step == 3);
      QApplication::sendEvent(target, &key);
    }
    QCOMPARE(tk::EscapeHeld(), down);
  }

  // An open list takes the keys in its own popup, not in the main window, so the press must be
  // noticed there too.
  void escapeSeenWithTheListOpen() {
    auto* list = qobject_cast<QComboBox*>(Widget(Control::AlphabetSelector));
    for (const char16_t* entry : {u"one", u"two"})
      tk::AppendEntry(Control::AlphabetSelector, -1, entry);
    list->showPopup();
    QTRY_VERIFY(list->view()->isVisible());
    QTest::keyPress(list->view(), Qt::Key_Escape);
    QVERIFY(tk::EscapeHeld());
    // The press may have closed the list, so the release goes to whichever widget has the focus by
    // then.
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Escape);
  }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
