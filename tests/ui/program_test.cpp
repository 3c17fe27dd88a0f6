/*
 * Runs the program inside the test process and checks what its window shows after real keys,
 * clicks and close requests. A test passes its template to a WorkingFolder, calls StartProgram and
 * acts on the widgets, which leaves events waiting. Input alone does not refresh the result field:
 * HandleRaisedEvents or RunEventLoop has to run before that field is read. Where the number of
 * refreshes matters, a ChangeCount is attached to the field just before that step. The window is
 * reached through global lookups, so cleanup has to shut the program down before the next test
 * starts it again.
 */
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <optional>
#include <random>

#include "alphabets/builtinalphabets.h"
#include "engine/applyalphabet.h"
#include "tests/ui/uitesting.h"
#include "ui/eventloop.h"
#include "ui/shutdown.h"
#include "ui/startup.h"

using namespace quillora::uitesting;
namespace tk = quillora::toolkit;
using quillora::toolkit::Control;

namespace {

// A value needs both a row in eachActionRefreshesOnce_data and a case in that test's switch. If
// the action is to refresh, its row must end in a text other than "12c", or the write could not be
// counted as a change.
enum class Action {
  TypeCharacter,
  TypeEnter,
  Backspace,
  Delete,
  Cut,
  Paste,
  Undo,
  TypeIntoResult,
  SelectorArrowDown,
  SelectorArrowUp,
  SelectorPickWithMouse,
  BoxClick,
  BoxSpace,
  FocusChange,
  MinimizeRestore,
  Move,
};

// Looks the widget up anew on each call, because the widgets last only from StartProgram to
// ShutDown. The cast gives null if the control is not a combo box, and callers use the result
// unchecked.
QComboBox* Selector() { return qobject_cast<QComboBox*>(Widget(Control::AlphabetSelector)); }

// `units` code units of letters from many scripts, mathematical letters above U+FFFF and emoji
// (`mixed`), or of one circled letter; what H becomes tells the entries apart.
QString LongEntry(std::mt19937& random, int units, bool mixed, int number) {
  // The result has exactly `units` code units and no split surrogate pair. The sequence depends
  // only on the generator's state, so a fixed seed gives the same entries on each run.
  QString entry;
  static constexpr char32_t Ranges[][2] = {
      {0x41, 0x5A},       {0x3B1, 0x3C9},    {0x430, 0x44F},     {0x5D0, 0x5EA},
      {0x627, 0x64A},     {0x915, 0x939},    {0xE01, 0xE2E},     {0x3041, 0x3096},
      {0x4E00, 0x9FFF},   {0xAC00, 0xD7A3},  {0x1D400, 0x1D7FF}, {0x1F300, 0x1F5FF},
      {0x1F600, 0x1F64F}, {0x1F900, 0x1F9FF}};
  // Counts UTF-16 code units, not characters, so a mathematical letter or an emoji uses up two.
  while (entry.size() < units) {
    if (!mixed) {
      entry += QChar(0x24B6);
      continue;
    }
    // Choosing the range first makes the scripts equally likely whatever their size: the 25 Greek
    // letters turn up as often as the thousands of ideographs. The + 1 in the next step keeps the
    // upper bound in reach, so 0x41 to 0x5A yields 26 values.
    const auto& range = Ranges[random() % std::size(Ranges)];
    const auto point = static_cast<char32_t>(range[0] + random() % (range[1] - range[0] + 1));
    // With one unit left, a point above U+FFFF does not fit and another is drawn. The loop still
    // ends, since ten of the fourteen ranges lie below U+10000.
    if (entry.size() + (point > 0xFFFF ? 2 : 1) > units) continue;
    entry += QString::fromUcs4(&point, 1);
  }
  // H is the eighth letter, so index 7 is its replacement. If unit 6 is a high surrogate, unit 7
  // is its low half; if unit 7 is one, its low half follows. Overwriting either would leave a
  // broken pair, so such an entry keeps its random unit.
  if (entry.size() > 7 && !entry[6].isHighSurrogate() && !entry[7].isHighSurrogate()) {
    // The numbers 0 to 1999 used here give U+4E00 to U+55CF, a different ideograph for each entry.
    // Without it the unmixed entries would all be equal.
    entry[7] = QChar(0x4E00 + number);
  }
  return entry;
}

// What a row or the closed box shows of a long entry: a prefix of it and an ellipsis, no wider
// than the box.
bool ShownCut(const QString& shown, const QString& entry, const QComboBox& box) {
  // LongEntry never produces U+2026, so an ellipsis at the end can only come from the cutting. An
  // entry shown whole fails here.
  if (!shown.endsWith(QChar(0x2026))) return false;
  QString prefix = shown.chopped(1);
  // Qt keeps a joining letter's form before the ellipsis with a zero-width joiner.
  if (prefix.endsWith(QChar(0x200D))) prefix.chop(1);
  // The width is measured with the ellipsis and any joiner still in place, since that is the
  // string drawn.
  return entry.startsWith(prefix) && box.fontMetrics().horizontalAdvance(shown) <= box.width();
}

}  // namespace

// Lets QTest carry an Action in a data column and QFETCH read it back. The macro has to stand at
// global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(Action)

// Start-up, RefreshResult, the loop and ShutDown, driven through the real widgets.
class ProgramTest : public QObject {
  Q_OBJECT

 private slots:
  // QTest runs this after each data row, also when a check has failed and left the test early. A
  // test that has already shut the program down leaves no window, and then nothing is done.
  void cleanup() {
    if (tk::testing::Window()) QCOMPARE(quillora::ui::ShutDown(0), 0);
  }

  void startUp_data() {
    QTest::addColumn<std::optional<QByteArray>>("templateBytes");
    QTest::addColumn<QStringList>("entries");
    QStringList builtIn;
    for (const std::u16string_view alphabet : quillora::BuiltInAlphabets) builtIn << Q(alphabet);
    // An unset optional and an empty byte array are different cases: the first expects the
    // built-in alphabets, the second no entries at all.
    QTest::newRow("no template") << std::optional<QByteArray>() << builtIn;
    // Blank and repeated lines stay entries of their own, and the no-break space at the end of the
    // last line is not trimmed away.
    QTest::newRow("template lines")
        << std::optional(TemplateBytes({"ZYX", "", "ZYX", Q(u"\U0001D4D0\u00A0")}))
        << QStringList{"ZYX", "", "ZYX", Q(u"\U0001D4D0\u00A0")};
    QTest::newRow("empty template") << std::optional(QByteArray()) << QStringList{};
    // The length is the mark's two bytes. Nothing follows them, which must give no entries rather
    // than a single empty one.
    QTest::newRow("only a byte-order mark")
        << std::optional(QByteArray("\xFF\xFE", 2)) << QStringList{};
  }

  void startUp() {
    QFETCH(std::optional<QByteArray>, templateBytes);
    QFETCH(QStringList, entries);
    WorkingFolder folder(templateBytes);
    QVERIFY(folder.ok);
    QVERIFY(StartProgram());

    QComboBox* selector = Selector();
    QStringList shown;
    for (int i = 0; i < selector->count(); ++i) shown << selector->itemText(i);
    QCOMPARE(shown, entries);
    // An empty combo box has no current row, which Qt reports as -1; otherwise the first entry is
    // selected from the start.
    QCOMPARE(selector->currentIndex(), entries.isEmpty() ? -1 : 0);
    QCOMPARE(tk::GetState(Control::IgnoreCaseBox), 0);
    QVERIFY(Field(Control::InputField)->document()->isEmpty());
    QVERIFY(Field(Control::ResultField)->document()->isEmpty());
    // Filling and selecting raised nothing, and the first refresh ran: it took what both
    // fields report as changed from their creation on.
    QCOMPARE(tk::testing::PendingEvents(), std::size_t{0});
    QVERIFY(tk::TakeChange(Control::InputField).None());
    QVERIFY(tk::TakeChange(Control::ResultField).None());
  }

  void longEntriesShowCutAndRestyleWhole_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("units");
    QTest::addColumn<bool>("mixed");
    QTest::addColumn<int>("upFromTheLast");
    // Going 7 up from the end picks row 2000 - 1 - 7 = 1992, so the End key alone does not lead to
    // the expected entry.
    QTest::newRow("many long entries of mixed scripts and emoji") << 2000 << 1100 << true << 7;
    // One unit past the longest spoken name: each entry's spoken name is a prefix.
    QTest::newRow("many entries just over the spoken length") << 2000 << 1025 << false << 0;
    // 1 << 20 is 1048576 code units in a single row; End then stays on row 0, the only one.
    QTest::newRow("one long entry") << 1 << (1 << 20) << true << 0;
  }

  void longEntriesShowCutAndRestyleWhole() {
    QFETCH(int, count);
    QFETCH(int, units);
    QFETCH(bool, mixed);
    QFETCH(int, upFromTheLast);
    // A fixed seed for each row, 2000 + 1100 = 3100 for the first, so a failure comes back with
    // the same entries.
    std::mt19937 random(static_cast<unsigned>(count + units));
    QList<QString> entries;
    for (int k = 0; k < count; ++k) entries << LongEntry(random, units, mixed, k);
    WorkingFolder folder(TemplateBytes(entries));
    QVERIFY(folder.ok);
    QVERIFY(StartProgram());
    QVERIFY(QTest::qWaitForWindowActive(tk::testing::Window()));
    QComboBox* selector = Selector();
    QCOMPARE(selector->count(), count);
    QVERIFY2(ShownCut(selector->currentText(), entries[0], *selector),
             qPrintable(selector->currentText().left(80)));

    // The open list shows each of its rows cut; keys pick one far down.
    selector->setFocus();
    selector->showPopup();
    QAbstractItemView* rows = selector->view();
    // The list may open and close with a delay, so the test polls for it; keys sent to a view not
    // yet visible could be lost.
    QTRY_VERIFY(rows->isVisible());
    QTest::keyClick(rows, Qt::Key_End);
    for (int k = 0; k < upFromTheLast; ++k) QTest::keyClick(rows, Qt::Key_Up);
    const int picked = count - 1 - upFromTheLast;
    QTRY_COMPARE(rows->currentIndex().row(), picked);
    // Samples the visible part every 4 pixels instead of walking all 2000 rows. A row may be
    // checked several times, and points below the last row give an invalid index and are skipped.
    for (int y = 1; y < rows->viewport()->height(); y += 4) {
      const QModelIndex row = rows->indexAt(QPoint(4, y));
      if (!row.isValid()) continue;
      QVERIFY2(ShownCut(row.data().toString(), entries[row.row()], *selector),
               qPrintable(QStringLiteral("row %1: %2").arg(row.row()).arg(row.data().toString())));
    }
    QTest::keyClick(rows, Qt::Key_Return);
    QTRY_VERIFY(!rows->isVisible());
    QCOMPARE(selector->currentIndex(), picked);
    // Handles the selection's event first, so that the typing below starts with an empty queue.
    QVERIFY(HandleRaisedEvents());

    const QString spoken =
        QAccessible::queryAccessibleInterface(selector)->text(QAccessible::Value);
    // At most 1024 units of the entry plus the ellipsis are spoken. An entry of 1025 units is
    // therefore already cut, though it is no longer than its spoken form.
    QVERIFY2(spoken.endsWith(QChar(0x2026)) && spoken.size() <= 1025 &&
                 entries[picked].startsWith(spoken.chopped(1)),
             qPrintable(spoken.left(80)));

    Widget(Control::InputField)->setFocus();
    QTest::keyClicks(Widget(Control::InputField), QStringLiteral("Hello"));
    QVERIFY(HandleRaisedEvents());
    // The expected text comes from the engine with the full entry, so a program that restyled with
    // the cut text would be caught when the letters differ. It is computed rather than written out
    // because a random entry may contain capitals that later steps replace again.
    QCOMPARE(Q(tk::GetText(Control::ResultField)),
             Q(quillora::ApplyAlphabet(U(entries[picked]), u"Hello", false)));
  }

  void typedLetterPicksTheNextEntryStartingWithIt_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("picked");
    // The rows walk the list "bcd", "xyz", "Xab", "b". From 1, "x" must pass over the selected
    // "xyz" and take "Xab" at 2; from 2 it goes on over 3 and 0 to reach 1. With no match the
    // selection stays.
    QTest::newRow("the next one") << 0 << "x" << 1;
    QTest::newRow("past the selected one, in the other case") << 1 << "x" << 2;
    QTest::newRow("further on") << 1 << "b" << 3;
    QTest::newRow("from the end round to the first") << 3 << "B" << 0;
    QTest::newRow("past the end and round") << 2 << "x" << 1;
    QTest::newRow("none starts with it") << 2 << "q" << 2;
  }

  void typedLetterPicksTheNextEntryStartingWithIt() {
    QFETCH(int, from);
    QFETCH(QString, letter);
    QFETCH(int, picked);
    const QList<QString> entries{"bcd", "xyz", "Xab", "b"};
    WorkingFolder folder(TemplateBytes(entries));
    QVERIFY(folder.ok);
    QVERIFY(StartProgram());
    QVERIFY(QTest::qWaitForWindowActive(tk::testing::Window()));
    QComboBox* selector = Selector();
    selector->setFocus();
    // The selector starts at entry 0, so `from` presses of Down reach the starting row.
    for (int k = 0; k < from; ++k) QTest::keyClick(selector, Qt::Key_Down);
    QTest::keyClicks(selector, letter);
    QCOMPARE(selector->currentIndex(), picked);
    QVERIFY(HandleRaisedEvents());
    Widget(Control::InputField)->setFocus();
    QTest::keyClicks(Widget(Control::InputField), QStringLiteral("A"));
    QVERIFY(HandleRaisedEvents());
    // A becomes the entry's first letter, and no later step changes that: the entries cover at
    // most A to C, and the letter is lower case or X. Entries 0 and 3 both give "b"; the index
    // check above tells them apart.
    QCOMPARE(Q(tk::GetText(Control::ResultField)), entries[picked].left(1));
  }

  void resultFollowsTheControls_data() {
    QTest::addColumn<QStringList>("alphabets");
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    // Letters are replaced one after another over the whole text: A to B turns "AB" into "BB",
    // then B to A turns that into "AA".
    QTest::newRow("chained steps") << QStringList{"BA"} << 0 << false << "AB ab"
                                   << "AA ab";
    QTest::newRow("ignoring case") << QStringList{"BA"} << 0 << true << "AB ab"
                                   << "AA AA";
    QTest::newRow("second entry") << QStringList{"x", "yz"} << 1 << false << "ABC"
                                  << "yzC";
    QTest::newRow("empty entry") << QStringList{"xyz", ""} << 1 << true << "ABC abc"
                                 << "ABC abc";
    QTest::newRow("empty list") << QStringList{} << 0 << false << "Some Text"
                                << "Some Text";
    QTest::newRow("empty list, case ignored") << QStringList{} << 0 << true << "Some Text"
                                              << "Some Text";
    QTest::newRow("lines stay") << QStringList{"q"} << 0 << false << "A\nA\n"
                                << "q\nq\n";
    // The alphabet is one character but two code units, and each unit replaces a letter of its
    // own. A gives the high half and B the low half, so "ABA" ends in a lone high surrogate.
    QTest::newRow("pair in an alphabet")
        << QStringList{Q(u"\U0001D4D0")} << 0 << false << "ABA" << Q(u"\xD835\xDCD0\xD835");
  }

  void resultFollowsTheControls() {
    QFETCH(QStringList, alphabets);
    QFETCH(int, entry);
    QFETCH(bool, ignoreCase);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    WorkingFolder folder(TemplateBytes(alphabets));
    QVERIFY(folder.ok);
    QVERIFY(StartProgram());
    QVERIFY(QTest::qWaitForWindowActive(tk::testing::Window()));

    // Entry 0 is selected at the start, so this many presses of Down select the wanted one.
    for (int i = 0; i < entry; ++i) QTest::keyClick(Selector(), Qt::Key_Down);
    if (ignoreCase) QTest::mouseClick(Widget(Control::IgnoreCaseBox), Qt::LeftButton);
    Widget(Control::InputField)->setFocus();
    // Line breaks are sent as the Return key, the way a user enters them. The check on the input
    // field's text confirms that they read back as "\n".
    for (const QChar c : typed) {
      if (c == u'\n') {
        QTest::keyClick(Widget(Control::InputField), Qt::Key_Return);
      } else {
        QTest::keyClicks(Widget(Control::InputField), QString(c));
      }
    }
    QVERIFY(HandleRaisedEvents());
    QCOMPARE(Q(tk::GetText(Control::InputField)), typed);
    QCOMPARE(Q(tk::GetText(Control::ResultField)), result);
  }

  void eachActionRefreshesOnce_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("refreshes");
    QTest::addColumn<QString>("result");
    // Before each action: entry 1 ("123") selected, "ABc" typed, the caret between B and c.
    QTest::newRow("typed character") << Action::TypeCharacter << 1 << "12Dc";
    QTest::newRow("Enter") << Action::TypeEnter << 1 << "12\nc";
    QTest::newRow("Backspace") << Action::Backspace << 1 << "1c";
    QTest::newRow("Delete") << Action::Delete << 1 << "12";
    QTest::newRow("cut") << Action::Cut << 1 << "";
    QTest::newRow("paste") << Action::Paste << 1 << "12XYc";
    // A single undo takes back all three letters, because they were typed as one run.
    QTest::newRow("undo") << Action::Undo << 1 << "";
    // Typed text stays where the caret was; the row checks it is not replaced.
    QTest::newRow("typing into the result") << Action::TypeIntoResult << 0 << QString();
    QTest::newRow("arrow down in the selector") << Action::SelectorArrowDown << 1 << "45c";
    // The second press finds the first entry already selected.
    QTest::newRow("arrow up twice") << Action::SelectorArrowUp << 1 << "ABc";
    QTest::newRow("entry picked with the mouse") << Action::SelectorPickWithMouse << 1 << "78c";
    // Ignoring case also lets c be replaced, by the third digit: "12c" becomes "123".
    QTest::newRow("click on the box") << Action::BoxClick << 1 << "123";
    QTest::newRow("Space on the box") << Action::BoxSpace << 1 << "123";
    QTest::newRow("focus moved") << Action::FocusChange << 0 << "12c";
    QTest::newRow("minimized and restored") << Action::MinimizeRestore << 0 << "12c";
    QTest::newRow("moved") << Action::Move << 0 << "12c";
  }

  void eachActionRefreshesOnce() {
    QFETCH(Action, action);
    QFETCH(int, refreshes);
    QFETCH(QString, result);
    // Digits replace only letters, so no step of a refresh meets another's outcome.
    WorkingFolder folder(TemplateBytes({"", "123", "456", "789"}));
    QVERIFY(folder.ok);
    QVERIFY(StartProgram());
    QWidget* window = tk::testing::Window();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QPlainTextEdit* input = Field(Control::InputField);
    QPlainTextEdit* resultField = Field(Control::ResultField);
    // Moves from the empty entry 0 to "123". With "ABc" typed and one step left, the caret ends up
    // between B and c.
    QTest::keyClick(Selector(), Qt::Key_Down);
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("ABc"));
    QTest::keyClick(input, Qt::Key_Left);
    // Uses up the events of the preparation; otherwise they would be handled together with the
    // action's and blur its count.
    QVERIFY(HandleRaisedEvents());
    QCOMPARE(Q(tk::GetText(Control::ResultField)), QStringLiteral("12c"));
    QGuiApplication::clipboard()->setText(QStringLiteral("XY"));

    switch (action) {
      case Action::TypeCharacter:
        QTest::keyClicks(input, QStringLiteral("D"));
        break;
      case Action::TypeEnter:
        QTest::keyClick(input, Qt::Key_Return);
        break;
      case Action::Backspace:
        QTest::keyClick(input, Qt::Key_Backspace);
        break;
      case Action::Delete:
        QTest::keyClick(input, Qt::Key_Delete);
        break;
      case Action::Cut:
        // Home and Shift+End select the whole line, as there is only one. The cut then replaces
        // the "XY" on the clipboard, which this row does not need.
        QTest::keyClick(input, Qt::Key_Home);
        QTest::keyClick(input, Qt::Key_End, Qt::ShiftModifier);
        input->cut();
        break;
      case Action::Paste:
        input->paste();
        break;
      case Action::Undo:
        input->undo();
        break;
      case Action::TypeIntoResult:
        resultField->setFocus();
        QTest::keyClicks(resultField, QStringLiteral("typed"));
        break;
      case Action::SelectorArrowDown:
        QTest::keyClick(Selector(), Qt::Key_Down);
        break;
      case Action::SelectorArrowUp:
        // The first press goes from entry 1 to entry 0, and the second has nowhere to go, so only
        // one refresh may follow.
        QTest::keyClick(Selector(), Qt::Key_Up);
        QTest::keyClick(Selector(), Qt::Key_Up);
        break;
      case Action::SelectorPickWithMouse: {
        QComboBox* selector = Selector();
        selector->showPopup();
        QTRY_VERIFY(selector->view()->isVisible());
        QAbstractItemView* view = selector->view();
        // visualRect answers in viewport coordinates, so the click goes to the viewport and not to
        // the view around it.
        const QRect row = view->visualRect(selector->model()->index(3, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(selector->currentIndex(), 3);
        break;
      }
      case Action::BoxClick:
        QTest::mouseClick(Widget(Control::IgnoreCaseBox), Qt::LeftButton);
        break;
      case Action::BoxSpace:
        Widget(Control::IgnoreCaseBox)->setFocus();
        QTest::keyClick(Widget(Control::IgnoreCaseBox), Qt::Key_Space);
        break;
      case Action::FocusChange:
        // Tab has to move the focus and not enter a character. Backtab is sent to whichever widget
        // got the focus, and must lead back to the input field.
        QTest::keyClick(input, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), input);
        break;
      case Action::MinimizeRestore:
        window->showMinimized();
        QApplication::processEvents();
        window->showNormal();
        QApplication::processEvents();
        break;
      case Action::Move:
        window->move(window->pos() + QPoint(7, 5));
        QApplication::processEvents();
        break;
    }
    // Taken after the action but before its events are handled, so that the check at the end can
    // tell whether handling them touched the typed text.
    const QString typedIntoResult = Q(tk::GetText(Control::ResultField));
    // Every row's refresh shows a text other than "12c", so each write is one change.
    ChangeCount writes(resultField);
    QVERIFY(HandleRaisedEvents());
    QCOMPARE(writes.Count(), refreshes);
    if (action == Action::TypeIntoResult) {
      // Nothing replaced what the field shows, typed text included.
      QCOMPARE(Q(tk::GetText(Control::ResultField)), typedIntoResult);
      QVERIFY(typedIntoResult.contains(QStringLiteral("typed")));
    } else {
      QCOMPARE(Q(tk::GetText(Control::ResultField)), result);
    }
  }

  void closeRequestEndsTheLoop() {
    WorkingFolder folder;
    QVERIFY(StartProgram());
    QVERIFY(QTest::qWaitForWindowActive(tk::testing::Window()));
    QWidget* input = Widget(Control::InputField);
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("A"));
    // The request falls between two typed letters, so their changes lie on either side of it in
    // the queue.
    tk::testing::Window()->windowHandle()->close();
    QTest::keyClicks(input, QStringLiteral("B"));
    ChangeCount writes(Field(Control::ResultField));
    quillora::ui::RunEventLoop();
    // The change before the request was handled; the one behind it still waits, unhandled.
    QCOMPARE(writes.Count(), 1);
    // The waiting event is the change made by "B". The window is still visible: the request ends
    // the loop but does not hide or destroy anything.
    QCOMPARE(tk::testing::PendingEvents(), std::size_t{1});
    QVERIFY(tk::testing::Window()->isVisible());
  }

  void escapeHeldEndsTheLoopFirst_data() {
    QTest::addColumn<bool>("listOpen");
    QTest::newRow("list closed") << false;
    QTest::newRow("list open") << true;
  }

  void escapeHeldEndsTheLoopFirst() {
    QFETCH(bool, listOpen);
    WorkingFolder folder;
    QVERIFY(StartProgram());
    QVERIFY(QTest::qWaitForWindowActive(tk::testing::Window()));
    QWidget* input = Widget(Control::InputField);
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("A"));
    QWidget* target = input;
    if (listOpen) {
      Selector()->showPopup();
      QTRY_VERIFY(Selector()->view()->isVisible());
      // An open list takes the keys, so the press goes to its view instead of the input field.
      target = Selector()->view();
    }
    // Pressed without a release, so the key still counts as held when the loop starts.
    QTest::keyPress(target, Qt::Key_Escape);
    quillora::ui::RunEventLoop();
    // The change waiting when Escape was found held is never shown.
    QCOMPARE(tk::GetText(Control::ResultField), u"");
    // Completes the press above. The focus may have moved when the list closed, so the release
    // goes to the widget that has it now, or to the input field if none does.
    QTest::keyRelease(QApplication::focusWidget() ? QApplication::focusWidget() : input,
                      Qt::Key_Escape);
  }

  void escapeTappedBeforeTheWaitDoesNotEnd() {
    WorkingFolder folder;
    QVERIFY(StartProgram());
    QVERIFY(QTest::qWaitForWindowActive(tk::testing::Window()));
    QWidget* input = Widget(Control::InputField);
    input->setFocus();
    // Press and release both happen before the loop runs. If the tap ended the loop, "A" would
    // never reach the result field; the close request behind it is what lets the loop return.
    QTest::keyClick(input, Qt::Key_Escape);
    QTest::keyClicks(input, QStringLiteral("A"));
    tk::testing::Window()->windowHandle()->close();
    quillora::ui::RunEventLoop();
    QCOMPARE(tk::GetText(Control::ResultField), u"A");
  }

  void shutDownDestroysEverything() {
    WorkingFolder folder;
    QVERIFY(StartProgram());
    // A QPointer turns null when its object is destroyed, which makes the destruction visible
    // here; plain pointers would be left dangling.
    QPointer<QWidget> window = tk::testing::Window();
    QList<QPointer<QWidget>> controls;
    for (const Control number : {Control::InputField, Control::ResultField,
                                 Control::AlphabetSelector, Control::IgnoreCaseBox}) {
      controls << QPointer(Widget(number));
    }
    QCOMPARE(quillora::ui::ShutDown(0), 0);
    QVERIFY(window.isNull());
    for (const QPointer<QWidget>& control : controls) QVERIFY(control.isNull());
    // With the window gone, cleanup does not call ShutDown a second time.
    QCOMPARE(tk::testing::Window(), nullptr);
    // What the program reads after the end is empty, never stale.
    QCOMPARE(tk::GetText(Control::InputField), std::u16string());
    QCOMPARE(tk::GetState(Control::IgnoreCaseBox), 0);
  }
};

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
