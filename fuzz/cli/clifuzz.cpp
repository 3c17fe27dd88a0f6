// The command line's argument parsing from arbitrary bytes: the input is split at NUL bytes
// into arguments. Parsing must end with a usage or data error or with options, the same on
// every run (getopt keeps state in globals), and the POSIX and Windows forms of the same
// valid UTF-8 arguments must give the same outcome.
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "cli/commandline.h"
#include "text/utf8codec.h"

namespace {

using namespace quillora;
using namespace quillora::cli;

int realStandardError = -1;
int devNull = -1;

// getopt writes its messages to standard error itself; they would drown the fuzzer's own
// output. Sanitizer reports keep the real one.
class QuietStandardError {
 public:
  QuietStandardError() { ::dup2(devNull, 2); }
  ~QuietStandardError() { ::dup2(realStandardError, 2); }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;
};

ParseResult Parse(const std::vector<Argument>& arguments) {
  QuietStandardError quiet;
  return ParseCommandLine(arguments);
}

bool SameOptions(const Options& a, const Options& b) {
  return a.mode == b.mode && a.alphabet == b.alphabet && a.ignoreCase == b.ignoreCase &&
         a.builtIn == b.builtIn && a.codeUnits == b.codeUnits && a.noNewline == b.noNewline &&
         a.templateName == b.templateName &&
         a.templatePath.has_value() == b.templatePath.has_value() && a.checkName == b.checkName &&
         a.checkPath.has_value() == b.checkPath.has_value() && a.text == b.text;
}

bool Agree(const ParseResult& a, const ParseResult& b) {
  return a.exitCode == b.exitCode &&
         (a.exitCode != ExitCode::Success || SameOptions(a.options, b.options));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  realStandardError = ::dup(2);
  devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (realStandardError < 0 || devNull < 0) std::abort();
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(realStandardError)));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t MaxArguments = 32;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<Argument> narrow;
  std::vector<Argument> wide;
  bool allText = true;
  for (std::size_t start = 0; start <= bytes.size() && narrow.size() < MaxArguments;) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view piece = bytes.substr(start, end - start);
    narrow.push_back(ArgumentFromUtf8(piece));
    const text::DecodedText decoded = text::DecodeUtf8(piece);
    allText = allText && decoded.ok;
    wide.push_back(ArgumentFromUtf16(decoded.text));
    start = end + 1;
  }

  const ParseResult first = Parse(narrow);
  if (first.exitCode != ExitCode::Success && first.exitCode != ExitCode::Usage &&
      first.exitCode != ExitCode::DataError) {
    std::abort();
  }
  if (!Agree(first, Parse(narrow))) std::abort();
  if (allText) {
    // Valid UTF-8 is never a data error, and the UTF-16 path reads it alike.
    if (first.exitCode == ExitCode::DataError) std::abort();
    if (!Agree(first, Parse(wide))) std::abort();
  }
  return 0;
}
