/*
 * Implements the toolkit on Qt widgets, turning their signals into a queue of plain events.
 * Everything shares the one Toolkit record behind State. Initialize comes first, then OpenWindow,
 * then the controls, because a window needs the application and a control needs the window as its
 * parent. WaitForEvent lets Qt run, hands out the oldest queued event and keeps a copy for
 * EventControl and CurrentEventType to read. AppendEntry, SelectEntry and SetText block the
 * widget's signals, so the program's own writes queue nothing.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QIcon>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QString>
#include <QToolTip>
#include <QWindow>

#include <xcb/xcb.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/toolkit/qt/escapekey.h"
#include "ui/toolkit/qt/testhooks.h"
#include "ui/toolkit/qt/textfield.h"
#include "ui/toolkit/qt/toplevelwindow.h"
#include "ui/toolkit/toolkit.h"

namespace quillora::toolkit {
namespace {

// What WaitForEvent returns for a platform message that raised no event.
constexpr std::int32_t PlatformMessage = 1;

// One queued event: the value WaitForEvent returns, with the control number and event type that go
// with it.
struct Event {
  std::int32_t value = 0;
  int control = 0;
  int type = 0;
};

// Members are destroyed in reverse order, so even without Release the window goes before the
// application that its widgets depend on.
struct Toolkit {
  std::unique_ptr<QApplication> ownedApplication;
  std::unique_ptr<TopLevelWindow> window;
  // The window owns the widgets; a QPointer turns null by itself when its widget is deleted.
  std::array<QPointer<QWidget>, 4> controls;
  std::deque<Event> pending;
  Event latest;
  std::string failure;
  EscapeKey escape;
  // Kept apart from escape because it is only a wish, read at the next Initialize.
  bool trackedEscape = false;
  std::array<int, 4> writes{};
};

Toolkit& State() {
  static Toolkit toolkit;
  return toolkit;
}

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

void Raise(std::int32_t value, int control, int type) {
  State().pending.push_back({value, control, type});
}

// Gives null for a number out of range, for a control not yet created and for one already
// destroyed, so callers need a single check.
QWidget* ControlWidget(int number) {
  if (number < 0 || number >= static_cast<int>(State().controls.size())) return nullptr;
  return State().controls[static_cast<std::size_t>(number)].data();
}

// The number is used as an index without a check and must be 0 to 3.
void Place(int number, QWidget* control, int x, int y, int width, int height) {
  control->setGeometry(x, y, width, height);
  control->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  // A child added to a window that is already visible stays hidden until it is shown itself.
  control->show();
  State().controls[static_cast<std::size_t>(number)] = control;
}

// Qt ends the process from inside QApplication's constructor when no platform plugin starts, so
// the usual cases are found before: an X11 session whose display cannot be reached. Other
// platforms are left to Qt, with the guard below as the last resort.
std::string UnreachableDisplay() {
  std::string platform;
  if (const char* chosen = std::getenv("QT_QPA_PLATFORM")) platform = chosen;
  // The variable may list several platforms or carry options; only the first name counts.
  // "xcb;wayland" gives "xcb", and a name without a separator stays whole.
  platform = platform.substr(0, platform.find_first_of(";:"));
  if (platform.empty()) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    // A Wayland session is left to Qt; without any such sign X11 is assumed and tested.
    if ((wayland && *wayland) || (session && std::string(session) == "wayland")) return {};
    platform = "xcb";
  }
  if (platform != "xcb") return {};
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool failed = xcb_connection_has_error(connection) != 0;
  // xcb_connect returns an object even when it fails, and that object has to be released too.
  xcb_disconnect(connection);
  if (!failed) return {};
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return "cannot open the window: no display (DISPLAY is not set)";
  return std::string("cannot open the window: cannot connect to the X display \"") + display + "\"";
}

// While QApplication starts, Qt's messages are held back: on success they are passed on, and
// when Qt gives up (it would abort) the program ends with one line instead of a core dump.
std::vector<std::pair<QtMsgType, QString>>& HeldMessages() {
  static std::vector<std::pair<QtMsgType, QString>> held;
  return held;
}

void HoldMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    // The first message held usually tells more than the fatal one that follows, so it is
    // preferred; only its first line is printed.
    const QString& cause = HeldMessages().empty() ? message : HeldMessages().front().second;
    const QString line = cause.section(u'\n', 0, 0);
    std::fprintf(stderr, "quillora: cannot open the window: %s\n", line.toLocal8Bit().constData());
    // Ends at once, without destructors or exit handlers, since the application is only half
    // constructed here.
    std::_Exit(1);
  }
  HeldMessages().emplace_back(type, message);
}

QApplication* StartApplication() {
  // QApplication keeps referring to argc and argv for as long as it lives, so they are static
  // rather than local.
  static int argc = 1;
  static char name[] = "quillora";
  static char* argv[] = {name, nullptr};
  const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
  auto application = std::make_unique<QApplication>(argc, argv);
  // The earlier handler must be back before the replay below, or the messages would be held again.
  qInstallMessageHandler(previous);
  // The exchange empties the store first, so a later start does not repeat these messages.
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

bool Initialize() {
  Toolkit& toolkit = State();
  toolkit.failure.clear();
  toolkit.writes = {};
  // An application that already exists is reused. One created elsewhere is not owned here, and
  // Release leaves it running.
  if (!QApplication::instance()) {
    if (std::string reason = UnreachableDisplay(); !reason.empty()) {
      toolkit.failure = std::move(reason);
      return false;
    }
    StartApplication();
  }
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillora-16.png")));
  // Lets desktops match the window to its installed entry and launcher icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quillora.Quillora"));
  QCoreApplication::setApplicationName(QGuiApplication::desktopFileName());  // X window class
  // Needs the application, so it comes after the block that may create one.
  toolkit.escape.Attach(toolkit.trackedEscape);
  return true;
}

std::string FailureReason() { return State().failure; }

std::uintptr_t OpenWindow(int, int x, int y, int clientWidth, int clientHeight,
                          std::u16string_view title, unsigned options) {
  Toolkit& toolkit = State();
  if (!QApplication::instance()) {
    toolkit.failure = "cannot open the window: the toolkit is not initialised";
    return 0;
  }
  // The customize hint switches off the default decorations, so the window asks only for those
  // named in the options.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
  if (options & TitleBar) flags |= Qt::WindowTitleHint;
  if (options & SystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (options & MinimizeButton) flags |= Qt::WindowMinimizeButtonHint;
  // Assigning here destroys a window opened earlier, together with its controls. The callback only
  // queues an event, which leaves the decision to end to the event loop.
  toolkit.window =
      std::make_unique<TopLevelWindow>(flags, [] { Raise(CloseWindowEvent, MainWindowNumber, 0); });
  TopLevelWindow& window = *toolkit.window;
  window.setWindowTitle(ToQString(title));
  window.setWindowIcon(QIcon(QStringLiteral(":/icons/quillora-16.png")));
  window.setFixedSize(clientWidth, clientHeight);
  window.setBackgroundRole(QPalette::Button);
  window.setAutoFillBackground(true);
  window.setAttribute(Qt::WA_AlwaysShowToolTips);
  window.move(x, y);
  if (options & Centred) {
    // Forces the native window into being; before that windowHandle would be null and there would
    // be no frame to ask about.
    window.winId();
    const QMargins frame = window.windowHandle()->frameMargins();
    // The client size plus the frame is what gets centred: 640 by 480 with a title bar of 30 and
    // no other border counts as 640 by 510.
    const QSize outer(clientWidth + frame.left() + frame.right(),
                      clientHeight + frame.top() + frame.bottom());
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the window's own size stands in for the screen's.
    window.move(CentredPosition(outer, screen ? screen->geometry().size() : outer));
  }
  // Holding the focus itself, the window gives it to no control when it is activated; it takes
  // no part in the tab chain, so the first Tab reaches the first control.
  window.setFocus();
  window.show();
  window.activateWindow();
  // The address serves as a handle that is not zero, which tells success from the failure above.
  return reinterpret_cast<std::uintptr_t>(toolkit.window.get());
}

void CreateDropDownList(int number, int x, int y, int width, int height, unsigned) {
  // Without a window there is no parent to own the control, so nothing is created.
  if (!State().window) return;
  auto* list = new QComboBox(State().window.get());
  list->setEditable(false);
  // Entries may be long; the fixed geometry makes measuring them all for a size hint pointless.
  list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  QObject::connect(list, &QComboBox::currentIndexChanged, list,
                   [number] { Raise(ControlEvent, number, TypeChange); });
  Place(number, list, x, y, width, height);
}

void CreateCheckBox(int number, int x, int y, int width, int height, std::u16string_view caption,
                    unsigned) {
  if (!State().window) return;
  auto* box = new QCheckBox(ToQString(caption), State().window.get());
  box->setTristate(false);
  // Unlike toggled, clicked is not emitted when the program changes the state with setChecked.
  QObject::connect(box, &QCheckBox::clicked, box,
                   [number] { Raise(ControlEvent, number, TypeClick); });
  Place(number, box, x, y, width, height);
}

void CreateTextField(int number, int x, int y, int width, int height, std::u16string_view text,
                     unsigned options) {
  if (!State().window) return;
  auto* field = new TextField(State().window.get());
  field->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab leaves the field instead of typing a tab character, which keeps the keyboard path through
  // the controls open.
  field->setTabChangesFocus(true);
  field->setVerticalScrollBarPolicy((options & VerticalScrollBar) ? Qt::ScrollBarAlwaysOn
                                                                  : Qt::ScrollBarAlwaysOff);
  field->setHorizontalScrollBarPolicy((options & HorizontalScrollBar) ? Qt::ScrollBarAlwaysOn
                                                                      : Qt::ScrollBarAlwaysOff);
  // Done before the connection below, so the initial text raises no change event.
  field->ReplaceContent(ToQString(text));
  QObject::connect(field, &QPlainTextEdit::textChanged, field,
                   [number] { Raise(ControlEvent, number, TypeChange); });
  Place(number, field, x, y, width, height);
}

void AttachToolTip(int number, std::u16string_view tip) {
  if (QWidget* control = ControlWidget(number)) control->setToolTip(ToQString(tip));
}

void AppendEntry(int number, int position, std::u16string_view text) {
  auto* list = qobject_cast<QComboBox*>(ControlWidget(number));
  // -1 means the end of the list; anything lower is refused.
  if (!list || position < -1) return;
  // The first entry added to an empty list becomes the current one, which would otherwise raise a
  // change event.
  const QSignalBlocker blocker(list);
  // A position past the end appends: position 5 in a list of three makes the fourth entry, with
  // index 3.
  if (position == -1 || position >= list->count()) {
    list->addItem(ToQString(text));
  } else {
    list->insertItem(position, ToQString(text));
  }
}

void SelectEntry(int number, int index) {
  auto* list = qobject_cast<QComboBox*>(ControlWidget(number));
  // An index outside the list keeps the present selection instead of clearing it.
  if (!list || index < 0 || index >= list->count()) return;
  const QSignalBlocker blocker(list);
  list->setCurrentIndex(index);
}

std::u16string GetText(int number) {
  QWidget* control = ControlWidget(number);
  if (auto* field = qobject_cast<TextField*>(control)) return field->Content().toStdU16String();
  if (auto* list = qobject_cast<QComboBox*>(control)) {
    // An index of -1 means that nothing is selected, which reads as empty text.
    return list->currentIndex() < 0 ? std::u16string() : list->currentText().toStdU16String();
  }
  if (auto* box = qobject_cast<QCheckBox*>(control)) return box->text().toStdU16String();
  return {};
}

int GetState(int number) {
  auto* box = qobject_cast<QCheckBox*>(ControlWidget(number));
  return box && box->isChecked() ? 1 : 0;
}

void SetText(int number, std::u16string_view text) {
  QWidget* control = ControlWidget(number);
  if (!control) return;
  // Counts calls for an existing control, whether or not the text differs, and also for a list,
  // which the branches below leave unchanged.
  ++State().writes[static_cast<std::size_t>(number)];
  const QSignalBlocker blocker(control);
  if (auto* field = qobject_cast<TextField*>(control)) {
    field->ReplaceContent(ToQString(text));
  } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
    box->setText(ToQString(text));
  }
}

std::int32_t WaitForEvent() {
  Toolkit& toolkit = State();
  // One run of Qt may queue several events. They are handed out one per call, and Qt runs again
  // only when the queue is empty.
  if (toolkit.pending.empty() && QCoreApplication::instance()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  // Qt handled something that concerns no control, such as a repaint; returning lets the caller's
  // loop take its turn all the same.
  if (toolkit.pending.empty()) return PlatformMessage;
  // Stays in place until the next event is taken, so a PlatformMessage leaves the previous control
  // and type readable.
  toolkit.latest = toolkit.pending.front();
  toolkit.pending.pop_front();
  return toolkit.latest.value;
}

int EventControl() { return State().latest.control; }

int CurrentEventType() { return State().latest.type; }

std::uint16_t EscapeKeyState() { return State().escape.Down() ? 0x8000 : 0; }

void DestroyToolTip() {
  if (!QApplication::instance()) return;
  QToolTip::hideText();
  for (const QPointer<QWidget>& control : State().controls) {
    if (control) control->setToolTip(QString());
  }
}

void DestroyWindow() {
  Toolkit& toolkit = State();
  // Deletes the controls too, as children of the window.
  toolkit.window.reset();
  toolkit.controls = {};
}

void Release() {
  Toolkit& toolkit = State();
  // Comes before the application is destroyed, because the event filter may be installed on it.
  toolkit.escape.Detach();
  // Events left over from the old window must not reach a later one.
  toolkit.pending.clear();
  toolkit.latest = {};
  toolkit.ownedApplication.reset();
}

namespace testing {

QWidget* Window() { return State().window.get(); }
QWidget* Control(int number) { return ControlWidget(number); }
std::size_t PendingEvents() { return State().pending.size(); }
int Writes(int number) {
  if (number < 0 || number >= static_cast<int>(State().writes.size())) return 0;
  return State().writes[static_cast<std::size_t>(number)];
}
// Has no effect on a running toolkit; Initialize reads the flag when it attaches the key.
void UseTrackedEscapeKey(bool tracked) { State().trackedEscape = tracked; }
bool EscapeKeyFromServer() { return State().escape.UsesServerQuery(); }

}  // namespace testing
}  // namespace quillora::toolkit
