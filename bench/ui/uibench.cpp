// Keystroke to shown result in the real widgets, and start-up and idle memory against a bare
// Qt window. The widgets run offscreen in this process; start-up and memory are measured on
// programs started under a private Xvfb server.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QWindow>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "alphabets/builtinalphabets.h"
#include "bench/common/ratioreporter.h"
#include "engine/applyalphabet.h"
#include "ui/eventloop.h"
#include "ui/refreshresult.h"
#include "ui/shutdown.h"
#include "ui/startup.h"
#include "ui/toolkit/qt/testing/testhooks.h"
#include "ui/toolkit/toolkit.h"

extern char** environ;

namespace {

namespace tk = quillora::toolkit;
using quillora::toolkit::Control;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t KB = 1024;

// Prose with capitals and small letters; `lineLength` 0 makes one line.
QString Prose(std::int64_t characters, int lineLength) {
  static constexpr char16_t Words[][8] = {u"The",  u"quick", u"brown", u"fox",   u"Jumps", u"over",
                                          u"the",  u"lazy",  u"Dog",   u"while", u"Seven", u"wise",
                                          u"Owls", u"sing",  u"of",    u"Rain"};
  QString text;
  text.reserve(characters);
  int column = 0;
  for (std::size_t k = 0; text.size() < characters; ++k) {
    const QString word = QString::fromUtf16(Words[(k * 7 + k / 16) % 16]);
    if (lineLength > 0 && column + word.size() + 1 >= lineLength) {
      text += u'\n';
      column = 0;
    } else if (k > 0) {
      text += u' ';
      ++column;
    }
    text += word;
    column += static_cast<int>(word.size());
  }
  text.truncate(characters);
  return text;
}

QPlainTextEdit* Field(Control number) {
  return qobject_cast<QPlainTextEdit*>(tk::testing::NativeControl(number));
}

void SendKey(QWidget* target, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

void HandleRaisedEvents() {
  while (tk::testing::PendingEvents() > 0) quillora::ui::HandleEvent(tk::WaitForEvent());
}

void Show(QPlainTextEdit* field) { field->viewport()->repaint(); }

// Paints what the widgets marked as changed, as the event loop does next: the time until a
// change shows, not the time to paint everything again.
void ShowWhatChanged() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

// Painting does nothing until the window system has exposed the window.
void WaitUntilExposed(QWidget* widget) {
  // Only a top-level widget has a window of its own.
  const QWindow* window = widget->window()->windowHandle();
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (!(window && window->isExposed()) && Clock::now() < end) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
}

// Makes `widget`'s window the active one and gives `widget` the keyboard focus, as a user's
// field has while typing; a bare field's window shown in between takes both away.
void FocusInActiveWindow(QWidget* widget) {
  widget->activateWindow();
  widget->setFocus();
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (!(widget->isActiveWindow() && widget->hasFocus()) && Clock::now() < end) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
}

// What the result field shows for `input` with the selected alphabet and case flag.
QString Outcome(const QString& input) {
  return QString::fromStdU16String(
      quillora::ApplyAlphabet(tk::GetText(Control::AlphabetSelector), input.toStdU16String(),
                              tk::GetState(Control::IgnoreCaseBox) != 0));
}

// The same refresh with the result written by Qt's setPlainText, the obvious way.
void RefreshWithSetPlainText() {
  while (tk::testing::PendingEvents() > 0) tk::WaitForEvent();
  QPlainTextEdit* result = Field(Control::ResultField);
  const QSignalBlocker blocker(result);
  result->setPlainText(Outcome(QString::fromStdU16String(tk::GetText(Control::InputField))));
}

// One character typed at the end of the input until the result field shows the new outcome.
void BM_Keystroke(benchmark::State& state, std::int64_t characters, int lineLength,
                  bool withSetPlainText) {
  QPlainTextEdit* input = Field(Control::InputField);
  QPlainTextEdit* result = Field(Control::ResultField);
  tk::SetText(Control::InputField, Prose(characters, lineLength).toStdU16String());
  quillora::ui::RefreshResult();
  WaitUntilExposed(input);
  FocusInActiveWindow(input);
  if (!input->hasFocus()) return state.SkipWithError("the input field did not get the focus");
  input->moveCursor(QTextCursor::End);
  input->ensureCursorVisible();
  // The result shows the same place, so that its change is painted too.
  result->moveCursor(QTextCursor::End);
  result->ensureCursorVisible();
  Show(input);
  Show(result);
  for (auto _ : state) {
    SendKey(input, Qt::Key_A, QStringLiteral("A"));
    withSetPlainText ? RefreshWithSetPlainText() : HandleRaisedEvents();
    ShowWhatChanged();
    state.PauseTiming();
    SendKey(input, Qt::Key_Backspace, QString());
    withSetPlainText ? RefreshWithSetPlainText() : HandleRaisedEvents();
    ShowWhatChanged();
    state.ResumeTiming();
  }
  const std::u16string expected = quillora::ApplyAlphabet(
      tk::GetText(Control::AlphabetSelector), tk::GetText(Control::InputField),
      tk::GetState(Control::IgnoreCaseBox) != 0);
  if (tk::GetText(Control::ResultField) != expected) state.SkipWithError("result differs");
  state.SetBytesProcessed(state.iterations() * characters);
}

// A field like the program's two, alone, holding `text`.
struct BareField {
  explicit BareField(QWidget* parent = nullptr) : field(parent) {
    field.setLineWrapMode(QPlainTextEdit::NoWrap);
    field.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    field.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    field.setFixedSize(640, 230);
    field.show();
  }
  QPlainTextEdit field;
};

// Two bare fields where the program has its input and result, in a window of its size.
struct BarePair {
  BarePair() : input(&window), result(&window) {
    window.setFixedSize(640, 480);
    result.field.move(0, 250);
    window.show();
    WaitUntilExposed(&window);
  }
  QWidget window;
  BareField input;
  BareField result;
};

// The floor of a keystroke: the same key typed at the end of the same text in a bare field.
void BM_BareKeystroke(benchmark::State& state, std::int64_t characters, int lineLength) {
  BareField bare;
  QPlainTextEdit& field = bare.field;
  field.setPlainText(Prose(characters, lineLength));
  WaitUntilExposed(&field);
  FocusInActiveWindow(&field);
  if (!field.hasFocus()) return state.SkipWithError("the bare field did not get the focus");
  field.moveCursor(QTextCursor::End);
  field.ensureCursorVisible();
  Show(&field);
  for (auto _ : state) {
    SendKey(&field, Qt::Key_A, QStringLiteral("A"));
    ShowWhatChanged();
    state.PauseTiming();
    SendKey(&field, Qt::Key_Backspace, QString());
    ShowWhatChanged();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * characters);
}

// What the toolkit alone needs for what a keystroke shows: the key in a bare field and the
// same edit, its outcome, at the end of a second bare field that holds the outcome text.
void BM_BarePairKeystroke(benchmark::State& state, std::int64_t characters) {
  BarePair pair;
  BareField& input = pair.input;
  BareField& result = pair.result;
  const QString text = Prose(characters, 80);
  input.field.setPlainText(text);
  result.field.setPlainText(Outcome(text));
  const QString outcome = Outcome(QStringLiteral("A"));
  FocusInActiveWindow(&input.field);
  for (QPlainTextEdit* field : {&input.field, &result.field}) {
    field->moveCursor(QTextCursor::End);
    field->ensureCursorVisible();
    Show(field);
  }
  QTextCursor end(result.field.document());
  for (auto _ : state) {
    SendKey(&input.field, Qt::Key_A, QStringLiteral("A"));
    end.movePosition(QTextCursor::End);
    end.insertText(outcome);
    ShowWhatChanged();
    state.PauseTiming();
    SendKey(&input.field, Qt::Key_Backspace, QString());
    end.deletePreviousChar();
    ShowWhatChanged();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * characters);
}

// Ctrl+V of `characters` of prose into the empty input, until both fields show it.
void BM_Paste(benchmark::State& state, std::int64_t characters) {
  QPlainTextEdit* input = Field(Control::InputField);
  QPlainTextEdit* result = Field(Control::ResultField);
  QGuiApplication::clipboard()->setText(Prose(characters, 80));
  WaitUntilExposed(input);
  for (auto _ : state) {
    state.PauseTiming();
    tk::SetText(Control::InputField, u"");
    quillora::ui::RefreshResult();
    FocusInActiveWindow(input);
    Show(input);
    Show(result);
    ShowWhatChanged();
    state.ResumeTiming();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(input, &press);
    HandleRaisedEvents();
    ShowWhatChanged();
  }
  const std::u16string expected = quillora::ApplyAlphabet(
      tk::GetText(Control::AlphabetSelector), tk::GetText(Control::InputField),
      tk::GetState(Control::IgnoreCaseBox) != 0);
  if (tk::GetText(Control::InputField).size() != static_cast<std::size_t>(characters) ||
      tk::GetText(Control::ResultField) != expected) {
    state.SkipWithError("result differs");
  }
  state.SetBytesProcessed(state.iterations() * characters);
}

// The floor of a paste: a bare pair of fields given the text and its outcome.
void BM_BarePairGivenTexts(benchmark::State& state, std::int64_t characters) {
  BarePair pair;
  BareField& input = pair.input;
  BareField& result = pair.result;
  const QString text = Prose(characters, 80);
  const QString outcome = Outcome(text);
  for (auto _ : state) {
    state.PauseTiming();
    input.field.clear();
    result.field.clear();
    Show(&input.field);
    Show(&result.field);
    ShowWhatChanged();
    state.ResumeTiming();
    input.field.setPlainText(text);
    result.field.setPlainText(outcome);
    ShowWhatChanged();
  }
  state.SetBytesProcessed(state.iterations() * characters);
}

// Qt's own way to show a whole new text in a field of the same kind.
void BM_SetPlainText(benchmark::State& state, std::int64_t characters, int lineLength) {
  QPlainTextEdit field;
  field.setLineWrapMode(QPlainTextEdit::NoWrap);
  field.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  field.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  field.setFixedSize(640, 230);
  field.show();
  const QString input = Prose(characters, lineLength);
  const QString texts[2] = {Outcome(input), Outcome(input + QStringLiteral("A"))};
  WaitUntilExposed(&field);
  int k = 0;
  for (auto _ : state) {
    field.setPlainText(texts[k ^= 1]);
    ShowWhatChanged();
  }
}

// A busy 60 Hz frame, the yardstick for "within one frame".
void BM_OneFrame(benchmark::State& state) {
  for (auto _ : state) {
    const auto end = Clock::now() + std::chrono::microseconds(16667);
    while (Clock::now() < end) {
    }
  }
}

// A private X server for the programs whose start-up is measured.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args{"Xvfb", "-displayfd",  fd,          "-screen",
                                  "0",    "1024x768x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int failed = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed) {
      pid = 0;
      close(fds[0]);
      return;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    // The number comes once the server listens; wait until it also takes a client.
    for (int attempt = 0; attempt < 100; ++attempt) {
      xcb_connection_t* connection = xcb_connect((":" + number).c_str(), nullptr);
      const bool ready = !xcb_connection_has_error(connection);
      xcb_disconnect(connection);
      if (ready) {
        display = ":" + number;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~XServer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  std::string display;

 private:
  pid_t pid = 0;
};

XServer& Server() {
  static XServer server;
  return server;
}

struct Started {
  pid_t pid = 0;
  double seconds = 0;
  std::string failure;  // why no time was taken
};

// Starts `program` on the private server and waits until a window of its is mapped, or with
// `untilAnswer` until the program then answers a ping sent to that window: the first event
// it handles once its start-up work is done, as a key would be.
Started StartAndWaitForWindow(const char* program, const std::string& folder,
                              bool untilAnswer = false) {
  Started started;
  xcb_connection_t* connection = xcb_connect(Server().display.c_str(), nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    started.failure = "cannot connect to the private X server";
    return started;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  // The map of a top-level window, and a ping's answer, which goes to the root window.
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
  const auto atom = [connection](const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
  };
  const xcb_atom_t protocols = atom("WM_PROTOCOLS");
  const xcb_atom_t ping = atom("_NET_WM_PING");
  // A round trip, so the server applies the mask before the program starts.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

  std::vector<std::string> environment{"DISPLAY=" + Server().display, "QT_QPA_PLATFORM=xcb",
                                       "ASAN_OPTIONS=detect_leaks=0"};
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
        text.rfind("WAYLAND_DISPLAY=", 0) != 0) {
      environment.push_back(text);
    }
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string name = program;
  char* argv[] = {name.data(), nullptr};

  // The program's messages go to a file, to say why it showed nothing.
  const std::string errors = folder + "/stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string previous = QDir::currentPath().toStdString();
  if (chdir(folder.c_str()) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    xcb_disconnect(connection);
    started.failure = "cannot enter " + folder;
    return started;
  }
  const auto begin = Clock::now();
  if (posix_spawn(&started.pid, program, &actions, nullptr, argv, envp.data()) != 0) {
    started.pid = 0;
    started.failure = "cannot start it";
  }
  posix_spawn_file_actions_destroy(&actions);
  if (chdir(previous.c_str()) != 0) std::perror("chdir");
  // Bounded: a program that ends or never maps a window gives no time.
  const auto deadline = begin + std::chrono::seconds(30);
  pollfd server{xcb_get_file_descriptor(connection), POLLIN, 0};
  xcb_window_t mapped = 0;
  while (started.pid > 0 && started.seconds == 0) {
    // Every event already read, then the X connection waited on: a map that came while the
    // program was looked at is never missed.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      const int type = event->response_type & 0x7f;
      if (type == XCB_MAP_NOTIFY && !mapped) {
        mapped = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
        if (untilAnswer) {
          xcb_client_message_event_t message{};
          message.response_type = XCB_CLIENT_MESSAGE;
          message.format = 32;
          message.window = mapped;
          message.type = protocols;
          message.data.data32[0] = ping;
          message.data.data32[1] = XCB_CURRENT_TIME;
          message.data.data32[2] = mapped;
          xcb_send_event(connection, 0, mapped, XCB_EVENT_MASK_NO_EVENT,
                         reinterpret_cast<const char*>(&message));
          xcb_flush(connection);
        }
      }
      const bool answered =
          type == XCB_CLIENT_MESSAGE &&
          reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] == ping &&
          reinterpret_cast<xcb_client_message_event_t*>(event)->window == root;
      if (started.seconds == 0 && mapped && (!untilAnswer || answered)) {
        started.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
      }
      std::free(event);
    }
    if (started.seconds > 0) break;
    if (xcb_connection_has_error(connection)) {
      started.failure = "the connection to the X server broke";
      break;
    }
    int status = 0;
    if (waitpid(started.pid, &status, WNOHANG) == started.pid) {
      started.pid = 0;
      std::ifstream said(errors);
      std::string line;
      std::getline(said, line);
      started.failure = "it ended (status " + std::to_string(status) + ") before showing a window" +
                        (line.empty() ? std::string() : ": " + line);
      break;
    }
    if (Clock::now() >= deadline) {
      started.failure = "it showed no window within 30 s";
      break;
    }
    poll(&server, 1, 100);
  }
  xcb_disconnect(connection);
  return started;
}

void Stop(pid_t pid);

// A start that shows no window is tried once more, with the reason on standard error, so
// that one slow start on a busy machine does not cost the whole row.
Started StartWithOneRetry(const char* program, const std::string& folder,
                          bool untilAnswer = false) {
  Started started = StartAndWaitForWindow(program, folder, untilAnswer);
  if (started.seconds > 0) return started;
  Stop(started.pid);
  std::fprintf(stderr, "start-up of %s: %s; trying once more\n", program, started.failure.c_str());
  started = StartAndWaitForWindow(program, folder, untilAnswer);
  if (started.seconds <= 0) Stop(std::exchange(started.pid, 0));
  return started;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// A template of one alphabet: `units` units of a letter far from the basic Latin ones.
void WriteOneLineTemplate(const QString& folder, std::int64_t units) {
  std::ofstream file((folder + "/template.txt").toStdString(), std::ios::binary);
  const std::string bytes = "\xff\xfe";
  std::string line;
  line.reserve(static_cast<std::size_t>(units) * 2);
  for (std::int64_t i = 0; i < units; ++i) line += "\xb6\x24";
  file << bytes << line;
}

// `templateUnits` 0 starts without a template.
void BM_StartUp(benchmark::State& state, const char* program, std::int64_t templateUnits) {
  if (Server().display.empty()) return state.SkipWithError("no Xvfb");
  QTemporaryDir folder;
  if (templateUnits > 0) WriteOneLineTemplate(folder.path(), templateUnits);
  for (auto _ : state) {
    const Started started = StartWithOneRetry(program, folder.path().toStdString());
    if (started.seconds <= 0) {
      return state.SkipWithError(("no window appeared twice: " + started.failure).c_str());
    }
    state.SetIterationTime(started.seconds);
    Stop(started.pid);
  }
}

// `count` distinct lines of `units` code units each, drawn from letters of many scripts,
// mathematical letters above U+FFFF and emoji, as a template.
void WriteManyLongEntriesTemplate(const QString& folder, int count, int units) {
  static constexpr char32_t Ranges[][2] = {
      {0x41, 0x5A},       {0x3B1, 0x3C9},     {0x430, 0x44F},    {0x5D0, 0x5EA},   {0x627, 0x64A},
      {0x915, 0x939},     {0xE01, 0xE2E},     {0x3041, 0x3096},  {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3},
      {0x1D400, 0x1D6A3}, {0x1F300, 0x1F5FF}, {0x1F600, 0x1F64F}};
  std::uint32_t seed = 26224;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % below;
  };
  std::string bytes = "\xff\xfe";
  const auto put = [&bytes](char16_t unit) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  };
  for (int line = 0; line < count; ++line) {
    for (int length = 0; length < units;) {
      const auto& range = Ranges[next(std::size(Ranges))];
      const char32_t point = range[0] + next(range[1] - range[0] + 1);
      if (point <= 0xFFFF) {
        put(static_cast<char16_t>(point));
        ++length;
      } else if (length + 2 <= units) {
        put(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
        put(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
        length += 2;
      }
    }
    put(u'\r');
    put(u'\n');
  }
  std::ofstream((folder + "/template.txt").toStdString(), std::ios::binary) << bytes;
}

// Start-up to the first event handled, with the built-ins, with `count` long entries, or
// (`count` -1) with one alphabet of 32M units, a file of the same order of size.
void BM_FirstAnswer(benchmark::State& state, int count) {
  if (Server().display.empty()) return state.SkipWithError("no Xvfb");
  QTemporaryDir folder;
  if (count > 0) WriteManyLongEntriesTemplate(folder.path(), count, 1100);
  if (count < 0) WriteOneLineTemplate(folder.path(), 32 * 1024 * 1024 - 1);
  for (auto _ : state) {
    const Started started = StartWithOneRetry(QUILLORA_PROGRAM, folder.path().toStdString(), true);
    if (started.seconds <= 0) {
      return state.SkipWithError(("no answer twice: " + started.failure).c_str());
    }
    state.SetIterationTime(started.seconds);
    Stop(started.pid);
  }
}

// Resident memory once the window shows and the program waits; reported as time (1 KiB as
// 1 microsecond) so that the ratio comes out of the same run as the rest.
long PeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// `peak` takes the high-water mark instead of what is resident.
void BM_IdleMemory(benchmark::State& state, const char* program, std::int64_t templateUnits,
                   bool peak) {
  if (Server().display.empty()) return state.SkipWithError("no Xvfb");
  QTemporaryDir folder;
  if (templateUnits > 0) WriteOneLineTemplate(folder.path(), templateUnits);
  long kib = 0;
  for (auto _ : state) {
    const Started started = StartWithOneRetry(program, folder.path().toStdString());
    if (started.seconds <= 0) {
      return state.SkipWithError(("no window appeared twice: " + started.failure).c_str());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kib = peak ? PeakKiB(started.pid) : ResidentKiB(started.pid);
    state.SetIterationTime(static_cast<double>(kib) * 1e-6);
    Stop(started.pid);
  }
  state.counters["RSS_KiB"] = static_cast<double>(kib);
}

// The memory a pasted text adds, measured in a process of its own for each side, since the
// allocator and Qt's caches of one process would blur the second measure.
constexpr std::int64_t PastedCharacters = 10 * 1024 * KB;
constexpr const char* MemoryChildOption = "--paste-memory-of=";

struct Memory {
  long resident = 0;  // KiB
  long peak = 0;      // KiB
};

Memory OwnMemory() {
  Memory memory;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) memory.resident = std::strtol(line.c_str() + 6, nullptr, 10);
    if (line.rfind("VmHWM:", 0) == 0) memory.peak = std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return memory;
}

// Brings the peak down to what is resident now, so the peak of one step can be read.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The child's side: prints the growth of resident and peak memory, in KiB, that a paste into
// the program's window (`who` "quillora") or two bare fields given the texts ("bare") cost.
int MeasurePasteMemory(const std::string& who) {
  const QString text = Prose(PastedCharacters, 80);
  Memory before;
  Memory after;
  if (who == "quillora") {
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    if (!quillora::ui::StartUp()) return 1;
    tk::testing::TrackEscapeKeyEvents();
    tk::SelectEntry(Control::AlphabetSelector, 3);
    qobject_cast<QCheckBox*>(tk::testing::NativeControl(Control::IgnoreCaseBox))->setChecked(true);
    quillora::ui::RefreshResult();
    QPlainTextEdit* input = Field(Control::InputField);
    input->setFocus();
    WaitUntilExposed(input);
    QGuiApplication::clipboard()->setText(text);
    QApplication::processEvents();
    before = OwnMemory();
    ResetPeak();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(input, &press);
    HandleRaisedEvents();
    Show(input);
    Show(Field(Control::ResultField));
    QApplication::processEvents();
    after = OwnMemory();
    if (tk::GetText(Control::InputField).size() != static_cast<std::size_t>(PastedCharacters)) {
      return 1;
    }
    quillora::ui::ShutDown(0);
  } else {
    BarePair pair;
    BareField& input = pair.input;
    BareField& result = pair.result;
    QString outcome = QString::fromStdU16String(
        quillora::ApplyAlphabet(quillora::BuiltInAlphabets[3], text.toStdU16String(), true));
    QApplication::processEvents();
    before = OwnMemory();
    ResetPeak();
    input.field.setPlainText(text);
    result.field.setPlainText(outcome);
    outcome = QString();
    Show(&input.field);
    Show(&result.field);
    QApplication::processEvents();
    after = OwnMemory();
  }
  std::printf("%ld %ld\n", after.resident - before.resident, after.peak - before.resident);
  return 0;
}

// The parent's side: runs the child once per `who` and keeps what it printed.
const Memory* PasteMemory(const std::string& who) {
  static std::map<std::string, Memory> measured;
  if (const auto found = measured.find(who); found != measured.end()) return &found->second;
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string self = "/proc/self/exe";
  std::string option = MemoryChildOption + who;
  char* argv[] = {self.data(), option.data(), nullptr};
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string output;
  char buffer[256];
  for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  int status = 1;
  if (!failed) waitpid(pid, &status, 0);
  Memory memory;
  if (failed || status != 0 ||
      std::sscanf(output.c_str(), "%ld %ld", &memory.resident, &memory.peak) != 2) {
    return nullptr;
  }
  return &(measured[who] = memory);
}

// Memory reported as time (1 KiB as 1 microsecond), so that the ratio comes out of the same run
// as the rest; the counter gives the growth as a multiple of the text's UTF-16 size.
void BM_PasteMemory(benchmark::State& state, const char* who, bool peak) {
  const Memory* memory = PasteMemory(who);
  if (memory == nullptr) return state.SkipWithError("the measuring process failed");
  const long kib = std::max(peak ? memory->peak : memory->resident, 1L);
  for (auto _ : state) state.SetIterationTime(static_cast<double>(kib) * 1e-6);
  state.counters["grown_KiB"] = static_cast<double>(kib);
  state.counters["x_text"] = static_cast<double>(kib) * 1024 / (2.0 * PastedCharacters);
}

// One paint of the alphabet list with the entry `index` selected.
void BM_ListPaint(benchmark::State& state, int index) {
  auto* list = qobject_cast<QComboBox*>(tk::testing::NativeControl(Control::AlphabetSelector));
  WaitUntilExposed(list);
  tk::SelectEntry(Control::AlphabetSelector, index);
  for (auto _ : state) list->repaint();
  tk::SelectEntry(Control::AlphabetSelector, 3);
}

struct Size {
  const char* name;
  std::int64_t characters;
};
constexpr Size Sizes[] = {{"1KB", KB}, {"100KB", 100 * KB}, {"1MB", 1024 * KB}};
// The keystroke against a bare field, up to the size where the text's own cost would show.
constexpr Size KeystrokeSizes[] = {{"100KB", 100 * KB}, {"1MB", 1024 * KB}, {"10MB", 10240 * KB}};

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  if (argc == 2 && std::string(argv[1]).rfind(MemoryChildOption, 0) == 0) {
    return MeasurePasteMemory(argv[1] + std::strlen(MemoryChildOption));
  }
  QTemporaryDir folder;
  QDir::setCurrent(folder.path());
  if (!quillora::ui::StartUp()) {
    std::fprintf(stderr, "cannot open the window: %s\n", tk::FailureReason().c_str());
    return 1;
  }
  tk::testing::TrackEscapeKeyEvents();
  // An alphabet that changes every capital, and both cases.
  tk::SelectEntry(Control::AlphabetSelector, 3);
  Field(Control::InputField)->setFocus();
  qobject_cast<QCheckBox*>(tk::testing::NativeControl(Control::IgnoreCaseBox))->setChecked(true);

  for (const Size& size : Sizes) {
    for (const auto& [shape, lineLength] : {std::pair{"lines", 80}, std::pair{"one_line", 0}}) {
      const std::string suffix = std::string(shape) + "/" + size.name;
      // The longer 80-column texts are registered with their bare floor below.
      if (lineLength == 0 || size.characters < 100 * KB) {
        benchmark::RegisterBenchmark(("BM_Keystroke/" + suffix).c_str(), BM_Keystroke,
                                     size.characters, lineLength, false)
            ->Unit(benchmark::kMillisecond);
      }
      benchmark::RegisterBenchmark(("BM_KeystrokeSetPlainText/" + suffix).c_str(), BM_Keystroke,
                                   size.characters, lineLength, true)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_SetPlainText/" + suffix).c_str(), BM_SetPlainText,
                                   size.characters, lineLength)
          ->Unit(benchmark::kMillisecond);
    }
  }
  for (const Size& size : KeystrokeSizes) {
    const std::string suffix = std::string("lines/") + size.name;
    benchmark::RegisterBenchmark(("BM_Keystroke/" + suffix).c_str(), BM_Keystroke, size.characters,
                                 80, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_BareKeystroke/" + suffix).c_str(), BM_BareKeystroke,
                                 size.characters, 80)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_BarePairKeystroke/" + suffix).c_str(), BM_BarePairKeystroke,
                                 size.characters)
        ->Unit(benchmark::kMillisecond);
  }
  for (const Size& size : Sizes) {
    if (size.characters < 100 * KB) continue;
    const std::string suffix = std::string("one_line/") + size.name;
    benchmark::RegisterBenchmark(("BM_BareKeystroke/" + suffix).c_str(), BM_BareKeystroke,
                                 size.characters, 0)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_Paste/10MB", BM_Paste, PastedCharacters)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("BM_BarePairGivenTexts/10MB", BM_BarePairGivenTexts,
                               PastedCharacters)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  for (const char* who : {"quillora", "bare"}) {
    for (const bool peak : {false, true}) {
      benchmark::RegisterBenchmark(
          (std::string(peak ? "BM_PastePeakMemory/" : "BM_PasteMemory/") + who).c_str(),
          BM_PasteMemory, who, peak)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond)
          ->Iterations(1);
    }
  }
  benchmark::RegisterBenchmark("BM_OneFrame", BM_OneFrame)->Unit(benchmark::kMillisecond);
  for (const auto& [name, program] :
       {std::pair{"quillora", QUILLORA_PROGRAM}, std::pair{"bare", QUILLORA_BARE_WINDOW}}) {
    benchmark::RegisterBenchmark((std::string("BM_StartUp/") + name).c_str(), BM_StartUp, program,
                                 0)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark((std::string("BM_IdleMemory/") + name).c_str(), BM_IdleMemory,
                                 program, 0, false)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(3);
  }
  // One alphabet of 26 units against one of 32M units (64 MiB).
  constexpr std::int64_t LongEntry = 32 * 1024 * 1024 - 1;
  for (const auto& [name, units] :
       {std::pair{"short_entry", std::int64_t{26}}, std::pair{"long_entry", LongEntry}}) {
    benchmark::RegisterBenchmark((std::string("BM_StartUp/") + name).c_str(), BM_StartUp,
                                 QUILLORA_PROGRAM, units)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark((std::string("BM_PeakMemory/") + name).c_str(), BM_IdleMemory,
                                 QUILLORA_PROGRAM, units, true)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(3);
  }
  // The template of many long lines: 26,224 of 1,100 units of many scripts and emoji.
  for (const auto& [name, count] :
       {std::pair{"built_ins", 0}, std::pair{"many_long_entries", 26224},
        std::pair{"one_long_entry", -1}}) {
    benchmark::RegisterBenchmark((std::string("BM_FirstAnswer/") + name).c_str(), BM_FirstAnswer,
                                 count)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  }
  // Appended to the list of this process, after every bench that picks an entry by number.
  const int longIndex = [&] {
    tk::AppendEntry(Control::AlphabetSelector, -1, std::u16string(LongEntry, u'\u24B6'));
    return qobject_cast<QComboBox*>(tk::testing::NativeControl(Control::AlphabetSelector))
               ->count() -
           1;
  }();
  benchmark::RegisterBenchmark("BM_ListPaint/short_entry", BM_ListPaint, 3);
  benchmark::RegisterBenchmark("BM_ListPaint/long_entry", BM_ListPaint, longIndex);

  std::vector<quillora::bench::Ratio> ratios;
  for (const Size& size : Sizes) {
    for (const char* shape : {"lines", "one_line"}) {
      const std::string suffix = std::string(shape) + "/" + size.name;
      ratios.push_back({"keystroke, " + suffix + ": one frame / keystroke",
                        "BM_Keystroke/" + suffix, "BM_OneFrame",
                        suffix == "lines/100KB" ? 1.0 : 0.0});
      ratios.push_back({"keystroke, " + suffix + ": keystroke via setPlainText / keystroke",
                        "BM_Keystroke/" + suffix, "BM_KeystrokeSetPlainText/" + suffix,
                        std::string(shape) == "one_line" ? 1.0 : 0.0});
      ratios.push_back({"keystroke, " + suffix + ": bare setPlainText of the result / keystroke",
                        "BM_Keystroke/" + suffix, "BM_SetPlainText/" + suffix, 0.0});
    }
  }
  // Targets as at-least ratios of floor time over ours: 0.5 is "within 2x the floor".
  for (const Size& size : KeystrokeSizes) {
    const std::string suffix = std::string("lines/") + size.name;
    ratios.push_back({"keystroke, " + suffix + ": bare field / keystroke", "BM_Keystroke/" + suffix,
                      "BM_BareKeystroke/" + suffix, size.characters >= 1024 * KB ? 0.5 : 0.0});
    // The second field's share: painting one restyled line is the same for any text size.
    ratios.push_back({"keystroke, " + suffix + ": bare pair, same two edits / keystroke",
                      "BM_Keystroke/" + suffix, "BM_BarePairKeystroke/" + suffix, 0.0});
  }
  for (const Size& size : Sizes) {
    if (size.characters < 100 * KB) continue;
    const std::string suffix = std::string("one_line/") + size.name;
    ratios.push_back({"keystroke, " + suffix + ": bare field / keystroke", "BM_Keystroke/" + suffix,
                      "BM_BareKeystroke/" + suffix, 0.0});
  }
  ratios.push_back({"paste of 10 MB: bare pair given the texts / paste",
                    "BM_Paste/10MB/iterations:3", "BM_BarePairGivenTexts/10MB/iterations:3",
                    1 / 1.5});
  ratios.push_back({"memory after a 10 MB paste: bare pair / quillora",
                    "BM_PasteMemory/quillora/iterations:1/manual_time",
                    "BM_PasteMemory/bare/iterations:1/manual_time", 0.0});
  ratios.push_back({"peak memory of a 10 MB paste: bare pair / quillora",
                    "BM_PastePeakMemory/quillora/iterations:1/manual_time",
                    "BM_PastePeakMemory/bare/iterations:1/manual_time", 0.0});
  ratios.push_back({"start-up to first window: bare / quillora",
                    "BM_StartUp/quillora/iterations:10/manual_time",
                    "BM_StartUp/bare/iterations:10/manual_time", 1 / 1.4});
  ratios.push_back({"idle memory (RSS): bare / quillora",
                    "BM_IdleMemory/quillora/iterations:3/manual_time",
                    "BM_IdleMemory/bare/iterations:3/manual_time", 1 / 1.3});
  // Targets: start-up and peak memory within 2x of the short entry's (the file's own 64 MiB
  // besides), and a list drawn at the cost of a short entry.
  ratios.push_back({"start-up with one 32M-unit alphabet: short entry / long entry",
                    "BM_StartUp/long_entry/iterations:5/manual_time",
                    "BM_StartUp/short_entry/iterations:5/manual_time", 0.0});
  ratios.push_back({"peak memory with one 32M-unit alphabet: short entry / long entry",
                    "BM_PeakMemory/long_entry/iterations:3/manual_time",
                    "BM_PeakMemory/short_entry/iterations:3/manual_time", 0.0});
  // Target: the first key handled within 2x of the built-ins' time.
  ratios.push_back({"first event handled with 26,224 long entries: built-ins / long entries",
                    "BM_FirstAnswer/many_long_entries/iterations:5/manual_time",
                    "BM_FirstAnswer/built_ins/iterations:5/manual_time", 0.5});
  // Reading the file's bytes is the same for both: what the count of entries adds.
  ratios.push_back({"first event handled: one 32M-unit alphabet / 26,224 long entries",
                    "BM_FirstAnswer/many_long_entries/iterations:5/manual_time",
                    "BM_FirstAnswer/one_long_entry/iterations:5/manual_time", 0.0});
  ratios.push_back({"list paint: short entry / long entry", "BM_ListPaint/long_entry",
                    "BM_ListPaint/short_entry", 0.0});
  const int status = quillora::bench::RunAndPrintRatios(argc, argv, ratios);
  quillora::ui::ShutDown(0);
  return status;
}
