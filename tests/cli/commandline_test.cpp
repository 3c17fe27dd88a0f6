/*
 * Runs the command-line parser on tables of argument lists and compares its exit code, its options
 * and the text it writes to standard error. For each row the arguments are built first, then
 * descriptor 2 is pointed at a temporary file for the length of the parse, and the message is read
 * back before anything is checked. Rows that expect a failure stop at the exit code and message;
 * the others go on to compare the options. Further tests parse repeatedly in one process, since
 * getopt keeps global state, and feed the options shown in the help text back to the parser.
 */
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commandline.h"
#include "tests/common/testsupport.h"

namespace quillora::testing {
namespace {

using cli::ExitCode;
using cli::Mode;

// Standard error of this process, taken into a file while a parse runs: getopt writes its
// messages there itself.
class CapturedStandardError {
 public:
  // Works on descriptor 2 and not on the `stderr` stream, so that it also catches what the C
  // library writes. Captures must not overlap out of order: each one puts back the descriptor it
  // found.
  CapturedStandardError() {
    // Whatever is still buffered belongs to the real standard error and would otherwise land in
    // the file.
    std::fflush(stderr);
    const std::string file = (folder / "stderr").string();
#ifdef _WIN32
    // A second descriptor for the real standard error keeps it open while 2 points elsewhere.
    saved = ::_dup(2);
    // Binary mode keeps the C runtime from writing "\r\n" for "\n", which would break the exact
    // comparisons. Once 2 is a duplicate, `fd` itself is no longer needed.
    const int fd = ::_open(file.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
    ::_dup2(fd, 2);
    ::_close(fd);
#else
    saved = ::dup(2);
    // Descriptor 2 keeps the file open after `fd` is closed. The close-on-exec flag belongs to
    // `fd` alone, since dup2 does not pass it on.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
#endif
  }
  // Covers a test that never asks for the text. The body runs before the members are destroyed, so
  // descriptor 2 has let go of the file before `folder` goes.
  ~CapturedStandardError() { Restore(); }
  // A copy would hold the same saved descriptor, and both would restore and close it.
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;

  // Ends the capture, so anything written afterwards goes to the real standard error. A second
  // call finds nothing to restore and reads the same file again.
  std::string Text() {
    Restore();
    std::ifstream in(folder / "stderr", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  void Restore() {
    // Makes a second call harmless: without it the destructor would close, after Text, a
    // descriptor number that may by then belong to something else.
    if (saved < 0) return;
    // Must come while 2 is still the file, or the buffered end of a message would go to the real
    // standard error and be missing from Text.
    std::fflush(stderr);
#ifdef _WIN32
    ::_dup2(saved, 2);
    ::_close(saved);
#else
    ::dup2(saved, 2);
    ::close(saved);
#endif
    saved = -1;
  }

  TempFolder folder;
  // The duplicate of the real standard error, or -1 when there is nothing to put back.
  int saved = -1;
};

// Fills in both the value and the text it was given as: Number(10) holds 10 and the digits "10",
// converted in the same way as the arguments of a row.
cli::AlphabetNumber Number(std::size_t number) {
  return {.number = number, .given = cli::ArgumentFromUtf8(std::to_string(number)).text};
}

// The styles called `names`, as -s gives them.
cli::NamedStyle Named(std::initializer_list<const char*> names) {
  // Styles are added in the order given, not sorted, so a row can say which came first on the
  // command line.
  cli::NamedStyle named;
  for (const char* name : names) named.styles.push_back(styles::FindStyle(name));
  return named;
}

// Ends the expected message of usage errors but not of data errors. It must be defined above the
// tables: they build strings from it during initialization, which runs in order of definition
// within a file.
const std::string Hint = "quillora-restyle: Try 'quillora-restyle --help' for more information.\n";

// The defaults describe a successful parse of no arguments, so a row names only what differs.
// Designated initializers must follow the order of declaration, so moving a field here means
// reordering the rows that set it.
struct ParseCase {
  // Used as the test's name, so it may hold only letters, digits and underscores and must be
  // unique within its table.
  const char* name;
  /// The arguments as bytes (as POSIX hands them over) ...
  std::vector<std::string> arguments = {};
  /// ... or as UTF-16 units (as Windows does), when set.
  std::vector<std::u16string> wideArguments = {};
  // With anything but Success the test ends after the message, and the option fields below are not
  // looked at.
  ExitCode exitCode = ExitCode::Success;
  Mode mode = Mode::Restyle;
  cli::AlphabetChoice alphabet = {};
  // Unset means that no TEXT was given, which is not the same as an empty text.
  std::optional<std::u16string> text = {};
  bool ignoreCase = false;
  bool builtIn = false;
  bool codeUnits = false;
  bool noNewline = false;
  // For this and the three names below, unset means that the matching path must be absent too.
  std::optional<std::u16string> templateName = {};
  std::optional<std::u16string> checkName = {};
  std::optional<std::u16string> inputName = {};
  std::optional<std::u16string> outputName = {};
  /// Standard error, exactly.
  std::string message = {};
  /// Where the message comes from getopt: the part mingw-w64's getopt_long writes, which
  /// words it otherwise; empty where both write `message`.
  std::string windowsMessagePart = {};
};

// Shows a row by its name alone; otherwise GoogleTest would print the bytes of the whole struct
// when a test fails.
void PrintTo(const ParseCase& parseCase, std::ostream* out) { *out << parseCase.name; }

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, GivesOptionsOrExitCodeAndMessage) {
  const ParseCase& expected = GetParam();
  std::vector<cli::Argument> arguments;
  // A row normally fills only one of the two lists. If both were filled, the byte arguments would
  // come first.
  for (const std::string& bytes : expected.arguments) {
    arguments.push_back(cli::ArgumentFromUtf8(bytes));
  }
  for (const std::u16string& units : expected.wideArguments) {
    arguments.push_back(cli::ArgumentFromUtf16(units));
  }
  // Starts only after the arguments are converted, so the file holds what the parse itself writes.
  CapturedStandardError captured;
  const cli::ParseResult result = cli::ParseCommandLine(arguments);
  // Taken before the first check, so standard error is the real one again while results are
  // compared.
  const std::string message = captured.Text();

  EXPECT_EQ(result.exitCode, expected.exitCode);
#ifdef _WIN32
  // Only messages from getopt differ in wording between the platforms. They are checked in three
  // parts, the start, the telling words and the closing hint; messages of the program's own are
  // compared whole.
  if (!expected.windowsMessagePart.empty()) {
    EXPECT_NE(message.find(expected.windowsMessagePart), std::string::npos) << message;
    // getopt's own messages too name the program as the user typed it, not by its path.
    EXPECT_TRUE(message.starts_with("quillora-restyle: ")) << message;
    EXPECT_TRUE(message.ends_with(Hint)) << message;
  } else {
    // Also reached by accepted rows, whose expected message is empty: a good command line must
    // write nothing.
    EXPECT_EQ(message, expected.message);
  }
#else
  // Here the rows hold getopt's wording exactly, so there is one comparison for every row. For
  // accepted rows it demands silence.
  EXPECT_EQ(message, expected.message);
#endif
  // What the options hold after a refused command line is not part of the expectation.
  if (expected.exitCode != ExitCode::Success) return;
  const cli::Options& options = result.options;
  EXPECT_EQ(options.mode, expected.mode);
  // Compared with == inside EXPECT_TRUE, so a failure reports only that they differ and does not
  // print either choice.
  EXPECT_TRUE(options.alphabet == expected.alphabet);
  EXPECT_EQ(options.noNewline, expected.noNewline);
  // Compared as optionals: a missing text and an empty one are different results.
  EXPECT_EQ(options.text, expected.text);
  EXPECT_EQ(options.ignoreCase, expected.ignoreCase);
  EXPECT_EQ(options.builtIn, expected.builtIn);
  EXPECT_EQ(options.codeUnits, expected.codeUnits);
  // Of the path only its presence is checked; the units are compared through the name. The two can
  // differ: for "\xFF.txt" the expected name starts with U+FFFD, a unit the argument never held.
  EXPECT_EQ(options.templatePath.has_value(), expected.templateName.has_value());
  if (expected.templateName) {
    EXPECT_EQ(options.templateName, *expected.templateName);
  }
  EXPECT_EQ(options.checkPath.has_value(), expected.checkName.has_value());
  if (expected.checkName) {
    EXPECT_EQ(options.checkName, *expected.checkName);
  }
  // In the rows, a plain argument becomes the input file only with --make-template; elsewhere it
  // is expected as `text` or, after --check-template, as `checkName`.
  EXPECT_EQ(options.inputPath.has_value(), expected.inputName.has_value());
  if (expected.inputName) {
    EXPECT_EQ(options.inputName, *expected.inputName);
  }
  EXPECT_EQ(options.outputPath.has_value(), expected.outputName.has_value());
  if (expected.outputName) {
    EXPECT_EQ(options.outputName, *expected.outputName);
  }
}

// Rows that must parse without a word on standard error. Options may follow text and may be
// bundled: "-bia10" is -b, -i and -a with the value 10. A long name may be cut to a prefix that
// fits one option only, so "--co" means --code-units, while "--alphabet" wins over the longer
// --alphabet-text because it is exact. A value is taken as it stands, even when it starts with a
// dash, and after "--" everything is text.
const ParseCase Accepted[] = {
    {.name = "NothingMeansStandardInput"},
    {.name = "TextJoinedBySpaces",
     .arguments = {"-a", "2", "Hello", "World"},
     .alphabet = Number(2),
     .text = u"Hello World"},
    {.name = "OptionsAfterText",
     .arguments = {"Hello", "-i", "World"},
     .text = u"Hello World",
     .ignoreCase = true},
    {.name = "BundledShortOptionsWithAttachedValue",
     .arguments = {"-bia10", "abc"},
     .alphabet = Number(10),
     .text = u"abc",
     .ignoreCase = true,
     .builtIn = true},
    {.name = "LongOptionWithEquals", .arguments = {"--alphabet=10"}, .alphabet = Number(10)},
    {.name = "LongOptionWithSeparateValue",
     .arguments = {"--alphabet", "10"},
     .alphabet = Number(10)},
    {.name = "UniquePrefixes",
     .arguments = {"--ign", "--alphabet-t=xy", "--co"},
     .alphabet = cli::AlphabetText{u"xy"},
     .ignoreCase = true,
     .codeUnits = true},
    {.name = "ExactNameBeatsLongerOnes", .arguments = {"--alphabet=3"}, .alphabet = Number(3)},
    {.name = "ValueMayStartWithDash",
     .arguments = {"-A", "-x"},
     .alphabet = cli::AlphabetText{u"-x"}},
    {.name = "AlphabetByName",
     .arguments = {"-a", "circled", "x"},
     .alphabet = cli::BuiltInAlphabet{9},
     .text = u"x"},
    {.name = "DuplicateBuiltInHasItsOwnName",
     .arguments = {"--alphabet=marks-again"},
     .alphabet = cli::BuiltInAlphabet{16}},
    {.name = "LastAlphabetWins", .arguments = {"-a", "circled", "-a4"}, .alphabet = Number(4)},
    {.name = "NoNewline", .arguments = {"-n", "x"}, .text = u"x", .noNewline = true},
    {.name = "NoNewlineWithStandardInputChangesNothing",
     .arguments = {"--no-newline"},
     .noNewline = true},
    {.name = "Plain", .arguments = {"-p"}, .mode = Mode::Plain},
    {.name = "PlainWithAlphabetAndCodeUnits",
     .arguments = {"--pl", "-a", "3", "--code-units", "x"},
     .mode = Mode::Plain,
     .alphabet = Number(3),
     .text = u"x",
     .codeUnits = true},
    {.name = "ListOfTemplateInCodeUnits",
     .arguments = {"-l", "-t", "mine.txt", "--code-units"},
     .mode = Mode::List,
     .codeUnits = true,
     .templateName = u"mine.txt"},
    {.name = "EmptyValue",
     .arguments = {"--alphabet-text=", "x"},
     .alphabet = cli::AlphabetText{u""},
     .text = u"x"},
    {.name = "DoubleDashEndsOptions", .arguments = {"--", "-a", "2"}, .text = u"-a 2"},
    {.name = "TextBeforeDoubleDash", .arguments = {"x", "--", "--list"}, .text = u"x --list"},
    {.name = "SingleDashIsText",
     .arguments = {"-a", "2", "-"},
     .alphabet = Number(2),
     .text = u"-"},
    {.name = "TemplateFile",
     .arguments = {"-t", "mine.txt", "--list"},
     .mode = Mode::List,
     .templateName = u"mine.txt"},
    {.name = "TemplateFileNotUtf8IsAName",
     .arguments = {"--template=\xFF.txt"},
     .templateName = u"\uFFFD.txt"},
    {.name = "All", .arguments = {"--all", "x"}, .mode = Mode::All, .text = u"x"},
    {.name = "SameModeTwice", .arguments = {"-l", "--list"}, .mode = Mode::List},
    {.name = "MakeTemplate", .arguments = {"--make"}, .mode = Mode::MakeTemplate},
    // The form --check-template advises: the file read may be the file written.
    {.name = "MakeTemplateInPlace",
     .arguments = {"--make-template", "-o", "t.txt", "t.txt"},
     .mode = Mode::MakeTemplate,
     .inputName = u"t.txt",
     .outputName = u"t.txt"},
    {.name = "MakeTemplateFileFirst",
     .arguments = {"in put.txt", "--output=out.txt", "--make-template"},
     .mode = Mode::MakeTemplate,
     .inputName = u"in put.txt",
     .outputName = u"out.txt"},
    {.name = "MakeTemplateOfStandardInput",
     .arguments = {"--make-template", "-o", "out.txt"},
     .mode = Mode::MakeTemplate,
     .outputName = u"out.txt"},
#ifdef _WIN32
    {.name = "SlashQuestionMarkIsHelp",
     .arguments = {"-i", "/?", "--bogus"},
     .mode = Mode::Help,
     .ignoreCase = true},
    {.name = "SlashQuestionMarkAsValueIsNoHelp",
     .arguments = {"-A", "/?", "x"},
     .alphabet = cli::AlphabetText{u"/?"},
     .text = u"x"},
#else
    {.name = "SlashQuestionMarkIsText", .arguments = {"/?"}, .text = u"/?"},
#endif
    {.name = "CheckTemplateOfTemplateTxt",
     .arguments = {"--check-template"},
     .mode = Mode::CheckTemplate},
    // getopt takes an optional value only after '='; the separate FILE is our own rule.
    {.name = "CheckTemplateFileAsSecondWord",
     .arguments = {"--check-template", "mine.txt"},
     .mode = Mode::CheckTemplate,
     .checkName = u"mine.txt"},
    {.name = "CheckTemplateFileAfterEquals",
     .arguments = {"--check=mine.txt"},
     .mode = Mode::CheckTemplate,
     .checkName = u"mine.txt"},
    {.name = "HelpWhereItStands",
     .arguments = {"x", "-h", "--bogus"},
     .mode = Mode::Help,
     .text = u"x"},
    {.name = "VersionWhereItStands", .arguments = {"--vers", "-z"}, .mode = Mode::Version},
    {.name = "WideArguments",
     .wideArguments = {u"-A", u"\U0001D400x", u"B\xDC00"},
     .alphabet = cli::AlphabetText{u"\U0001D400x"},
     .text = u"B\xDC00"},
    // The value's place is found in the UTF-8 that getopt sees; a lone surrogate there is
    // U+FFFD, three bytes for one unit.
    {.name = "WideValueAfterEqualsKeepsItsUnits",
     .wideArguments = {u"--alphabet-text=\U0001D400\xD800z"},
     .alphabet = cli::AlphabetText{u"\U0001D400\xD800z"}},
    {.name = "WideValueAfterLetter",
     .wideArguments = {u"-iA\xD800y", u"\x00E9"},
     .alphabet = cli::AlphabetText{u"\xD800y"},
     .text = u"\x00E9",
     .ignoreCase = true},
    {.name = "StyleByName",
     .arguments = {"-s", "bold", "x"},
     .alphabet = Named({"bold"}),
     .text = u"x"},
    // A namespace of its own: -s circled is no built-in alphabet.
    {.name = "StyleCircledIsAStyle",
     .arguments = {"--style=circled"},
     .alphabet = Named({"circled"})},
    // Kept as given; the letter set goes first when they restyle.
    {.name = "StylesGivenTwiceCombine",
     .arguments = {"-s", "strike", "--style", "bold"},
     .alphabet = Named({"strike", "bold"})},
    {.name = "StylesAfterCommas",
     .arguments = {"--style=bold,strike,underline"},
     .alphabet = Named({"bold", "strike", "underline"})},
    {.name = "StylesAfterCommasAndAgain",
     .arguments = {"-s", "overline,sans", "-s", "slash"},
     .alphabet = Named({"overline", "sans", "slash"})},
    {.name = "StyleNamedAgainCountsOnce",
     .arguments = {"-s", "strike,bold", "-s", "strikethrough", "-s", "BOLD"},
     .alphabet = Named({"strike", "bold"})},
    {.name = "StyleNameInCapitals",
     .arguments = {"-s", "BoLd-ItAlIc"},
     .alphabet = Named({"bold-italic"})},
    {.name = "StyleAliasSansSerif", .arguments = {"-s", "sans-serif"}, .alphabet = Named({"sans"})},
    {.name = "StyleAliasStrikethrough",
     .arguments = {"-s", "Strikethrough"},
     .alphabet = Named({"strike"})},
    {.name = "StyleAliasGothic", .arguments = {"-s", "gothic"}, .alphabet = Named({"fraktur"})},
    {.name = "StyleAliasBlackletter",
     .arguments = {"-s", "blackletter"},
     .alphabet = Named({"fraktur"})},
    {.name = "StyleAliasBubble", .arguments = {"-s", "bubble"}, .alphabet = Named({"circled"})},
    {.name = "StyleAliasFlags",
     .arguments = {"-s", "flags"},
     .alphabet = Named({"regional-indicator"})},
    {.name = "StyleAliasSuper", .arguments = {"-s", "super"}, .alphabet = Named({"superscript"})},
    {.name = "StyleAliasSub", .arguments = {"-s", "sub"}, .alphabet = Named({"subscript"})},
    {.name = "StyleAliasTiny", .arguments = {"-s", "tiny"}, .alphabet = Named({"small-caps"})},
    {.name = "StyleAliasFlip", .arguments = {"-s", "flip"}, .alphabet = Named({"upside-down"})},
    {.name = "StylePrefix", .arguments = {"-s", "frak"}, .alphabet = Named({"fraktur"})},
    {.name = "StylePrefixOfAnAlias", .arguments = {"-s", "bubb"}, .alphabet = Named({"circled"})},
    {.name = "StylePrefixInAList",
     .arguments = {"-s", "Upside"},
     .alphabet = Named({"upside-down"})},
    // Each also begins longer names.
    {.name = "StyleExactNameOverPrefix", .arguments = {"-s", "sans"}, .alphabet = Named({"sans"})},
    {.name = "StyleExactBoldOverPrefix", .arguments = {"-s", "bold"}, .alphabet = Named({"bold"})},
    {.name = "StyleExactAliasOverPrefix",
     .arguments = {"-s", "circle"},
     .alphabet = Named({"circled"})},
    {.name = "StyleText",
     .arguments = {"--style-text", "𝐀b", "-n", "x"},
     .alphabet = cli::TextStyle{.text = u"\U0001D400b"},
     .text = u"x",
     .noNewline = true},
    {.name = "Styles", .arguments = {"--styles"}, .mode = Mode::Styles},
    {.name = "AllStylesIsNotAll",
     .arguments = {"--all-styles", "x"},
     .mode = Mode::AllStyles,
     .text = u"x"},
    {.name = "WideTemplateName",
     .wideArguments = {u"--template=\x00E9\U0001D400.txt"},
     .templateName = u"\x00E9\U0001D400.txt"},
};

// Rows that must be refused, each with its full message. Parsing stops at the first unknown
// option, so "--bogus -h" is an error and not a request for help. Invalid UTF-8 is a DataError and
// carries no hint, even in the value of -a, where a bad name would be a Usage error. Arguments are
// counted from 1 and "--" counts as one; offsets start from 0 within the value, so
// "--alphabet-text=x\xE2\x82" reports offset 1. A misspelt alias is answered with the style's own
// name: 'GOTHIK' suggests 'fraktur'.
const ParseCase Refused[] = {
    {.name = "UnknownLongOption",
     .arguments = {"--bogus", "x"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: unrecognized option '--bogus'\n" + Hint,
     .windowsMessagePart = "unknown option -- bogus"},
    {.name = "UnknownShortOption",
     .arguments = {"-iz"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: invalid option -- 'z'\n" + Hint,
     .windowsMessagePart = "unknown option -- z"},
    {.name = "MissingShortValue",
     .arguments = {"x", "-a"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: option requires an argument -- 'a'\n" + Hint,
     .windowsMessagePart = "option requires an argument -- a"},
    {.name = "MissingLongValue",
     .arguments = {"--template"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: option '--template' requires an argument\n" + Hint,
     .windowsMessagePart = "option requires an argument -- template"},
    {.name = "FlagWithValue",
     .arguments = {"--list=3"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: option '--list' doesn't allow an argument\n" + Hint,
     .windowsMessagePart = "option doesn't take an argument -- list"},
    {.name = "AmbiguousPrefixNamesTheCandidates",
     .arguments = {"--c"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: option '--c' is ambiguous; possibilities: '--code-units' "
                "'--check-template'\n" +
                Hint,
     .windowsMessagePart = "possibilities: '--code-units' '--check-template'"},
    {.name = "PrefixOfTwoWithoutExactName",
     .arguments = {"--alph=3"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: option '--alph=3' is ambiguous; possibilities: '--alphabet' "
                "'--alphabet-text'\n" +
                Hint,
     .windowsMessagePart = "possibilities: '--alphabet' '--alphabet-text'"},
    {.name = "ErrorBeforeHelp",
     .arguments = {"--bogus", "-h"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: unrecognized option '--bogus'\n" + Hint,
     .windowsMessagePart = "unknown option -- bogus"},
    {.name = "TwoModes",
     .arguments = {"--list", "--all"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: --list and --all cannot be used together\n" + Hint},
    {.name = "AlphabetTextAndNumber",
     .arguments = {"-A", "xy", "-a", "2"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -A and -a cannot be used together\n" + Hint},
    {.name = "AlphabetTextAndTemplate",
     .arguments = {"-A", "xy", "-b"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -A cannot be used together with -t or -b\n" + Hint},
    {.name = "TemplateAndBuiltIn",
     .arguments = {"-t", "mine.txt", "-b"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -t and -b cannot be used together\n" + Hint},
    {.name = "ListWithText",
     .arguments = {"--list", "A"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: --list takes no TEXT\n" + Hint},
    {.name = "CheckTemplateTakesNoOption",
     .arguments = {"--check-template", "-i"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -i cannot be used with --check-template: --check-template "
                "takes no other options and no TEXT\n" +
                Hint},
    {.name = "MakeTemplateTakesNoOption",
     .arguments = {"--make-template", "-i"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -i cannot be used with --make-template: --make-template "
                "takes only -o FILE and a FILE to read\n" +
                Hint},
    {.name = "MakeTemplateReadsOneFile",
     .arguments = {"--make-template", "a.txt", "b.txt"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: --make-template reads one FILE at most\n" + Hint},
    {.name = "OutputWithoutMakeTemplate",
     .arguments = {"-o", "out.txt", "Hello"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -o is used only with --make-template\n" + Hint},
    {.name = "OutputWithAnotherMode",
     .arguments = {"--list", "--output=out.txt"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: --output cannot be used with --list: --list prints the "
                "alphabets themselves\n" +
                Hint},
    {.name = "AlphabetNeitherNumberNorName",
     .arguments = {"-a", "x3"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -a needs a whole number or the name of a built-in alphabet "
                "(see --list), not 'x3'\n" +
                Hint},
    {.name = "AlphabetNegative",
     .arguments = {"--alphabet", "-1"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: --alphabet needs a whole number or the name of a built-in "
                "alphabet (see --list), not '-1'\n" +
                Hint},
    {.name = "NamesAreExact",
     .arguments = {"-a", "Circled"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -a needs a whole number or the name of a built-in alphabet "
                "(see --list), not 'Circled'\n" +
                Hint},
    {.name = "AlphabetNotUtf8",
     .arguments = {"-a", "\xFF"},
     .exitCode = ExitCode::DataError,
     .message = "quillora-restyle: the value of -a is not valid UTF-8: byte 0xFF at offset 0\n"},
    {.name = "AlphabetWithList",
     .arguments = {"-a", "3", "--list"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -a cannot be used with --list: --list prints the alphabets "
                "themselves\n" +
                Hint},
    {.name = "AlphabetWithAll",
     .arguments = {"--all", "--alphabet", "3"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: --alphabet cannot be used with --all: --all restyles with "
                "every alphabet\n" +
                Hint},
    {.name = "IgnoreCaseWithPlain",
     .arguments = {"-p", "-i"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -i cannot be used with --plain: --plain turns styled text "
                "back into letters\n" +
                Hint},
    {.name = "NoNewlineWithList",
     .arguments = {"-ln"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -n cannot be used with --list: --list prints the alphabets "
                "themselves\n" +
                Hint},
    {.name = "PlainAndList",
     .arguments = {"--plain", "--list"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: --plain and --list cannot be used together\n" + Hint},
    {.name = "NameWithTemplate",
     .arguments = {"-t", "mine.txt", "-a", "circled"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -t cannot be used with -a circled: a name always means a "
                "built-in alphabet\n" +
                Hint},
    {.name = "CheckTemplateTakesOneFile",
     .arguments = {"--check-template", "a.txt", "b.txt"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: --check-template takes no other options and no TEXT\n" + Hint},
    {.name = "StyleNameMisspelt",
     .arguments = {"-s", "bols"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -s needs the name of a style (see --styles), not 'bols'; did "
                "you mean 'bold'?\n" +
                Hint},
    {.name = "StyleNameMisspeltByASwap",
     .arguments = {"--style=undreline"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: --style needs the name of a style (see --styles), not "
                "'undreline'; did you mean 'underline'?\n" +
                Hint},
    {.name = "StyleNameNearAnAlias",
     .arguments = {"-s", "GOTHIK"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -s needs the name of a style (see --styles), not 'GOTHIK'; "
                "did you mean 'fraktur'?\n" +
                Hint},
    {.name = "StyleNameNearTwo",
     .arguments = {"-s", "suq"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -s needs the name of a style (see --styles), not 'suq'; did "
                "you mean 'superscript' or 'subscript'?\n" +
                Hint},
    {.name = "StyleNameShortMisspeltByASwap",
     .arguments = {"-s", "sbu"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -s needs the name of a style (see --styles), not 'sbu'; did "
                "you mean 'subscript'?\n" +
                Hint},
    // Two letters of three wrong: too far for a hint.
    {.name = "StyleNameShortAndFar",
     .arguments = {"-s", "qxb"},
     .exitCode = ExitCode::Usage,
     .message =
         "quillora-restyle: -s needs the name of a style (see --styles), not 'qxb'\n" + Hint},
    {.name = "StyleNameNearNone",
     .arguments = {"-s", "xyzzy"},
     .exitCode = ExitCode::Usage,
     .message =
         "quillora-restyle: -s needs the name of a style (see --styles), not 'xyzzy'\n" + Hint},
    {.name = "StyleNameEmptyAfterComma",
     .arguments = {"-s", "bold,"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -s needs the name of a style (see --styles), not ''\n" + Hint},
    {.name = "StylePrefixAmbiguous",
     .arguments = {"-s", "dou"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -s 'dou' is ambiguous: it could be 'double-struck', "
                "'double-underline' or 'double-overline'\n" +
                Hint},
    // Names before aliases: sans-bold, whose alias bold-sans begins with it, is not among them.
    {.name = "StylePrefixAmbiguousByNamesOnly",
     .arguments = {"-s", "bol"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -s 'bol' is ambiguous: it could be 'bold', 'bold-italic', "
                "'bold-script' or 'bold-fraktur'\n" +
                Hint},
    {.name = "StylesTwoLetterSets",
     .arguments = {"-s", "bold", "--style", "strike,italic"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: 'bold' and 'italic' are both letter sets: styles combine one "
                "letter set with any number of marks\n" +
                Hint},
    {.name = "StylesUpsideDownAfterAnother",
     .arguments = {"-s", "strike,flip"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: 'upside-down' cannot be combined with 'strike': it turns "
                "whole lines round, so it goes alone\n" +
                Hint},
    {.name = "StylesUpsideDownBeforeAnother",
     .arguments = {"-s", "upside-down", "-s", "bold"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: 'upside-down' cannot be combined with 'bold': it turns "
                "whole lines round, so it goes alone\n" +
                Hint},
    {.name = "StyleWithIgnoreCase",
     .arguments = {"-i", "-s", "bold"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -i cannot be used with -s: styles map both cases\n" + Hint},
    {.name = "StyleWithBuiltIn",
     .arguments = {"--style-text=ab", "-b"},
     .exitCode = ExitCode::Usage,
     .message =
         "quillora-restyle: -b cannot be used with --style-text: a style takes no alphabets\n" +
         Hint},
    {.name = "StyleWithCodeUnits",
     .arguments = {"-s", "bold", "--code-units"},
     .exitCode = ExitCode::Usage,
     .message =
         "quillora-restyle: --code-units cannot be used with -s: styles write UTF-8\n" + Hint},
    {.name = "StyleAndAlphabet",
     .arguments = {"-a", "2", "--style=bold"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: --style and -a cannot be used together\n" + Hint},
    {.name = "StyleAndStyleText",
     .arguments = {"-s", "bold", "--style-text=xy"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: --style-text and -s cannot be used together\n" + Hint},
    {.name = "StyleTextWithPlain",
     .arguments = {"-p", "--style-text=xy"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: --style-text cannot be used with --plain: --plain turns "
                "styled text back into letters\n" +
                Hint},
    {.name = "StylesWithText",
     .arguments = {"--styles", "x"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: --styles takes no TEXT\n" + Hint},
    {.name = "AllStylesWithAlphabet",
     .arguments = {"--all-styles", "-a", "2"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: -a cannot be used with --all-styles: --all-styles restyles "
                "with every style\n" +
                Hint},
    {.name = "AllStylesAndAll",
     .arguments = {"--all", "--all-styles"},
     .exitCode = ExitCode::Usage,
     .message = "quillora-restyle: --all and --all-styles cannot be used together\n" + Hint},
    {.name = "StyleTextNotUtf8",
     .arguments = {"--style-text", "ab\xC3"},
     .exitCode = ExitCode::DataError,
     .message = "quillora-restyle: the value of --style-text is not valid UTF-8: byte 0xC3 at "
                "offset 2\n"},
    {.name = "TextNotUtf8",
     .arguments = {"-a", "2", "ab\xFF\xFE"},
     .exitCode = ExitCode::DataError,
     .message = "quillora-restyle: argument 3 is not valid UTF-8: byte 0xFF at offset 2\n"},
    {.name = "TextAfterDoubleDashNotUtf8",
     .arguments = {"--", "\xC3("},
     .exitCode = ExitCode::DataError,
     .message = "quillora-restyle: argument 2 is not valid UTF-8: byte 0xC3 at offset 0\n"},
    {.name = "AlphabetTextNotUtf8",
     .arguments = {"-A", "\xC3"},
     .exitCode = ExitCode::DataError,
     .message = "quillora-restyle: the value of -A is not valid UTF-8: byte 0xC3 at offset 0\n"},
    // The offset counts within the value, not within the argument.
    {.name = "AttachedAlphabetTextNotUtf8",
     .arguments = {"--alphabet-text=x\xE2\x82"},
     .exitCode = ExitCode::DataError,
     .message = "quillora-restyle: the value of --alphabet-text is not valid UTF-8: byte 0xE2 "
                "at offset 1\n"},
};

// Names each test after its row, so a failure or a filter shows "Plain" and not an index.
// GoogleTest refuses duplicates within one instantiation.
std::string CaseName(const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; }

// The prefix becomes part of the full test name, which keeps the two tables apart: a row name may
// appear in both.
INSTANTIATE_TEST_SUITE_P(Accepted, ParseTest, ::testing::ValuesIn(Accepted), CaseName);
INSTANTIATE_TEST_SUITE_P(Refused, ParseTest, ::testing::ValuesIn(Refused), CaseName);

TEST(ParseTest, RunsAgainAfterAnError) {
  // getopt keeps its place in globals; every parse must start afresh.
  std::vector<cli::Argument> bad = {cli::ArgumentFromUtf8("-i"), cli::ArgumentFromUtf8("--zz")};
  // The bad list fails at its second argument, after -i has been read, so getopt is left partway
  // through a list when this one is parsed.
  std::vector<cli::Argument> good = {cli::ArgumentFromUtf8("-a5"), cli::ArgumentFromUtf8("x")};
  // Alternating over several rounds tests a parse that follows an error and, from the second round
  // on, one that follows a success.
  for (int round = 0; round < 3; ++round) {
    // Keeps the expected error message out of the test's own output. Text is never called, so the
    // destructor puts standard error back at the end of each round.
    CapturedStandardError captured;
    EXPECT_EQ(cli::ParseCommandLine(bad).exitCode, ExitCode::Usage);
    const cli::ParseResult result = cli::ParseCommandLine(good);
    EXPECT_EQ(result.exitCode, ExitCode::Success);
    // Number(5) is wrapped so that both sides of the comparison have the same type.
    EXPECT_TRUE(result.options.alphabet == cli::AlphabetChoice(Number(5)));
    EXPECT_EQ(result.options.text, u"x");
  }
}

// --help is made from the option table: every option it shows must be one the parser knows,
// by both its names.
TEST(HelpTest, ShowsOptionsTheParserKnowsWithinEightyColumns) {
  const std::string help = cli::HelpText();
  std::istringstream lines(help);
  // Counts lines that show an option, not names: a line with a short and a long form adds one.
  std::size_t shown = 0;
  for (std::string line; std::getline(lines, line);) {
    // getline has dropped the line break, so the size is the line's width, one column for each
    // byte as long as the help is ASCII.
    EXPECT_LE(line.size(), 80u) << line;
    std::vector<std::string> forms;
    // Matches lines such as "  -a, --alphabet=N|NAME", where ", --" stands at columns 4 to 7. The
    // size is tested first because substr throws when its start lies beyond the end of a short
    // line.
    if (line.size() > 8 && line.starts_with("  -") && line.substr(4, 4) == ", --") {
      // Columns 2 and 3 are the dash and the letter, "-a" in the example.
      forms.push_back(line.substr(2, 2));
    } else if (!line.starts_with("      --")) {
      // Usage lines, headings and continued descriptions show no option and are passed over once
      // their width has been checked.
      continue;
    }
    // Both accepted layouts have the dashes at column 6, so this finds the option's name and not a
    // "--" further on in its description.
    const std::size_t name = line.find("--");
    // The name ends at the first character that is neither a small letter nor a dash: '=' in
    // "--alphabet=N|NAME", '[' in "--check-template[=FILE]". If the line ends with the name, the
    // search gives npos and substr simply takes the rest.
    forms.push_back(
        line.substr(name, line.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", name + 2) - name));
    ++shown;
    for (const std::string& form : forms) {
      // A fresh capture for each form, so a message is reported with the option that caused it.
      CapturedStandardError captured;
      // The result is ignored on purpose. An option given alone may well be refused: "--template"
      // lacks its value, but the complaint about that shows that the parser knows the name.
      cli::ParseCommandLine({cli::ArgumentFromUtf8(form)});
      const std::string message = captured.Text();
      // The wording for an unknown long option where getopt writes as in the `message` fields
      // above.
      EXPECT_EQ(message.find("unrecognized"), std::string::npos) << form << ": " << message;
      // The same getopt's wording for an unknown letter.
      EXPECT_EQ(message.find("invalid option"), std::string::npos) << form << ": " << message;
      // mingw-w64's getopt uses this wording for long names and letters alike. All three are
      // tested on every platform, which needs no #ifdef.
      EXPECT_EQ(message.find("unknown option"), std::string::npos) << form << ": " << message;
    }
  }
  // Without this the test would pass on an empty help text, or on a new layout that none of the
  // patterns above match.
  EXPECT_GT(shown, 0u);
  // Pins the layout of an option with a letter: the forms take 23 columns, and five spaces bring
  // the description to column 28.
  EXPECT_NE(help.find("  -a, --alphabet=N|NAME     use alphabet N"), std::string::npos);
  // An option whose form is too wide for that column: six spaces and 23 characters make 29, so the
  // line breaks right after it and the description has to start on another line.
  EXPECT_NE(help.find("      --check-template[=FILE]\n"), std::string::npos);
}

}  // namespace
}  // namespace quillora::testing
