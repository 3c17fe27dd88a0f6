#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "styles/clusterstyles.h"
#include "styles/styles.h"
#include "tests/styles/restyleinpieces.h"
#include "tests/text/utf8reference.h"

namespace {

using namespace quillora;

void Check(bool holds) {
  if (!holds) std::abort();
}

// ICU's clusters of `units`, as their starts and the end.
std::vector<std::int32_t> Clusters(const std::u16string& units) {
  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator* iterator =
      ubrk_open(UBRK_CHARACTER, "", units.data(), static_cast<std::int32_t>(units.size()), &status);
  Check(U_SUCCESS(status));
  std::vector<std::int32_t> bounds;
  for (std::int32_t at = ubrk_first(iterator); at != UBRK_DONE; at = ubrk_next(iterator)) {
    bounds.push_back(at);
  }
  ubrk_close(iterator);
  return bounds;
}

char32_t PointAt(const std::u16string& units, std::int32_t at) {
  UChar32 point = 0;
  // ICU's macro mixes signed and unsigned inside; GCC warns where it is expanded.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-conversion"
  U16_GET(units.data(), 0, at, static_cast<std::int32_t>(units.size()), point);
#pragma GCC diagnostic pop
  return static_cast<char32_t>(point);
}

bool StartsWithBreak(const std::u16string& units, std::int32_t at) {
  const auto kind =
      u_getIntPropertyValue(static_cast<UChar32>(PointAt(units, at)), UCHAR_GRAPHEME_CLUSTER_BREAK);
  return kind == U_GCB_CONTROL || kind == U_GCB_CR || kind == U_GCB_LF;
}

// What the mark styles write, from ICU's own iterator.
std::string ExpectedStrike(const std::u16string& units) {
  const std::vector<std::int32_t> bounds = Clusters(units);
  std::string expected;
  for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
    expected += testing::ReferenceEncode(std::u16string_view(units).substr(
        static_cast<std::size_t>(bounds[k]), static_cast<std::size_t>(bounds[k + 1] - bounds[k])));
    if (!StartsWithBreak(units, bounds[k])) expected += "\xCC\xB6";
  }
  return expected;
}

// What upside-down writes for a text shorter than the bound, from ICU's own iterator.
std::string ExpectedUpsideDown(const std::u16string& units) {
  const std::vector<std::int32_t> bounds = Clusters(units);
  std::string expected;
  std::vector<std::string> line;
  const auto endLine = [&] {
    for (auto cluster = line.rbegin(); cluster != line.rend(); ++cluster) expected += *cluster;
    line.clear();
  };
  for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
    std::string cluster;
    for (std::int32_t at = bounds[k]; at < bounds[k + 1];) {
      const char32_t point = PointAt(units, at);
      at += point >= 0x10000 ? 2 : 1;
      testing::AppendUtf8(point, cluster);
    }
    const char32_t first = PointAt(units, bounds[k]);
    if (first == U'\r' || first == U'\n') {
      endLine();
      expected += cluster;
      continue;
    }
    std::string turned;
    for (std::int32_t at = bounds[k]; at < bounds[k + 1];) {
      const char32_t point = PointAt(units, at);
      at += point >= 0x10000 ? 2 : 1;
      testing::AppendUtf8(styles::TurnCodePoint(point), turned);
    }
    line.push_back(turned);
  }
  endLine();
  return expected;
}

}  // namespace

// Both cluster styles, whole and cut in three (the mark style through each of its passes),
// against each other and against what ICU's break iterator says of the valid part of the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::size_t> cuts = {
      size == 0 ? 0 : data[0] % (size + 1), size < 2 ? size : data[0] % (size + 1) + data[1] % 17,
      size < 3 ? size : data[0] % (size + 1) + data[1] % 17 + data[2] % 5};
  const testing::ReferenceDecoded decoded = testing::ReferenceDecode(bytes);

  auto whole =
      styles::MakeMarkRestyler(styles::FindStyle("strike")->mark, styles::MarkPass::Scalar);
  const styles::Outcome struck = styles::Feed(*whole, bytes, {});
  for (const styles::MarkPass pass : styles::AllMarkPasses) {
    if (!styles::CanRun(pass)) continue;
    auto cut = styles::MakeMarkRestyler(styles::FindStyle("strike")->mark, pass);
    Check(styles::Feed(*cut, bytes, cuts) == struck);
  }
  Check(struck.failed == !decoded.ok);
  if (struck.failed) Check(struck.errorOffset == decoded.errorOffset);
  Check(struck.bytes == ExpectedStrike(decoded.units));

  auto turnedWhole = styles::MakeUpsideDownRestyler();
  auto turnedCut = styles::MakeUpsideDownRestyler();
  const styles::Outcome turned = styles::Feed(*turnedWhole, bytes, {});
  Check(styles::Feed(*turnedCut, bytes, cuts) == turned);
  Check(turned.failed == !decoded.ok);
  if (turned.failed) Check(turned.errorOffset == decoded.errorOffset);
  if (4 * size < styles::UpsideDownHeldBytes)
    Check(turned.bytes == ExpectedUpsideDown(decoded.units));
  return 0;
}
