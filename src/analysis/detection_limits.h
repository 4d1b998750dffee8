// Counting statistics of an analysed sample: detection limits, analytical
// sensitivity, homogeneity and one-sigma errors, and the conversion of the
// lines' weight percents into the other bases of the result tables.
//
// The sample's lines must have been analysed: the record's LineWeights and
// the line results (Analyze()) hold their values. The results go to the
// record's LineConverted matrix: a single-line result to (line, channel),
// a whole-sample result at confidence level k (0.60, 0.80, 0.90, 0.95,
// 0.99 for k = 1..5) to (k, channel).
//
// The background count time of a line and channel is its on-peak time on a
// MAN channel, its high or low time under a high-only or low-only
// background, the sum of the two otherwise.
#pragma once

#include <cstdint>

#include "common/analysis_record.h"
#include "common/constants.h"
#include "common/one_based.h"
#include "common/sample_record.h"

namespace orvane {

inline constexpr int kConfidenceLevels = 5;

// What the last single-line detection limit computed, for the debug table.
struct ConvertState {
  float BgdCountTime = 0;  // seconds
  float BgdBeam = 0;       // beam reading of the line
  float BgdRawCounts = 0;  // at the measured beam
  float BgdDevRaw = 0;     // sqrt of the raw counts
  float BgdDevCps = 0;     // per second, at the nominal beam
  float StdCps100 = 0;     // standard intensity at 100 percent
};
ConvertState& Convert();

// The confidence level k (1..5) and its caption "60ci" .. "99ci".
float ConfidenceLevel(int k);

// 3-sigma detection limit (weight percent) of one line and channel, from
// its background; zafcors and stdcounts are the lines' total factors and
// standard intensities. 0 when it cannot be computed.
float ConvertDetectionLimits2(int16_t line, int16_t chan, const LineChanArray& zafcors,
                              const LineChanArray& stdcounts, const AnalysisRecord& analysis,
                              const SampleRecord& sample);

// One-sigma precision of the net intensity of one line and channel, in
// percent; 0 when it cannot be computed.
float ConvertAnalyticalSensitivity2(int16_t line, int16_t chan, const SampleRecord& sample);

// mode 0: the single-line detection limit of every good line and analysed
// channel; with two or more good lines, at each confidence level: 1 range of
// homogeneity (+/- weight percent), 2 test of homogeneity at 1 % (0 no,
// 1 yes, 2 not testable; reads what mode 1 left), 3 level of homogeneity
// (+/- percent), 4 detection limit and 5 analytical sensitivity of the
// sample average (weight percent). Every mode but 2 clears LineConverted
// first.
void ConvertDetectionLimits(int16_t mode, const LineChanArray& zafcors,
                            const LineChanArray& stdcounts, AnalysisRecord& analysis,
                            const SampleRecord& sample);

// LineConverted := the analytical sensitivity of every good line.
void ConvertAnalyticalSensitivity(AnalysisRecord& analysis, const SampleRecord& sample);

// One-sigma errors of one line and channel: of the intensity (counts per
// second), of the k-ratio and of the concentration (mass fraction scale of
// the k-ratio times the total factor).
void ConvertSigmaIntensityKratio2(float& sigmaIntensity, float& sigmaKratio, float& sigmaConc,
                                  int16_t chan, int16_t line, const AnalysisRecord& analysis,
                                  const SampleRecord& sample);

// The same for every line and analysed channel; only under the matrix
// correction methods.
void ConvertSigmaIntensityKratio(LineChanArray& sigmaIntensity, LineChanArray& sigmaKratio,
                                 LineChanArray& sigmaConc, const AnalysisRecord& analysis,
                                 const SampleRecord& sample);

// LineConverted of the line (0: every line) := its weights in the basis of
// the mode (1 elemental, 2 oxide, 3 atomic, 4 formula, 5 k-ratio; 0 does
// nothing), the sum in slot LastChan + 1. A line whose atoms are too few
// for an atomic or formula basis is reported, marked bad and left at 0.
void ConvertWeight(int16_t mode, int16_t line, AnalysisRecord& analysis, SampleRecord& sample);

// The results of ConvertDetectionLimits of the mode, to the log.
void TypeDetectionLimits(int16_t mode, const AnalysisRecord& analysis, const SampleRecord& sample);

// The results of ConvertAnalyticalSensitivity, to the log.
void TypeAnalyticalSensitivity(const AnalysisRecord& analysis, const SampleRecord& sample);

}  // namespace orvane
