// The off-peak background models of the intensity corrections, and the
// areas of integrated-intensity channels: the area under a scanned peak and
// the area under a background model between the two off-peak positions.
//
// A background model is three 32-bit coefficients (c1, c2, c3):
//   exponential (type 4)  B(x) = c1 exp(-c2 x) / x^c3
//   every other type      B(x) = c1 + c2 x + c3 x^2
// Positions are spectrometer positions, intensities counts per second.
#pragma once

#include <cstdint>

#include "common/one_based_view.h"
#include "common/sample_record.h"

namespace orvane {

// The module's state: the channel's low and high off-peak positions, which
// the background correction sets before asking for a model's coefficients.
struct ModelState {
  float ModelLoPeak = 0;
  float ModelHiPeak = 0;
};

ModelState& Model();

// The points of one line's integrated-intensity scan of a channel that the
// record holds: InteNumberofPoints(line, chan) when the scans were loaded
// into this record and cover the line, the channel and that many points,
// otherwise 0.
int ModelScanPoints(const SampleRecord& sample, int line, int chan);

// The area under one line's scan of a channel: the trapezoid sum over the
// points in the order stored, each strip's width taken positive. 0 with
// fewer than two points.
float ModelCalculateAreaIntegrated(int16_t line, int16_t chan, const SampleRecord& sample);

// The value at x interpolated (or extrapolated) linearly between the
// nearest data point strictly below x and the nearest strictly above it; a
// missing upper point becomes point npts, a missing lower one point 1.
// Warnings: no point on either side of x, or two chosen points at one
// position.
float ModelGetYValue(float x, int16_t npts, View1<const float> xs, View1<const float> ys);

// The coefficients of background model `type` (0 to 6) through the values
// interpolated from the data at ModelLoPeak and ModelHiPeak: a straight line
// (0 linear, 1 average, 5 slope high, 6 slope low) or the exponential model
// (4, exponent = parameter, -6 to 6). The high-only and low-only models (2,
// 3) are the constant at their one position. A failed interpolation is
// shown and counts as 0, and the fit goes on. coeffs must hold three
// elements; they are zeroed first, and another type leaves them 0.
void ModelGetBackgroundCoeff(int16_t type, float parameter, int16_t npts, View1<const float> xs,
                             View1<const float> ys, View1<float> coeffs);

// The area under the background model between x1 and x2: a left-end sum of
// 10000 equal steps from the lower position. The exponential model at a
// position of 0 is a warning.
float ModelCalculateAreaBackground(int16_t type, float x1, float x2, View1<const float> coeffs);

}  // namespace orvane
