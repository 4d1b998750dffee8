// The analysis of one data line: from a line's corrected counts to its
// weight percents.
//
// The counts that reach it are corrected for dead time, beam drift and
// off-peak background; the assigned standards' intensities at the line's
// time, the MAN background fits and the interference standards' intensities
// are in the analysis record. What is left depends on the composition,
// which is not yet known: a MAN background on the mean atomic number, an
// interference on the interfering element's concentration, the area-peak
// factor on the matrix, and the matrix correction on all of them. So the
// line is iterated: one pass of intensity corrections (volatile-element
// loss, MAN background, interferences, area-peak factors) from the last
// composition, then a matrix correction (ZAFSmp, or AFactorSmp under the
// alpha-factor methods) that gives the next, until no corrected intensity
// changes by more than 0.001 and a thousandth of itself, at most 100
// passes. The line's fully corrected intensities then replace its CorData
// (analysed channels only; the beam slot stays) and its MAN backgrounds its
// BgdData; the composition goes to the record's LineWeights and the module's
// per-line result arrays.
//
// The engine must have been set up for the sample (ZAFSetZAF, after its
// standards' factors; and AFactorLoadFactors under the alpha factors) from
// the run's selections.
#pragma once

#include <cstdint>

#include "common/analysis_record.h"
#include "common/constants.h"
#include "common/one_based.h"
#include "common/sample_record.h"
#include "physics/zaf_state.h"

namespace orvane {

// The results of the sample now being analysed, by data line (1..MAXROW,
// the line's index in the sample, not its number) and channel. They stay
// until the next sample is begun; the reports read them.
struct AnalyzeState {
  LineChanArray LineKraws;     // corrected intensity / StdCounts (kept where that is 0)
  LineChanArray LineUnkKfacs;  // the record's UnkKfacs
  LineChanArray LineZAFCors;   // total correction factor
  LineChanArray LineUnkBetas;
  LineChanArray LineAtomicNumberFactors;
  LineChanArray LineAbsorptionFactors;
  LineChanArray LineFluorescenceFactors;
  LineChanArray LinePeakToBackgrounds;  // (I + B) / B, 0 without a background
  LineChanArray LineStdCounts;
  LineChanArray LineIntfPercents;    // change of the intensity by interferences, percent
  LineChanArray LineMANAbsPercents;  // change of the MAN background by its absorption, percent
  LineChanArray LineAPFs;            // area-peak factor applied
  LineChanArray LineVolPercents;     // change of the intensity by volatile loss, percent
  LineChanArray LineVolDeviations;   // the volatile fit's deviation
  // The calibration curve's coefficients and deviation.
  LineChanArray LineFitCoefficients1;
  LineChanArray LineFitCoefficients2;
  LineChanArray LineFitCoefficients3;
  LineChanArray LineFitDeviations;

  // The record's summary values at the end of each line.
  LineArray LineZAFIters;
  LineArray LineMANIters;
  LineArray LineTotalWeights;
  LineArray LineTotalOxygens;
  LineArray LineCalculatedOxygens;
  LineArray LineExcessOxygens;
  LineArray LineZbars;
  LineArray LineAtomicWeights;
  LineArray LineOxygenFromHalogens;
  LineArray LineHalogenCorrectedOxygens;
  LineArray LineChargeBalances;

  // Absolute change of each channel's intensity in the last pass.
  ChanArray ConvergenceDifferences;

  // True once the user chose Ignore for invalid correction factors; lasts
  // for the rest of the sample (the sample's caller clears it).
  Flag IgnoreInvalidFactorsFlag = kFalse;
  // The bad MAN mean atomic number of the current line was shown; later
  // passes of the line log it.
  Flag BadZbarShown = kFalse;
};

AnalyzeState& Analyze();

// Whether the line and channel take the sample's EDS weight percent: the
// sample uses them and they were loaded into this record for that line and
// channel.
bool UsesEDSPercent(const SampleRecord& sample, int line, int chan);

// Begins a sample: clears the progress window's cancel, the record's line
// summary values and line matrices, and the module's per-sample arrays. The
// three factor arrays, LineStdCounts, the curve arrays and the convergence
// differences keep their values.
void AnalyzeInitAnalysis(AnalysisRecord& analysis);

// Analyses data line `line` (1..Datarows) of the sample; known holds the
// sample's known composition (the specified elements' percents). first is
// True for the sample's first line and becomes False after the first pass.
// bad comes back True after a bad MAN mean atomic number, an Ignore of
// invalid correction factors, or a line the matrix correction could not
// solve. A failure leaves the line's CorData and results unwritten.
void AnalyzeWeightCalculate(ZAFEngine& engine, int16_t& line, Flag& first, Flag& bad,
                            AnalysisRecord& analysis, SampleRecord& sample,
                            const SampleRecord& known);

// One pass of the intensity corrections of the line from the record's
// composition: corrected gets the corrected intensities (1..LastElm),
// previous holds the last pass's and becomes these; converged is True when
// none changed by more than 0.001 and a thousandth of itself.
void AnalyzeWeightCorrect(int16_t line, Array1<float, MAXCHAN>& corrected,
                          Array1<float, MAXCHAN>& previous, Flag& converged, Flag first, Flag& bad,
                          AnalysisRecord& analysis, SampleRecord& sample);

// Stores the record's summary values as line `line`'s, with the iteration
// counts given, and its total after the last channel of LineWeights.
void AnalyzeStoreLineSummary(int16_t line, float zafIter, float manIter, AnalysisRecord& analysis,
                             const SampleRecord& sample);

}  // namespace orvane
