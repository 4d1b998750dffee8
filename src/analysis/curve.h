// The calibration curve: weight percent as a polynomial of up to second
// order in intensity, per analysed channel, fitted through the run's
// standards instead of a matrix correction.
//
// Every set of every run standard measured at the sample's take-off and
// beam energy is loaded and corrected once (CurveGetStandards), each
// standard's intensity is interpolated in time to the data line
// (CurveCalculateDrift), the curve is fitted through the standards that hold
// the element (CurveCalculateFit) and the line's composition is computed
// from it (AnalyzeWeightCalculateCurve).
//
// Standard indexes are positions 1..NumberOfStandards in the run's standard
// list; channels are the sample's.
#pragma once

#include <cstdint>

#include "common/analysis_record.h"
#include "common/constants.h"
#include "common/one_based.h"
#include "common/sample_record.h"
#include "physics/zaf_state.h"

namespace orvane {

// Each standard's intensity at a line's time, by standard and channel.
using CurveDrift = Matrix1<float, MAXSTD, MAXCHAN>;
// The curve of each channel: coefficients 1 (constant) to 3 (quadratic).
using CurveCoefficients = Matrix1<float, 3, MAXCHAN>;
// The mean relative deviation of each channel's standards from its curve.
using CurveDeviations = Array1<float, MAXCHAN>;
// Sets held per standard and channel.
using CurveSetCounts = Matrix1<int16_t, MAXSTD, MAXCHAN>;

// The standards' sets by (standard, set, channel), one bank for off-peak
// channels and one for MAN channels (by the sample channel's
// BackgroundType): the mean corrected intensity and mean date-time (days)
// of each set; a date-time of 0 is no set.
struct CurveState {
  CurveState();
  Dynamic3<float> CurveDriftCounts;
  Dynamic3<double> CurveDriftDateTimes;
  Dynamic3<float> CurveDriftCountsMAN;
  Dynamic3<double> CurveDriftDateTimesMAN;
};

CurveState& Curve();

// Loads every standard row of the run (corrected, averaged) into the set
// arrays for the sample's channels; stdsample is scratch. Each row shows
// "Loading Count Data for " and its list text and lets the event loop run;
// a Cancel ends it. More than MAXSET sets of one standard and channel are
// refused.
void CurveGetStandards(const SampleRecord& sample, SampleRecord& stdsample);

// The largest entry of the table; 0 when all are 0.
int16_t CurveGetMaxSets(const CurveSetCounts& counts);

// StdPercents of every run standard for the sample's channels:
// NotAnalyzedValue where its composition does not hold the element.
// stdsample ends with the last run standard's composition.
void CurveGetStdPercents(AnalysisRecord& analysis, const SampleRecord& sample,
                         SampleRecord& stdsample);

// Each run standard's intensity on each analysed channel at the date-time
// of data line `line`: the set measured last at or before it, and, with the
// run's UseDriftFlag, linear toward the first set measured after it.
void CurveCalculateDrift(CurveDrift& drift, int16_t line, const AnalysisRecord& analysis,
                         const SampleRecord& sample);

// The curve of each analysed channel through the standards that hold its
// element and have an intensity (and the origin for an off-peak channel
// under the run's UseZeroPointCalibrationCurveFlag): a straight line through
// two points, a parabola through more. Fewer than two points are refused.
void CurveCalculateFit(const CurveDrift& drift, CurveCoefficients& coeffs, CurveDeviations& devs,
                       const AnalysisRecord& analysis, const SampleRecord& sample);

// The composition of data line `line` from the curves, with the specified,
// stoichiometric, relative and difference elements and the oxygen of an
// oxide-mode sample; stdsample holds the sample's known composition. The
// results go to the record's LineWeights and the line analysis's per-line
// arrays. The sample's element data must be loaded.
void AnalyzeWeightCalculateCurve(ZAFEngine& engine, const CurveCoefficients& coeffs,
                                 const CurveDeviations& devs, int16_t line,
                                 AnalysisRecord& analysis, SampleRecord& sample,
                                 const SampleRecord& stdsample);

}  // namespace orvane
