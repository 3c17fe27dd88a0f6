/*
 * Runs the command-line program as a child process for each table row and compares its exit code,
 * standard output and standard error with what the row expects. A row also says which arguments,
 * input and template files the program gets. One parameterized test does the work for all tables:
 * it writes the files to a temporary folder, runs the program there and checks the result. The
 * tables are crossed with the way standard input is supplied, pipe or file, at the end of the
 * file, and a separate test covers a FIFO standing where a template should be.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "alphabets/builtinalphabets.h"
#include "tests/cli/clitestsupport.h"
#include "tests/cli/runprocess.h"

namespace quillora::testing {
namespace {

// The build supplies the path of the program under test as a macro.
const std::string Program = QUILLORA_RESTYLE_PATH;

// One run of the program and its expected result. The rows use designated initializers, which C++
// accepts only in declaration order, so moving a field here breaks each row that names it on the
// wrong side of another. Fields a row leaves out keep the defaults below: no arguments, empty
// input, no files, no output, no error text and exit code 0.
struct Invocation {
  // Becomes part of the GoogleTest test name, so it may hold only ASCII letters, digits and
  // underscores, and must be unique within its table.
  const char* name;
  std::vector<std::string> arguments = {};
  std::string input = {};
  /// template.txt in the working folder, when set.
  std::optional<std::string> templateTxt = {};
  /// mine.txt in the working folder, for -t and --check-template, when set.
  std::optional<std::string> mine = {};
  /// Exact standard output, or with `outputIsPattern` a regular expression it must contain.
  std::string output = {};
  /// A regular expression standard error must contain; empty means it must be empty.
  std::string errorPattern = {};
  // The rows expect 0 even when a warning is printed, 1 for a checked template without lines, 2
  // for a usage error or an alphabet number out of range, 65 for input or arguments that are not
  // valid UTF-8, and 66 for a named file that cannot be opened.
  int exitCode = 0;
  bool outputIsPattern = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Invocation. Without it a failing parameter would be shown as a dump of the struct's bytes.
void PrintTo(const Invocation& invocation, std::ostream* out) { *out << invocation.name; }

// The names are a promise to scripts: spelled out here, not taken from the program.
const char* const BuiltInNames[] = {
    "capitals", "small",   "faux-cyrillic", "faux-greek", "emblems",     "flourish",
    "thai",     "accents", "katakana",      "circled",    "marks",       "soft",
    "mixed",    "slashed", "thai-light",    "barred",     "marks-again", "patchwork",
};

// Builds the listing expected from --list: number, alphabet and name, separated by tabs, one row
// per line. The alphabets come from the program's own table but the names from BuiltInNames, so a
// renamed or reordered name shows up as a failure.
std::string BuiltInList() {
  std::string list;
  // `k` indexes both arrays, so an alphabet added to BuiltInAlphabets needs its name added at the
  // same place in BuiltInNames. Numbers shown to users start at 1: index 0 gives the row that
  // starts with 1 and ends with "capitals".
  for (std::size_t k = 0; k < BuiltInAlphabets.size(); ++k) {
    list +=
        std::to_string(k + 1) + "\t" + Utf8Of(BuiltInAlphabets[k]) + "\t" + BuiltInNames[k] + "\n";
  }
  return list;
}

// An alphabet of 26 + 6 + 26 = 58 units covers the ASCII codes from 'A' (65) to 'z' (122). The
// first 26 stand for A-Z, the 6 dashes for the characters from '[' to '`' that lie between the
// cases, and the last 26 for a-z. The tables below copy it while they are initialized, so it must
// stay defined above them.
const std::string Digits58 = std::string(26, '1') + std::string(6, '-') + std::string(26, '2');
// Widening char by char is a correct conversion here only because the text is pure ASCII.
const std::u16string Digits58Units(Digits58.begin(), Digits58.end());

// GoogleTest's own regular expressions on Windows know no bracket expressions; POSIX extended
// ones there, as GoogleTest uses elsewhere.
#ifdef _WIN32
::testing::AssertionResult Contains(const std::string& text, const std::string& pattern) {
  // glibc takes "\\]" for a literal "]"; std::regex, rightly for POSIX, only "]".
  std::string posix = pattern;
  // Removing the backslash moves the "]" to position `at`, from where the search goes on. The
  // pattern \[OPTIONS\] becomes \[OPTIONS], with the escape before "[" untouched. Each round
  // shortens the string, so the loop ends.
  for (std::size_t at = posix.find("\\]"); at != std::string::npos; at = posix.find("\\]", at)) {
    posix.erase(at, 1);
  }
  // A search, not a whole match: the pattern may lie anywhere in the text, and a row that cares
  // about the beginning or end says so with ^ or $.
  if (std::regex_search(text, std::regex(posix, std::regex::extended))) {
    return ::testing::AssertionSuccess();
  }
  // Shows the pattern as the row spells it, not the adapted copy, so it can be found in the
  // tables.
  return ::testing::AssertionFailure() << "\"" << text << "\" does not contain /" << pattern << "/";
}
// Both branches define the same macro, so the tests below read alike on either platform. A failure
// is recorded and the test goes on.
#define EXPECT_CONTAINS(text, pattern) EXPECT_TRUE(Contains(text, pattern))
#else
#define EXPECT_CONTAINS(text, pattern) EXPECT_THAT(text, ::testing::ContainsRegex(pattern))
#endif

// The parameter pairs a row with a way to supply standard input. CaseName takes the same tuple
// type, so the two change together.
class InvocationTest : public ::testing::TestWithParam<std::tuple<Invocation, InputKind>> {};

TEST_P(InvocationTest, GivesOutputErrorAndExitCode) {
  const auto& [invocation, inputKind] = GetParam();
#ifdef _WIN32
  // Checked before anything is created. The row ArgumentNotUtf8WritesNothing, whose argument ends
  // in the byte FF, is one that cannot be passed on.
  if (!ArgumentsFitWindows(invocation.arguments)) {
    GTEST_SKIP() << "Windows arguments are UTF-16: bytes that are not UTF-8 cannot be given";
  }
#endif
  // This is the program's working folder, so the file names in the rows are relative to it. A file
  // that is not set stays absent, which differs from one that is set but has no lines: without
  // template.txt the built-in alphabets are listed, while with Template(u"") nothing is.
  TempFolder folder;
  if (invocation.templateTxt) WriteBytes(folder / "template.txt", *invocation.templateTxt);
  if (invocation.mine) WriteBytes(folder / "mine.txt", *invocation.mine);
  const ProcessResult result =
      RunProcess(Program, invocation.arguments, folder.path, invocation.input, inputKind);
  // The program's error text is attached because a wrong exit code is seldom clear without it. All
  // three results are checked even when the first is wrong.
  EXPECT_EQ(result.exitCode, invocation.exitCode) << result.error;
  if (invocation.outputIsPattern) {
    EXPECT_CONTAINS(result.output, invocation.output);
  } else {
    // Compared byte for byte, line ends included. A row that sets no output therefore demands that
    // nothing was written.
    EXPECT_EQ(result.output, invocation.output);
  }
  // The empty case needs its own branch, since an empty regular expression is found in any text
  // and would let unexpected warnings pass.
  if (invocation.errorPattern.empty()) {
    EXPECT_EQ(result.error, "");
  } else {
    EXPECT_CONTAINS(result.error, invocation.errorPattern);
  }
}

// Position n of an alphabet replaces the nth letter, one position after another over the whole
// text, so a later position can replace what an earlier one put in. With -A BA the text AB becomes
// BB at position 1 (A to B) and AA at position 2 (B to A). Positions count UTF-16 units: 𝐀x is
// D835 DC00 x, so ABC gives the whole 𝐀x, while BA gives DC00 D835, two lone halves written as
// U+FFFD with a warning. Text arguments get a final newline unless -n is given; standard input
// ends as it came.
const Invocation Restyling[] = {
    {.name = "TextArgumentsJoinedBySpaces",
     .arguments = {"-a", "2", "Hello", "World"},
     .output = "hello world\n"},
    {.name = "NewlineEndsText", .arguments = {"X"}, .output = "X\n"},
    {.name = "NoNewlineLeavesItOut", .arguments = {"-n", "X"}, .output = "X"},
    {.name = "NoNewlineWithCodeUnits",
     .arguments = {"-n", "--code-units", "-a", "10", "A"},
     .output = "24D0"},
    {.name = "NoNewlineChangesNothingOnStandardInput",
     .arguments = {"--no-newline"},
     .input = "A\nB",
     .output = "A\nB"},
    {.name = "AlphabetByName", .arguments = {"-a", "circled", "-i", "Hello"}, .output = "ⓗⓔⓛⓛⓞ\n"},
    {.name = "NameMeansBuiltInWhateverTemplateTxtHolds",
     .arguments = {"-a", "small", "ABC"},
     .templateTxt = Template(u"xyz\nqrs"),
     .output = "abc\n"},
    {.name = "NameWorksWhereTemplateTxtHoldsNone",
     .arguments = {"--alphabet=marks-again", "ABC"},
     .templateTxt = std::string("\xFF"),
     .output = "Åß©\n"},
    {.name = "StandardInputDefaultAlphabetKeepsText",
     .input = "Hello\r\nWorld\n",
     .output = "Hello\r\nWorld\n"},
    {.name = "StandardInputWithoutFinalNewline",
     .arguments = {"-a", "2"},
     .input = "ABC xyz",
     .output = "abc xyz"},
    {.name = "EmptyStandardInput", .arguments = {"-a", "5"}},
    {.name = "IgnoreCase", .arguments = {"-i", "-a", "10", "abc"}, .output = "ⓐⓑ©\n"},
    {.name = "CaseSensitiveLeavesSmallLetters",
     .arguments = {"-a", "10", "aBc"},
     .output = "aⓑc\n"},
    {.name = "LongOptionsWithEquals",
     .arguments = {"--alphabet=10", "--ignore-case", "abc"},
     .output = "ⓐⓑ©\n"},
    {.name = "LongOptionsWithSeparateValue",
     .arguments = {"--alphabet", "10", "abc", "-i"},
     .output = "ⓐⓑ©\n"},
    {.name = "BundledShortOptionsAndAttachedValue",
     .arguments = {"-ia10", "abc"},
     .output = "ⓐⓑ©\n"},
    {.name = "AlphabetText", .arguments = {"-A", "xy", "ABBA"}, .output = "xyyx\n"},
    {.name = "AlphabetTextChains", .arguments = {"-A", "BA", "AB"}, .output = "AA\n"},
    {.name = "AlphabetTextEmpty", .arguments = {"--alphabet-text=", "Hello"}, .output = "Hello\n"},
    {.name = "AlphabetTextOf58UnitsStylesBothCases",
     .arguments = {"-A", Digits58, "Ab [x]"},
     .output = "12 -2-\n"},
    {.name = "AlphabetTextOnStandardInput",
     .arguments = {"-A", "xy"},
     .input = "AB\nBA\n",
     .output = "xy\nyx\n"},
    {.name = "CharacterAboveFfffComesOutWhole", .arguments = {"-A", "𝐀x", "ABC"}, .output = "𝐀x\n"},
    {.name = "LoneSurrogatesBecomeReplacementWithWarning",
     .arguments = {"-A", "𝐀x", "BA"},
     .output = "\uFFFD\uFFFD\n",
     .errorPattern = "warning: 2 lone surrogates.*--code-units.*--style-text.*-s NAME"},
    {.name = "CodeUnits",
     .arguments = {"--code-units", "-a", "10", "ABC"},
     .output = "24D0 24D1 00A9\n"},
    {.name = "CodeUnitsShowLoneSurrogates",
     .arguments = {"-A", "𝐀x", "--code-units", "BA"},
     .output = "DC00 D835\n"},
    {.name = "CodeUnitsOfEmptyInputIsEmptyLine", .arguments = {"--code-units"}, .output = "\n"},
    {.name = "CodeUnitsOfStandardInput",
     .arguments = {"--code-units", "-a", "2"},
     .input = "A\n",
     .output = "0061 000A\n"},
    {.name = "DoubleDashEndsOptions", .arguments = {"--", "-a", "2"}, .output = "-a 2\n"},
    {.name = "SingleDashIsText", .arguments = {"-a", "2", "-", "X"}, .output = "- x\n"},
    {.name = "TemplateTxtUsedByDefault",
     .arguments = {"-a", "2", "ABC"},
     .templateTxt = Template(u"xyz\r\nab"),
     .output = "abC\n"},
    {.name = "BuiltInDespiteTemplateTxt",
     .arguments = {"-b", "-a", "2", "ABC"},
     .templateTxt = Template(u"xyz"),
     .output = "abc\n"},
    {.name = "NamedTemplate",
     .arguments = {"-t", "mine.txt", "ABC"},
     .templateTxt = Template(u"xyz"),
     .mine = Template(u"pq"),
     .output = "pqC\n"},
    {.name = "UnopenableTemplateTxtMeansBuiltIns",
     .arguments = {"-a", "2", "AB"},
     .output = "ab\n"},
};

// Styles work on characters, not on UTF-16 units: --style-text 𝐀𝐁 turns AB into 𝐀𝐁, where -A would
// spend two positions on 𝐀. Marks follow a whole grapheme cluster, so strike puts U+0336 after e
// with its accent, not between them. Combined styles apply the letter set before the mark in
// whichever order they are named, and two letter sets are refused. On a bad byte the outcome so
// far is still written: Hi, FF, x gives the styled Hi and then the error at offset 2.
const Invocation Styles[] = {
    {.name = "StyleOfText", .arguments = {"-s", "bold", "Hello", "2026"}, .output = "𝐇𝐞𝐥𝐥𝐨 𝟐𝟎𝟐𝟔\n"},
    {.name = "StyleOfStandardInputKeepsItsBytes",
     .arguments = {"--style=circled"},
     .input = "ab\r\n2é",
     .output = "ⓐⓑ\r\n②ⓔ\u0301"},
    {.name = "MarkStyleTakesGraphemeClusters",
     .arguments = {"-s", "strike"},
     .input = "e\u0301x\n",
     .output = "e\u0301\u0336x\u0336\n"},
    {.name = "StyleNoNewline", .arguments = {"-n", "-s", "monospace", "a1"}, .output = "𝚊𝟷"},
    {.name = "StyleWritesTheOutcomeBeforeABadByte",
     .arguments = {"-s", "bold"},
     .input = "Hi\xFFx",
     .output = "𝐇𝐢",
     .errorPattern = "^quillora-restyle: standard input is not valid UTF-8: byte 0xFF at offset "
                     "2"
#ifdef _WIN32
                     // Windows adds the likely cause: a console's code page, or ANSI.
                     "; [^\n]*UTF-8[^\n]*"
#endif
                     "\n$",
     .exitCode = 65},
    {.name = "StyleTextCountsCharacters",
     .arguments = {"--style-text", "𝐀𝐁", "AB", "ab"},
     .output = "𝐀𝐁 ab\n"},
    {.name = "StyleTextOnStandardInput",
     .arguments = {"--style-text=xy"},
     .input = "ABC",
     .output = "xyC"},
    {.name = "StyleTextRefusedIsUsageError",
     .arguments = {"--style-text=", "x"},
     .errorPattern = "^quillora-restyle: --style-text[^\n]*\n[^\n]*--help[^\n]*\n$",
     .exitCode = 2},
    {.name = "StylesListNameTabSample",
     .arguments = {"--styles"},
     .output = "^bold\t[^\n]+\nitalic\t[^\n]+\n",
     .outputIsPattern = true},
    {.name = "AllStylesOfText",
     .arguments = {"--all-styles", "Hi"},
     .output = "^bold\t𝐇𝐢\nitalic\t𝐻𝑖\n",
     .outputIsPattern = true},
    {.name = "AllStylesReadsTheInputOncePerStyle",
     .arguments = {"--all-styles"},
     .input = "Hi",
     .output = "^bold\t𝐇𝐢\nitalic\t𝐻𝑖\n.*\nstrike\tH\u0336i\u0336\n.*\n$",
     .outputIsPattern = true},
    {.name = "StylesCombineAfterCommas",
     .arguments = {"-s", "bold,strike", "Hi"},
     .output = "𝐇\u0336𝐢\u0336\n"},
    // What -s bold | -s strike writes.
    {.name = "StylesCombineOnStandardInput",
     .arguments = {"-s", "strike", "--style=bold"},
     .input = "Hi\nyo",
     .output = "𝐇\u0336𝐢\u0336\n𝐲\u0336𝐨\u0336"},
    {.name = "StylesCombinedWriteTheOutcomeBeforeABadByte",
     .arguments = {"-s", "bold,underline"},
     .input = "Hi\xFFx",
     .output = "𝐇\u0332𝐢\u0332",
     .errorPattern = "^quillora-restyle: standard input is not valid UTF-8: byte 0xFF at offset "
                     "2"
#ifdef _WIN32
                     "; [^\n]*UTF-8[^\n]*"
#endif
                     "\n$",
     .exitCode = 65},
    {.name = "StyleByAliasInCapitals", .arguments = {"-s", "Gothic", "Hi"}, .output = "ℌ𝔦\n"},
    {.name = "StyleNameThatIsNoneGetsAHint",
     .arguments = {"-s", "bols", "x"},
     .errorPattern = "^quillora-restyle: -s needs the name of a style \\(see --styles\\), not "
                     "'bols'; did you mean 'bold'\\?\n[^\n]*--help[^\n]*\n$",
     .exitCode = 2},
    {.name = "StylesTwoLetterSetsRefused",
     .arguments = {"-s", "bold", "-s", "italic", "x"},
     .errorPattern = "^quillora-restyle: 'bold' and 'italic' are both letter sets",
     .exitCode = 2},
    {.name = "StylesListWhatEachIsAndItsAliases",
     .arguments = {"--styles"},
     .output = "\nsans\t[^\t\n]+\tletter set\tsans-serif\n.*\nstrike\t[^\t\n]+\tmark\t"
               "strikethrough [^\n]*\n.*\nupside-down\t[^\t\n]+\talone\tflip [^\n]*\n$",
     .outputIsPattern = true},
    // Every line named, no blank ones, the last one ended.
    {.name = "AllStylesNamesEveryLine",
     .arguments = {"--all-styles"},
     .input = "ab\ncd\n\nef",
     .output = "^bold\t𝐚𝐛\nbold\t𝐜𝐝\nbold\t\nbold\t𝐞𝐟\nitalic\t.*\nupside-down\tqɐ\n"
               "upside-down\tpɔ\nupside-down\t\nupside-down\tⅎǝ\n$",
     .outputIsPattern = true},
    {.name = "AllStylesOfALineWithItsEnd",
     .arguments = {"--all-styles"},
     .input = "Hi\r\n",
     .output = "^bold\t𝐇𝐢\r\nitalic\t𝐻𝑖\r\n",
     .outputIsPattern = true},
    {.name = "AllStylesOfEmptyInput",
     .arguments = {"--all-styles"},
     .output = "^bold\t\nitalic\t\n",
     .outputIsPattern = true},
    {.name = "AllStylesOfTextOfTwoLines",
     .arguments = {"--all-styles", "a\nb"},
     .output = "^bold\t𝐚\nbold\t𝐛\nitalic\t",
     .outputIsPattern = true},
    {.name = "AllStylesOfBadInput",
     .arguments = {"--all-styles"},
     .input = "H\x80",
     .output = "bold\t𝐇",
     .errorPattern = "byte 0x80 at offset 1",
     .exitCode = 65},
};

// --plain goes from look-alikes back to letters. A unit that stands for different letters in
// different alphabets is kept and counted. In the two-line template, ☺Ж makes ☺ an A and Ж a B,
// while -Ж☺ makes Ж a B and ☺ a C; Ж is therefore read as B, ☺ stays, and its two occurrences give
// the warning. Naming one alphabet or style narrows the reading: with -s bold the circled ⓗ is
// left alone. Real letters such as ß, é and Я stay when no alphabet is named, yet -a 5 reads 汉ßç
// as ABC.
const Invocation Plain[] = {
    {.name = "PlainLeavesAsciiAlone", .arguments = {"--plain", "Hello"}, .output = "Hello\n"},
    {.name = "PlainOfLookAlikes", .arguments = {"-p", "ⓗⓔⓛⓛⓞ 𝐇 ｗ ⒜"}, .output = "hello H w a\n"},
    {.name = "PlainWithAlphabetNumber",
     .arguments = {"-p", "-a", "2", "hello"},
     .output = "HELLO\n"},
    {.name = "PlainWithAlphabetName", .arguments = {"-p", "-a", "circled", "ⓗ©"}, .output = "HC\n"},
    {.name = "PlainOfStandardInputKeepsLineEnds",
     .arguments = {"-p"},
     .input = "ⓗⓘ\r\n\n",
     .output = "hi\r\n\n"},
    // Both of the template's alphabets hold the stretch, and read the smiling face apart.
    {.name = "PlainCountsUnitsOfTwoLetters",
     .arguments = {"-p", "Ж☺", "Ж☺"},
     .templateTxt = Template(u"☺Ж\r\n-Ж☺"),
     .output = "B☺ B☺\n",
     .errorPattern = "warning: 2 units stand for more than one letter"},
    {.name = "PlainKeepsRealLetters",
     .arguments = {"-p", "𝐒𝐭𝐫𝐚ß𝐞 é Ł 汉 Я Привет"},
     .output = "Straße é Ł 汉 Я Привет\n"},
    {.name = "PlainUsesTemplateTxt",
     .arguments = {"-p", "Ꙩ☺x"},
     .templateTxt = Template(u"Ꙩ☺"),
     .output = "ABx\n"},
    {.name = "PlainOfNamedStyleOnly",
     .arguments = {"-p", "-s", "bold", "𝐇𝐢 ⓗ"},
     .output = "Hi ⓗ\n"},
    {.name = "PlainGivesBothSurrogateHalvesBack",
     .arguments = {"-p", "-A", "𝐀x", "𝐀x"},
     .output = "ABC\n"},
    {.name = "PlainCodeUnits", .arguments = {"-p", "--code-units", "ⓐ"}, .output = "0061\n"},
    {.name = "PlainCodeUnitsOfStandardInput",
     .arguments = {"-p", "--code-units"},
     .input = "ⓐ𝐇",
     .output = "0061 0048\n"},
    // The regional indicator waiting for what follows it used to be lost at the bad byte.
    {.name = "PlainWritesWaitingRegionalBeforeBadByte",
     .arguments = {"--plain", "-b"},
     .input = "x\xF0\x9F\x87\xAB\xFF",
     .output = "xF",
     .errorPattern = "byte 0xFF at offset 5",
     .exitCode = 65},
    {.name = "PlainAfterRestyleFromStandardInput",
     .arguments = {"-p", "-a", "5"},
     .input = "汉ßç hello\n",
     .output = "ABC hello\n"},
};

// An empty template line counts as an alphabet and keeps its number, but a line end at the very
// end starts no further one: xy, empty, ab, xy lists 1 to 4, and "x\n\n" holds two. --all restyles
// the same text with each alphabet, and the empty one leaves it as it is. Each result gets a line
// end of its own, so the input "AB\n" shows a blank line after every row, while AB given as an
// argument does not.
const Invocation Listing[] = {
    {.name = "BuiltInList", .arguments = {"--list"}, .output = BuiltInList()},
    {.name = "BuiltInListDespiteTemplateTxt",
     .arguments = {"-l", "-b"},
     .templateTxt = Template(u"xy"),
     .output = BuiltInList()},
    {.name = "TemplateList",
     .arguments = {"-l"},
     .templateTxt = Template(u"xy\r\n\r\nab\nxy"),
     .output = "1\txy\n2\t\n3\tab\n4\txy\n"},
    {.name = "TemplateWithoutLinesListsNothing", .arguments = {"-l"}, .templateTxt = Template(u"")},
    {.name = "ListCodeUnits",
     .arguments = {"-l", "--code-units", "-t", "mine.txt"},
     .mine = Template(u"A\xD800\n\n"),
     .output = "1\t0041 D800\n2\t\n"},
    {.name = "ListWithLoneSurrogateWarns",
     .arguments = {"-l", "-t", "mine.txt"},
     .mine = Template(u"A\xD800"),
     .output = "1\tA\uFFFD\n",
     .errorPattern = "warning: 1 lone surrogate "},
    {.name = "ListOfAlphabetText", .arguments = {"-l", "-A", "xy"}, .output = "1\txy\n"},
    {.name = "AllWithText",
     .arguments = {"--all", "-t", "mine.txt", "AB"},
     .mine = Template(u"xy\n\nBA"),
     .output = "1\txy\n2\tAB\n3\tAA\n"},
    {.name = "AllWithStandardInput",
     .arguments = {"--all", "-t", "mine.txt"},
     .input = "AB\n",
     .mine = Template(u"xy\nBA"),
     .output = "1\txy\n\n2\tAA\n\n"},
    {.name = "AllCodeUnits",
     .arguments = {"--all", "--code-units", "-t", "mine.txt"},
     .input = "A",
     .mine = Template(u"x\n\n"),
     .output = "1\t0078\n2\t0041\n"},
    {.name = "AllIgnoreCase",
     .arguments = {"--all", "-i", "-t", "mine.txt", "ab"},
     .mine = Template(u"xy\nX"),
     .output = "1\txy\n2\tXb\n"},
    {.name = "AllWithNoAlphabets", .arguments = {"--all", "x"}, .templateTxt = Template(u"")},
};

// --make-template writes UTF-16 with CR LF after every line, the last one included, and splits at
// CR and NUL as well as LF: a, CR, b, NUL, c makes three lines. --check-template reports per line
// what it reaches and what may surprise. In BA, position 1 puts in B, which position 2 replaces,
// and that is chaining; in AbcDEFg each letter sits at its own position, so nothing is reported.
// Warnings keep exit code 0, and only a template without lines gives 1. The 65537 line ends are
// one line more than a template may have.
const Invocation Templates[] = {
    {.name = "MakeTemplateEndsEveryLineInCrLf",
     .arguments = {"--make-template"},
     .input = "ab\r\ncd\n\nef",
     .output = Template(u"ab\r\ncd\r\n\r\nef\r\n")},
    {.name = "MakeTemplateDropsUtf8Signature",
     .arguments = {"--make-template"},
     .input = "\xEF\xBB\xBF"
              "ab\n",
     .output = Template(u"ab\r\n")},
    {.name = "MakeTemplateOfNothing", .arguments = {"--make-template"}, .output = Template(u"")},
    {.name = "MakeTemplateSplitsWhereTheReaderSplits",
     .arguments = {"--make-template"},
     .input = std::string("a\rb\0c", 5),
     .output = Template(u"a\r\nb\r\nc\r\n")},
    {.name = "MakeTemplateKeepsCharactersAboveFfff",
     .arguments = {"--make-template"},
     .input = "é𝐀\n",
     .output = Template(u"é𝐀\r\n")},
    {.name = "CheckGoodTemplate",
     .arguments = {"--check-template"},
     .templateTxt = Template(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n"),
     .output = "^template.txt: 1 alphabet, .*\nline 1: 26 code units; reaches A-Z only\n$",
     .outputIsPattern = true},
    {.name = "CheckNamedTemplate",
     .arguments = {"--check-template", "mine.txt"},
     .mine = Template(u"xyz"),
     .output = "^mine.txt: 1 alphabet.*\nline 1: 3 code units; reaches A-C only\n$",
     .outputIsPattern = true},
    {.name = "CheckFindsEmptyAndDuplicateLines",
     .arguments = {"--check-template=mine.txt"},
     .mine = Template(u"xy\n\nxy"),
     .output = "line 2: 0 code units; empty: restyles nothing\nline 3: .*same as line 1",
     .outputIsPattern = true},
    {.name = "CheckFindsChaining",
     .arguments = {"--check-template", "mine.txt"},
     .mine = Template(u"BA"),
     .output = "chaining: position 1 \\('A'\\) puts in 'B', which position 2 replaces again\n",
     .outputIsPattern = true},
    {.name = "CheckFindsChainingWhenCaseIsIgnored",
     .arguments = {"--check-template", "mine.txt"},
     .mine = Template(u"bA"),
     .output = "puts in 'b', which position 2 replaces again when case is ignored",
     .outputIsPattern = true},
    {.name = "CheckOwnLetterIsNoChaining",
     .arguments = {"--check-template", "mine.txt"},
     .mine = Template(u"AbcDEFg"),
     .output = "^[^\n]*\nline 1: 7 code units; reaches A-G only\n$",
     .outputIsPattern = true},
    {.name = "CheckFindsSurrogates",
     .arguments = {"--check-template", "mine.txt"},
     .mine = Template(u"𝐀x\xDC00"),
     .output = "1 character above U\\+FFFF at positions 1-2.*1 lone surrogate at position 4",
     .outputIsPattern = true},
    {.name = "CheckReachOf58Units",
     .arguments = {"--check-template", "mine.txt"},
     .mine = Template(Digits58Units),
     .output = "58 code units; reaches A-Z, also a-z\nnote: with ignore case",
     .outputIsPattern = true},
    {.name = "CheckWithoutByteOrderMark",
     .arguments = {"--check-template", "mine.txt"},
     .mine = Le(u"ABC\r\nxy"),
     .output = "warning: it does not start with the bytes FF FE",
     .outputIsPattern = true},
    {.name = "CheckUtf8File",
     .arguments = {"--check-template", "mine.txt"},
     .mine = "ABCDEF\nxyz\n",
     .output = "warning: it looks like UTF-8.*--make-template",
     .outputIsPattern = true},
    {.name = "CheckBigEndianWithMark",
     .arguments = {"--check-template", "mine.txt"},
     .mine = std::string("\xFE\xFF\0A\0B\0C", 8),
     .output = "warning: it starts with FE FF",
     .outputIsPattern = true},
    {.name = "CheckBigEndianWithoutMark",
     .arguments = {"--check-template", "mine.txt"},
     .mine = std::string("\0A\0B\0C\0D\0\n\0a", 12),
     .output = "warning: it looks like UTF-16 big-endian",
     .outputIsPattern = true},
    {.name = "CheckOddSize",
     .arguments = {"--check-template", "mine.txt"},
     .mine = Template(u"ab") + "x",
     .output = "warning: it ends in a single byte",
     .outputIsPattern = true},
    {.name = "CheckTemplateWithoutLinesExitsOne",
     .arguments = {"--check-template"},
     .templateTxt = Template(u""),
     .output = "^template.txt: 0 alphabets; the window's list will be empty",
     .exitCode = 1,
     .outputIsPattern = true},
    {.name = "CheckMissingTemplateTxtMeansBuiltIns",
     .arguments = {"--check-template"},
     .output = "^template.txt cannot be opened here .*18 built-in alphabets\n$",
     .outputIsPattern = true},
    {.name = "CheckExplainsTheLineBudget",
     .arguments = {"--check-template", "mine.txt"},
     .mine = Template(std::u16string(65537, u'\n')),
     .output =
         "warning: only its first 65536 lines were read, since it holds more than the 65536 lines "
         "a template may have; the window stops at the same point",
     .outputIsPattern = true},
    {.name = "CheckMissingNamedFile",
     .arguments = {"--check-template", "nothere.txt"},
     .errorPattern = "cannot open nothere.txt: ",
     .exitCode = 66},
};

const Invocation Others[] = {
    {.name = "Help",
     .arguments = {"--help"},
     .output = "^Usage: quillora-restyle \\[OPTIONS\\] \\[TEXT...\\]\n",
     .outputIsPattern = true},
    {.name = "HelpWhereItStands",
     .arguments = {"-h", "--bogus"},
     .output = "^Usage: ",
     .outputIsPattern = true},
    {.name = "Version",
     .arguments = {"--version"},
     .output =
         "^quillora-restyle \\(Quillora\\) [0-9]+\\.[0-9]+\\.[0-9]+\nCopyright \\(c\\) 2026 The "
         "Quillora authors\nLicense MIT: .*\nThis is free software.*\nThere is NO WARRANTY.*\n$",
     .outputIsPattern = true},
};

// What was converted before a bad byte is still written, and the offset names the first byte of
// the faulty sequence, counted from 0. After C3 a continuation byte is due, so "ab", C3, "(" is
// reported at 2; ABC, E2, 82 breaks off at the end and is reported at 3, where E2 stands. A bad
// argument is different: nothing is written at all. TemplateReadInPartIsReported expects exit code
// 0, because alphabet 2 lies before the point where reading stopped.
const Invocation Errors[] = {
    {.name = "UsageErrorEndsWithTheHint",
     .arguments = {"--bogus", "x"},
     .errorPattern = "--help[^\n]*\n$",
     .exitCode = 2},
    {.name = "NumberZero",
     .arguments = {"-a", "0", "A"},
     .errorPattern = "no alphabet 0: .* holds 18 alphabets",
     .exitCode = 2},
    {.name = "NumberTooLarge",
     .arguments = {"-a", "19", "A"},
     .errorPattern = "no alphabet 19: .* holds 18 alphabets",
     .exitCode = 2},
    {.name = "NumberHuge",
     .arguments = {"-a", "99999999999999999999999", "A"},
     .errorPattern = "holds 18 alphabets",
     .exitCode = 2},
    {.name = "NumberBeyondTemplate",
     .arguments = {"-a", "3", "A"},
     .templateTxt = Template(u"a\nb"),
     .errorPattern = "no alphabet 3: template.txt holds 2 alphabets, 1 to 2",
     .exitCode = 2},
    {.name = "TemplateWithoutLines",
     .arguments = {"A"},
     .templateTxt = Template(u""),
     .errorPattern = "no alphabet 1: template.txt holds no alphabets",
     .exitCode = 2},
    {.name = "TemplateReadInPartIsReported",
     .arguments = {"-t", "mine.txt", "-a", "2", "ABC"},
     .mine = Template(u"x\nab\n" + std::u16string(65536, u'\n')),
     .output = "abC\n",
     .errorPattern =
         "^quillora-restyle: warning: mine.txt was read only in part \\(it holds more than the "
         "65536 lines a template may have\\); using the 65536 alphabets before that point\n$"},
    {.name = "MissingNamedTemplate",
     .arguments = {"-t", "nothere.txt", "A"},
     .errorPattern = "cannot open template nothere.txt: No such file",
     .exitCode = 66},
    {.name = "NamedTemplateIsFolder",
     .arguments = {"-t", ".", "A"},
     .errorPattern = "cannot open template \\.: ",
     .exitCode = 66},
    {.name = "InvalidInputNamesOffset",
     .input = "ab\xC3(",
     .output = "ab",
     .errorPattern = "standard input is not valid UTF-8: byte 0xC3 at offset 2",
     .exitCode = 65},
    {.name = "CutOffSequenceAtEnd",
     .arguments = {"-a", "2"},
     .input = "ABC\xE2\x82",
     .output = "abc",
     .errorPattern = "byte 0xE2 at offset 3",
     .exitCode = 65},
    {.name = "OverlongInput",
     .input = "A\xC0\x80",
     .output = "A",
     .errorPattern = "byte 0xC0 at offset 1",
     .exitCode = 65},
    {.name = "SurrogateInUtf8",
     .input = "\xED\xA0\x80",
     .errorPattern = "byte 0xED at offset 0",
     .exitCode = 65},
    {.name = "MakeTemplateOfInvalidInput",
     .arguments = {"--make-template"},
     .input = "ok\n\xFF",
     .output = Template(u"ok\r\n"),
     .errorPattern = "byte 0xFF at offset 3",
     .exitCode = 65},
    // The last line used to be left without its line end.
    {.name = "MakeTemplateEndsLastLineBeforeBadByte",
     .arguments = {"--make-template"},
     .input = "ab\xFF",
     .output = Template(u"ab\r\n"),
     .errorPattern = "byte 0xFF at offset 2",
     .exitCode = 65},
    {.name = "AllOfInvalidInput",
     .arguments = {"--all"},
     .input = "ok\x80",
     .output = "1\tok",
     .errorPattern = "byte 0x80 at offset 2",
     .exitCode = 65},
    {.name = "ArgumentNotUtf8WritesNothing",
     .arguments = {"-a", "2", "ab\xFF"},
     .errorPattern = "^quillora-restyle: [^\n]*\n$",
     .exitCode = 65},
    {.name = "OptionTheModeDoesNotUse",
     .arguments = {"-a", "3", "--list"},
     .errorPattern = "^quillora-restyle: [^\n]*\n[^\n]*--help[^\n]*\n$",
     .exitCode = 2},
};

#ifndef _WIN32
// The check opens the file once, on the checks every reader makes: a FIFO in its place is
// refused at once instead of blocking the program.
TEST(CheckTemplateTest, RefusesAFifoWithoutWaiting) {
  TempFolder folder;
  // Mode 0600 lets the owner read it, so a refusal is not about permission. Nobody opens the other
  // end, so a plain blocking open for reading would wait forever and hang the test.
  ASSERT_EQ(::mkfifo((folder / "mine.txt").c_str(), 0600), 0);
  // Two ways to reach the file: the check itself, and a listing that loads the template through
  // -t.
  for (const auto& arguments : {std::vector<std::string>{"--check-template", "mine.txt"},
                                std::vector<std::string>{"-t", "mine.txt", "-l"}}) {
    const ProcessResult result = RunProcess(Program, arguments, folder.path, "");
    EXPECT_EQ(result.exitCode, 66) << result.error;
    // The optional group covers both wordings, since only the -t route says "template" before the
    // file name.
    EXPECT_THAT(result.error, ::testing::ContainsRegex("cannot open (template )?mine.txt: "));
    EXPECT_EQ(result.output, "");
  }
}
#endif

// Names each generated test after its row. The suffix is required because Combine yields a row
// once per input kind and GoogleTest rejects duplicate names: NumberZero becomes
// NumberZero_FromPipe and NumberZero_FromFile.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<Invocation, InputKind>>& row) {
  return std::string(std::get<0>(row.param).name) +
         (std::get<1>(row.param) == InputKind::Pipe ? "_FromPipe" : "_FromFile");
}

// A table does nothing until it is instantiated, so a new one needs a block like these. Combine
// runs every row with both input kinds, which must give the same result. The first argument
// prefixes the full name, as in
// Restyling/InvocationTest.GivesOutputErrorAndExitCode/AlphabetText_FromPipe, and lets a filter
// pick one table.
INSTANTIATE_TEST_SUITE_P(Restyling, InvocationTest,
                         ::testing::Combine(::testing::ValuesIn(Restyling),
                                            ::testing::Values(InputKind::Pipe, InputKind::File)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Styles, InvocationTest,
                         ::testing::Combine(::testing::ValuesIn(Styles),
                                            ::testing::Values(InputKind::Pipe, InputKind::File)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Plain, InvocationTest,
                         ::testing::Combine(::testing::ValuesIn(Plain),
                                            ::testing::Values(InputKind::Pipe, InputKind::File)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Listing, InvocationTest,
                         ::testing::Combine(::testing::ValuesIn(Listing),
                                            ::testing::Values(InputKind::Pipe, InputKind::File)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Templates, InvocationTest,
                         ::testing::Combine(::testing::ValuesIn(Templates),
                                            ::testing::Values(InputKind::Pipe, InputKind::File)),
                         CaseName);
// None of these rows supplies input, so one input kind is enough. A row added here that reads
// standard input would be tested through a pipe only.
INSTANTIATE_TEST_SUITE_P(Others, InvocationTest,
                         ::testing::Combine(::testing::ValuesIn(Others),
                                            ::testing::Values(InputKind::Pipe)),
                         CaseName);
// Both kinds matter here too: the offset of a bad byte and the output before it must not depend on
// where the input comes from.
INSTANTIATE_TEST_SUITE_P(Errors, InvocationTest,
                         ::testing::Combine(::testing::ValuesIn(Errors),
                                            ::testing::Values(InputKind::Pipe, InputKind::File)),
                         CaseName);

}  // namespace
}  // namespace quillora::testing
