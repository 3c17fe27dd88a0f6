#include "alphabets/alphabetlist.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "alphabets/loadalphabets.h"
#include "tests/alphabets/templatefiles.h"

namespace quillora {
namespace {

using testing::Bom;
using testing::Hex;
using testing::Le;

// A list read from a file keeps the file's line ends between its entries; copied, compared,
// shortened and grown it must behave as a list built entry by entry.
TEST(AlphabetListTest, ListReadFromAFileActsAsOneBuiltByHand) {
  testing::TempFolder folder;
  testing::WriteBytes(folder / "template.txt",
                      Bom + Le(std::u16string(u"abc\r\n\r\nde\n\0fgh\rij", 18)));
  TemplateResult read = ReadTemplate(folder / "template.txt");
  ASSERT_EQ(read.shortfall, ReadShortfall::None);
  const AlphabetList byHand{u"abc", u"", u"de", u"", u"fgh", u"ij"};
  EXPECT_EQ(Hex(read.alphabets), Hex(byHand));
  EXPECT_EQ(read.alphabets, byHand);
  EXPECT_NE(read.alphabets, (AlphabetList{u"abc", u"", u"de", u"", u"fgh", u"ik"}));
  EXPECT_NE(read.alphabets, (AlphabetList{u"abc", u"", u"de", u"", u"fgh"}));

  AlphabetList copy = read.alphabets;
  EXPECT_EQ(copy, byHand);
  copy.pop_back();
  copy.push_back(u"xyz");
  copy.push_back(u"w");
  EXPECT_EQ(Hex(copy), Hex(AlphabetList{u"abc", u"", u"de", u"", u"fgh", u"xyz", u"w"}));

  AlphabetList moved = std::move(read.alphabets);
  moved.push_back(u"k");
  EXPECT_EQ(Hex(moved), Hex(AlphabetList{u"abc", u"", u"de", u"", u"fgh", u"ij", u"k"}));
  AlphabetList assigned;
  assigned = moved;
  EXPECT_EQ(assigned, moved);
  assigned.clear();
  assigned.push_back(u"only");
  EXPECT_EQ(Hex(assigned), Hex(AlphabetList{u"only"}));
}

}  // namespace
}  // namespace quillora
