#include "common/least.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/one_based.h"
#include "expect_error.h"

namespace orvane {
namespace {

using test::ExpectError;

// Relative tolerance for 32-bit results.
constexpr double kRel = 1e-6;

void ExpectNear(double expected, double actual, double rel, const std::string& what) {
  EXPECT_NEAR(actual, expected, rel * std::fabs(expected) + 1e-12) << what;
}

// Points and coefficients as the callers hold them.
template <int N>
struct Points {
  Array1<float, N> x;
  Array1<float, N> y;
  Points(std::initializer_list<float> xs, std::initializer_list<float> ys) {
    int i = 1;
    for (float v : xs) x[i++] = v;
    i = 1;
    for (float v : ys) y[i++] = v;
  }
};

Array1<float, 3> Stale() {
  Array1<float, 3> c;
  c.Fill(99.0f);
  return c;
}

struct PolyCase {
  const char* what;
  int16_t order;
  std::vector<float> x, y;
  float c1, c2, c3;
};

TEST(LeastSquares, FitsPolynomialsToHandComputedCoefficients) {
  const PolyCase cases[] = {
      // Exact line y = 1 + 2x: slope (7 - 3) / (3 - 1) = 2, intercept 3 - 2 = 1.
      {"three collinear points", 1, {1, 2, 3}, {3, 5, 7}, 1.0f, 2.0f, 0.0f},
      // Two points: the line through both, slope (5 - 1) / (3 - 1) = 2,
      // intercept 1 - 2 = -1.
      {"two points", 1, {1, 3}, {1, 5}, -1.0f, 2.0f, 0.0f},
      // Scattered: xbar 1.5, ybar 1.25, Sxy = 1.875 + .125 - .125 + 2.625 = 4.5,
      // Sxx = 2.25 + .25 + .25 + 2.25 = 5, slope 4.5 / 5 = .9,
      // intercept 1.25 - .9 * 1.5 = -.1.
      {"scattered line", 1, {0, 1, 2, 3}, {0, 1, 1, 3}, -0.1f, 0.9f, 0.0f},
      // Exact parabola y = 1 - 2x + .5x^2 at x = 0..4.
      {"exact parabola", 2, {0, 1, 2, 3, 4}, {1, -0.5f, -1, -0.5f, 1}, 1.0f, -2.0f, 0.5f},
      // Scattered parabola, x = -2..2, y = 4 1 0 1 5: sums n 5, Sx 0, Sx2 10,
      // Sx3 0, Sx4 34, Sy 11, Sxy 2, Sx2y 38. Normal equations
      // 5c1 + 10c3 = 11, 10c2 = 2, 10c1 + 34c3 = 38 give c2 = .2,
      // c1 = 2.2 - 2c3, 22 + 14c3 = 38: c3 = 8/7, c1 = -.6/7.
      {"scattered parabola", 2, {-2, -1, 0, 1, 2}, {4, 1, 0, 1, 5}, -0.6f / 7, 0.2f, 8.0f / 7},
      // Order 0 is the mean: (2 + 4 + 9) / 3 = 5.
      {"order 0", 0, {1, 2, 5}, {2, 4, 9}, 5.0f, 0.0f, 0.0f},
      // One point: c1 = y(1) whatever the order.
      {"one point", 2, {4}, {7.5f}, 7.5f, 0.0f, 0.0f},
  };
  for (const auto& k : cases) {
    Dynamic<float> x, y;
    x.ReDim(static_cast<int>(k.x.size()));
    y.ReDim(static_cast<int>(k.y.size()));
    for (int i = 1; i <= x.Count(); ++i) x[i] = k.x[i - 1], y[i] = k.y[i - 1];
    auto c = Stale();
    int16_t order = k.order;
    LeastSquares(order, static_cast<int16_t>(x.Count()), x, y, c);
    // Absolute slack 1e-6 for coefficients that are exactly 0.
    EXPECT_NEAR(c[1], k.c1, kRel * std::fabs(k.c1) + 1e-6) << k.what;
    EXPECT_NEAR(c[2], k.c2, kRel * std::fabs(k.c2) + 1e-6) << k.what;
    EXPECT_NEAR(c[3], k.c3, kRel * std::fabs(k.c3) + 1e-6) << k.what;
  }
}

TEST(LeastSquares, LowersTheOrderToTheNumberOfPointsAndZeroesTheQuadraticTerm) {
  Points<2> p({1, 3}, {1, 5});
  auto c = Stale();
  int16_t order = 2;
  LeastSquares(order, 2, p.x, p.y, c);
  EXPECT_EQ(order, 1);
  // Line through (1, 1) and (3, 5): slope 2, intercept -1.
  ExpectNear(-1.0, c[1], kRel, "c1");
  ExpectNear(2.0, c[2], kRel, "c2");
  EXPECT_EQ(c[3], 0.0f) << "a stale quadratic term survived the lowered fit";
}

TEST(LeastSquares, RefusesNoPointsAndOrdersOutOfRange) {
  Points<2> p({1, 2}, {1, 2});
  for (int16_t bad : {int16_t{10}, int16_t{-1}}) {
    auto c = Stale();
    int16_t order = bad;
    ExpectError([&] { LeastSquares(order, 2, p.x, p.y, c); }, "LeastSquares",
                "Polynomial fit order is out of range", MsgKind::Warning);
    EXPECT_EQ(c[1], 0.0f);
    EXPECT_EQ(c[3], 0.0f);
  }
  auto c = Stale();
  int16_t order = 1;
  ExpectError([&] { LeastSquares(order, 0, p.x, p.y, c); }, "LeastSquares", "No data points to fit",
              MsgKind::Warning);
  EXPECT_EQ(c[2], 0.0f);
}

TEST(LeastSquares, AllXEqualIsSingularUnlessZeroWeightingPointsAddASecondAbscissa) {
  // Three points at one x: no line can be fitted. In binary 0.1 is inexact,
  // so the eliminated pivot would be a rounding residue, not zero.
  Points<3> same({0.1f, 0.1f, 0.1f}, {2, 4, 3});
  auto c = Stale();
  int16_t order = 1;
  ExpectError([&] { LeastSquares(order, 3, same.x, same.y, c); }, "LeastGauss", "Singular matrix",
              MsgKind::Warning);
  EXPECT_EQ(c[1], 0.0f);
  EXPECT_EQ(c[2], 0.0f);

  // Each point followed by a weighting point at (1e-8, 1e-8): two abscissae,
  // so the line passes through the two group means (1e-8, 1e-8) and
  // (.1, (2 + 4 + 3) / 3 = 3): slope (3 - 1e-8) / (.1 - 1e-8) = 30.000003,
  // intercept 1e-8 - 30 * 1e-8 = -2.9e-7.
  const float w = 1e-8f;
  Points<6> weighted({0.1f, w, 0.1f, w, 0.1f, w}, {2, w, 4, w, 3, w});
  order = 1;
  LeastSquares(order, 6, weighted.x, weighted.y, c);
  ExpectNear(30.000003, c[2], 1e-5, "slope");
  EXPECT_NEAR(c[1], -2.9e-7, 1e-5);
  EXPECT_EQ(c[3], 0.0f);

  // A parabola needs three abscissae; two are still singular.
  order = 2;
  ExpectError([&] { LeastSquares(order, 6, weighted.x, weighted.y, c); }, "LeastGauss",
              "Singular matrix", MsgKind::Warning);
}

TEST(LeastSquares, FitsOrderNineAsEightWithoutTouchingTheTenthCoefficient) {
  // y = 1 + x at ten abscissae in [-1, 1]; the order-8 fit reproduces the
  // line with every higher coefficient 0.
  Points<10> p({-1, -0.75f, -0.5f, -0.25f, 0, 0.25f, 0.5f, 0.75f, 1, 0.125f},
               {0, 0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f, 1.75f, 2, 1.125f});
  Array1<float, 10> c;
  c.Fill(42.0f);
  int16_t order = 9;
  LeastSquares(order, 10, p.x, p.y, c);
  EXPECT_EQ(order, 8);
  EXPECT_NEAR(c[1], 1.0f, 1e-4);
  EXPECT_NEAR(c[2], 1.0f, 1e-4);
  for (int i = 3; i <= 9; ++i) EXPECT_NEAR(c[i], 0.0f, 1e-3) << "c" << i;
  EXPECT_EQ(c[10], 42.0f);
}

TEST(LeastSquares, NeverWritesPastTheCallersCoefficients) {
  Points<4> p({1, 2, 3, 4}, {1, 8, 27, 64});
  Array1<float, 3> c;
  int16_t order = 3;  // needs four coefficients
  ExpectError([&] { LeastSquares(order, 4, p.x, p.y, c); }, "LeastSquares",
              "Subscript out of range", MsgKind::Error);
}

TEST(LeastSquares, PowersTooLargeForTheSumsOverflow) {
  // x^16 of 1e30 is 1e480, beyond the 64-bit range.
  Points<9> p({1e30f, 2e30f, 3e30f, 4e30f, 5e30f, 6e30f, 7e30f, 8e30f, 9e30f},
              {1, 2, 3, 4, 5, 6, 7, 8, 9});
  Array1<float, 9> c;
  int16_t order = 8;
  ExpectError([&] { LeastSquares(order, 9, p.x, p.y, c); }, "LeastMathFit", "Overflow",
              MsgKind::Error);
}

TEST(LeastMathFit, RefusesNoPointsAndFitsSixtyFourBitPoints) {
  Points<2> p({1, 2}, {1, 2});
  auto c = Stale();
  ExpectError([&] { LeastMathFit(2, 0, p.x, p.y, c); }, "LeastMathFit", "No points to fit",
              MsgKind::Warning);
  // Only the coefficients of the fit are cleared.
  EXPECT_EQ(c[1], 0.0f);
  EXPECT_EQ(c[2], 0.0f);
  EXPECT_EQ(c[3], 99.0f);

  // y = 3 - .5x in 64-bit points.
  Array1<double, 3> x, y;
  x[1] = 2, x[2] = 4, x[3] = 8;
  y[1] = 2, y[2] = 1, y[3] = -1;
  c = Stale();
  LeastMathFit2(2, 3, x, y, c);
  ExpectNear(3.0, c[1], kRel, "c1");
  ExpectNear(-0.5, c[2], kRel, "c2");
  EXPECT_EQ(c[3], 99.0f);
  ExpectError([&] { LeastMathFit2(2, 0, x, y, c); }, "LeastMathFit2", "No points to fit",
              MsgKind::Warning);
}

// A small system in the leading corner of the 9-by-9 work arrays.
struct GaussSystem {
  GaussMatrix A;
  GaussVector b;
  GaussVector solution;
  GaussSystem(std::initializer_list<std::initializer_list<double>> rows,
              std::initializer_list<double> rhs) {
    int r = 1;
    for (const auto& row : rows) {
      int s = 1;
      for (double v : row) A(r, s++) = v;
      ++r;
    }
    int i = 1;
    for (double v : rhs) b[i++] = v;
    solution.Fill(5.0);
  }
};

TEST(LeastGauss, SolvesSystemsThatNeedRowAndColumnSwaps) {
  // A zero in the first diagonal place: without pivoting the first step
  // divides by 0. Built from x = (1, 2, 3): b = (0+4+3, 1+2+3, 2+2+0).
  GaussSystem rows({{0, 2, 1}, {1, 1, 1}, {2, 1, 0}}, {7, 6, 4});
  LeastGauss(3, rows.solution, rows.b, rows.A);
  EXPECT_NEAR(rows.solution[1], 1.0, 1e-12);
  EXPECT_NEAR(rows.solution[2], 2.0, 1e-12);
  EXPECT_NEAR(rows.solution[3], 3.0, 1e-12);
  for (int i = 4; i <= 9; ++i) EXPECT_EQ(rows.solution[i], 0.0);

  // The largest element (10) lies off the diagonal, so the columns swap and
  // the unknowns must be put back in order. x = (3, -1):
  // 1*3 + 10*(-1) = -7, 2*3 + 1*(-1) = 5.
  GaussSystem cols({{1, 10}, {2, 1}}, {-7, 5});
  LeastGauss(2, cols.solution, cols.b, cols.A);
  EXPECT_NEAR(cols.solution[1], 3.0, 1e-12);
  EXPECT_NEAR(cols.solution[2], -1.0, 1e-12);
}

TEST(LeastGauss, ASingularSystemIsRefusedAndLeavesTheSolutionAlone) {
  // Second row twice the first: after the pivot 4 the remainder is
  // 1 - 2*2/4 = 0 exactly.
  GaussSystem s({{1, 2}, {2, 4}}, {1, 2});
  ExpectError([&] { LeastGauss(2, s.solution, s.b, s.A); }, "LeastGauss", "Singular matrix",
              MsgKind::Warning);
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(s.solution[i], 5.0);
}

TEST(LeastExponential, FitsTheTwoPointBackgroundModel) {
  // e = 0, points (1, e^-1) and (2, e^-2): ln a = (1*(-2) - 2*(-1)) / (1 - 2)
  // = 0, so a = 1; b = -(-1 - 2 - 0) / 3 = 1.
  Points<2> p({1, 2}, {static_cast<float>(std::exp(-1.0)), static_cast<float>(std::exp(-2.0))});
  auto c = Stale();
  LeastExponential(p.x, p.y, 0.0f, c);
  EXPECT_NEAR(c[1], 1.0f, 1e-6);
  ExpectNear(1.0, c[2], 1e-6, "b");
  EXPECT_EQ(c[3], 0.0f);

  // a = 1000, b = .5, e = 1: y(1) = 1000 * e^-.5 = 606.53066,
  // y(4) = 1000 / 4 * e^-2 = 33.833821.
  Points<2> q({1, 4}, {606.53066f, 33.833821f});
  LeastExponential(q.x, q.y, 1.0f, c);
  ExpectNear(1000.0, c[1], 1e-5, "a");
  ExpectNear(0.5, c[2], 1e-5, "b");
  EXPECT_EQ(c[3], 1.0f);
}

TEST(LeastExponential, PointsThatCannotFormTheModelGiveZeroCoefficients) {
  struct Case {
    const char* what;
    float x1, x2, y1, y2;
  };
  const Case cases[] = {
      {"x(1) zero", 0, 2, 1, 1},      {"x(2) negative", 1, -2, 1, 1}, {"y(1) zero", 1, 2, 0, 1},
      {"y(2) negative", 1, 2, 1, -1}, {"equal x", 3, 3, 1, 2},
  };
  for (const auto& k : cases) {
    Points<2> p({k.x1, k.x2}, {k.y1, k.y2});
    auto c = Stale();
    LeastExponential(p.x, p.y, 1.0f, c);
    EXPECT_EQ(c[1], 0.0f) << k.what;
    EXPECT_EQ(c[2], 0.0f) << k.what;
    EXPECT_EQ(c[3], 0.0f) << k.what;
  }
}

TEST(LeastExponential, RefusesExponentsBeyondSixAndReportsOverflow) {
  Points<2> p({1, 2}, {1, 0.5f});
  auto c = Stale();
  ExpectError([&] { LeastExponential(p.x, p.y, 6.5f, c); }, "LeastExponential",
              "Exponent must be greater than -6 and less than 6", MsgKind::Warning);
  ExpectError([&] { LeastExponential(p.x, p.y, -7.0f, c); }, "LeastExponential",
              "Exponent must be greater than -6 and less than 6", MsgKind::Warning);
  LeastExponential(p.x, p.y, 6.0f, c);  // the limit itself is allowed
  EXPECT_EQ(c[3], 6.0f);

  // ln a = (1 * ln 1e-30 - 2 * ln 1e30) / (1 - 2) = 207.2: a = 1e90, beyond
  // the 32-bit range.
  Points<2> steep({1, 2}, {1e30f, 1e-30f});
  c = Stale();
  ExpectError([&] { LeastExponential(steep.x, steep.y, 0.0f, c); }, "LeastExponential", "Overflow",
              MsgKind::Error);
  EXPECT_EQ(c[1], 0.0f);
  EXPECT_EQ(c[2], 0.0f);
}

TEST(LeastDeviation, IsTheMeanRelativeDeviationInPercent) {
  // Line c = (1, 2, 0): (1, 3.3) deviates |3.3 - 3| / 3.3 = .0909091,
  // (2, 5) not at all, (3, 0) adds nothing: 100 / 3 * .0909091 = 3.030303 %.
  Points<3> p({1, 2, 3}, {3.3f, 5, 0});
  Array1<float, 3> line;
  line[1] = 1, line[2] = 2, line[3] = 0;
  float dev = -1.0f;
  LeastDeviation(dev, 3, p.x, p.y, line);
  ExpectNear(3.030303, dev, 1e-5, "line");

  // Quadratic c = (0, 0, 1): (1, 1) exact, (2, 5) deviates |5 - 4| / 5 = .2:
  // 100 / 2 * .2 = 10 %.
  Points<2> q({1, 2}, {1, 5});
  Array1<float, 3> square;
  square[3] = 1;
  LeastDeviation(dev, 2, q.x, q.y, square);
  ExpectNear(10.0, dev, 1e-6, "quadratic");

  dev = -1.0f;
  LeastDeviation(dev, 1, q.x, q.y, square);
  EXPECT_EQ(dev, 0.0f);
}

}  // namespace
}  // namespace orvane
