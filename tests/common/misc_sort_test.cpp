/*
 * Checks the sorts that read one-based input arrays, write the ordered values to separate output
 * arrays and carry a companion along with each value. For 16-bit integers the companion is the
 * original position; for floats it is an id or a string from a parallel array. The float sorts
 * take a mode first, 1 for ascending and 2 for descending, and then the count.
 */
#include "common/misc_sort.h"

#include <gtest/gtest.h>

#include <string>

#include "common/error.h"
#include "common/one_based.h"

namespace orvane {
namespace {

TEST(MiscSortIntegerArray, SortsAscendingWithTheOriginalPositions) {
  Array1<int16_t, 5> in, out, index;
  const int16_t values[] = {30, -2, 17, 30, 5};
  for (int i = 1; i <= 5; ++i) in[i] = values[i - 1];
  MiscSortIntegerArray(5, in, out, index);
  const int16_t sorted[] = {-2, 5, 17, 30, 30};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(out[i], sorted[i - 1]) << i;
    EXPECT_EQ(in[index[i]], out[i]) << i;  // index points back into the input
  }
  // Only the positions of values that occur once are fixed here. The two 30s come from positions 1
  // and 4, and either may come first, so the loop above checks them through the input instead.
  EXPECT_EQ(index[1], 2);
  EXPECT_EQ(index[2], 5);
  EXPECT_EQ(index[3], 3);
  EXPECT_EQ(in[1], 30);  // the input is left as it was
}

TEST(MiscSortIntegerArray, OutputTooShortIsSubscriptOutOfRange) {
  Array1<int16_t, 3> in, index;
  // One element short of the count, while the other two arrays have room for all three, so the
  // error can only come from the output.
  Array1<int16_t, 2> out;
  try {
    MiscSortIntegerArray(3, in, out, index);
    FAIL();
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "MiscSortIntegerArray");
    EXPECT_EQ(e.Text(), "Subscript out of range");
  }
}

class RealSortTest : public ::testing::Test {
 protected:
  // Pairs the ids 10, 20, 30, 40 and the names s1 to s4 with unsorted values, so a companion tells
  // where its value stood: id 20 and "s2" belong to -1.0, the smallest.
  void SetUp() override {
    const float v[] = {2.5f, -1.0f, 7.25f, 0.0f};
    for (int i = 1; i <= 4; ++i) {
      ids[i] = static_cast<int16_t>(10 * i);
      values[i] = v[i - 1];
      names[i] = "s" + std::to_string(i);
    }
  }
  Array1<int16_t, 4> ids, idsOut;
  Array1<float, 4> values, valuesOut;
  Array1<std::string, 4> names, namesOut;
};

TEST_F(RealSortTest, AscendingAndDescendingCarryTheIds) {
  MiscSortRealArray(1, 4, ids, idsOut, values, valuesOut);
  const float up[] = {-1.0f, 0.0f, 2.5f, 7.25f};
  const int16_t upIds[] = {20, 40, 10, 30};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(valuesOut[i], up[i - 1]);
    EXPECT_EQ(idsOut[i], upIds[i - 1]);
  }
  MiscSortRealArray(2, 4, ids, idsOut, values, valuesOut);
  const int16_t downIds[] = {30, 10, 40, 20};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(idsOut[i], downIds[i - 1]);
}

// A mode other than 1 or 2 is neither refused nor a plain copy: the four rows come out reversed.
TEST_F(RealSortTest, AnyOtherModeSwapsEveryVisitedPair) {
  // Swapping every pair (j, k) in exchange order, whatever the values:
  MiscSortRealArray(0, 4, ids, idsOut, values, valuesOut);
  // j=1: k=2 -> 20 10 30 40; k=3 -> 30 10 20 40; k=4 -> 40 10 20 30
  // j=2: k=3 -> 40 20 10 30; k=4 -> 40 30 10 20
  // j=3: k=4 -> 40 30 20 10
  const int16_t expected[] = {40, 30, 20, 10};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(idsOut[i], expected[i - 1]) << i;
}

TEST_F(RealSortTest, StringCompanionsFollowTheirValues) {
  MiscSortStringArray(1, 4, names, namesOut, values, valuesOut);
  const char* expected[] = {"s2", "s4", "s1", "s3"};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(namesOut[i], expected[i - 1]);
  EXPECT_EQ(names[1], "s1");
}

TEST_F(RealSortTest, CountZeroCopiesNothing) {
  // A mark that no input value equals, so any write to the output would show.
  valuesOut[1] = 99.0f;
  MiscSortRealArray(1, 0, ids, idsOut, values, valuesOut);
  EXPECT_EQ(valuesOut[1], 99.0f);
}

}  // namespace
}  // namespace orvane
