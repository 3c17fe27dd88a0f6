#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "styles/styles.h"
#include "tests/styles/lettermodel.h"
#include "tests/styles/restyleinpieces.h"

namespace {

using namespace quillora;

void Check(bool holds) {
  if (!holds) std::abort();
}

// A letter set with its forms for the model, and a way to make its restyler.
struct LetterSet {
  std::array<char32_t, 128> forms;
  std::function<std::unique_ptr<styles::StreamRestyler>()> make;
};

// Every letter set of the registry, then style texts of the shapes it lacks through every byte
// pass this machine runs: ASCII letters (which the byte passes map) and regional indicators
// with digits.
const std::vector<LetterSet>& LetterSets() {
  static const std::vector<LetterSet> sets = [] {
    std::vector<LetterSet> made;
    for (const styles::Style& style : styles::Styles()) {
      if (style.kind != styles::StyleKind::Letters) continue;
      made.push_back({styles::FormsOf(style), [&style] { return MakeStyleRestyler(style); }});
    }
    for (const std::u16string_view text :
         {std::u16string_view(u"ZYXWVUTSRQPONMLKJIHGFEDCBAzyxwvutsrqponmlkjihgfedcba"),
          styles::RegionalAndDigits}) {
      std::string error;
      const auto style = std::make_shared<styles::CustomStyle>(*styles::StyleFromText(text, error));
      for (const styles::BytePass pass : styles::AllBytePasses) {
        if (!styles::CanRun(pass)) continue;
        made.push_back(
            {styles::FormsOf(text), [style, pass] { return style->MakeRestyler(pass); }});
      }
    }
    return made;
  }();
  return sets;
}

}  // namespace

// The first byte picks a letter set; the rest is its text, restyled whole, cut in three and
// one byte at a time, against the model a code point at a time.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const LetterSet& set = LetterSets()[data[0] % LetterSets().size()];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t length = bytes.size();
  const std::vector<std::size_t> cuts = {
      length == 0 ? 0 : data[0] % (length + 1),
      length < 2 ? length : data[0] % (length + 1) + data[1] % 17,
      length < 3 ? length : data[0] % (length + 1) + data[1] % 17 + data[2] % 5};
  const auto whole = set.make();
  const styles::Outcome outcome = styles::Feed(*whole, bytes, {});
  Check(outcome == styles::Modelled(set.forms, bytes));
  const auto cut = set.make();
  Check(styles::Feed(*cut, bytes, cuts) == outcome);
  if (length <= 256) {
    std::vector<std::size_t> everyByte;
    for (std::size_t k = 1; k < length; ++k) everyByte.push_back(k);
    const auto byByte = set.make();
    Check(styles::Feed(*byByte, bytes, everyByte) == outcome);
  }
  return 0;
}
