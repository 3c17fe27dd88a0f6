#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/applyalphabet.h"
#include "styles/streamrestyler.h"
#include "tests/styles/restyleinpieces.h"
#include "tests/text/utf8reference.h"
#include "text/utf8codec.h"
#include "text/utf8validate.h"

namespace {

using namespace quillora;

void Check(bool holds) {
  if (!holds) std::abort();
}

// Decoded in two pieces cut at `cut`: a sequence split between them must decode the same.
text::DecodedText DecodeInTwo(std::string_view bytes, std::size_t cut) {
  text::Utf8Decoder decoder;
  text::DecodedText result;
  for (const std::string_view piece : {bytes.substr(0, cut), bytes.substr(cut)}) {
    std::vector<char16_t> out(text::Utf8Decoder::MaxUnits(piece.size()));
    result.text.append(out.data(), decoder.Decode(piece.data(), piece.size(), out.data()));
  }
  decoder.Finish();
  result.ok = !decoder.Failed();
  result.errorOffset = decoder.ErrorOffset();
  result.errorByte = decoder.ErrorByte();
  return result;
}

}  // namespace

// The input as UTF-8 bytes: decoded against the plain reference, whole and in two pieces, and
// checked by every validator. The same bytes as UTF-16 units: encoded against the reference and
// decoded again. Then restyled by both stream paths with an alphabet made of its first units.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);

  const testing::ReferenceDecoded expected = testing::ReferenceDecode(bytes);
  const std::size_t validLength = expected.ok ? size : expected.errorOffset;
  for (const text::DecodedText& decoded : {text::DecodeUtf8(bytes), DecodeInTwo(bytes, cut)}) {
    Check(decoded.ok == expected.ok);
    // On an error, what came before it.
    Check(decoded.text == expected.units);
    if (expected.ok) {
      Check(text::EncodeUtf8(decoded.text) == bytes);
    } else {
      Check(decoded.errorOffset == expected.errorOffset);
      Check(decoded.errorByte == data[expected.errorOffset]);
    }
  }
  Check(text::Utf8ValidLength(bytes.data(), size) == validLength);
  for (const text::Utf8Check check : text::AllUtf8Checks) {
    if (CanRun(check)) Check(text::Utf8ValidLength(bytes.data(), size, check) == validLength);
  }

  std::u16string units(size / 2, u'\0');
  for (std::size_t k = 0; k < units.size(); ++k) {
    units[k] = static_cast<char16_t>(data[2 * k] | (data[2 * k + 1] << 8));
  }
  const std::string encoded = text::EncodeUtf8(units);
  Check(encoded == testing::ReferenceEncode(units));
  const text::DecodedText again = text::DecodeUtf8(encoded);
  // decode(encode(x)) is x, with each lone surrogate as U+FFFD.
  Check(again.ok && again.text == testing::ReferenceDecode(encoded).units);
  Check(again.text.size() == units.size());

  const std::u16string alphabet = units.substr(0, units.empty() ? 0 : std::size_t{units[0]} % 64);
  const CompiledAlphabet compiled(alphabet, size > 1 && (data[1] & 1) != 0);
  styles::AsciiStreamRestyler table(compiled);
  styles::Utf16StreamRestyler general(compiled, false);
  Check(styles::RestyleInPieces(table, bytes, {cut}) ==
        styles::RestyleInPieces(general, bytes, {size}));
  Check(table.Failed() == general.Failed() && table.ErrorOffset() == general.ErrorOffset() &&
        table.LoneSurrogates() == general.LoneSurrogates());
  return 0;
}
