#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alphabets/builtinalphabets.h"
#include "cli/maketemplate.h"
#include "styles/plain.h"
#include "tests/styles/restyleinpieces.h"
#include "tests/text/utf8reference.h"

namespace {

using namespace quillora;

void Check(bool holds) {
  if (!holds) std::abort();
}

bool SameEnd(const styles::StreamRestyler& a, const styles::StreamRestyler& b) {
  return a.Failed() == b.Failed() && a.ErrorOffset() == b.ErrorOffset() &&
         a.ErrorByte() == b.ErrorByte() && a.LoneSurrogates() == b.LoneSurrogates();
}

}  // namespace

// The first byte picks a cut, the second the options; the rest is standard input for --plain
// and for --make-template, which must give in two pieces what they give in one and stop at the
// first bad byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t cut = data[0] % (input.size() + 1);
  const testing::ReferenceDecoded expected = testing::ReferenceDecode(input);

  const std::vector<std::u16string_view> known(BuiltInAlphabets.begin(), BuiltInAlphabets.end());
  const bool codeUnits = (data[1] & 0x80) != 0;
  std::optional<std::u16string_view> alphabet;
  if (const std::size_t pick = data[1] & 0x1F; pick < BuiltInAlphabetCount)
    alphabet = BuiltInAlphabets[pick];
  styles::PlainStreamRestyler plainInTwo(alphabet, known, codeUnits);
  styles::PlainStreamRestyler plainWhole(alphabet, known, codeUnits);
  Check(styles::RestyleInPieces(plainInTwo, input, {cut}) ==
        styles::RestyleInPieces(plainWhole, input, {input.size()}));
  Check(SameEnd(plainInTwo, plainWhole) && plainInTwo.Ambiguous() == plainWhole.Ambiguous());
  Check(plainWhole.Failed() == !expected.ok);
  Check(expected.ok || plainWhole.ErrorOffset() == expected.errorOffset);

  // The first call's bytes (two at least) say the encoding, so the pieces give what the whole
  // gives where their first piece says what the whole says.
  cli::TemplateMaker templateInTwo;
  cli::TemplateMaker templateWhole;
  const std::string wholeOutcome = styles::RestyleInPieces(templateWhole, input, {input.size()});
  const cli::InputEncoding encoding = cli::GuessEncoding(input);
  if (cli::GuessEncoding(cut >= 2 ? input.substr(0, cut) : input) == encoding) {
    Check(styles::RestyleInPieces(templateInTwo, input, {cut}) == wholeOutcome);
    Check(SameEnd(templateInTwo, templateWhole));
  }
  // UTF-16 of either order is read as such; only UTF-8 stops at a bad byte.
  if (encoding == cli::InputEncoding::Utf8) {
    Check(templateWhole.Failed() == !expected.ok);
    Check(expected.ok || templateWhole.ErrorOffset() == expected.errorOffset);
  }
  return 0;
}
