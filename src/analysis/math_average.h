// Per-channel statistics of a sample's values over its good data lines
// (LineStatus non-zero): mean, sample standard deviation (divisor n - 1),
// square root of the absolute mean (the counting deviation of a count),
// standard error, relative standard deviation as a fraction, minimum and
// maximum. n is the sample's GoodDatarows.
//
// Values and results are 32-bit floats; sums are formed in 64-bit floats and
// each deviation from the mean is held as a 32-bit float before it is
// squared. Deviations are computed only for n above 1 and the relative
// deviation only for a non-zero mean; otherwise they stay 0. A channel not
// averaged keeps 0, with the minimum 1e10 and the maximum -1e10.
#pragma once

#include <cstdint>

#include "common/constants.h"
#include "common/one_based.h"
#include "common/one_based_view.h"
#include "common/sample_record.h"

namespace orvane {

using AverageArray = Array1<float, MAXCHAN1>;

struct AverageRecord {
  AverageArray Averages;
  AverageArray Sdevs;
  AverageArray SqrtAverages;
  AverageArray Serrs;
  AverageArray Rsds;
  AverageArray Minimums;
  AverageArray Maximums;
  double AverageDateTime = 0;  // days
  float AverageBeam = 0;       // mean OnBeamCount

  bool operator==(const AverageRecord&) const = default;
};

// The whole record from the sample's CorData over channels 1 to LastElm,
// with the mean date-time and beam reading of the good lines. A sample
// without lines or good lines gives a zero record.
void MathCountAverage(AverageRecord& average, const SampleRecord& sample);

// The seven per-channel members for channels 1 to ncols of a line-by-channel
// array over its lines 1 to nrows, good lines of the sample only; the date-
// time and beam are left as they are.
void MathArrayAverage(AverageRecord& average, const Dynamic2<float>& values, int16_t nrows,
                      int16_t ncols, const SampleRecord& sample);
// The same over the sample's lines 1 to Datarows, into a fresh record.
AverageRecord MathArrayAverage(const Dynamic2<float>& values, int16_t ncols,
                               const SampleRecord& sample);

// Entry 1 of the seven members from a list of one value per line, over the
// sample's good lines among 1 to count.
void MathAverage(AverageRecord& average, View1<const float> values, int16_t count,
                 const SampleRecord& sample);

// Entry 1 of the seven members over all count values, n = count.
void MathSimpleAverage(AverageRecord& average, View1<const float> values, int16_t count);

}  // namespace orvane
