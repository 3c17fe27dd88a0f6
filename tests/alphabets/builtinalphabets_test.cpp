/*
 * Pins the content of the built-in alphabets, one test for each table row. The rows at the end of
 * the code feed the parameterized test, which takes the entry at the row's number, turns it into
 * hex text and compares that with the row's text. The row number also labels the outcome, in the
 * test's name and in the printed parameter. The rows share no state, so they can run in any order
 * or alone, and one changed unit fails just the rows that cover it.
 */
#include "alphabets/builtinalphabets.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/alphabets/templatefiles.h"

namespace quillora {
namespace {

struct BuiltInRow {
  // Counted from 1, while the alphabets are indexed from 0. It must be unique in the table,
  // because the test name is made from it.
  std::size_t number;
  // UTF-16 units as four capital hex digits, one space between units and none at the end. The rows
  // split this text over two literals that the compiler joins, so the space closing the first one
  // matters: without it "006F " and "0070" would become "006F0070" and the comparison would fail.
  const char* hex;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BuiltInRow. A failure then names the entry instead of using the generic printing of the struct.
void PrintTo(const BuiltInRow& row, std::ostream* out) { *out << "entry " << row.number; }

class BuiltInAlphabetTest : public ::testing::TestWithParam<BuiltInRow> {};

// The units are checked against their hex values so that a look-alike letter cannot slip in.
TEST_P(BuiltInAlphabetTest, HoldsExactlyTheseUnits) {
  const BuiltInRow& row = GetParam();
  // Row 1 reads index 0 and row 18 index 17. A number of 0 would wrap round to the largest
  // std::size_t. The whole text is compared, so a missing, extra or reordered unit fails as well
  // as a wrong one.
  EXPECT_EQ(testing::Hex(BuiltInAlphabets.at(static_cast<std::size_t>(row.number - 1))), row.hex);
}

// An alphabet is checked only if it has a row here, so a new one needs its own. Rows 11 and 17
// expect the same units.
INSTANTIATE_TEST_SUITE_P(
    Table, BuiltInAlphabetTest,
    ::testing::Values(
        BuiltInRow{
            .number = 1,
            .hex = "0041 0042 0043 0044 0045 0046 0047 0048 0049 004A 004B 004C 004D 004E 004F "
                   "0050 0051 0052 0053 0054 0055 0056 0057 0058 0059 005A"},
        BuiltInRow{
            .number = 2,
            .hex = "0061 0062 0063 0064 0065 0066 0067 0068 0069 006A 006B 006C 006D 006E 006F "
                   "0070 0071 0072 0073 0074 0075 0076 0077 0078 0079 007A"},
        BuiltInRow{
            .number = 3,
            .hex = "0394 0411 1103 0044 03A3 0046 0047 FF7B 0049 004A 041A 1102 004D 041F 04E8 "
                   "0050 0051 042F 01A7 01AC 0426 0056 0429 0058 03A5 005A"},
        BuiltInRow{
            .number = 4,
            .hex = "03B1 0432 00A2 2202 0454 0192 0067 043D 03B9 05E0 043A 2113 043C 03B7 03C3 "
                   "03C1 0071 044F 0455 0442 03C5 03BD 03C9 03C7 FF7F 007A"},
        BuiltInRow{
            .number = 5,
            .hex = "6C49 00DF 00E7 0BB1 20AC 0166 0067 0452 266A 05E0 043A 2113 0E53 03B7 263C "
                   "03C6 00B6 044F 0024 2640 03C5 221A 0429 FF92 03A8 4E59"},
        BuiltInRow{
            .number = 6,
            .hex = "00C1 00DF 010C 00D0 039E 0166 011E 210B 2110 0134 049C 0139 2133 041F 0150 "
                   "2118 0051 211B 015A 0164 00DA 0056 0174 0416 0176 0179"},
        BuiltInRow{
            .number = 7,
            .hex = "0E04 0E52 03C2 FF9C 01B9 0166 FEEE 0452 0E40 05DF 043A 006C 0E53 0E20 0E4F "
                   "05E7 1EE3 0433 0E23 256C 0E22 0E07 0E2C 05E5 05D0 007A"},
        BuiltInRow{
            .number = 8,
            .hex = "00E1 0062 0107 0064 1EC3 0066 0067 0068 00ED 006A 006B 006C 006D 0144 0151 "
                   "0070 0071 0155 06A9 0074 1EEB 0076 0077 0078 00FD 017A"},
        BuiltInRow{
            .number = 9,
            .hex = "FF91 4E43 0063 0064 4E47 FF77 0067 3093 FF89 FF8C 30BA FF9A FFB6 5200 06DE "
                   "FF71 0071 5C3A 4E02 FF72 0075 221A 0077 FF92 FF98 4E59"},
        BuiltInRow{
            .number = 10,
            .hex = "24D0 24D1 00A9 24D3 24D4 24D5 24D6 24D7 24D8 24D9 24DA 24DB 24DC 24DD 24DE "
                   "24DF 24E0 24E1 24E2 24E3 24E4 24E5 24E6 24E7 32E1 24E9"},
        BuiltInRow{
            .number = 11,
            .hex = "00C5 00DF 00A9 00D0 00CB 0192 0067 0068 00EE 006A 006B 006C 006D 006E 00F8 "
                   "0070 0071 00AE 00A7 0074 00B5 0076 0077 0078 0079 007A"},
        BuiltInRow{
            .number = 12,
            .hex = "03B1 044C 0441 0064 0454 0192 0067 0068 03B9 006A 006B 006C 043C 0438 006F "
                   "03C1 0071 044F 0073 0074 0075 0076 0077 0078 0079 007A"},
        BuiltInRow{
            .number = 13,
            .hex = "00E4 0062 0063 0064 0AEF 20A4 0067 0AB8 0069 006A 006B 00A3 006D 0BB0 00F8 "
                   "03C1 0071 042F 015F 253C 0075 0076 0077 0078 0079 007A"},
        BuiltInRow{
            .number = 14,
            .hex = "03B1 0062 0063 0064 0454 0192 0067 040B 0069 006A 043A 0142 043C 0438 00F8 "
                   "03C1 0071 044F 0073 0167 0075 0076 0077 0078 0079 007A"},
        BuiltInRow{
            .number = 15,
            .hex = "0E04 0E52 0063 00D0 0454 0166 0E54 0452 0E40 006A 006B 006C 264F 0E17 053E "
                   "0070 0071 0433 0E23 2020 0E1A 0076 0E1E 0078 0079 007A"},
        BuiltInRow{
            .number = 16,
            .hex = "0414 03B2 0063 0110 20AC 0066 0067 0126 00EF 006A 006B 006C 006D 006E 00D8 "
                   "0070 0071 0072 FBFC 0166 0075 0076 0077 03C7 0079 007A"},
        BuiltInRow{
            .number = 17,
            .hex = "00C5 00DF 00A9 00D0 00CB 0192 0067 0068 00EE 006A 006B 006C 006D 006E 00F8 "
                   "0070 0071 00AE 00A7 0074 00B5 0076 0077 0078 0079 007A"},
        BuiltInRow{
            .number = 18,
            .hex = "01FA 0062 0063 0064 20AC 0066 0067 040B 0069 006A 006B 006C 043C 043F 00D8 "
                   "03C1 0071 042F 06A9 0054 00DC 0076 0077 0078 0079 007A"}),
    [](const ::testing::TestParamInfo<BuiltInRow>& row) {
      // Gives names such as Entry7. GoogleTest allows no spaces in them and no duplicates within
      // the suite, so PrintTo's "entry 7" would not do here.
      return "Entry" + std::to_string(row.param.number);
    });

}  // namespace
}  // namespace quillora
