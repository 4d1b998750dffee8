// The result print-outs of an analysed sample, and the listing of the
// correction method in force.
//
// Every table is written in blocks of channels (TypeGetRange): a 6-character
// row label, then one 8-character right-aligned field per channel of the
// block. Statistics rows are over the sample's good data lines. The values
// come from the analysis record's line matrices and the line results of the
// analysis (Analyze()); the run options in force choose what is shown.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/math_average.h"
#include "analysis/type_layout.h"
#include "common/analysis_record.h"
#include "common/constants.h"
#include "common/one_based.h"
#include "common/sample_record.h"

namespace orvane {

// The correction method, MAC table, empirical alpha factors and the ZAF or
// phi-rho-z choices now selected, to the log.
void TypeZAFSelections();

// mode 0: the sample's header (description, line counts and times,
// warnings, summary values and flags); modes 1 to 4: the result table in
// elemental weight percent, oxide weight percent, atomic percent or on the
// formula basis, from LineWeights (mode 1) or LineConverted (the others).
void AnalyzeTypeResults(int16_t mode, const AnalysisRecord& analysis, const SampleRecord& sample);

// The specified channels' rows of the result table of the mode.
void AnalyzeTypeSpecified(int16_t mode, const AnalysisRecord& analysis, const SampleRecord& sample);

// A result value in 8 characters by the run's automatic result format;
// line or chan 0 for a value of no single line (average, total).
std::string AnalyzeFormatAnalysisResult(int16_t line, int16_t chan, float value,
                                        const AnalysisRecord& analysis, const SampleRecord& sample);

// The sample's calculation options (oxide basis, difference, stoichiometric
// and relative elements) as sentences; nothing when it has none.
void TypeSampleFlags(const AnalysisRecord& analysis, const SampleRecord& sample);

// The record's summary values; mode 1 adds the halogen-corrected oxygen
// and the iteration counts.
void TypeZbar(int16_t mode, const AnalysisRecord& analysis);

// One "WARNING- " line per correction switched off or unusual choice.
void TypeWarnings(const SampleRecord& sample);

// The acquisition conditions of every channel (mode 0 labelled by symbol
// and x-ray line, otherwise by display symbol).
void TypeCombined(int16_t mode, const SampleRecord& sample);

// The record's last composition, standards, counts and factors.
void TypeAnalysis(const AnalysisRecord& analysis, const SampleRecord& sample);

// The sample's composition as text (mode 1 symbols only, otherwise symbol
// and x-ray line), with its sum.
std::string TypeWeight(int16_t mode, const SampleRecord& sample);

// The program, the open probe database's file information, the date and
// the nominal beam.
void TypeInfo();

// The mineral end-members of the sample's mineral kind (its first two to
// four converted columns) per good line, with their average.
void TypeMinerals(const AnalysisRecord& analysis, const SampleRecord& sample);

// The record's summary values := their averages over the sample's good
// lines; FeCharge is left.
void AnalyzeCalculateAverages(AnalysisRecord& analysis, const SampleRecord& sample);

// One value of the line results: kind 1 k-raw, 2 k-ratio, 3 atomic number,
// 4 absorption, 5 fluorescence, 6 total factor.
void AnalyzeReturnAnalysisFactors2(int16_t kind, float& value, int16_t chan, int16_t line);
// The same results for lines 1..Datarows and channels 1..LastElm.
void AnalyzeReturnAnalysisFactors(int16_t kind, LineChanArray& values, const SampleRecord& sample);
// The total factors, unknown betas and standard intensities of every line.
void AnalyzeGetCorrectionFactorsError(LineChanArray& zafcors, LineChanArray& betas,
                                      LineChanArray& stdcounts);
// One line's standard intensities, channels 1..MAXCHAN.
void AnalyzeGetStdCts(int16_t line, Array1<float, MAXCHAN>& stdcounts);

}  // namespace orvane
