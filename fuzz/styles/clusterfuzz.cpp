#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "styles/clusterstyles.h"
#include "styles/styles.h"
#include "tests/styles/memoryspill.h"
#include "tests/styles/restyleinpieces.h"
#include "tests/text/utf8reference.h"

namespace {

using namespace quillora;

// Names the check that failed, so that a crash says which.
void Check(bool holds, int line = __builtin_LINE()) {
  if (holds) return;
  std::fprintf(stderr, "check at line %d failed\n", line);
  std::abort();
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

bool EndsLine(char32_t first) {
  return first == U'\r' || first == U'\n' || first == 0x85 || first == 0x2028 || first == 0x2029;
}

// A cluster that begins with a pictograph, or a keycap.
bool IsEmoji(const std::u16string& units, std::int32_t from, std::int32_t to) {
  const char32_t first = PointAt(units, from);
  if (u_hasBinaryProperty(static_cast<UChar32>(first), UCHAR_EXTENDED_PICTOGRAPHIC)) return true;
  if (!((first >= U'0' && first <= U'9') || first == U'#' || first == U'*')) return false;
  return std::find(units.begin() + from, units.begin() + to, u'\u20E3') != units.begin() + to;
}

// What upside-down writes for text with no control sequence, from ICU's own iterator.
std::string ExpectedTurnedText(const std::u16string& units) {
  const std::vector<std::int32_t> bounds = Clusters(units);
  std::string expected;
  std::vector<std::string> line;
  const auto endLine = [&] {
    for (auto cluster = line.rbegin(); cluster != line.rend(); ++cluster) expected += *cluster;
    line.clear();
  };
  for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
    const bool emoji = IsEmoji(units, bounds[k], bounds[k + 1]);
    std::string cluster;
    for (std::int32_t at = bounds[k]; at < bounds[k + 1];) {
      const char32_t point = PointAt(units, at);
      at += point >= 0x10000 ? 2 : 1;
      testing::AppendUtf8(emoji ? point : styles::TurnCodePoint(point), cluster);
    }
    if (EndsLine(PointAt(units, bounds[k]))) {
      endLine();
      expected += cluster;
    } else {
      line.push_back(cluster);
    }
  }
  endLine();
  return expected;
}

// Control sequences (ESC [, then 0x20 to 0x3F, then a final byte or anything else) stay as
// they are; the text between them is turned on its own.
std::string ExpectedUpsideDown(const std::u16string& units) {
  std::string expected;
  std::size_t textStart = 0;
  for (std::size_t at = 0; at + 1 < units.size();) {
    if (units[at] != 0x1B || units[at + 1] != u'[') {
      ++at;
      continue;
    }
    std::size_t end = at + 2;
    while (end < units.size() && units[end] >= 0x20 && units[end] <= 0x3F) ++end;
    if (end < units.size() && units[end] >= 0x40 && units[end] <= 0x7E) ++end;
    expected += ExpectedTurnedText(units.substr(textStart, at - textStart));
    for (std::size_t k = at; k < end; ++k) expected += static_cast<char>(units[k]);
    textStart = at = end;
  }
  return expected + ExpectedTurnedText(units.substr(textStart));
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

  // In memory, and through a spill from a bound as small as it goes, so that lines and
  // clusters of any length take part; whole and cut, all alike.
  styles::MemorySpill spill;
  const styles::Outcome turned = styles::FeedUpsideDown(spill, styles::UpsideDownHeldBytes, bytes);
  const std::size_t held = 16 + (size == 0 ? 0 : data[size - 1] % 48);
  Check(styles::FeedUpsideDown(held, bytes, cuts) == turned);
  Check(styles::FeedUpsideDown(held, bytes) == turned);
  Check(turned.failed == !decoded.ok);
  if (turned.failed) Check(turned.errorOffset == decoded.errorOffset);
  Check(turned.bytes == ExpectedUpsideDown(decoded.units));
  return 0;
}
