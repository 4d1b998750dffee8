/*
 * Pins the one-based array of three subscripts: empty until ReDim sets its upper bounds,
 * zero-filled after it, and throwing on bad subscripts.
 */
#include <gtest/gtest.h>

#include "common/error.h"
#include "common/one_based.h"

namespace orvane {
namespace {

TEST(Dynamic3, IsEmptyUntilDimensionedAndChecksEverySubscript) {
  Dynamic3<float> factors;  // (factor, standard, channel)
  EXPECT_TRUE(factors.Empty());
  EXPECT_THROW(factors(1, 1, 1), OrvaneError);

  factors.ReDim(6, 48, 40);
  EXPECT_EQ(factors.Upper1(), 6);
  EXPECT_EQ(factors.Upper2(), 48);
  EXPECT_EQ(factors.Upper3(), 40);
  factors(6, 48, 40) = 1.5f;
  factors(1, 2, 3) = 2.5f;
  EXPECT_EQ(factors(6, 48, 40), 1.5f);
  EXPECT_EQ(factors(1, 2, 3), 2.5f);
  EXPECT_EQ(factors(1, 3, 2), 0.0f);  // subscripts are not interchangeable

  // Each row breaks one subscript, just below 1 or just above its bound. A check of the combined
  // offset alone could miss some of them.
  const int bad[][3] = {{0, 1, 1}, {7, 1, 1}, {1, 0, 1}, {1, 49, 1}, {1, 1, 0}, {1, 1, 41}};
  for (const auto& b : bad) {
    try {
      factors(b[0], b[1], b[2]) = 0;
      ADD_FAILURE() << b[0] << "," << b[1] << "," << b[2];
    } catch (const OrvaneError& e) {
      EXPECT_EQ(e.Text(), "Subscript out of range");
    }
  }
}

TEST(Dynamic3, ReDimDiscardsTheContentsAndEraseEmpties) {
  Dynamic3<float> a;
  a.ReDim(2, 2, 2);
  a(2, 2, 2) = 9;
  // The same sizes again, so that keeping the old storage would show as 9.
  a.ReDim(2, 2, 2);
  EXPECT_EQ(a(2, 2, 2), 0.0f);
  a.Erase();
  EXPECT_TRUE(a.Empty());
  EXPECT_THROW(a.ReDim(-1, 1, 1), OrvaneError);
}

}  // namespace
}  // namespace orvane
