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

const std::string Program = QUILLORA_RESTYLE_PATH;

struct Invocation {
  const char* name;
  std::vector<std::string> arguments;
  std::string input;
  /// template.txt in the working folder, when set.
  std::optional<std::string> templateTxt;
  /// mine.txt in the working folder, for -t and --check-template, when set.
  std::optional<std::string> mine;
  /// Exact standard output, or with `outputIsPattern` a regular expression it must contain.
  std::string output = {};
  /// A regular expression standard error must contain; empty means it must be empty.
  std::string errorPattern = {};
  int exitCode = 0;
  bool outputIsPattern = false;
};

void PrintTo(const Invocation& invocation, std::ostream* out) { *out << invocation.name; }

// The names are a promise to scripts: spelled out here, not taken from the program.
const char* const BuiltInNames[] = {
    "capitals", "small",   "faux-cyrillic", "faux-greek", "emblems",     "flourish",
    "thai",     "accents", "katakana",      "circled",    "marks",       "soft",
    "mixed",    "slashed", "thai-light",    "barred",     "marks-again", "patchwork",
};

std::string BuiltInList() {
  std::string list;
  for (std::size_t k = 0; k < BuiltInAlphabets.size(); ++k) {
    list +=
        std::to_string(k + 1) + "\t" + Utf8Of(BuiltInAlphabets[k]) + "\t" + BuiltInNames[k] + "\n";
  }
  return list;
}

const std::string Digits58 = std::string(26, '1') + std::string(6, '-') + std::string(26, '2');
const std::u16string Digits58Units(Digits58.begin(), Digits58.end());

// GoogleTest's own regular expressions on Windows know no bracket expressions; POSIX extended
// ones there, as GoogleTest uses elsewhere.
#ifdef _WIN32
::testing::AssertionResult Contains(const std::string& text, const std::string& pattern) {
  // glibc takes "\\]" for a literal "]"; std::regex, rightly for POSIX, only "]".
  std::string posix = pattern;
  for (std::size_t at = posix.find("\\]"); at != std::string::npos; at = posix.find("\\]", at)) {
    posix.erase(at, 1);
  }
  if (std::regex_search(text, std::regex(posix, std::regex::extended))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "\"" << text << "\" does not contain /" << pattern << "/";
}
#define EXPECT_CONTAINS(text, pattern) EXPECT_TRUE(Contains(text, pattern))
#else
#define EXPECT_CONTAINS(text, pattern) EXPECT_THAT(text, ::testing::ContainsRegex(pattern))
#endif

// getopt_long's own message: glibc's words, or mingw-w64's in the Windows build.
std::string GetoptMessage([[maybe_unused]] const std::string& glibc,
                          [[maybe_unused]] const std::string& mingw) {
#ifdef _WIN32
  return mingw;
#else
  return glibc;
#endif
}

class InvocationTest : public ::testing::TestWithParam<std::tuple<Invocation, InputKind>> {};

TEST_P(InvocationTest, GivesOutputErrorAndExitCode) {
  const auto& [invocation, inputKind] = GetParam();
#ifdef _WIN32
  if (!ArgumentsFitWindows(invocation.arguments)) {
    GTEST_SKIP() << "Windows arguments are UTF-16: bytes that are not UTF-8 cannot be given";
  }
#endif
  TempFolder folder;
  if (invocation.templateTxt) WriteBytes(folder / "template.txt", *invocation.templateTxt);
  if (invocation.mine) WriteBytes(folder / "mine.txt", *invocation.mine);
  const ProcessResult result =
      RunProcess(Program, invocation.arguments, folder.path, invocation.input, inputKind);
  EXPECT_EQ(result.exitCode, invocation.exitCode) << result.error;
  if (invocation.outputIsPattern) {
    EXPECT_CONTAINS(result.output, invocation.output);
  } else {
    EXPECT_EQ(result.output, invocation.output);
  }
  if (invocation.errorPattern.empty()) {
    EXPECT_EQ(result.error, "");
  } else {
    EXPECT_CONTAINS(result.error, invocation.errorPattern);
  }
}

const Invocation Restyling[] = {
    {"TextArgumentsJoinedBySpaces", {"-a", "2", "Hello", "World"}, "", {}, {}, "hello world\n"},
    {"NewlineEndsText", {"X"}, "", {}, {}, "X\n"},
    {"NoNewlineLeavesItOut", {"-n", "X"}, "", {}, {}, "X"},
    {"NoNewlineWithCodeUnits", {"-n", "--code-units", "-a", "10", "A"}, "", {}, {}, "24D0"},
    {"NoNewlineChangesNothingOnStandardInput", {"--no-newline"}, "A\nB", {}, {}, "A\nB"},
    {"AlphabetByName", {"-a", "circled", "-i", "Hello"}, "", {}, {}, "ⓗⓔⓛⓛⓞ\n"},
    {"NameMeansBuiltInWhateverTemplateTxtHolds",
     {"-a", "small", "ABC"},
     "",
     Template(u"xyz\nqrs"),
     {},
     "abc\n"},
    {"NameWorksWhereTemplateTxtHoldsNone",
     {"--alphabet=marks-again", "ABC"},
     "",
     std::string("\xFF"),
     {},
     "Åß©\n"},
    {"StandardInputDefaultAlphabetKeepsText", {}, "Hello\r\nWorld\n", {}, {}, "Hello\r\nWorld\n"},
    {"StandardInputWithoutFinalNewline", {"-a", "2"}, "ABC xyz", {}, {}, "abc xyz"},
    {"EmptyStandardInput", {"-a", "5"}, "", {}, {}, ""},
    {"IgnoreCase", {"-i", "-a", "10", "abc"}, "", {}, {}, "ⓐⓑ©\n"},
    {"CaseSensitiveLeavesSmallLetters", {"-a", "10", "aBc"}, "", {}, {}, "aⓑc\n"},
    {"LongOptionsWithEquals", {"--alphabet=10", "--ignore-case", "abc"}, "", {}, {}, "ⓐⓑ©\n"},
    {"LongOptionsWithSeparateValue", {"--alphabet", "10", "abc", "-i"}, "", {}, {}, "ⓐⓑ©\n"},
    {"BundledShortOptionsAndAttachedValue", {"-ia10", "abc"}, "", {}, {}, "ⓐⓑ©\n"},
    {"AlphabetText", {"-A", "xy", "ABBA"}, "", {}, {}, "xyyx\n"},
    {"AlphabetTextChains", {"-A", "BA", "AB"}, "", {}, {}, "AA\n"},
    {"AlphabetTextEmpty", {"--alphabet-text=", "Hello"}, "", {}, {}, "Hello\n"},
    {"AlphabetTextOf58UnitsStylesBothCases", {"-A", Digits58, "Ab [x]"}, "", {}, {}, "12 -2-\n"},
    {"AlphabetTextOnStandardInput", {"-A", "xy"}, "AB\nBA\n", {}, {}, "xy\nyx\n"},
    {"CharacterAboveFfffComesOutWhole", {"-A", "𝐀x", "ABC"}, "", {}, {}, "𝐀x\n"},
    {"LoneSurrogatesBecomeReplacementWithWarning",
     {"-A", "𝐀x", "BA"},
     "",
     {},
     {},
     "\uFFFD\uFFFD\n",
     "warning: 2 lone surrogates.*--code-units"},
    {"CodeUnits", {"--code-units", "-a", "10", "ABC"}, "", {}, {}, "24D0 24D1 00A9\n"},
    {"CodeUnitsShowLoneSurrogates", {"-A", "𝐀x", "--code-units", "BA"}, "", {}, {}, "DC00 D835\n"},
    {"CodeUnitsOfEmptyInputIsEmptyLine", {"--code-units"}, "", {}, {}, "\n"},
    {"CodeUnitsOfStandardInput", {"--code-units", "-a", "2"}, "A\n", {}, {}, "0061 000A\n"},
    {"DoubleDashEndsOptions", {"--", "-a", "2"}, "", {}, {}, "-a 2\n"},
    {"SingleDashIsText", {"-a", "2", "-", "X"}, "", {}, {}, "- x\n"},
    {"TemplateTxtUsedByDefault", {"-a", "2", "ABC"}, "", Template(u"xyz\r\nab"), {}, "abC\n"},
    {"BuiltInDespiteTemplateTxt", {"-b", "-a", "2", "ABC"}, "", Template(u"xyz"), {}, "abc\n"},
    {"NamedTemplate", {"-t", "mine.txt", "ABC"}, "", Template(u"xyz"), Template(u"pq"), "pqC\n"},
    {"UnopenableTemplateTxtMeansBuiltIns", {"-a", "2", "AB"}, "", {}, {}, "ab\n"},
};

const Invocation Plain[] = {
    {"PlainLeavesAsciiAlone", {"--plain", "Hello"}, "", {}, {}, "Hello\n"},
    {"PlainOfLookAlikes", {"-p", "ⓗⓔⓛⓛⓞ 𝐇 ｗ ⒜"}, "", {}, {}, "hello H w a\n"},
    {"PlainWithAlphabetNumber", {"-p", "-a", "2", "hello"}, "", {}, {}, "HELLO\n"},
    {"PlainWithAlphabetName", {"-p", "-a", "circled", "ⓗ©"}, "", {}, {}, "HC\n"},
    {"PlainOfStandardInputKeepsLineEnds", {"-p"}, "ⓗⓘ\r\n\n", {}, {}, "hi\r\n\n"},
    {"PlainCountsUnitsOfTwoLetters",
     {"-p", "☺", "☺"},
     "",
     Template(u"☺\r\n-☺"),
     {},
     "☺ ☺\n",
     "warning: 2 units stand for more than one letter"},
    {"PlainKeepsRealLetters", {"-p", "𝐒𝐭𝐫𝐚ß𝐞 é Ł 汉 Я"}, "", {}, {}, "Straße é Ł 汉 R\n"},
    {"PlainUsesTemplateTxt", {"-p", "☺x"}, "", Template(u"☺"), {}, "Ax\n"},
    {"PlainGivesBothSurrogateHalvesBack", {"-p", "-A", "𝐀x", "𝐀x"}, "", {}, {}, "ABC\n"},
    {"PlainCodeUnits", {"-p", "--code-units", "ⓐ"}, "", {}, {}, "0061\n"},
    {"PlainAfterRestyleFromStandardInput",
     {"-p", "-a", "5"},
     "汉ßç hello\n",
     {},
     {},
     "ABC hello\n"},
};

const Invocation Listing[] = {
    {"BuiltInList", {"--list"}, "", {}, {}, BuiltInList()},
    {"BuiltInListDespiteTemplateTxt", {"-l", "-b"}, "", Template(u"xy"), {}, BuiltInList()},
    {"TemplateList", {"-l"}, "", Template(u"xy\r\n\r\nab\nxy"), {}, "1\txy\n2\t\n3\tab\n4\txy\n"},
    {"TemplateWithoutLinesListsNothing", {"-l"}, "", Template(u""), {}, ""},
    {"ListCodeUnits",
     {"-l", "--code-units", "-t", "mine.txt"},
     "",
     {},
     Template(u"A\xD800\n\n"),
     "1\t0041 D800\n2\t\n"},
    {"ListWithLoneSurrogateWarns",
     {"-l", "-t", "mine.txt"},
     "",
     {},
     Template(u"A\xD800"),
     "1\tA\uFFFD\n",
     "warning: 1 lone surrogate "},
    {"ListOfAlphabetText", {"-l", "-A", "xy"}, "", {}, {}, "1\txy\n"},
    {"AllWithText",
     {"--all", "-t", "mine.txt", "AB"},
     "",
     {},
     Template(u"xy\n\nBA"),
     "1\txy\n2\tAB\n3\tAA\n"},
    {"AllWithStandardInput",
     {"--all", "-t", "mine.txt"},
     "AB\n",
     {},
     Template(u"xy\nBA"),
     "1\txy\n\n2\tAA\n\n"},
    {"AllCodeUnits",
     {"--all", "--code-units", "-t", "mine.txt"},
     "A",
     {},
     Template(u"x\n\n"),
     "1\t0078\n2\t0041\n"},
    {"AllIgnoreCase",
     {"--all", "-i", "-t", "mine.txt", "ab"},
     "",
     {},
     Template(u"xy\nX"),
     "1\txy\n2\tXb\n"},
    {"AllWithNoAlphabets", {"--all", "x"}, "", Template(u""), {}, ""},
};

const Invocation Templates[] = {
    {"MakeTemplateEndsEveryLineInCrLf",
     {"--make-template"},
     "ab\r\ncd\n\nef",
     {},
     {},
     Template(u"ab\r\ncd\r\n\r\nef\r\n")},
    {"MakeTemplateDropsUtf8Signature",
     {"--make-template"},
     "\xEF\xBB\xBF"
     "ab\n",
     {},
     {},
     Template(u"ab\r\n")},
    {"MakeTemplateOfNothing", {"--make-template"}, "", {}, {}, Template(u"")},
    {"MakeTemplateSplitsWhereTheReaderSplits",
     {"--make-template"},
     std::string("a\rb\0c", 5),
     {},
     {},
     Template(u"a\r\nb\r\nc\r\n")},
    {"MakeTemplateKeepsCharactersAboveFfff",
     {"--make-template"},
     "é𝐀\n",
     {},
     {},
     Template(u"é𝐀\r\n")},
    {"CheckGoodTemplate",
     {"--check-template"},
     "",
     Template(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n"),
     {},
     "^template.txt: 1 alphabet, .*\nline 1: 26 code units; reaches A-Z only\n$",
     "",
     0,
     true},
    {"CheckNamedTemplate",
     {"--check-template", "mine.txt"},
     "",
     {},
     Template(u"xyz"),
     "^mine.txt: 1 alphabet.*\nline 1: 3 code units; reaches A-C only\n$",
     "",
     0,
     true},
    {"CheckFindsEmptyAndDuplicateLines",
     {"--check-template=mine.txt"},
     "",
     {},
     Template(u"xy\n\nxy"),
     "line 2: 0 code units; empty: restyles nothing\nline 3: .*same as line 1",
     "",
     0,
     true},
    {"CheckFindsChaining",
     {"--check-template", "mine.txt"},
     "",
     {},
     Template(u"BA"),
     "chaining: position 1 \\('A'\\) puts in 'B', which position 2 replaces again\n",
     "",
     0,
     true},
    {"CheckFindsChainingWhenCaseIsIgnored",
     {"--check-template", "mine.txt"},
     "",
     {},
     Template(u"bA"),
     "puts in 'b', which position 2 replaces again when case is ignored",
     "",
     0,
     true},
    {"CheckOwnLetterIsNoChaining",
     {"--check-template", "mine.txt"},
     "",
     {},
     Template(u"AbcDEFg"),
     "^[^\n]*\nline 1: 7 code units; reaches A-G only\n$",
     "",
     0,
     true},
    {"CheckFindsSurrogates",
     {"--check-template", "mine.txt"},
     "",
     {},
     Template(u"𝐀x\xDC00"),
     "1 character above U\\+FFFF at positions 1-2.*1 lone surrogate at position 4",
     "",
     0,
     true},
    {"CheckReachOf58Units",
     {"--check-template", "mine.txt"},
     "",
     {},
     Template(Digits58Units),
     "58 code units; reaches A-Z, also a-z\nnote: with ignore case",
     "",
     0,
     true},
    {"CheckWithoutByteOrderMark",
     {"--check-template", "mine.txt"},
     "",
     {},
     Le(u"ABC\r\nxy"),
     "warning: it does not start with the bytes FF FE",
     "",
     0,
     true},
    {"CheckUtf8File",
     {"--check-template", "mine.txt"},
     "",
     {},
     "ABCDEF\nxyz\n",
     "warning: it looks like UTF-8.*--make-template",
     "",
     0,
     true},
    {"CheckBigEndianWithMark",
     {"--check-template", "mine.txt"},
     "",
     {},
     std::string("\xFE\xFF\0A\0B\0C", 8),
     "warning: it starts with FE FF",
     "",
     0,
     true},
    {"CheckBigEndianWithoutMark",
     {"--check-template", "mine.txt"},
     "",
     {},
     std::string("\0A\0B\0C\0D\0\n\0a", 12),
     "warning: it looks like UTF-16 big-endian",
     "",
     0,
     true},
    {"CheckOddSize",
     {"--check-template", "mine.txt"},
     "",
     {},
     Template(u"ab") + "x",
     "warning: it ends in a single byte",
     "",
     0,
     true},
    {"CheckTemplateWithoutLinesExitsOne",
     {"--check-template"},
     "",
     Template(u""),
     {},
     "^template.txt: 0 alphabets; the window's list will be empty",
     "",
     1,
     true},
    {"CheckMissingTemplateTxtMeansBuiltIns",
     {"--check-template"},
     "",
     {},
     {},
     "^template.txt cannot be opened here .*18 built-in alphabets\n$",
     "",
     0,
     true},
    {"CheckExplainsTheLineBudget",
     {"--check-template", "mine.txt"},
     "",
     {},
     Template(std::u16string(65537, u'\n')),
     "warning: only its first 65536 lines were read, since it holds more than the 65536 lines "
     "a template may have; the window stops at the same point",
     "",
     0,
     true},
    {"CheckMissingNamedFile",
     {"--check-template", "nothere.txt"},
     "",
     {},
     {},
     "",
     "cannot open nothere.txt: ",
     66},
};

const Invocation Others[] = {
    {"Help",
     {"--help"},
     "",
     {},
     {},
     "^Usage: quillora-restyle \\[OPTIONS\\] \\[TEXT...\\]\n",
     "",
     0,
     true},
    {"HelpWhereItStands", {"-h", "--bogus"}, "", {}, {}, "^Usage: ", "", 0, true},
    {"Version",
     {"--version"},
     "",
     {},
     {},
     "^quillora-restyle \\(Quillora\\) [0-9]+\\.[0-9]+\\.[0-9]+\nCopyright \\(c\\) 2026 The "
     "Quillora authors\nLicense MIT: .*\nThis is free software.*\nThere is NO WARRANTY.*\n$",
     "",
     0,
     true},
};

const Invocation Errors[] = {
    {"UnknownLongOption",
     {"--bogus", "x"},
     "",
     {},
     {},
     "",
     GetoptMessage("unrecognized option '--bogus'", "unknown option -- bogus") +
         "\n.*Try 'quillora-restyle --help'",
     2},
    {"UnknownShortOption",
     {"-z"},
     "",
     {},
     {},
     "",
     GetoptMessage("invalid option -- 'z'", "unknown option -- z"),
     2},
    {"MissingValue",
     {"x", "-a"},
     "",
     {},
     {},
     "",
     GetoptMessage("option requires an argument -- 'a'", "option requires an argument -- a"),
     2},
    {"FlagWithValue",
     {"--list=3"},
     "",
     {},
     {},
     "",
     GetoptMessage("option '--list' doesn't allow an argument",
                   "option doesn't take an argument -- list"),
     2},
    {"NumberNotNumeric",
     {"-a", "x3", "A"},
     "",
     {},
     {},
     "",
     "-a needs a whole number or the name of a built-in alphabet \\(see --list\\), not 'x3'",
     2},
    {"NumberZero", {"-a", "0", "A"}, "", {}, {}, "", "no alphabet 0: .* holds 18 alphabets", 2},
    {"NumberTooLarge",
     {"-a", "19", "A"},
     "",
     {},
     {},
     "",
     "no alphabet 19: .* holds 18 alphabets",
     2},
    {"NumberHuge", {"-a", "99999999999999999999999", "A"}, "", {}, {}, "", "holds 18 alphabets", 2},
    {"NumberBeyondTemplate",
     {"-a", "3", "A"},
     "",
     Template(u"a\nb"),
     {},
     "",
     "no alphabet 3: template.txt holds 2 alphabets, 1 to 2",
     2},
    {"NumberNegative", {"-a", "-1", "A"}, "", {}, {}, "", "whole number", 2},
    {"TemplateWithoutLines",
     {"A"},
     "",
     Template(u""),
     {},
     "",
     "no alphabet 1: template.txt holds no alphabets",
     2},
    {"AlphabetTextAndNumber",
     {"-A", "xy", "-a", "2", "A"},
     "",
     {},
     {},
     "",
     "-A and -a cannot be used together",
     2},
    {"TemplateAndBuiltIn",
     {"-t", "mine.txt", "-b", "A"},
     "",
     {},
     Template(u"x"),
     "",
     "-t and -b cannot be used together",
     2},
    {"TwoModes",
     {"--list", "--all"},
     "",
     {},
     {},
     "",
     "--list and --all cannot be used together",
     2},
    {"ListWithText", {"--list", "A"}, "", {}, {}, "", "--list takes no TEXT", 2},
    {"MakeTemplateWithOptions",
     {"--make-template", "-i"},
     "ab",
     {},
     {},
     "",
     "--make-template takes no other options",
     2},
    {"TemplateReadInPartIsReported",
     {"-t", "mine.txt", "-a", "2", "ABC"},
     "",
     {},
     Template(u"x\nab\n" + std::u16string(65536, u'\n')),
     "abC\n",
     "^quillora-restyle: warning: mine.txt was read only in part \\(it holds more than the 65536 "
     "lines a template may have\\); using the 65536 alphabets before that point\n$",
     0},
    {"MissingNamedTemplate",
     {"-t", "nothere.txt", "A"},
     "",
     {},
     {},
     "",
     "cannot open template nothere.txt: No such file",
     66},
    {"NamedTemplateIsFolder", {"-t", ".", "A"}, "", {}, {}, "", "cannot open template \\.: ", 66},
    {"InvalidInputNamesOffset",
     {},
     "ab\xC3(",
     {},
     {},
     "ab",
     "standard input is not valid UTF-8: byte 0xC3 at offset 2",
     65},
    {"CutOffSequenceAtEnd", {"-a", "2"}, "ABC\xE2\x82", {}, {}, "abc", "byte 0xE2 at offset 3", 65},
    {"OverlongInput", {}, "A\xC0\x80", {}, {}, "A", "byte 0xC0 at offset 1", 65},
    {"SurrogateInUtf8", {}, "\xED\xA0\x80", {}, {}, "", "byte 0xED at offset 0", 65},
    {"MakeTemplateOfInvalidInput",
     {"--make-template"},
     "ok\n\xFF",
     {},
     {},
     Template(u"ok\r\n"),
     "byte 0xFF at offset 3",
     65},
    {"AllOfInvalidInput", {"--all"}, "ok\x80", {}, {}, "1\tok", "byte 0x80 at offset 2", 65},
    {"InvalidArgument",
     {"-a", "2", "ab\xFF"},
     "",
     {},
     {},
     "",
     "argument 3 is not valid UTF-8: byte 0xFF at offset 2",
     65},
    {"InvalidAlphabetValue",
     {"-a", "\xFF", "A"},
     "",
     {},
     {},
     "",
     "value of -a is not valid UTF-8: byte 0xFF at offset 0",
     65},
    {"OptionTheModeDoesNotUse",
     {"-a", "3", "--list"},
     "",
     {},
     {},
     "",
     "^quillora-restyle: -a cannot be used with --list: [^\n]*\n[^\n]*--help[^\n]*\n$",
     2},
    {"AmbiguousPrefix",
     {"--c"},
     "",
     {},
     {},
     "",
     GetoptMessage("option '--c' is ambiguous; possibilities: '--code-units' '--check-template'",
                   "possibilities: '--code-units' '--check-template'"),
     2},
    {"InvalidAlphabetText",
     {"-A", "\xC3", "A"},
     "",
     {},
     {},
     "",
     "value of -A is not valid UTF-8: byte 0xC3 at offset 0",
     65},
};

#ifndef _WIN32
// The check opens the file once, on the checks every reader makes: a FIFO in its place is
// refused at once instead of blocking the program.
TEST(CheckTemplateTest, RefusesAFifoWithoutWaiting) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo((folder / "mine.txt").c_str(), 0600), 0);
  for (const auto& arguments : {std::vector<std::string>{"--check-template", "mine.txt"},
                                std::vector<std::string>{"-t", "mine.txt", "-l"}}) {
    const ProcessResult result = RunProcess(Program, arguments, folder.path, "");
    EXPECT_EQ(result.exitCode, 66) << result.error;
    EXPECT_THAT(result.error, ::testing::ContainsRegex("cannot open (template )?mine.txt: "));
    EXPECT_EQ(result.output, "");
  }
}
#endif

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Invocation, InputKind>>& row) {
  return std::string(std::get<0>(row.param).name) +
         (std::get<1>(row.param) == InputKind::Pipe ? "_FromPipe" : "_FromFile");
}

INSTANTIATE_TEST_SUITE_P(Restyling, InvocationTest,
                         ::testing::Combine(::testing::ValuesIn(Restyling),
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
INSTANTIATE_TEST_SUITE_P(Others, InvocationTest,
                         ::testing::Combine(::testing::ValuesIn(Others),
                                            ::testing::Values(InputKind::Pipe)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Errors, InvocationTest,
                         ::testing::Combine(::testing::ValuesIn(Errors),
                                            ::testing::Values(InputKind::Pipe, InputKind::File)),
                         CaseName);

}  // namespace
}  // namespace quillora::testing
