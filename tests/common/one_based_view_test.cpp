#include "common/one_based_view.h"

#include <gtest/gtest.h>

#include "common/one_based.h"
#include "expect_error.h"

namespace orvane {
namespace {

using test::ExpectError;

float Sum(View1<const float> v) {
  float s = 0;
  for (int i = 1; i <= v.Count(); ++i) s += v[i];
  return s;
}

TEST(View1, ReadsAndWritesTheCallersArrayFromOne) {
  Array1<float, 3> fixed;
  View1<float> w(fixed);
  w[1] = 1, w[2] = 2, w[3] = 4;
  EXPECT_EQ(fixed[3], 4.0f);
  EXPECT_EQ(Sum(fixed), 7.0f);
  EXPECT_EQ(Sum(w), 7.0f);  // a writable view passes as a read-only one

  Dynamic<float> grown;
  grown.ReDim(2);
  grown[2] = 5;
  EXPECT_EQ(Sum(grown), 5.0f);

  // One row of a matrix, by its first element and length.
  Matrix1<float, 2, 3> m;
  m(2, 1) = 1, m(2, 3) = 2;
  EXPECT_EQ(Sum(View1<const float>(&m(2, 1), 3)), 3.0f);
}

TEST(View1, ASubscriptOutsideTheCallersArrayIsAnError) {
  Array1<float, 3> fixed;
  View1<float> w(fixed);
  ExpectError([&] { w[4] = 1; }, "", "Subscript out of range", MsgKind::Error);
  ExpectError([&] { (void)w[0]; }, "", "Subscript out of range", MsgKind::Error);

  Dynamic<float> empty;
  EXPECT_EQ(View1<const float>(empty).Count(), 0);
  ExpectError([&] { (void)View1<const float>(empty)[1]; }, "", "Subscript out of range",
              MsgKind::Error);

  // A dynamic array dimensioned from 0 would shift every subscript by one.
  Dynamic<float> fromZero;
  fromZero.ReDim(0, 3);
  ExpectError([&] { View1<float> v(fromZero); }, "", "Subscript out of range", MsgKind::Error);
}

}  // namespace
}  // namespace orvane
