// The standard intensities at a data line's date-time, from the sets of the
// standard arrays (update_arrays.h): linear in date-time between the set
// measured last at or before the time and the first one after it when the
// run's UseDriftFlag is set, else the earlier set alone. A time before every
// set takes set 1 and one after every set the last: nothing is extrapolated.
// The MAN background of a channel is a polynomial in mean atomic number
// fitted through its MAN standards' intensities at that time.
#pragma once

#include <cstdint>

#include "common/analysis_record.h"
#include "common/constants.h"
#include "common/one_based.h"
#include "common/sample_record.h"

namespace orvane {

using SetTimes = Array1<double, MAXSET>;

// The earlier and later set at time t: earlier the highest set with a
// non-zero date-time at or before t (1 when none), later the lowest after t
// (0 when none or not above earlier).
void UpdateSelectSets(double t, const SetTimes& times, int16_t& earlier, int16_t& later);

// The value at t from set earlier (v1 at t1) toward set later (v2 at t2);
// v1 without a later set, with drift off or with equal times.
float UpdateInterpolate(int16_t later, double t, double t1, double t2, float v1, float v2);

// The highest fit order of a MAN background; a higher one is fitted as this.
inline constexpr int16_t kMaxMANFitOrder = 2;

// Fills the standard intensities of every analysed channel for line `line`:
// every channel's per-line standard values and MAN fit are reset first.
void UpdateCalculateDrift(int16_t line, AnalysisRecord& analysis, const SampleRecord& sample);

// The channel's primary and interference standard values at `time`.
void UpdateCalculateStdDrift(int16_t chan, double time, AnalysisRecord& analysis);

// The channel's MAN standard intensities at `time`.
void UpdateCalculateMANDrift(int16_t chan, double time, AnalysisRecord& analysis);

// Fits the channel's MAN background through its MAN standards.
void UpdateFitMAN(int16_t chan, AnalysisRecord& analysis, const SampleRecord& sample);

}  // namespace orvane
