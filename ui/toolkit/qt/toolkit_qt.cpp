#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QIcon>
#include <QImageReader>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QSignalBlocker>
#include <QString>
#include <QStyle>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/toolkit/qt/accessibility.h"
#include "ui/toolkit/qt/entrymodel.h"
#include "ui/toolkit/qt/textfield.h"
#include "ui/toolkit/qt/toolkitstate.h"
#include "ui/toolkit/qt/toplevelwindow.h"
#include "ui/toolkit/toolkit.h"

namespace quillora::toolkit {

using qt::EntryModel;
using qt::PlatformMessage;
using qt::State;
using qt::Toolkit;

namespace {

// Unit for unit: QString::fromUtf16 would drop a leading U+FEFF as a byte-order mark.
QString ToQString(std::u16string_view text) {
  return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

// A count past what a text can hold reaches to its end.
qsizetype ToSize(std::size_t count) {
  // ToEnd is the largest std::size_t and a plain cast would make it -1; the cap turns it into
  // 2147483647, while a count such as 12 passes unchanged.
  return static_cast<qsizetype>(std::min<std::size_t>(count, std::numeric_limits<int>::max()));
}

// A list that opens as a menu over its box first measures every entry for the menu's width
// (at each opening, as many entries as the template has lines); one that drops down below its
// box is as wide as the box and measures only the rows it shows.
class DropDownStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

EntryModel* Entries(QWidget* control) {
  auto* list = qobject_cast<QComboBox*>(control);
  return list ? dynamic_cast<EntryModel*>(list->model()) : nullptr;
}

void Raise(Event value, Control control = NoControl, EventType type = NoType) {
  State().events.Raise(value, control, type);
}

using qt::ControlWidget;

// One control per number: a second creation under a number in use is ignored.
bool CanCreate(Control number) { return State().window && ControlWidget(number) == nullptr; }

// The parent window owns the control; the map only watches it through a QPointer, which turns null
// when the widget is deleted. The explicit show() is needed because a child added to a window
// already on show stays hidden otherwise.
void Place(Control number, QWidget* control, Rect bounds) {
  control->setGeometry(bounds.x, bounds.y, bounds.width, bounds.height);
  control->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  control->show();
  State().controls[number] = control;
}

// While QApplication starts, Qt's messages are held back: on success they are passed on, and
// when Qt gives up (it would abort, for instance when no display can be reached) the program
// ends with one line instead of a core dump.
std::vector<std::pair<QtMsgType, QString>>& HeldMessages() {
  static std::vector<std::pair<QtMsgType, QString>> held;
  return held;
}

void HoldMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // The first message held usually tells the cause, with the fatal one following from it, so the
  // fatal text is used only when nothing came before. Of a cause "a\nb" only "a" is printed.
  if (type == QtFatalMsg) {
    const QString& cause = HeldMessages().empty() ? message : HeldMessages().front().second;
    const QString line = cause.section(u'\n', 0, 0).trimmed();
    std::fprintf(stderr, "%s: cannot open the window: %s\n", State().name.c_str(),
                 line.toLocal8Bit().constData());
    // Returning from a fatal message would let Qt abort. _Exit also skips static destructors and
    // exit handlers, which would otherwise run while the QApplication is half built.
    std::_Exit(1);
  }
  HeldMessages().emplace_back(type, message);
}

// QApplication keeps references to argc and argv for its whole life, so they and the name's buffer
// are static. argv needs writable characters and a closing null pointer, hence the string copy and
// the second element.
QApplication* StartApplication() {
  static int argc = 1;
  static std::string name;
  static char* argv[] = {nullptr, nullptr};
  name = State().name;
  argv[0] = name.data();
  const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
  auto application = std::make_unique<QApplication>(argc, argv);
  // The former handler must be back before the held messages are replayed. The exchange empties
  // the list as well, so a later start does not report them again.
  qInstallMessageHandler(previous);
  for (const auto& [type, message] : std::exchange(HeldMessages(), {})) {
    if (previous) {
      previous(type, QMessageLogContext(), message);
    } else {
      std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
  }
  State().ownedApplication = std::move(application);
  return State().ownedApplication.get();
}

}  // namespace

bool Initialize(const Application& application) {
  Toolkit& toolkit = State();
  toolkit.failure.clear();
  toolkit.name = application.name;
  if (!QApplication::instance()) StartApplication();
  if (!toolkit.windowAccessible) {
    QAccessible::installFactory(AccessibleFor);
    toolkit.windowAccessible = true;
  }
  // Resource icons are compiled in under their number, as on Windows. Read as a PNG picture
  // alone: an icon made from a file name asks the MIME database for its type, and a reader left
  // to guess loads every image plugin, which the idle program would then hold.
  QImageReader icon(QStringLiteral(":/icons/%1").arg(application.icon), "png");
  icon.setAutoDetectImageFormat(false);
  toolkit.icon = QIcon(QPixmap::fromImage(icon.read()));
  QApplication::setWindowIcon(toolkit.icon);
  QGuiApplication::setDesktopFileName(ToQString(application.desktopId));
  // The X window class, which docks match against the desktop entry.
  QCoreApplication::setApplicationName(QGuiApplication::desktopFileName());
  toolkit.escape.Attach(false);
  return true;
}

std::string FailureReason() { return State().failure; }

bool OpenWindow(Rect bounds, std::u16string_view title, WindowOptions options) {
  Toolkit& toolkit = State();
  if (!QApplication::instance()) {
    toolkit.failure = "cannot open the window: the toolkit is not initialised";
    return false;
  }
  // CustomizeWindowHint switches off Qt's default decorations, so the window asks only for those
  // added below. TitleBar with SystemMenu, for instance, gives a title and a close button but no
  // minimise button.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
  if (options.Has(WindowOption::TitleBar)) flags |= Qt::WindowTitleHint;
  if (options.Has(WindowOption::SystemMenu)) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  }
  if (options.Has(WindowOption::MinimizeButton)) flags |= Qt::WindowMinimizeButtonHint;
  // The callback only queues an event. If a window is already open, this assignment deletes it
  // with its controls; their map entries then read as null and CanCreate accepts their numbers
  // again.
  toolkit.window = std::make_unique<TopLevelWindow>(flags, [] { Raise(Event::CloseWindowEvent); });
  TopLevelWindow& window = *toolkit.window;
  window.setWindowTitle(ToQString(title));
  window.setWindowIcon(toolkit.icon);
  window.setFixedSize(bounds.width, bounds.height);
  window.setBackgroundRole(QPalette::Button);
  window.setAutoFillBackground(true);
  // Shows tool tips even while the window is inactive.
  window.setAttribute(Qt::WA_AlwaysShowToolTips);
  window.move(bounds.x, bounds.y);
  if (options.Has(WindowOption::Centred)) {
    // Creates the native window now; until then windowHandle() is null.
    window.winId();
    const QMargins frame = window.windowHandle()->frameMargins();
    // move() places the frame, not the client area, so the frame counts in the size. A 400 by 300
    // client area with margins of 1 left, right and below and 30 above is 402 by 331; on a 1920 by
    // 1080 screen it goes to (759, 374). Without a screen, `outer` stands in for it and the result
    // is (0, 0).
    const QSize outer(bounds.width + frame.left() + frame.right(),
                      bounds.height + frame.top() + frame.bottom());
    const QScreen* screen = QGuiApplication::primaryScreen();
    window.move(CentredPosition(outer, screen ? screen->geometry().size() : outer));
  }
  // Holding the focus itself, the window gives it to no control when it is activated; it takes
  // no part in the tab chain, so the first Tab reaches the first control.
  window.setFocus();
  window.show();
  window.activateWindow();
  return true;
}

void CreateDropDownList(Control number, Rect bounds) {
  if (!CanCreate(number)) return;
  auto* list = new QComboBox(State().window.get());
  list->setEditable(false);
  list->setModel(new EntryModel(list));
  auto* style = new DropDownStyle;
  style->setParent(list);
  list->setStyle(style);
  // Entries may be long; the fixed geometry makes measuring them all for a size hint pointless.
  list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // One row's height for all: an open list lays out the rows it shows, not every entry.
  if (auto* rows = qobject_cast<QListView*>(list->view())) rows->setUniformItemSizes(true);
  QObject::connect(list, &QComboBox::currentIndexChanged, list,
                   [number] { Raise(Event::ControlEvent, number, EventType::TypeChange); });
  Place(number, list, bounds);
}

void CreateCheckBox(Control number, Rect bounds, std::u16string_view caption) {
  if (!CanCreate(number)) return;
  auto* box = new QCheckBox(ToQString(caption), State().window.get());
  box->setTristate(false);
  // `clicked` comes from the user's action, not from setChecked, unlike `toggled`.
  QObject::connect(box, &QCheckBox::clicked, box,
                   [number] { Raise(Event::ControlEvent, number, EventType::TypeClick); });
  Place(number, box, bounds);
}

void CreateTextField(Control number, Rect bounds, std::u16string_view text, FieldOptions options) {
  if (!CanCreate(number)) return;
  auto* field = new TextField(State().window.get());
  field->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab leaves the field instead of typing a tab character.
  field->setTabChangesFocus(true);
  field->setVerticalScrollBarPolicy(
      options.Has(FieldOption::VerticalScrollBar) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  field->setHorizontalScrollBarPolicy(options.Has(FieldOption::HorizontalScrollBar)
                                          ? Qt::ScrollBarAlwaysOn
                                          : Qt::ScrollBarAlwaysOff);
  // Filled before the signal is connected, so the initial text raises no event.
  field->ReplaceContent(ToQString(text));
  QObject::connect(field, &QPlainTextEdit::textChanged, field,
                   [number] { Raise(Event::ControlEvent, number, EventType::TypeChange); });
  Place(number, field, bounds);
}

void SetAccessibleName(Control number, std::u16string_view name) {
  if (QWidget* control = ControlWidget(number)) control->setAccessibleName(ToQString(name));
}

void AttachToolTip(Control number, std::u16string_view tip) {
  if (QWidget* control = ControlWidget(number)) {
    control->setToolTip(ToQString(tip));
    control->setAccessibleDescription(ToQString(tip));
  }
}

void AppendEntry(Control number, int position, std::u16string_view text) {
  auto* list = qobject_cast<QComboBox*>(ControlWidget(number));
  EntryModel* entries = Entries(list);
  if (!entries || position < -1) return;
  const QSignalBlocker blocker(list);
  const bool wasEmpty = list->count() == 0;
  entries->Insert(position == -1 ? entries->Size() : static_cast<std::size_t>(position), text);
  // A combo box selects its first entry by itself; only SelectEntry selects here.
  if (wasEmpty) list->setCurrentIndex(-1);
}

void SetEntries(Control number, std::vector<std::u16string_view> texts) {
  auto* list = qobject_cast<QComboBox*>(ControlWidget(number));
  EntryModel* entries = Entries(list);
  if (!entries) return;
  const QSignalBlocker blocker(list);
  entries->Assign(std::move(texts));
  list->setCurrentIndex(-1);
}

void SelectEntry(Control number, int index) {
  auto* list = qobject_cast<QComboBox*>(ControlWidget(number));
  // The range check matters for -1 too, which Qt would take as "select nothing".
  if (!list || index < 0 || index >= list->count()) return;
  const QSignalBlocker blocker(list);
  list->setCurrentIndex(index);
}

std::u16string GetText(Control number) {
  QWidget* control = ControlWidget(number);
  if (auto* field = qobject_cast<TextField*>(control)) return field->Content().toStdU16String();
  if (qobject_cast<QComboBox*>(control)) return std::u16string(SelectedEntry(number));
  if (auto* box = qobject_cast<QCheckBox*>(control)) return box->text().toStdU16String();
  return {};
}

std::u16string_view SelectedEntry(Control number) {
  auto* list = qobject_cast<QComboBox*>(ControlWidget(number));
  const EntryModel* entries = Entries(list);
  if (!entries || list->currentIndex() < 0) return {};
  return entries->Entry(static_cast<std::size_t>(list->currentIndex()));
}

int GetState(Control number) {
  auto* box = qobject_cast<QCheckBox*>(ControlWidget(number));
  return box && box->isChecked() ? 1 : 0;
}

void SetText(Control number, std::u16string_view text) {
  QWidget* control = ControlWidget(number);
  if (!control) return;
  const QSignalBlocker blocker(control);
  if (auto* field = qobject_cast<TextField*>(control)) {
    field->ReplaceContent(ToQString(text));
  } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
    box->setText(ToQString(text));
  }
}

TextChange TakeChange(Control number) {
  auto* field = qobject_cast<TextField*>(ControlWidget(number));
  return field ? field->TakeChange() : TextChange{};
}

std::u16string GetText(Control number, std::size_t start, std::size_t count) {
  auto* field = qobject_cast<TextField*>(ControlWidget(number));
  if (!field) return {};
  return field->Span(ToSize(start), ToSize(count)).toStdU16String();
}

void ReplaceText(Control number, std::size_t start, std::size_t count, std::u16string_view text) {
  auto* field = qobject_cast<TextField*>(ControlWidget(number));
  if (!field) return;
  const QSignalBlocker blocker(field);
  field->ReplaceSpan(ToSize(start), ToSize(count), ToQString(text));
}

Event WaitForEvent() {
  Toolkit& toolkit = State();
  if (toolkit.events.Empty() && QCoreApplication::instance()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return toolkit.events.Empty() ? PlatformMessage : toolkit.events.TakeOldest();
}

Control EventControl() { return State().events.CurrentControl(); }

EventType CurrentEventType() { return State().events.CurrentType(); }

bool EscapeHeld() { return State().escape.Down(); }

void DestroyToolTip() {
  if (!QApplication::instance()) return;
  QToolTip::hideText();
  // Clearing the texts keeps a tip from showing again; the accessible descriptions AttachToolTip
  // set remain.
  for (const auto& [number, control] : State().controls) {
    if (control) control->setToolTip(QString());
  }
}

void DestroyWindow() {
  Toolkit& toolkit = State();
  // Deletes the controls too, as children of the window. Events already queued stay until Release
  // clears them.
  toolkit.window.reset();
  toolkit.controls.clear();
}

void Release() {
  Toolkit& toolkit = State();
  toolkit.escape.Detach();
  toolkit.events.Clear();
  toolkit.ownedApplication.reset();
}

namespace qt {

Toolkit& State() {
  // Built on first use. Members are destroyed in reverse order of declaration, so at exit a window
  // still open goes before the application; keep that order in the struct.
  static Toolkit toolkit;
  return toolkit;
}

QWidget* ControlWidget(Control number) {
  // find, unlike operator[], adds no entry for an unknown number.
  const auto found = State().controls.find(number);
  return found == State().controls.end() ? nullptr : found->second.data();
}

}  // namespace qt
}  // namespace quillora::toolkit
