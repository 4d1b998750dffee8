/*
 * Turns off-peak readings into a background model and computes the areas under scans and under
 * that model. The fit takes its positions from the state behind Model(), so a caller sets them
 * there before asking for coefficients, and ModelGetYValue supplies the reading at each position
 * used. The coefficients then go to ModelCalculateAreaBackground, which needs the same type number
 * because type 4 gives them another meaning.
 */
#include "analysis/model_background.h"

#include <algorithm>
#include <cmath>

#include "common/checked.h"
#include "common/error.h"
#include "common/least.h"
#include "common/ui.h"

namespace orvane {

namespace {

// Steps of the background area's sum.
constexpr int kAreaSteps = 10000;

// The exponent of the exponential model is held within these bounds.
constexpr float kMaxExponent = 6.0f;

// Tests only the upper bounds, so the caller must have ruled out a line or channel below 1. The
// list has to start at 1 because the points are read as 1 to n.
bool Covers(const Dynamic2<Dynamic<float>>& lists, int line, int chan, int n) {
  if (line > lists.Rows() || chan > lists.Cols()) return false;
  const Dynamic<float>& list = lists(line, chan);
  return list.Lower() == 1 && list.Count() >= n;
}

}  // namespace

ModelState& Model() {
  static ModelState state;
  return state;
}

int ModelScanPoints(const SampleRecord& sample, int line, int chan) {
  const Dynamic2<int16_t>& counts = sample.InteNumberofPoints;
  if (line < 1 || chan < 1 || line > counts.Rows() || chan > counts.Cols()) return 0;
  const int n = counts(line, chan);
  if (n < 1) return 0;
  if (!Covers(sample.IntePositions, line, chan, n) ||
      !Covers(sample.InteIntensities, line, chan, n)) {
    return 0;
  }
  return n;
}

float ModelCalculateAreaIntegrated(int16_t line, int16_t chan, const SampleRecord& sample) {
  return Trap("ModelCalculateAreaIntegrated", [&] {
    const int n = ModelScanPoints(sample, line, chan);
    if (n < 2) return 0.0f;
    const Dynamic<float>& x = sample.IntePositions(line, chan);
    const Dynamic<float>& y = sample.InteIntensities(line, chan);
    double area = 0;
    for (int k = 2; k <= n; ++k) {
      // Widening the first operand makes the subtraction 64-bit. Points at 10 and 8 with
      // intensities 3 and 5 give a width of 2 and a strip of 2 * 8 / 2 = 8.
      const double width = std::fabs(static_cast<double>(x[k - 1]) - x[k]);
      area += width * (static_cast<double>(y[k - 1]) + y[k]) / 2.0;
    }
    return ToSingle(area);
  });
}

float ModelGetYValue(float x, int16_t npts, View1<const float> xs, View1<const float> ys) {
  return Trap("ModelGetYValue", [&] {
    int lo = 0, hi = 0;
    for (int i = 1; i <= npts; ++i) {
      // Both tests are strict, so a point exactly at x is passed over and its neighbours are used;
      // among equal positions the first is kept.
      if (xs[i] < x && (lo == 0 || x - xs[i] < x - xs[lo])) lo = i;
      if (xs[i] > x && (hi == 0 || xs[i] - x < xs[hi] - x)) hi = i;
    }
    if (lo == 0 && hi == 0) {
      Warn("ModelGetYValue", "No adjacent data points were found to interpolate between");
    }
    if (hi == 0) hi = npts;
    if (lo == 0) lo = 1;
    const double x1 = xs[lo], x2 = xs[hi], y1 = ys[lo], y2 = ys[hi];
    if (x1 == x2) {
      Warn("ModelGetYValue", "Cannot interpolate x position, the x min and max are equal");
    }
    // With points (10, 4) and (20, 8), x = 15 gives 4 + 4 * 5 / 10 = 6.
    return ToSingle(y1 + (y2 - y1) * (x - x1) / (x2 - x1));
  });
}

void ModelGetBackgroundCoeff(int16_t type, float parameter, int16_t npts, View1<const float> xs,
                             View1<const float> ys, View1<float> coeffs) {
  Trap("ModelGetBackgroundCoeff", [&] {
    if (coeffs.Count() < 3) RunTimeError(kSubscriptOutOfRange);
    coeffs[1] = coeffs[2] = coeffs[3] = 0.0f;
    if (type == 4 && (parameter < -kMaxExponent || parameter > kMaxExponent)) {
      Warn("ModelGetBackgroundCoeff", "Exponent must be greater than -6 and less than 6");
    }
    if (type < 0 || type > 6) return;

    // A point that cannot be interpolated is reported and taken as 0; the
    // fit goes on with it.
    const auto value = [&](float at) {
      try {
        return ModelGetYValue(at, npts, xs, ys);
      } catch (const OrvaneError& e) {
        ShowError(e);
        return 0.0f;
      }
    };
    const float lo = Model().ModelLoPeak;
    const float hi = Model().ModelHiPeak;

    Array1<float, 2> px, py;
    px[1] = lo;
    px[2] = hi;
    switch (type) {
      case 2:
      case 3: {
        // One position: the background is the constant measured there.
        coeffs[1] = value(type == 2 ? hi : lo);
        return;
      }
      case 1: {
        const double high = value(hi);
        // Equal values at both positions make the fitted line flat: readings of 30 and 20 give 25
        // at either end.
        py[1] = py[2] = ToSingle((high + value(lo)) / 2.0);
        break;
      }
      case 5:
        py[2] = value(hi);
        // The high reading times the parameter takes the place of the low one: 40 with a parameter
        // of 1.5 gives 60. Type 6 does the same from the low side.
        py[1] = ToSingle(static_cast<double>(py[2]) * parameter);
        break;
      case 6:
        py[1] = value(lo);
        py[2] = ToSingle(static_cast<double>(py[1]) * parameter);
        break;
      default:  // 0 linear, 4 exponential
        py[1] = value(lo);
        py[2] = value(hi);
        break;
    }
    if (type == 4) {
      LeastExponential(px, py, parameter, coeffs);
      return;
    }
    int16_t order = 1;
    LeastSquares(order, 2, px, py, coeffs);
  });
}

float ModelCalculateAreaBackground(int16_t type, float x1, float x2, View1<const float> coeffs) {
  return Trap("ModelCalculateAreaBackground", [&] {
    const double c1 = coeffs[1], c2 = coeffs[2], c3 = coeffs[3];
    const double step = std::fabs(static_cast<double>(x2) - x1) / kAreaSteps;
    double x = std::min(x1, x2);
    double area = 0;
    for (int i = 1; i <= kAreaSteps; ++i) {
      double b = 0;
      if (type == 4) {
        if (x == 0.0) {
          Warn("ModelCalculateAreaBackground", "Wavescan polynomial fit data contains zero values");
        }
        b = Div(c1 * Exp(-c2 * x), Pow(x, c3));
      } else {
        b = c1 + c2 * x + c3 * x * x;
      }
      area += b * step;
      // x moves on after the strip is added, so the last sample lies one step below the upper
      // position. From 10 to 20 the step is 0.001, and a constant background of 5 sums to about
      // 50.
      x += step;
    }
    return ToSingle(area);
  });
}

}  // namespace orvane
