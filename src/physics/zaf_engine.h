// The matrix-correction engine: the operations that load a sample into the
// engine state and drive the models of the atomic-number, absorption and
// fluorescence corrections.
//
//  - ZAFSetZAF loads an unknown's elements and computes everything that
//    depends on the elements alone (line and edge energies, the matrix of
//    mass absorption coefficients, the pure-element factors).
//  - ZAFSmp iterates one data line of that unknown from its intensities to
//    its composition, until no concentration above 0.0001 changes by more
//    than a thousandth of itself between passes.
//  - ZAFStd computes, in one pass, a standard's k-ratios against the pure
//    elements and its correction factors from its known composition.
//  - ZAFAFactor computes the k-ratios of a binary at five compositions, the
//    raw material of the alpha factors.
//
// Inside the engine concentrations are mass fractions and energies keV; the
// analysis record holds weight percents. The engine is a value its caller
// owns (zaf_state.h) and passes to each operation. Each set-up replaces the
// engine state and records the sample it was made for; ZAFStd overwrites
// what ZAFSetZAF left, so a caller sets the unknown up again before
// iterating its lines, and ZAFSmp refuses a sample the engine was not set
// up for.
//
// The model selections and run options in force are the engine's Models
// and Run; the caller fills them from the run before a set-up.
#pragma once

#include <cstdint>
#include <string>

#include "common/analysis_record.h"
#include "common/constants.h"
#include "common/one_based.h"
#include "common/one_based_view.h"
#include "common/sample_record.h"
#include "physics/xray_settings.h"
#include "physics/zaf_state.h"

namespace orvane {

// The physical-data settings of a set-up: the engine's program folder,
// coefficient table and empirical MACs, and its sink's debug switches.
XrayDataSettings ZAFDataSettings(ZAFEngine& engine);

// Refuses, titled procedure, an engine not set up by ZAFSetZAF for this
// sample (its number, type, name and channels); the text names both.
void ZAFRequireSetUpFor(const ZAFEngine& engine, const SampleRecord& sample, const char* procedure);

// The individual model choices of preset izaf (1..10) into models; preset 0
// leaves them. IFLU and IELC are not part of a preset. Another code is the
// warning "Invalid IZAF selection " and the code.
void ZAFApplyPreset(int16_t izaf, ZAFSelections& models);

// SampleRecord.OxygenChannel := the channel 1..LastChan whose symbol is
// oxygen's, or 0.
void ZAFGetOxygenChannel(SampleRecord& sample);

// Sets the engine up for the sample: also writes the sample's TakeOff (when
// 0) and the TakeOffArray and KiloVoltsArray defaults of its channels.
void ZAFSetZAF(ZAFEngine& engine, SampleRecord& sample);

// Iterates data line row (1..Datarows) of the sample last set up, from its
// intensities unkcnts (per channel) and the assigned standards' intensities
// and k-factors in the analysis record; the composition, k-ratios and
// factors go into the analysis record. zerror becomes True (and nothing is
// written) when the line's total is below 0.001; otherwise it keeps the
// caller's value. A sample other than the one set up is refused, naming
// both.
void ZAFSmp(ZAFEngine& engine, int16_t row, View1<const float> unkcnts, Flag& zerror,
            AnalysisRecord& analysis, SampleRecord& sample);

// The factors of the standard at position stdindex of the run's standard
// list, from its composition stdsample, for every channel of the analysed
// sample that the standard serves. The analysis record must have been
// prepared by InitStandards.
void ZAFStd(ZAFEngine& engine, int16_t stdindex, AnalysisRecord& analysis,
            const SampleRecord& sample, SampleRecord& stdsample);

// ZAFStd for the k-ratios alone: analysis.StdKfacs of the channels of the
// analysed sample that the standard serves, the same values, and the same
// engine state and refusals; the rest of the analysis record (the weight
// percents and summary values, the factors, the continuum absorptions) is
// left to ZAFStd.
void ZAFStdKRatios(ZAFEngine& engine, AnalysisRecord& analysis, const SampleRecord& sample,
                   SampleRecord& stdsample);

// The k-ratios of the two-element work sample just set up by ZAFSetZAF at
// first-element mass fractions 0.99, 0.9, 0.5, 0.1 and 0.01: element 1 at
// positions 2n - 1, element 2 at 2n; conc in weight percent. Only Ka, Kb
// and La lines are corrected; the k-ratio of another line is its mass
// fraction (noted in the debug listing).
void ZAFAFactor(ZAFEngine& engine, Array1<float, 10>& conc, Array1<float, 10>& krat,
                Array1<std::string, 10>& elsyms, Array1<std::string, 10>& xrsyms,
                Array1<int16_t, 10>& z, const SampleRecord& sample);

}  // namespace orvane
