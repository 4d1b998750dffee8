// The loss rate of a volatile element under the beam: the natural logarithm
// of a channel's count rate fitted against elapsed time (seconds) by a
// straight line, whose slope goes to the sample's VolatileSlopes and the
// fit's mean relative deviation to its VolatileDeviations. The line
// analysis corrects each intensity back with that slope.
//
// A channel's VolatileCorrectionUnks names its calibration: 0 none, the
// sample's own number a self-calibration (each data line's own sequence of
// short counts, in the Volatile table), another unknown's number an
// assigned calibration (that unknown measured repeatedly on one spot, one
// count per data line).
//
// Points whose rate is 0 or less never enter a fit. The acquisition-type
// checks apply only to probe databases above version 4.83.
#pragma once

#include <cstdint>

#include "common/constants.h"
#include "common/one_based.h"
#include "common/sample_record.h"

namespace orvane {

struct VolatileState {
  // The assigned calibration sample, and the run's last row for the
  // self-calibration checks.
  SampleRecord VolatileCalSample;
  // The previous unknown of the run while its last row is set up.
  SampleRecord VolatileTmpSample;
};

VolatileState& Volatile();

// Empties the module's two records.
void VolatileInit();

// The assigned calibration of channel chan of sample from unknown calnumber
// (set 1): its counts as stored, one point per good line with a rate above
// 0. Fewer than 2 points give a slope of 0 without a message. x (elapsed
// seconds from the first point) and y (ln of the rate) hold the npts points.
void VolatileCalculateFit(int16_t calnumber, Dynamic<float>& x, Dynamic<float>& y, int16_t& npts,
                          int16_t chan, SampleRecord& sample);

// The self-calibration of data line `line` (1..Datarows) of channel chan;
// linenumber gets the line's LineNumber. Fewer than 2 points give slope and
// deviation 0.
void VolatileCalculateFitSelf(Dynamic<float>& x, Dynamic<float>& y, int16_t& linenumber,
                              int16_t& npts, int16_t line, int16_t chan, SampleRecord& sample);

// VolatileCalculateFitSelf on every good line; the channel's slope becomes
// the mean of the lines' slopes (0 without lines). xs and ys get one column
// of points per line (rows 1 to the larger of 50 and maxpts, the most points
// of a line), linenumbers the lines' numbers, nlines the lines fitted.
void VolatileCalculateFitSelfAll(Dynamic2<float>& xs, Dynamic2<float>& ys,
                                 Dynamic<int16_t>& linenumbers, int16_t& maxpts, int16_t& nlines,
                                 int16_t chan, SampleRecord& sample);

// True when the run's last sample row has a first-order analysed channel
// calibrated on itself.
Flag VolatileCheckSelfCalibration();

// Makes the run's last sample row self-calibrated and writes it back: the
// channels the previous unknown self-calibrated when it was a
// self-calibration sample, otherwise every first-order analysed channel.
void VolatileUpdateSelfCalibration();

}  // namespace orvane
