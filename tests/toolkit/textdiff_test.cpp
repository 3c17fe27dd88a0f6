/*
 * Checks the smallest single replacement that turns one text into another, found by setting aside
 * what the two share at the front and then at the back. Each row gives both texts and the expected
 * start, removed length and inserted length, all in UTF-16 units. The test body compares these
 * numbers, then applies the replacement to the old text and expects the new one, so a wrong row
 * cannot pass by agreeing with a wrong result.
 */
#include "ui/toolkit/textdiff.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quillora::toolkit {
namespace {

// `start` is valid in both texts, since everything before it is common to them; `removed` counts
// units of `before` and `inserted` units of `after`.
struct DiffCase {
  const char* name;
  std::u16string before;
  std::u16string after;
  std::size_t start;
  std::size_t removed;
  std::size_t inserted;
};

void PrintTo(const DiffCase& row, std::ostream* out) { *out << row.name; }

class DifferingSpanTest : public ::testing::TestWithParam<DiffCase> {};

TEST_P(DifferingSpanTest, IsBoundedByTheCommonPrefixAndSuffix) {
  const DiffCase& row = GetParam();
  const TextChange change = DifferingSpan(row.before, row.after);
  // `whole` would mean that no span is known, and the three numbers below would then say nothing.
  EXPECT_FALSE(change.whole);
  EXPECT_EQ(change.start, row.start);
  EXPECT_EQ(change.removed, row.removed);
  EXPECT_EQ(change.inserted, row.inserted);
  // The span replaced in the text before gives the text after.
  std::u16string rebuilt = row.before;
  // With `abcde` and `aXYZe`, start 1 and lengths 3 and 3 put `XYZ` in place of `bcd`, between the
  // shared `a` and `e`.
  rebuilt.replace(change.start, change.removed, row.after.substr(change.start, change.inserted));
  EXPECT_EQ(rebuilt, row.after);
}

// For `abab` to `ab` the prefix takes both units of the shorter text and leaves none for a suffix,
// so 4 - 2 = 2 units are removed and none inserted. For the line breaks the prefix is `a` and the
// suffix the line feed and `b`, which leaves just the carriage return to remove.
INSTANTIATE_TEST_SUITE_P(
    Texts, DifferingSpanTest,
    ::testing::Values(
        DiffCase{.name = "BothEmpty",
                 .before = u"",
                 .after = u"",
                 .start = 0,
                 .removed = 0,
                 .inserted = 0},
        DiffCase{.name = "Equal",
                 .before = u"abc",
                 .after = u"abc",
                 .start = 3,
                 .removed = 0,
                 .inserted = 0},
        DiffCase{.name = "FromEmpty",
                 .before = u"",
                 .after = u"ab",
                 .start = 0,
                 .removed = 0,
                 .inserted = 2},
        DiffCase{.name = "ToEmpty",
                 .before = u"ab",
                 .after = u"",
                 .start = 0,
                 .removed = 2,
                 .inserted = 0},
        DiffCase{.name = "TypedAtTheEnd",
                 .before = u"abc",
                 .after = u"abcd",
                 .start = 3,
                 .removed = 0,
                 .inserted = 1},
        DiffCase{.name = "TypedAtTheStart",
                 .before = u"abc",
                 .after = u"xabc",
                 .start = 0,
                 .removed = 0,
                 .inserted = 1},
        DiffCase{.name = "ReplacedInTheMiddle",
                 .before = u"abcde",
                 .after = u"aXYZe",
                 .start = 1,
                 .removed = 3,
                 .inserted = 3},
        // A repeated unit could be the one typed or its neighbour: the prefix takes it first.
        DiffCase{.name = "RepeatedUnitTyped",
                 .before = u"aa",
                 .after = u"aaa",
                 .start = 2,
                 .removed = 0,
                 .inserted = 1},
        // Prefix and suffix never overlap, however much the two texts share.
        DiffCase{.name = "RepeatedUnitRemoved",
                 .before = u"abab",
                 .after = u"ab",
                 .start = 2,
                 .removed = 2,
                 .inserted = 0},
        // Units are compared as they are: one half of a surrogate pair may stay in the prefix.
        DiffCase{.name = "OneHalfOfAPairChanged",
                 .before = u"\U0001D4D0",
                 .after = u"\U0001D4D1",
                 .start = 1,
                 .removed = 1,
                 .inserted = 1},
        DiffCase{.name = "LineBreakKinds",
                 .before = u"a\r\nb",
                 .after = u"a\nb",
                 .start = 1,
                 .removed = 1,
                 .inserted = 0}),
    [](const ::testing::TestParamInfo<DiffCase>& row) { return row.param.name; });

}  // namespace
}  // namespace quillora::toolkit
