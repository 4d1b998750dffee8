// The off-peak background models on a three-point fixture: on-peak 100
// between a low off-peak position 90 (20 cps) and a high one 120 (10 cps),
// on-peak rate 500 cps; each background worked out by hand, and the same
// models as areas on an integrated channel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/data_correct.h"
#include "analysis/model_background.h"
#include "analysis_fixture.h"
#include "common/one_based.h"
#include "expect_error.h"

namespace orvane::test {
namespace {

constexpr float kOn = 500.0f, kHi = 10.0f, kLo = 20.0f;

// The exponential model with exponent 1 through (90, 20) and (120, 10):
// ln y = ln c1 - ln x - c2 x at both points gives c2 = ln(1.5) / 30 and
// c1 = 20 x 90 x exp(90 c2) = 1800 x 1.5^3 = 6075.
const double kExpC2 = std::log(1.5) / 30.0;
const double kExpC1 = 6075.0;
double Exponential(double x) { return kExpC1 * std::exp(-kExpC2 * x) / x; }

struct PointCase {
  const char* what;
  int16_t type;
  float parameter;  // exponent or slope factor of the type
  double background;
};

class Background : public AnalysisTest {
 protected:
  SampleRecord Channel(int16_t type, float parameter) {
    SampleRecord s = MakeSample(1, 1, kOn, kHi, kLo);
    s.ElmOffPeakCorrectionType[1] = type;
    s.BackgroundExponentialBase[1] = type == 4 ? parameter : 0.0f;
    s.BackgroundSlopeCoefficients(1, 1) = type == 5 ? parameter : 0.0f;
    s.BackgroundSlopeCoefficients(2, 1) = type == 6 ? parameter : 0.0f;
    // P(x) = 1 + 0.1 x + 0.001 x^2
    s.BackgroundPolynomialCoefficients(1, 1) = 1.0f;
    s.BackgroundPolynomialCoefficients(2, 1) = 0.1f;
    s.BackgroundPolynomialCoefficients(3, 1) = 0.001f;
    return s;
  }
};

TEST_F(Background, EachModelGivesTheHandCalculatedBackgroundAtTheOnPeakPosition) {
  const PointCase cases[] = {
      // 20 + (10 - 20) x (100 - 90) / (120 - 90) = 20 - 10 / 3
      {"linear", 0, 0, 20.0 - 10.0 / 3.0},
      {"average", 1, 0, 15.0},
      {"high only", 2, 0, 10.0},
      {"low only", 3, 0, 20.0},
      // 6075 exp(-100 c2) / 100 = 18 / 1.5^(1/3)
      {"exponential", 4, 1.0f, 18.0 / std::cbrt(1.5)},
      {"slope high", 5, 1.2f, 12.0},
      {"slope low", 6, 0.8f, 16.0},
      // P(100) = 21, P(120) = 27.4, P(90) = 18.1,
      // d = ((10 - 27.4) + (20 - 18.1)) / 2 = -7.75
      {"polynomial", 7, 0, 13.25},
  };
  for (const PointCase& c : cases) {
    SampleRecord s = Channel(c.type, c.parameter);
    DataCorrectData(0, s);
    ExpectRel(c.background, s.BgdData(1, 1), 2e-6, c.what);
    ExpectRel(kOn - c.background, s.CorData(1, 1), 2e-6, c.what);
  }
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(Background, PolynomialOfZeroCoefficientsIsTheMeanOfTheOffPeakRates) {
  SampleRecord s = Channel(7, 0);
  for (int i = 1; i <= 3; ++i) s.BackgroundPolynomialCoefficients(i, 1) = 0.0f;
  for (float on : {91.0f, 100.0f, 119.0f}) {
    s.OnPeak[1] = on;
    SampleRecord t = s;
    DataCorrectData(0, t);
    EXPECT_FLOAT_EQ(t.BgdData(1, 1), 15.0f) << on;
  }
}

TEST_F(Background, LinearMidwayIsTheAverageAndEqualPositionsLeaveTheWholeRate) {
  SampleRecord mid = Channel(0, 0);
  mid.OnPeak[1] = 105.0f;
  DataCorrectData(0, mid);
  EXPECT_FLOAT_EQ(mid.BgdData(1, 1), 15.0f);

  SampleRecord same = Channel(0, 0);
  same.HiPeak[1] = same.LoPeak[1] = 90.0f;
  same.BgdData.ReDim(MAXROW, MAXCHAN1);
  same.BgdData(1, 1) = 7.0f;  // left as it was
  DataCorrectData(0, same);
  EXPECT_EQ(same.BgdData(1, 1), 7.0f);
  EXPECT_EQ(same.CorData(1, 1), kOn);
}

TEST_F(Background, AnUnknownTypeComputesNoBackground) {
  SampleRecord s = Channel(8, 0);
  s.BgdData.ReDim(MAXROW, MAXCHAN1);
  s.BgdData(1, 1) = 3.0f;
  DataCorrectData(0, s);
  EXPECT_EQ(s.BgdData(1, 1), 3.0f);
  EXPECT_EQ(s.CorData(1, 1), kOn - 3.0f);
}

TEST_F(Background, ExponentialOfANonPositiveRateIsZeroAndItsExponentIsBounded) {
  SampleRecord zero = Channel(4, 1.0f);
  zero.LoCount(1, 1) = 0.0f;
  DataCorrectData(0, zero);
  EXPECT_EQ(zero.BgdData(1, 1), 0.0f);
  EXPECT_EQ(zero.CorData(1, 1), kOn);

  SampleRecord steep = Channel(4, 7.0f);
  ExpectError([&] { DataCorrectData(0, steep); }, "LeastExponential",
              "Exponent must be greater than -6 and less than 6", MsgKind::Warning);
}

// On an integrated channel the on-peak rate becomes the scan's area and the
// background the area under the model from the low to the high position,
// a left-end sum of 10000 steps of h = 30 / 10000: for a straight line f
// the sum is the integral - h (f(120) - f(90)) / 2, for a quadratic also
// + h^2 (f'(120) - f'(90)) / 12.
TEST_F(Background, OnAnIntegratedChannelEachModelBecomesTheAreaUnderIt) {
  const double h = 30.0 / 10000.0;
  const auto linear = [h](double f90, double f120) {
    return 30.0 * (f90 + f120) / 2.0 - h * (f120 - f90) / 2.0;
  };
  // The polynomial with the offset d = -7.75 folded into its constant:
  // f(x) = -6.75 + 0.1 x + 0.001 x^2, integral -202.5 + 315 + 333 = 445.5,
  // f(120) - f(90) = 9.3, f'(120) - f'(90) = 0.06.
  const double polynomial = 445.5 - h * 9.3 / 2.0 + h * h * 0.06 / 12.0;
  // The exponential by Simpson's rule on the hand-derived model, with the
  // left-end sum's first-order term.
  double simpson = 0;
  const int n = 3000;
  for (int i = 0; i <= n; ++i) {
    const double w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
    simpson += w * Exponential(90.0 + 30.0 * i / n);
  }
  simpson *= 30.0 / n / 3.0;
  const double exponential = simpson - h * (Exponential(120) - Exponential(90)) / 2.0;

  const PointCase cases[] = {
      {"linear", 0, 0, linear(20, 10)},
      {"average", 1, 0, 30.0 * 15.0},
      {"high only: the constant 10", 2, 0, 30.0 * 10.0},
      {"low only: the constant 20", 3, 0, 30.0 * 20.0},
      {"exponential", 4, 1.0f, exponential},
      {"slope high: 12 at 90 to 10 at 120", 5, 1.2f, linear(12, 10)},
      {"slope low: 20 at 90 to 16 at 120", 6, 0.8f, linear(20, 16)},
      {"polynomial", 7, 0, polynomial},
  };
  for (const PointCase& c : cases) {
    SampleRecord s = Channel(c.type, c.parameter);
    // Peak area by trapezoids: 5 (100 + 400) / 2 + 5 (400 + 100) / 2 = 2500.
    AddScan(s, 1, {{95, 100}, {100, 400}, {105, 100}});
    DataCorrectData(0, s);
    EXPECT_EQ(s.PeakOnCount(1, 1), kOn) << c.what;
    EXPECT_FLOAT_EQ(s.OnCount(1, 1), 2500.0f) << c.what;
    ExpectRel(c.background, s.BgdData(1, 1), 2e-6, c.what);
    ExpectRel(2500.0 - c.background, s.CorData(1, 1), 2e-6, c.what);
  }
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(Background, AnIntegratedChannelWithEqualOffPeakPositionsHasNoBackgroundArea) {
  for (int16_t type = 1; type <= 7; ++type) {
    SampleRecord s = Channel(type, 1.0f);
    s.HiPeak[1] = s.LoPeak[1] = 95.0f;
    AddScan(s, 1, {{95, 100}, {105, 100}});
    DataCorrectData(0, s);
    EXPECT_EQ(s.BgdData(1, 1), 0.0f) << type;
    EXPECT_FLOAT_EQ(s.CorData(1, 1), 1000.0f) << type;
  }
  EXPECT_TRUE(ui.boxes.empty()) << "the fit is skipped, not attempted";
}

TEST_F(Background, AreaIsTakenOnlyOnASpectrometerOfAnIntegratedSample) {
  SampleRecord fixed = Channel(1, 0);
  AddScan(fixed, 1, {{95, 100}, {105, 100}});
  fixed.Motor[1] = 0;
  DataCorrectData(0, fixed);
  EXPECT_FLOAT_EQ(fixed.BgdData(1, 1), 15.0f) << "the point background";
  EXPECT_FLOAT_EQ(fixed.CorData(1, 1), 1000.0f - 15.0f);

  SampleRecord off = Channel(1, 0);
  AddScan(off, 1, {{95, 100}, {105, 100}});
  off.IntegratedIntensitiesUseFlag = kFalse;
  DataCorrectData(0, off);
  EXPECT_EQ(off.OnCount(1, 1), kOn) << "no area without the sample's flag";
  EXPECT_FLOAT_EQ(off.BgdData(1, 1), 15.0f);
}

TEST(ModelCalculateAreaIntegrated, TakesEachStripPositiveAndNeedsTwoPoints) {
  SampleRecord s;
  InitSample(s);
  s.Datarows = 1;
  s.LastElm = 1;
  AddScan(s, 1, {{105, 100}, {100, 400}, {95, 100}});
  EXPECT_FLOAT_EQ(ModelCalculateAreaIntegrated(1, 1, s), 2500.0f);
  AddScan(s, 1, {{100, 400}});
  EXPECT_EQ(ModelCalculateAreaIntegrated(1, 1, s), 0.0f);
  SampleRecord none;
  InitSample(none);
  EXPECT_EQ(ModelCalculateAreaIntegrated(1, 1, none), 0.0f) << "no scans loaded";
}

TEST(ModelCalculateAreaBackground, StartsFromTheLowerPosition) {
  Array1<float, 3> line;
  line[2] = 1.0f;  // B(x) = x
  // Integral of x from 90 to 120 = 3150, less h (120 - 90) / 2, h = 0.003.
  ExpectRel(3150.0 - 0.003 * 30.0 / 2.0, ModelCalculateAreaBackground(0, 120.0f, 90.0f, line), 1e-6,
            "high to low");
  ExpectRel(3150.0 - 0.003 * 30.0 / 2.0, ModelCalculateAreaBackground(0, 90.0f, 120.0f, line), 1e-6,
            "low to high");
  Array1<float, 3> exponential;
  exponential[1] = 1.0f;
  ExpectError([&] { ModelCalculateAreaBackground(4, 0.0f, 10.0f, exponential); },
              "ModelCalculateAreaBackground", "Wavescan polynomial fit data contains zero values",
              MsgKind::Warning);
}

TEST(ModelGetYValue, InterpolatesBetweenTheNearestPointsAndRefusesOutsideThem) {
  Array1<float, 3> xs, ys;
  xs[1] = 10;
  xs[2] = 20;
  xs[3] = 40;
  ys[1] = 1;
  ys[2] = 3;
  ys[3] = 7;
  EXPECT_FLOAT_EQ(ModelGetYValue(15, 3, xs, ys), 2.0f);
  EXPECT_FLOAT_EQ(ModelGetYValue(30, 3, xs, ys), 5.0f);
  EXPECT_FLOAT_EQ(ModelGetYValue(20, 3, xs, ys), 3.0f) << "a point itself";
  // Outside the points the nearest one and the end point coincide.
  for (float x : {5.0f, 50.0f}) {
    ExpectError([&] { ModelGetYValue(x, 3, xs, ys); }, "ModelGetYValue",
                "Cannot interpolate x position, the x min and max are equal", MsgKind::Warning);
  }
  Array1<float, 1> one, v;
  one[1] = 10;
  v[1] = 1;
  ExpectError([&] { ModelGetYValue(10, 1, one, v); }, "ModelGetYValue",
              "No adjacent data points were found to interpolate between", MsgKind::Warning);
}

TEST_F(Background, ACoefficientFitGoesOnWithZeroWhereAPointCannotBeInterpolated) {
  Model().ModelLoPeak = Model().ModelHiPeak = 90.0f;
  Array1<float, 2> xs, ys;
  xs[1] = xs[2] = 90.0f;
  ys[1] = ys[2] = 5.0f;
  Array1<float, 3> c;
  c.Fill(9.0f);
  ModelGetBackgroundCoeff(2, 0, 2, xs, ys, c);
  EXPECT_EQ(c[1], 0.0f);
  EXPECT_EQ(c[2], 0.0f);
  EXPECT_EQ(c[3], 0.0f);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "ModelGetYValue");
  EXPECT_EQ(ui.boxes[0].text, "No adjacent data points were found to interpolate between");

  Model().ModelHiPeak = 120.0f;
  xs[2] = 120.0f;
  ExpectError([&] { ModelGetBackgroundCoeff(4, -6.5f, 2, xs, ys, c); }, "ModelGetBackgroundCoeff",
              "Exponent must be greater than -6 and less than 6", MsgKind::Warning);
}

}  // namespace
}  // namespace orvane::test
