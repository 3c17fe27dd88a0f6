#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alphabets/builtinalphabets.h"
#include "styles/plain.h"
#include "styles/styles.h"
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

// The first two bytes pick three cuts, the third what to read back: a built-in alphabet
// chosen with -a, none, or one named style. The rest is the input, which must give in four
// pieces what it gives in one, into buffers of exactly the restyler's bound, and stop where
// the reference decoder stops.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::vector<std::size_t> cuts = {data[0] * input.size() / 512,
                                         (data[0] + data[1]) * input.size() / 512,
                                         input.size() - data[1] % (input.size() + 1) / 2};
  const testing::ReferenceDecoded expected = testing::ReferenceDecode(input);

  const std::vector<std::u16string_view> known(BuiltInAlphabets.begin(), BuiltInAlphabets.end());
  const auto make = [&]() -> std::unique_ptr<styles::StreamRestyler> {
    const std::size_t pick = data[2] % (BuiltInAlphabetCount + 1 + styles::Styles().size());
    if (pick < BuiltInAlphabetCount) {
      return styles::MakePlainRestyler(BuiltInAlphabets[pick], known, (data[2] & 0x80) != 0);
    }
    if (pick == BuiltInAlphabetCount) return styles::MakePlainRestyler(std::nullopt, known, false);
    const styles::Style* const named[] = {&styles::Styles()[pick - BuiltInAlphabetCount - 1]};
    return styles::MakeReadBackRestyler(named);
  };
  const auto inPieces = make();
  const auto whole = make();
  Check(styles::RestyleInPieces(*inPieces, input, cuts) ==
        styles::RestyleInPieces(*whole, input, {input.size()}));
  Check(SameEnd(*inPieces, *whole));
  Check(whole->Failed() == !expected.ok);
  Check(expected.ok || whole->ErrorOffset() == expected.errorOffset);
  return 0;
}
