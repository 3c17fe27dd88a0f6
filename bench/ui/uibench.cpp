// Keystroke to shown result in the real widgets, and start-up and idle memory against a bare
// Qt window. The widgets run offscreen in this process; start-up and memory are measured on
// programs started under a private Xvfb server.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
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
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/ratioreporter.h"
#include "engine/applyalphabet.h"
#include "ui/eventloop.h"
#include "ui/refreshresult.h"
#include "ui/shutdown.h"
#include "ui/startup.h"
#include "ui/toolkit/qt/testhooks.h"
#include "ui/toolkit/toolkit.h"

extern char** environ;

namespace {

namespace tk = quillora::toolkit;
using quillora::toolkit::Control;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t KB = 1024;

// Prose with capitals and small letters; `lineLength` 0 makes one line.
QString Prose(std::int64_t characters, int lineLength) {
  static constexpr char16_t words[][8] = {u"The",  u"quick", u"brown", u"fox",   u"Jumps", u"over",
                                          u"the",  u"lazy",  u"Dog",   u"while", u"Seven", u"wise",
                                          u"Owls", u"sing",  u"of",    u"Rain"};
  QString text;
  text.reserve(characters);
  int column = 0;
  for (std::size_t k = 0; text.size() < characters; ++k) {
    const QString word = QString::fromUtf16(words[(k * 7 + k / 16) % 16]);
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

// Painting does nothing until the window system has exposed the window.
void WaitUntilExposed(QWidget* widget) {
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (!(widget->windowHandle() && widget->windowHandle()->isExposed()) && Clock::now() < end) {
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
  input->moveCursor(QTextCursor::End);
  input->ensureCursorVisible();
  Show(input);
  Show(result);
  for (auto _ : state) {
    SendKey(input, Qt::Key_A, QStringLiteral("A"));
    withSetPlainText ? RefreshWithSetPlainText() : HandleRaisedEvents();
    Show(input);
    Show(result);
    state.PauseTiming();
    SendKey(input, Qt::Key_Backspace, QString());
    withSetPlainText ? RefreshWithSetPlainText() : HandleRaisedEvents();
    state.ResumeTiming();
  }
  const std::u16string expected = quillora::ApplyAlphabet(
      tk::GetText(Control::AlphabetSelector), tk::GetText(Control::InputField),
      tk::GetState(Control::IgnoreCaseBox) != 0);
  if (tk::GetText(Control::ResultField) != expected) state.SkipWithError("result differs");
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
    field.viewport()->repaint();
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
};

// Starts `program` on the private server and waits until a window of its is mapped.
Started StartAndWaitForWindow(const char* program, const std::string& folder) {
  Started started;
  xcb_connection_t* connection = xcb_connect(Server().display.c_str(), nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return started;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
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

  const std::string previous = QDir::currentPath().toStdString();
  if (chdir(folder.c_str()) != 0) return started;
  const auto begin = Clock::now();
  if (posix_spawn(&started.pid, program, nullptr, nullptr, argv, envp.data()) != 0) {
    started.pid = 0;
  }
  if (chdir(previous.c_str()) != 0) std::perror("chdir");
  // Bounded: a program that ends or never maps a window gives no time.
  const auto deadline = begin + std::chrono::seconds(20);
  pollfd server{xcb_get_file_descriptor(connection), POLLIN, 0};
  while (started.pid > 0 && started.seconds == 0 && Clock::now() < deadline) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && started.seconds == 0) {
        started.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
      }
      std::free(event);
    }
    if (started.seconds > 0 || xcb_connection_has_error(connection)) break;
    if (waitpid(started.pid, nullptr, WNOHANG) == started.pid) {
      started.pid = 0;
      break;
    }
    poll(&server, 1, 100);
  }
  xcb_disconnect(connection);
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

void BM_StartUp(benchmark::State& state, const char* program) {
  if (Server().display.empty()) return state.SkipWithError("no Xvfb");
  QTemporaryDir folder;
  for (auto _ : state) {
    const Started started = StartAndWaitForWindow(program, folder.path().toStdString());
    if (started.seconds <= 0) {
      Stop(started.pid);
      return state.SkipWithError("no window appeared");
    }
    state.SetIterationTime(started.seconds);
    Stop(started.pid);
  }
}

// Resident memory once the window shows and the program waits; reported as time (1 KiB as
// 1 microsecond) so that the ratio comes out of the same run as the rest.
void BM_IdleMemory(benchmark::State& state, const char* program) {
  if (Server().display.empty()) return state.SkipWithError("no Xvfb");
  QTemporaryDir folder;
  long kib = 0;
  for (auto _ : state) {
    const Started started = StartAndWaitForWindow(program, folder.path().toStdString());
    if (started.seconds <= 0) {
      Stop(started.pid);
      return state.SkipWithError("no window appeared");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kib = ResidentKiB(started.pid);
    state.SetIterationTime(static_cast<double>(kib) * 1e-6);
    Stop(started.pid);
  }
  state.counters["RSS_KiB"] = static_cast<double>(kib);
}

struct Size {
  const char* name;
  std::int64_t characters;
};
constexpr Size Sizes[] = {{"1KB", KB}, {"100KB", 100 * KB}, {"1MB", 1024 * KB}};

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  QTemporaryDir folder;
  QDir::setCurrent(folder.path());
  tk::testing::UseTrackedEscapeKey(true);
  if (!quillora::ui::StartUp()) {
    std::fprintf(stderr, "cannot open the window: %s\n", tk::FailureReason().c_str());
    return 1;
  }
  // An alphabet that changes every capital, and both cases.
  tk::SelectEntry(Control::AlphabetSelector, 3);
  Field(Control::InputField)->setFocus();
  qobject_cast<QCheckBox*>(tk::testing::NativeControl(Control::IgnoreCaseBox))->setChecked(true);

  for (const Size& size : Sizes) {
    for (const auto& [shape, lineLength] : {std::pair{"lines", 80}, std::pair{"one_line", 0}}) {
      const std::string suffix = std::string(shape) + "/" + size.name;
      benchmark::RegisterBenchmark(("BM_Keystroke/" + suffix).c_str(), BM_Keystroke,
                                   size.characters, lineLength, false)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_KeystrokeSetPlainText/" + suffix).c_str(), BM_Keystroke,
                                   size.characters, lineLength, true)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_SetPlainText/" + suffix).c_str(), BM_SetPlainText,
                                   size.characters, lineLength)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("BM_OneFrame", BM_OneFrame)->Unit(benchmark::kMillisecond);
  for (const auto& [name, program] :
       {std::pair{"quillora", QUILLORA_PROGRAM}, std::pair{"bare", QUILLORA_BARE_WINDOW}}) {
    benchmark::RegisterBenchmark((std::string("BM_StartUp/") + name).c_str(), BM_StartUp, program)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark((std::string("BM_IdleMemory/") + name).c_str(), BM_IdleMemory,
                                 program)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(3);
  }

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
  ratios.push_back({"start-up to first window: bare / quillora",
                    "BM_StartUp/quillora/iterations:10/manual_time",
                    "BM_StartUp/bare/iterations:10/manual_time", 1 / 1.4});
  ratios.push_back({"idle memory (RSS): bare / quillora",
                    "BM_IdleMemory/quillora/iterations:3/manual_time",
                    "BM_IdleMemory/bare/iterations:3/manual_time", 1 / 1.3});
  const int status = quillora::bench::RunAndPrintRatios(argc, argv, ratios);
  quillora::ui::ShutDown(0);
  return status;
}
