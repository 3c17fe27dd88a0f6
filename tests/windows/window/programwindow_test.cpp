// Drives the Windows build of the program under Wine with real X input (xdotool) and reads
// the controls back from the state file that its instrumented build writes when it ends.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/testsupport.h"

namespace quillora::windows {
namespace {

using namespace std::chrono_literals;

// Generous limits, only so that a broken run ends instead of hanging.
constexpr auto WindowTimeout = 90s;
// Used by End once the closing key has gone out; WindowTimeout above is one budget for finding the
// window and focusing it, restarts included.
constexpr auto ExitTimeout = 60s;

std::string Program() { return QUILLORA_WINDOWS_PROGRAM; }
std::string HoldFile() { return QUILLORA_WINDOWS_HOLDFILE; }
// Looks for the helper in the folder that holds the HoldFile program, so the two executables must
// be built side by side.
std::string ReleaseEscape() {
  return (std::filesystem::path(QUILLORA_WINDOWS_HOLDFILE).parent_path() /
          "quillora_releaseescape.exe")
      .string();
}

/// A fresh folder per case: the program's working directory.
class TempFolder : public testing::TempFolder {
 public:
  TempFolder() : testing::TempFolder("quillora-wine-") {}
};

/// The path as Wine's Z: drive, which maps the whole Unix file system.
std::string WinePath(const std::filesystem::path& path) {
  // Turns /tmp/x/state.txt into Z:\tmp\x\state.txt. The path must be absolute: without the leading
  // slash, Windows would read the result as relative to the current folder of drive Z:.
  std::string name = "Z:" + path.string();
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

// Forks and runs a command looked up on PATH, returning its pid, which the caller must reap. A
// non-null input or output receives the parent's end of a pipe to the child's standard input or
// output, and the caller must close it. An empty folder keeps the current directory, and quiet
// discards standard error. A failure after the fork shows only as exit code 126 (folder) or 127
// (program not started).
pid_t Spawn(const std::vector<std::string>& command, const std::filesystem::path& folder,
            const std::vector<std::string>& environment, int* input = nullptr,
            int* output = nullptr, bool quiet = false) {
  int inPipe[2] = {-1, -1};
  int outPipe[2] = {-1, -1};
  if (input != nullptr && ::pipe(inPipe) != 0) throw std::runtime_error("pipe failed");
  if (output != nullptr && ::pipe(outPipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child == -1) throw std::runtime_error("fork failed");
  if (child == 0) {
    if (input != nullptr) {
      ::dup2(inPipe[0], 0);
      ::close(inPipe[0]);
      ::close(inPipe[1]);
    }
    if (output != nullptr) {
      ::dup2(outPipe[1], 1);
      ::close(outPipe[0]);
      ::close(outPipe[1]);
    }
    if (quiet) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::close(null);
    }
    // From here on the child leaves through _exit, so it neither runs the test process's exit
    // handlers nor flushes its copied stdio buffers a second time.
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
    // putenv keeps the pointer instead of copying, which works because the strings stay alive
    // until execvp replaces the process.
    for (const std::string& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    // execvp finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  if (input != nullptr) {
    ::close(inPipe[0]);
    *input = inPipe[1];
  }
  // The parent must drop its own copy of the write end, or a read on the pipe would never reach
  // end of file after the child is gone.
  if (output != nullptr) {
    ::close(outPipe[1]);
    *output = outPipe[0];
  }
  return child;
}

/// Waits for a child; nullopt when it did not end in time (it is killed then).
std::optional<int> Wait(pid_t child, std::chrono::seconds limit) {
  // Polls every 50 ms because waitpid has no time limit of its own. The child is reaped on each
  // way out, so its pid must not be used afterwards.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    // A child ended by a signal gives 128 plus the signal number, as a shell reports it: SIGTERM,
    // 15, becomes 143 and cannot pass for a normal 0.
    if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(50ms);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return std::nullopt;
}

// Returns everything the command prints to standard output. Its exit code is ignored and its
// errors are discarded, so a search that finds nothing simply gives an empty string, which the
// polling loops rely on.
std::string Capture(const std::vector<std::string>& command) {
  int output = -1;
  const pid_t child = Spawn(command, {}, {}, nullptr, &output, true);
  std::string text;
  char buffer[256];
  ssize_t came;
  while ((came = ::read(output, buffer, sizeof buffer)) > 0) text.append(buffer, buffer + came);
  ::close(output);
  // Waiting comes after reading to the end: the other way round, a child with more output than the
  // pipe holds would block on its write and never exit.
  Wait(child, 30s);
  return text;
}

// xdotool's complaints about a display without a window manager are noise here.
void Run(const std::vector<std::string>& command) {
  const pid_t child = Spawn(command, {}, {}, nullptr, nullptr, true);
  // A timeout counts as a failure just like a non-zero code. The message uses the first two words,
  // so a command needs at least two, as in "xdotool key".
  const auto code = Wait(child, 30s);
  if (!code || *code != 0)
    throw std::runtime_error("failed: " + command.front() + " " + command[1]);
}

// Converts UTF-16 to the UTF-8 that xclip is given. The text must be well formed, since the unit
// after a high surrogate is taken as its low half.
std::string Utf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      // For the pair D835 DC9C: D835 - D800 is 35, shifted by ten bits D400, plus 10000 and 9C
      // gives 1D49C. The ++i consumes the second half so the loop does not meet it again.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    testing::AppendUtf8(c, out);
  }
  return out;
}

// Reads four hex digits per UTF-16 unit, so "00410062" becomes "Ab". Working in units keeps a lone
// surrogate intact; a remainder shorter than four digits is dropped.
std::u16string FromHex(const std::string& hex) {
  std::u16string units;
  for (std::size_t i = 0; i + 4 <= hex.size(); i += 4) {
    units.push_back(static_cast<char16_t>(std::stoul(hex.substr(i, 4), nullptr, 16)));
  }
  return units;
}

using testing::Hex;

/// What the program's controls held when it shut down.
struct Controls {
  // The initial values lie outside what the scenarios expect: -1 is a real answer for focus (no
  // control) and selection (nothing chosen), so those two start at -2. In the scenarios, focus 0
  // is the input, 1 the result, 2 the alphabet selector and 3 the check box.
  int focus = -2;
  int selection = -2;
  int entries = -1;
  int check = -1;
  std::u16string input;
  std::u16string result;
  std::u16string selected;
};

// Parses one "key value" pair per line. A file that cannot be opened gives nullopt, while a
// missing or non-numeric number throws, from at or from stoi.
std::optional<Controls> ReadState(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::map<std::string, std::string> values;
  std::string key, value, line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    // At the end of a line >> leaves its target untouched, so without clearing, a key with no
    // value (an empty text field) would take over the value of the line before.
    key.clear();
    value.clear();
    fields >> key >> value;
    values[key] = value;
  }
  Controls state;
  state.focus = std::stoi(values.at("focus"));
  state.selection = std::stoi(values.at("selection"));
  state.entries = std::stoi(values.at("entries"));
  state.check = std::stoi(values.at("check"));
  // Indexing with [] instead of at makes a missing text the same as an empty one.
  state.input = FromHex(values["input"]);
  state.result = FromHex(values["result"]);
  state.selected = FromHex(values["selected"]);
  return state;
}

/// One step of the user: keys as xdotool names them, typed text, or text pasted with Ctrl+V.
struct Step {
  // Keys and Type read the keys member, Paste reads text; the makers below leave the other one
  // empty.
  enum Kind { Keys, Type, Paste } kind;
  std::string keys;
  std::u16string text;
};

Step Keys(std::string keys) { return {Step::Keys, std::move(keys), {}}; }
Step Type(std::string ascii) { return {Step::Type, std::move(ascii), {}}; }
Step Paste(std::u16string text) { return {Step::Paste, {}, std::move(text)}; }

/// The serving end of the X clipboard, held for as long as it lives.
class Clipboard {
 public:
  // Returns only when the text can really be read back. xclip takes the selection in its own time,
  // so a Ctrl+V sent right after starting it could paste the old contents.
  explicit Clipboard(const std::u16string& text) {
    int input = -1;
    // With -quiet xclip stays in the foreground, so this pid is the process that serves the
    // clipboard and the one the destructor ends.
    server =
        Spawn({"xclip", "-quiet", "-selection", "clipboard", "-i"}, {}, {}, &input, nullptr, true);
    const std::string bytes = Utf8(text);
    if (::write(input, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("cannot hand the text to xclip");
    }
    ::close(input);
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (Capture({"xclip", "-o", "-selection", "clipboard"}) != bytes) {
      if (std::chrono::steady_clock::now() > end) throw std::runtime_error("clipboard not served");
      std::this_thread::sleep_for(50ms);
    }
  }
  // Ends the serving process, after which the text can no longer be fetched; a paste must be
  // finished before this runs.
  ~Clipboard() {
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
  }
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

 private:
  pid_t server = -1;
};

/// Another Windows program holding the file open for writing until this goes.
class Holder {
 public:
  explicit Holder(const std::filesystem::path& file) {
    // Standard input and output are both piped: the constructor reads the output until the word
    // "ready" arrives, so once it returns the helper has reported that it holds the file.
    child = Spawn({"wine", HoldFile(), WinePath(file)}, {}, {}, &input, &output);
    std::string said;
    char c;
    while (said.find("ready") == std::string::npos && ::read(output, &c, 1) == 1) said += c;
    // The loop also stops when the helper's output ends early, so the word has to be checked again
    // here.
    if (said.find("ready") == std::string::npos) throw std::runtime_error("holdfile failed");
  }
  // Both pipe ends are closed before the wait, which lets a helper that reads its standard input
  // meet end of file. One still running after 30 seconds is killed.
  ~Holder() {
    ::close(input);
    ::close(output);
    Wait(child, 30s);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

 private:
  pid_t child = -1;
  int input = -1;
  int output = -1;
};

// Builds the template as UTF-16, low byte first, with a byte order mark and CRLF after each line.
// The mark FEFF becomes the bytes FF FE and α (03B1) becomes B1 03. No lines at all still gives
// those first two bytes, not an empty file.
std::string TemplateBytes(const std::vector<std::u16string>& lines) {
  std::u16string units = u"\xFEFF";
  for (const auto& line : lines) units += line + u"\r\n";
  std::string bytes;
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// Each alphabet has 26 UTF-16 units, one for each letter A to Z by position: A gives α, C gives γ.
const std::u16string Greek = u"αβγδεζηθικλμνξοπρστυφχψωϊϋ";
const std::u16string Circled = u"ⒶⒷⒸⒹⒺⒻⒼⒽⒾⒿⓀⓁⓂⓃⓄⓅⓆⓇⓈⓉⓊⓋⓌⓍⓎⓏ";
// Thirteen characters above U+FFFF: each takes two letter positions.
const std::u16string Script = u"𝒜𝒝𝒞𝒟𝒠𝒡𝒢𝒣𝒤𝒥𝒦𝒧𝒨";
// The order matters: expected selection 0 is Greek, 1 Circled and 2 Script, and the size is the
// default entry count in Expect.
const std::vector<std::u16string> OwnAlphabets = {Greek, Circled, Script};

// One alphabet of 32M units of Ⓐ (with its line break, the 64 MiB a template may take), whose
// last position that replaces Ⓐ, far past anything the list can show, gives a, which no later
// position replaces: restyled with the shown prefix alone, every letter would stay Ⓐ.
std::u16string LongAlphabet() {
  std::u16string units(32 * 1024 * 1024 - 3, u'Ⓐ');
  units[u'Ⓐ' - 64 + 511 * 65536 - 1] = u'a';
  return units;
}

enum class Ending { AltF4, Escape };

std::vector<std::u16string> Own() { return OwnAlphabets; }
std::vector<std::u16string> NoLines() { return {}; }
std::vector<std::u16string> LongEntry() { return {LongAlphabet()}; }
std::vector<std::u16string> Lettered() { return {u"bcd", u"xyz", u"Xab"}; }

struct Scenario {
  const char* name;
  // The template's lines, made in the test: the long one is 64 MiB. Null: no template.
  std::vector<std::u16string> (*templateLines)();
  std::vector<Step> steps;
  Ending ending;
  Controls expected;
};

// GoogleTest finds this by its name and argument type and prints the row's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const Scenario& row, std::ostream* out) { *out << row.name; }

// Runs the program in a fresh folder, plays the steps, ends it and reads its controls.
class ProgramRun {
 public:
  // Returns once the program's window is visible and has the keyboard focus, so that Play can send
  // keys at once; xdotool sends them to whatever has the focus. The folder must outlive the run,
  // and a template must be in it beforehand.
  explicit ProgramRun(const TempFolder& folder) : stateFile(folder.path / "state.txt") {
    child = Spawn({"wine", Program(), WinePath(stateFile)}, folder.path, {});
    const auto end = std::chrono::steady_clock::now() + WindowTimeout;
    std::string window;
    int starts = 1;
    while ((window = Capture({"xdotool", "search", "--onlyvisible", "--name", "^Quillora$"}))
               .empty()) {
      if (std::chrono::steady_clock::now() > end) throw std::runtime_error("no window appeared");
      // Under a heavy load Wine now and then fails to start a program at all; one that ended
      // before it showed a window is started again, at most twice.
      int status = 0;
      // waitpid gives 0 while the program still runs, and its pid only when it has ended. This
      // call also reaps it, so the old pid is given up before another start.
      if (::waitpid(child, &status, WNOHANG) == child) {
        child = -1;
        if (starts == 3) throw std::runtime_error("the program ended before its window appeared");
        std::fprintf(stderr, "the program ended before its window appeared; starting it again\n");
        child = Spawn({"wine", Program(), WinePath(stateFile)}, folder.path, {});
        ++starts;
      }
      std::this_thread::sleep_for(100ms);
    }
    // The search prints one window id per line and the first is used. Without its newline the id
    // can serve as an argument and be compared with the start of what getwindowfocus prints.
    window = window.substr(0, window.find('\n'));
    // There is no window manager to hand the new window the keyboard, and the X focus may
    // still point at a window of an earlier run; give it the focus as a manager would.
    while (Capture({"xdotool", "getwindowfocus"}).substr(0, window.size()) != window) {
      if (std::chrono::steady_clock::now() > end) throw std::runtime_error("window never focused");
      Run({"xdotool", "windowfocus", window});
      std::this_thread::sleep_for(100ms);
    }
  }
  ~ProgramRun() {
    // Matters when a step threw before End was reached: the program gets one second and is then
    // killed. After End, child is -1 and there is nothing left to reap.
    if (child != -1) Wait(child, 1s);
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  void Play(const Step& step) {
    switch (step.kind) {
      case Step::Keys: {
        std::vector<std::string> command = {"xdotool", "key", "--delay", "60"};
        std::istringstream keys(step.keys);
        for (std::string key; keys >> key;) command.push_back(key);
        Run(command);
        break;
      }
      case Step::Type:
        Run({"xdotool", "type", "--delay", "60", step.keys});
        break;
      case Step::Paste:
        // The program fetches the text only when it handles the key: it is served until the
        // program has ended.
        clipboards.push_back(std::make_unique<Clipboard>(step.text));
        Run({"xdotool", "key", "ctrl+v"});
        break;
    }
  }

  /// Ends the program; its exit code, or nullopt when it did not end.
  std::optional<int> End(Ending ending) {
    if (ending == Ending::AltF4) {
      Run({"xdotool", "key", "alt+F4"});
    } else {
      // Held, not tapped: a tap that is over before the program looks does not count.
      Run({"xdotool", "keydown", "Escape"});
    }
    const auto code = Wait(child, ExitTimeout);
    clipboards.clear();
    if (ending == Ending::Escape) {
      Run({"xdotool", "keyup", "Escape"});
      Run({"wine", ReleaseEscape()});
    }
    child = -1;
    return code;
  }

  // Meaningful only after End, since the program writes the file as it shuts down.
  std::optional<Controls> State() const { return ReadState(stateFile); }

 private:
  std::filesystem::path stateFile;
  pid_t child = -1;
  std::vector<std::unique_ptr<Clipboard>> clipboards;
};

class ProgramWindowTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(ProgramWindowTest, ControlsHoldWhatTheUserDid) {
  const Scenario& row = GetParam();
  TempFolder folder;
  if (row.templateLines != nullptr) {
    std::ofstream(folder.path / "template.txt", std::ios::binary)
        << TemplateBytes(row.templateLines());
  }
  ProgramRun run(folder);
  for (const Step& step : row.steps) run.Play(step);
  const auto code = run.End(row.ending);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);

  const auto state = run.State();
  ASSERT_TRUE(state.has_value()) << "the program wrote no state on shutdown";
  EXPECT_EQ(state->focus, row.expected.focus);
  EXPECT_EQ(state->selection, row.expected.selection);
  EXPECT_EQ(state->entries, row.expected.entries);
  EXPECT_EQ(state->check, row.expected.check);
  EXPECT_EQ(Hex(state->input), Hex(row.expected.input));
  EXPECT_EQ(Hex(state->result), Hex(row.expected.result));
}

// The arguments do not follow the order of the fields: entries comes last so that it can default
// to the three of OwnAlphabets, and selected stays empty.
Controls Expect(int focus, int selection, int check, std::u16string input, std::u16string result,
                int entries = 3) {
  return {focus, selection, entries, check, std::move(input), std::move(result), {}};
}

const Step Tab = Keys("Tab");
const Step ShiftTab = Keys("shift+Tab");
// With no control focused, Tab goes to the selector (2), then the check box (3), then the input
// (0); one more reaches the result (1), and the next is back at the selector.
const Step ToInput = Keys("Tab Tab Tab");

INSTANTIATE_TEST_SUITE_P(
    UnderWine, ProgramWindowTest,
    ::testing::Values(
        Scenario{"StartsWithBuiltInsAndNoFocus",
                 nullptr,
                 {},
                 Ending::Escape,
                 Expect(-1, 0, 0, u"", u"", 18)},
        Scenario{"TypingRefreshesTheResult",
                 Own,
                 {ToInput, Type("Abc")},
                 Ending::AltF4,
                 Expect(0, 0, 0, u"Abc", u"αbc")},
        Scenario{"ArrowKeyPicksTheNextAlphabet",
                 Own,
                 {ToInput, Type("ABC"), ShiftTab, ShiftTab, Keys("Down")},
                 Ending::AltF4,
                 Expect(2, 1, 0, u"ABC", u"ⒶⒷⒸ")},
        Scenario{"SpaceTogglesTheBoxOn",
                 Own,
                 {ToInput, Type("Abc"), ShiftTab, Keys("space")},
                 Ending::AltF4,
                 Expect(3, 0, 1, u"Abc", u"αβγ")},
        Scenario{"SpaceTogglesTheBoxOff",
                 Own,
                 {ToInput, Type("Abc"), ShiftTab, Keys("space space")},
                 Ending::AltF4,
                 Expect(3, 0, 0, u"Abc", u"αbc")},
        Scenario{"EnterStartsANewLine",
                 Own,
                 {ToInput, Type("A"), Keys("Return"), Type("B")},
                 Ending::AltF4,
                 Expect(0, 0, 0, u"A\r\nB", u"α\r\nβ")},
        Scenario{
            "FirstTabFocusesTheSelector", Own, {Tab}, Ending::AltF4, Expect(2, 0, 0, u"", u"")},
        Scenario{"FirstShiftTabFocusesTheResult",
                 Own,
                 {ShiftTab},
                 Ending::AltF4,
                 Expect(1, 0, 0, u"", u"")},
        Scenario{"TabGoesRoundFromTheResult",
                 Own,
                 {ToInput, Tab, Tab},
                 Ending::AltF4,
                 Expect(2, 0, 0, u"", u"")},
        Scenario{"ShiftTabGoesRoundFromTheSelector",
                 Own,
                 {Tab, ShiftTab},
                 Ending::AltF4,
                 Expect(1, 0, 0, u"", u"")},
        Scenario{"TabLeavesTheInputWithoutATab",
                 Own,
                 {ToInput, Type("A"), Tab},
                 Ending::AltF4,
                 Expect(1, 0, 0, u"A", u"α")},
        Scenario{"KeysBeforeAnyFocusReachNoField",
                 Own,
                 {Type("Abc")},
                 Ending::AltF4,
                 Expect(-1, 0, 0, u"", u"")},
        Scenario{"TypingIntoTheResultRefreshesNothing",
                 Own,
                 {ShiftTab, Type("Abc")},
                 Ending::AltF4,
                 Expect(1, 0, 0, u"", u"Abc")},
        Scenario{"PastedTextKeepsEveryUnit",
                 Own,
                 {ToInput, Paste(u"é✓\U0001D49CA")},
                 Ending::AltF4,
                 Expect(0, 0, 0, u"é✓\U0001D49CA", u"é✓\U0001D49Cα")},
        // Two letters take the halves of one surrogate pair.
        Scenario{"AlphabetAboveTheBasicPlane",
                 Own,
                 {Tab, Keys("Down Down"), Tab, Tab, Type("AB")},
                 Ending::AltF4,
                 Expect(0, 2, 0, u"AB", u"\U0001D49C")},
        Scenario{"EmptyTemplateLeavesTheInputAsItIs",
                 NoLines,
                 {ToInput, Type("Abc")},
                 Ending::AltF4,
                 Expect(0, -1, 0, u"Abc", u"Abc", 0)},
        // The list draws a prefix of its entry; typing answers, also after
        // the list was drawn again, and restyles with the whole alphabet.
        Scenario{"LongEntryRestylesWithTheWholeAlphabet",
                 LongEntry,
                 {ToInput, Type("Hello"), ShiftTab, ShiftTab, Tab, Tab, Type("A")},
                 Ending::AltF4,
                 Expect(0, 0, 0, u"HelloA", u"aaaaaa", 1)},
        // The list holds no text of its own: a letter still finds the next entry it begins.
        Scenario{"TypedLetterPicksTheNextEntryStartingWithIt",
                 Lettered,
                 {Tab, Type("x"), Type("x"), Tab, Tab, Type("A")},
                 Ending::AltF4,
                 Expect(0, 2, 0, u"A", u"X")},
        Scenario{"EscapeEndsWithTheListOpen",
                 Own,
                 {Tab, Keys("alt+Down")},
                 Ending::Escape,
                 Expect(2, 0, 0, u"", u"")}),
    [](const ::testing::TestParamInfo<Scenario>& row) { return row.param.name; });

// Many long entries, each chosen by the number it carries: unit 7 of entry k, which H
// becomes, is U+4E00 + k. The units that replace letters lie above U+04FF and outside the
// surrogates, which no position of an entry this short searches for, so "Hello" becomes
// units 7, 36, 43, 43 and 46 of the entry.
struct LongEntriesCase {
  const char* name;
  int count;
  std::size_t units;
  // Letters of many scripts with emoji and mathematical letters above U+FFFF, or one circled
  // letter throughout.
  bool mixed;
};

void PrintTo(const LongEntriesCase& row, std::ostream* out) { *out << row.name; }

std::u16string LongEntry(const LongEntriesCase& row, int k, std::uint32_t& seed) {
  static constexpr char32_t Letters[][2] = {{0x5D0, 0x5EA},  {0x627, 0x63A},   {0x915, 0x939},
                                            {0xE01, 0xE2E},  {0x3041, 0x3096}, {0x4E00, 0x9FFF},
                                            {0xAC00, 0xD7A3}};
  static constexpr char32_t Pairs[][2] = {
      {0x1D400, 0x1D6A3}, {0x1F300, 0x1F5FF}, {0x1F600, 0x1F64F}};
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % below;
  };
  std::u16string entry;
  while (entry.size() < row.units) {
    if (!row.mixed) {
      entry += u'Ⓐ';
      continue;
    }
    // Letters only where a letter is replaced; further on, emoji and pairs as well.
    const bool pair = entry.size() >= 58 && next(3) == 0;
    const auto& range = pair ? Pairs[next(std::size(Pairs))] : Letters[next(std::size(Letters))];
    const char32_t point = range[0] + next(range[1] - range[0] + 1);
    if (point > 0xFFFF) {
      if (entry.size() + 2 > row.units) continue;
      entry += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      entry += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      entry += static_cast<char16_t>(point);
    }
  }
  entry[7] = static_cast<char16_t>(0x4E00 + k);
  return entry;
}

// What assistive technology reads of an entry: the first 1,024 units, not splitting a pair
// (the only clusters of more than a unit here), and an ellipsis when that is not all.
std::u16string Spoken(const std::u16string& entry) {
  if (entry.size() <= 1024) return entry;
  const std::size_t cut = entry[1023] >= 0xD800 && entry[1023] < 0xDC00 ? 1023 : 1024;
  return entry.substr(0, cut) + u"\u2026";
}

class LongEntriesTest : public ::testing::TestWithParam<LongEntriesCase> {};

// The last entry picked with End on the closed list, two up with the arrows, one more up in
// the open list and Enter: each choice restyles, and typing answers with the one chosen.
TEST_P(LongEntriesTest, ChosenEntryRestylesAndIsSpokenInPart) {
  const LongEntriesCase& row = GetParam();
  std::uint32_t seed = static_cast<std::uint32_t>(row.count);
  std::vector<std::u16string> entries;
  for (int k = 0; k < row.count; ++k) entries.push_back(LongEntry(row, k, seed));
  TempFolder folder;
  std::ofstream(folder.path / "template.txt", std::ios::binary) << TemplateBytes(entries);
  ProgramRun run(folder);
  // An open list follows the pointer: away from it, only the keys choose.
  windows::Run({"xdotool", "mousemove", "0", "0"});
  for (const Step& step : {Keys("Tab End Up Up"), Keys("alt+Down"), Keys("Up Return"),
                           Keys("Tab Tab"), Type("Hello")}) {
    run.Play(step);
  }
  const auto code = run.End(Ending::AltF4);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);

  const auto state = run.State();
  ASSERT_TRUE(state.has_value()) << "the program wrote no state on shutdown";
  const int picked = row.count - 4;
  const std::u16string& entry = entries[static_cast<std::size_t>(picked)];
  EXPECT_EQ(state->entries, row.count);
  EXPECT_EQ(state->selection, picked);
  EXPECT_EQ(state->focus, 0);
  EXPECT_EQ(Hex(state->input), Hex(u"Hello"));
  EXPECT_EQ(Hex(state->result),
            Hex(std::u16string{entry[7], entry[36], entry[43], entry[43], entry[46]}));
  EXPECT_EQ(Hex(state->selected), Hex(Spoken(entry)));
}

INSTANTIATE_TEST_SUITE_P(
    UnderWine, LongEntriesTest,
    ::testing::Values(LongEntriesCase{"ManyLongEntriesOfMixedScriptsAndEmoji", 3000, 1100, true},
                      // One unit past the longest spoken text.
                      LongEntriesCase{"ManyEntriesJustOverTheSpokenLength", 3000, 1025, false}),
    [](const ::testing::TestParamInfo<LongEntriesCase>& row) { return row.param.name; });

// The template held open for writing by another program cannot be opened: built-ins.
TEST(ProgramSharingTest, TemplateHeldForWritingGivesTheBuiltIns) {
  TempFolder folder;
  const auto file = folder.path / "template.txt";
  std::ofstream(file, std::ios::binary) << TemplateBytes(OwnAlphabets);
  // Declared outside the block so that it can be checked after the program and the holder are both
  // gone.
  std::optional<Controls> state;
  {
    // Must come before the run, so that the file is already held when the program starts.
    // Destruction goes in reverse, so the hold lasts until the run is over.
    Holder holder(file);
    ProgramRun run(folder);
    const auto code = run.End(Ending::AltF4);
    ASSERT_TRUE(code.has_value()) << "the program did not end";
    EXPECT_EQ(*code, 0);
    state = run.State();
  }
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->entries, 18);
  // Besides the count, this checks that the chosen alphabet is not the template's first one.
  EXPECT_NE(Hex(state->selected), Hex(Greek));

  // Once the other program is gone, the same file gives its own alphabets.
  ProgramRun again(folder);
  // An empty optional never equals 0, so this one comparison fails on a timeout as well as on a
  // bad exit code.
  ASSERT_EQ(again.End(Ending::AltF4), 0);
  state = again.State();
  ASSERT_TRUE(state.has_value());
  // Both runs use the same state file, but one left over from the first run would still say 18
  // here.
  EXPECT_EQ(state->entries, 3);
  EXPECT_EQ(Hex(state->selected), Hex(Greek));
}

}  // namespace
}  // namespace quillora::windows
