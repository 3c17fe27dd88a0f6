#include <fcntl.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/commandline.h"
#include "cli/restyle.h"
#include "tests/common/memorylimit.h"

// Arguments cost what they hold: many empty ones or a few long ones, parsed and restyled, take
// at most twice their bytes and a constant. An argument's bytes are what the system gave the
// process already: its characters, its NUL and its pointer in argv.
namespace quillora::testing {
namespace {

constexpr std::size_t KiB = std::size_t{1} << 10;
constexpr std::size_t MiB = std::size_t{1} << 20;

// What a run needs whatever its arguments: buffers of a piece, the built-in table, the style
// tables.
constexpr std::size_t Constant = 4 * MiB;

// What the many arguments are.
enum class Kind {
  Text,
  // "-i" again and again.
  OptionAgain,
  // "-iii...": letters of options in one argument.
  Bundle,
};

// The arguments as main gets them: strings one after another and their pointers.
class Argv {
 public:
  Argv(const std::vector<std::string>& options, Kind kind, std::size_t count,
       std::size_t bytesEach) {
    std::size_t size = 0;
    for (const std::string& option : options) size += option.size() + 1;
    size += count * (bytesEach + 1);
    strings.reserve(size);
    std::vector<std::size_t> starts;
    const auto add = [&](const std::string& argument) {
      starts.push_back(strings.size());
      strings += argument;
      strings += '\0';
    };
    for (const std::string& option : options) add(option);
    // Letters, digits and a character above U+FFFF, whose pair can fall across a piece.
    const std::string pattern =
        std::string(45, 'q') + "aZ3" + std::string(45, 'x') + "\xF0\x9D\x90\x80";
    std::string argument;
    while (argument.size() + pattern.size() <= bytesEach) argument += pattern;
    argument.resize(bytesEach, 'a');
    if (kind == Kind::OptionAgain) argument = "-i";
    if (kind == Kind::Bundle) argument = "-" + std::string(bytesEach - 1, 'i');
    for (std::size_t k = 0; k < count; ++k) add(argument);
    for (const std::size_t start : starts) pointers.push_back(strings.data() + start);
  }

  cli::ArgumentList List() const { return {pointers.size(), pointers.data()}; }
  std::size_t Bytes() const { return strings.size() + pointers.size() * sizeof(char*); }

 private:
  std::string strings;
  std::vector<const char*> pointers;
};

// Standard output into the null device for the run, so that only memory is measured.
class OutputDiscarded {
 public:
  OutputDiscarded() {
#ifdef _WIN32
    const int sink = ::_open("NUL", _O_WRONLY | _O_BINARY);
    saved = ::_dup(1);
    if (sink < 0 || saved < 0 || ::_dup2(sink, 1) != 0) throw std::runtime_error("no NUL");
    ::_close(sink);
#else
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    saved = ::dup(1);
    if (sink < 0 || saved < 0 || ::dup2(sink, 1) != 1) throw std::runtime_error("no /dev/null");
    ::close(sink);
#endif
  }
  ~OutputDiscarded() {
#ifdef _WIN32
    ::_dup2(saved, 1);
    ::_close(saved);
#else
    ::dup2(saved, 1);
    ::close(saved);
#endif
  }
  OutputDiscarded(const OutputDiscarded&) = delete;
  OutputDiscarded& operator=(const OutputDiscarded&) = delete;

 private:
  int saved = -1;
};

struct ArgumentsCase {
  const char* name;
  std::vector<std::string> options;
  Kind kind;
  std::size_t count;
  std::size_t bytesEach;
  // The whole run, restyling included, or the parse alone.
  bool run;
};

void PrintTo(const ArgumentsCase& row, std::ostream* out) { *out << row.name; }

class ArgumentMemoryTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ArgumentMemoryTest, TakesAtMostTwiceTheirBytes) {
  const ArgumentsCase& row = GetParam();
  const Argv argv(row.options, row.kind, row.count, row.bytesEach);
  const std::size_t bound = 2 * argv.Bytes() + Constant;
  bool ok = false;
  std::size_t units = 0;
  const std::size_t peak = PeakWithin(bound, [&] {
    try {
      if (row.run) {
        const OutputDiscarded discarded;
        ok = cli::RunRestyle(argv.List()) == cli::ExitCode::Success;
      } else {
        const cli::ParseResult parsed = cli::ParseCommandLine(argv.List());
        ok = parsed.exitCode == cli::ExitCode::Success;
        units = parsed.options.text ? parsed.options.text->size() : 0;
      }
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  });
  EXPECT_TRUE(ok) << "over " << bound << " bytes, or the run failed";
  EXPECT_LE(peak, bound);
  if (!row.run && row.kind == Kind::Text) {
    // The joining spaces and the text itself are there: nothing was dropped to save room.
    EXPECT_GE(units, row.count - 1 + row.count * row.bytesEach / 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentMemoryTest,
    ::testing::Values(
        ArgumentsCase{"ParseManyEmpty", {"-a", "2"}, Kind::Text, 400000, 0, false},
        ArgumentsCase{"ParseManyShort", {"-s", "bold"}, Kind::Text, 200000, 3, false},
        ArgumentsCase{"ParseOptionGivenAgain", {"x"}, Kind::OptionAgain, 300000, 0, false},
        ArgumentsCase{"ParseLettersBundled", {"x"}, Kind::Bundle, 4, 100000, false},
        ArgumentsCase{"ParseFewLong", {"-i"}, Kind::Text, 48, 128 * KiB, false},
        // The spaces between them are TEXT too.
        ArgumentsCase{"RunManyEmpty", {"-b", "-a", "2"}, Kind::Text, 300000, 0, true},
        ArgumentsCase{"RunAlphabet", {"-b", "-a", "10", "-i"}, Kind::Text, 32, 128 * KiB, true},
        ArgumentsCase{"RunCodeUnits", {"-b", "--code-units"}, Kind::Text, 16, 128 * KiB, true},
        ArgumentsCase{"RunLetterStyle", {"-s", "bold"}, Kind::Text, 32, 128 * KiB, true},
        ArgumentsCase{"RunMarkStyle", {"-s", "underline"}, Kind::Text, 16, 128 * KiB, true},
        ArgumentsCase{"RunPlain", {"--plain", "-b"}, Kind::Text, 16, 128 * KiB, true},
        ArgumentsCase{"RunAll", {"--all", "-b"}, Kind::Text, 4, 128 * KiB, true},
        ArgumentsCase{"RunAllStyles", {"--all-styles"}, Kind::Text, 2, 128 * KiB, true}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quillora::testing
