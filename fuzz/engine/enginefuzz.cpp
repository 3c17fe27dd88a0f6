#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/applyalphabet.h"
#include "engine/unitmapping.h"

namespace {

std::u16string Units(const std::uint8_t* data, std::size_t bytes) {
  std::u16string units(bytes / 2, u'\0');
  for (std::size_t k = 0; k < units.size(); ++k) {
    units[k] = static_cast<char16_t>(data[2 * k] | (data[2 * k + 1] << 8));
  }
  return units;
}

char16_t Fold(char16_t unit) { return unit >= u'a' && unit <= u'z' ? unit - 32 : unit; }

std::u16string CarryEachUnit(std::u16string_view alphabet, std::u16string text, bool ignoreCase) {
  for (char16_t& unit : text) {
    for (std::size_t i = 1; i <= alphabet.size(); ++i) {
      const char16_t search = static_cast<char16_t>(64 + i);
      if (search != 0 && (unit == search || (ignoreCase && Fold(unit) == Fold(search)))) {
        unit = alphabet[i - 1];
      }
    }
  }
  return text;
}

}  // namespace

// Input: one byte of flags (bit 0 ignore case, the other seven bits all set: stretch the alphabet
// past the wrap-around), one byte giving the alphabet's length in units, the alphabet, then the
// text. Sizes are capped so that the step chain stays quick.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool ignoreCase = (data[0] & 1) != 0;
  // Rare, since the chain then takes 65,472 steps.
  const bool wrapping = (data[0] & 0xFE) == 0xFE;
  const std::size_t alphabetBytes = std::min<std::size_t>(2 * data[1], size - 2);
  std::u16string alphabet = Units(data + 2, alphabetBytes);
  std::u16string text = Units(data + 2 + alphabetBytes, size - 2 - alphabetBytes);
  if (wrapping) {
    // Repeat the given units up to past the position without a search unit.
    const std::size_t length = 65472 + data[1];
    const std::u16string seed = alphabet.empty() ? std::u16string(u"#") : alphabet;
    alphabet.resize(length);
    for (std::size_t k = 0; k < length; ++k) alphabet[k] = seed[k % seed.size()];
    text.resize(std::min<std::size_t>(text.size(), 8));
  } else {
    text.resize(std::min<std::size_t>(text.size(), 600));
  }

  // Past the wrap the chain's 65,472 steps would make every run slow; each unit carried through
  // the steps on its own is the same rule without a new text per step.
  const std::u16string expected =
      wrapping ? CarryEachUnit(alphabet, text, ignoreCase)
               : quillora::ApplyAlphabetStepByStep(alphabet, text, ignoreCase);
  if (quillora::ApplyAlphabet(alphabet, text, ignoreCase) != expected) std::abort();

  const quillora::detail::UnitMapping mapping =
      quillora::detail::ComposeMapping(alphabet, ignoreCase);
  for (const quillora::detail::Pass pass : quillora::detail::UsablePasses(mapping)) {
    std::u16string buffer = text;
    quillora::detail::RunPass(quillora::detail::WithPass(mapping, pass), buffer.data(),
                              buffer.size(), buffer.data());
    if (buffer != expected) std::abort();
  }
  return 0;
}
