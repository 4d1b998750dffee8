// The direct lookup of element symbols finds what the scan of the element
// table finds, also after the table was changed under it.
#include <gtest/gtest.h>

#include <string>

#include "all_symbols.h"
#include "common/element_tables.h"
#include "common/misc_search.h"

namespace orvane::test {
namespace {

class ElementSymbolIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Tables();
    FillAllSymbols();
  }
  void TearDown() override { Tables() = saved; }
  static int16_t Scan(const std::string& symbol) {
    return IPOS1(MAXELM, symbol, Tables().ElementSymbols);
  }
  ElementTables saved;
};

TEST_F(ElementSymbolIndexTest, FindsWhatTheScanFinds) {
  // Trimmed, ASCII case folded; a blank or unknown text is absent.
  for (const std::string symbol : {"Si", "SI", "si", " Fe ", "fE", "O", "o ", "U", "Fm", "H", "",
                                   "  ", "Xx", "Sii", "S i", "Si\t"})
    EXPECT_EQ(ElementSymbolIndex(symbol), Scan(symbol)) << "'" << symbol << "'";
  EXPECT_EQ(ElementSymbolIndex("si"), 14);
  EXPECT_EQ(ElementSymbolIndex(" Fe "), 26);
  EXPECT_EQ(ElementSymbolIndex("Xx"), 0);
}

TEST_F(ElementSymbolIndexTest, FollowsAChangedTable) {
  ASSERT_EQ(ElementSymbolIndex("Si"), 14);
  Tables().ElementSymbols[14] = "Qq";
  EXPECT_EQ(ElementSymbolIndex("Si"), 0) << "no longer in the table";
  EXPECT_EQ(ElementSymbolIndex("qq"), 14) << "the new entry";
  Tables().ElementSymbols[14] = "Si";
  EXPECT_EQ(ElementSymbolIndex("Qq"), 0);
  EXPECT_EQ(ElementSymbolIndex("SI"), 14);
  // A table with blank entries: a blank text is found at the first of them,
  // as the scan finds it.
  Tables().ElementSymbols[90] = "";
  EXPECT_EQ(ElementSymbolIndex(""), Scan(""));
  EXPECT_EQ(ElementSymbolIndex(""), 90);
}

}  // namespace
}  // namespace orvane::test
