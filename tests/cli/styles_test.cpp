/*
 * Looks up a style by name, pushes text through its streaming restyler piece by piece, ends the
 * stream, and compares the gathered bytes and error state with literals.
 */
#include "cli/styles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora::cli {
namespace {

struct Outcome {
  std::string bytes;
  bool failed = false;
  std::uint64_t errorOffset = 0;

  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << '"' << outcome.bytes << '"';
  if (outcome.failed) *out << ", bad byte at " << outcome.errorOffset;
}

// Feeds `input` cut at `cuts`, each piece into a buffer of exactly the bound so that ASan sees
// any write past it.
template <typename Bound>
Outcome Feed(StreamRestyler& restyler, Bound bound, std::string_view input,
             const std::vector<std::size_t>& cuts = {}) {
  Outcome outcome;
  std::size_t start = 0;
  std::vector<std::size_t> ends = cuts;
  // The input's end is the last cut, so no cuts means one piece. Cuts must ascend within the
  // input, or the unsigned `end - start` wraps; {1} over "abc" gives pieces of 1 and 2 bytes.
  ends.push_back(input.size());
  for (const std::size_t end : ends) {
    std::vector<char> out(bound(end - start));
    outcome.bytes.append(out.data(),
                         restyler.Restyle(input.data() + start, end - start, out.data()));
    start = end;
  }
  std::vector<char> last(bound(0));
  outcome.bytes.append(last.data(), restyler.Finish(last.data()));
  outcome.failed = restyler.Failed();
  outcome.errorOffset = restyler.ErrorOffset();
  return outcome;
}

Outcome Restyled(std::string_view name, std::string_view input,
                 const std::vector<std::size_t>& cuts = {}) {
  const Style* style = FindStyle(name);
  EXPECT_NE(style, nullptr) << name;
  // EXPECT_NE does not leave the function, so this return keeps the null style from being
  // dereferenced.
  if (style == nullptr) return {};
  const auto restyler = MakeStyleRestyler(*style);
  return Feed(
      *restyler, [style](std::size_t count) { return StyleMaxBytes(*style, count); }, input, cuts);
}

TEST(Styles, Examples) {
  EXPECT_EQ(Restyled("bold", "Hi 9").bytes, "𝐇𝐢 𝟗");
  EXPECT_EQ(Restyled("italic", "hé").bytes, "ℎé");
  // U+2063 keeps adjacent indicators from pairing into a flag; the space already parts B from C.
  EXPECT_EQ(Restyled("regional-indicator", "ab c").bytes, "🇦\u2063🇧 🇨");
}

TEST(Styles, InvalidUtf8StopsBeforeTheBadByte) {
  // The offset counts input bytes: a and b fill 0 and 1.
  EXPECT_EQ(Restyled("bold", "ab\xff"), (Outcome{.bytes = "𝐚𝐛", .failed = true, .errorOffset = 2}));
}

}  // namespace
}  // namespace quillora::cli
