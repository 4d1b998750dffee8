/*
 * Pins down the linear lookups IPOS1 to IPOS4 and the relative float comparison
 * MiscDifferenceIsSmall. A lookup takes a count, a wanted value and a one-based array and answers
 * the subscript of the first match; 0 can mean "not found" because no element has that subscript.
 * The four differ in what counts as equal: trimmed text without case, an exact 16-bit or float
 * value, or the first character alone.
 */
#include "common/misc_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/error.h"
#include "common/one_based.h"

namespace orvane {
namespace {

TEST(IPOS1, FindsTrimmedCaseInsensitiveText) {
  Array1<std::string, 4> symbols;
  symbols[1] = "Fe";
  symbols[2] = "Si";
  symbols[3] = "O";
  // Repeats entry 2 in lower case: a search that minded case, or ran from the end, would answer 4
  // instead of 2.
  symbols[4] = "si";
  EXPECT_EQ(IPOS1(4, " si ", symbols), 2);  // first of two matches
  EXPECT_EQ(IPOS1(4, "FE", symbols), 1);
  EXPECT_EQ(IPOS1(4, "Mg", symbols), 0);
  EXPECT_EQ(IPOS1(1, "Si", symbols), 0);  // only 1..n is searched
  EXPECT_EQ(IPOS1(-1, "Si", symbols), 0);
}

TEST(IPOS1, CountZeroDoesNotLookAtTheArray) {
  Dynamic<std::string> none;  // never dimensioned: any subscript is an error
  EXPECT_EQ(IPOS1(0, "Si", none), 0);
  EXPECT_EQ(IPOS2(0, int16_t{1}, Dynamic<int16_t>{}), 0);
  EXPECT_EQ(IPOS3(0, 1.0f, Dynamic<float>{}), 0);
  EXPECT_EQ(IPOS4(0, "s", none), 0);
}

TEST(IPOS1, CountBeyondTheArrayIsSubscriptOutOfRange) {
  Dynamic<std::string> list;
  list.ReDim(2);
  list[1] = "a";
  list[2] = "b";
  try {
    // "c" is not in the list, so the search must go on to subscript 3, one past the end.
    IPOS1(3, "c", list);
    FAIL();
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "IPOS1");
    EXPECT_EQ(e.Text(), "Subscript out of range");
  }
}

TEST(IPOS2, FindsA16BitValue) {
  Dynamic<int16_t> rows;
  rows.ReDim(5);
  const int16_t values[] = {3, 7, -1, 7, 0};
  for (int i = 1; i <= 5; ++i) rows[i] = values[i - 1];
  EXPECT_EQ(IPOS2(5, int16_t{7}, rows), 2);
  EXPECT_EQ(IPOS2(5, int16_t{-1}, rows), 3);
  EXPECT_EQ(IPOS2(5, int16_t{0}, rows), 5);
  EXPECT_EQ(IPOS2(5, int16_t{8}, rows), 0);
}

TEST(IPOS3, NeedsExactEquality) {
  Array1<float, 3> v;
  v[1] = 0.1f;
  v[2] = 15.0f;
  v[3] = 0.3f;
  EXPECT_EQ(IPOS3(3, 15.0f, v), 2);
  EXPECT_EQ(IPOS3(3, 0.3f, v), 3);
  EXPECT_EQ(IPOS3(3, std::nextafter(15.0f, 16.0f), v), 0);  // one unit off: no match
}

TEST(IPOS4, ComparesTheFirstCharacter) {
  Array1<std::string, 3> names;
  names[1] = "  Quartz";
  names[2] = "albite";
  names[3] = "";
  EXPECT_EQ(IPOS4(3, "q", names), 1);
  EXPECT_EQ(IPOS4(3, " Anorthite", names), 2);
  // An empty text matches only an empty entry, so the filled entries 1 and 2 are passed over.
  EXPECT_EQ(IPOS4(3, "", names), 3);
  EXPECT_EQ(IPOS4(2, "z", names), 0);
}

struct SmallCase {
  float a, b, tol;
  bool small;
};

// Two zeros count as small without a division. The tolerance itself is excluded: 100 against 98
// differs by 2 / 100 = 0.02, which is not small for a tolerance of 0.02.
TEST(MiscDifferenceIsSmall, ComparesRelativeToTheNonZeroValue) {
  const SmallCase cases[] = {
      {0.0f, 0.0f, 1e-5f, true},
      {0.0f, 1e-9f, 1e-5f, false},  // relative to b: |0 - 1e-9| / 1e-9 = 1
      {1e-9f, 0.0f, 1e-5f, false},
      {1.0f, 1.000001f, 1e-5f, true},   // 1e-6 relative
      {1.0f, 1.0001f, 1e-5f, false},    // 1e-4 relative
      {100.0f, 99.0f, 0.02f, true},     // 0.01 below 0.02
      {100.0f, 98.0f, 0.02f, false},    // 0.02 is not below 0.02
      {-5.0f, -5.00001f, 1e-5f, true},  // 2e-6 relative
      {3e38f, -3e38f, 1e-5f, false},    // a difference beyond the 32-bit range
  };
  for (const auto& c : cases)
    EXPECT_EQ(MiscDifferenceIsSmall(c.a, c.b, c.tol), c.small ? kTrue : kFalse)
        << c.a << " " << c.b << " " << c.tol;
}

}  // namespace
}  // namespace orvane
