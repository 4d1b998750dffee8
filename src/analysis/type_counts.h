// The acquisition setup and the corrected counts of a sample, to the log:
// the channels' spectrometer positions, last count times, count factors and
// maximum counts; the net count table of every data line with its
// statistics and one-sigma counting errors; the scan table of a wavescan.
// Rows are blocks of analysed channels (4 per block for a wavescan).
#pragma once

#include <cstdint>

#include "analysis/math_average.h"
#include "common/constants.h"
#include "common/one_based.h"
#include "common/sample_record.h"

namespace orvane {

// Positions, count times, factors and limits of every analysed channel
// (with the detailed output only).
void TypeSampleSetup(const SampleRecord& sample);

// The sample's description and setup, then CorData of every line, good or
// not, with their averages, deviations and one-sigma counting errors.
void TypeNewCounts(const SampleRecord& sample);

// The scan of a wavescan sample: mode 1 positions in spectrometer units,
// 2 in angstroms; positions(line, chan) holds the line's scan position in
// that unit.
void TypeWaveCounts(int16_t mode, const LineChanArray& positions, const SampleRecord& sample);

// The per-channel conditions of a wavescan sample.
void TypeCombinedWave(const SampleRecord& sample);

// The record's SqrtAverages (the square roots of the mean rates) become
// one-sigma errors of the rates: brought to the nominal beam and divided by
// the square root of the mean count time of the mode (0 mean of high and
// low, 1 on-peak, 2 high, 3 low).
void TypeAdjustSquareRoots(int16_t mode, AverageRecord& average, const SampleRecord& sample);

// One-sigma errors of the mean rates of channels first..last from the raw
// counts behind them (mode 1 on-peak, 2 high, 3 low count times).
void TypeCalculateOneSigma(int16_t mode, int16_t first, int16_t last, AverageRecord& average,
                           const SampleRecord& sample);

// True when entries 1..count are all 0 / all 1.
Flag TypeSampleSetupAllZero(int16_t count, const Array1<int16_t, MAXCHAN>& values);
Flag TypeSampleSetupAllOne(int16_t count, const Array1<float, MAXCHAN>& values);
// True when some entry 1..count differs from entry 1, and always for one
// entry.
Flag TypeSampleSetupIsDifferent(int16_t count, const Array1<int16_t, MAXCHAN>& values);
Flag TypeSampleSetupIsDifferent2(int16_t count, const Array1<int32_t, MAXCHAN>& values);
Flag TypeSampleSetupIsDifferent3(int16_t count, const Array1<float, MAXCHAN>& values);

}  // namespace orvane
