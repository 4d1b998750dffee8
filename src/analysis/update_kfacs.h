// The run standards a sample relies on, prepared for its analysis: each
// standard's known composition aligned with the sample's channels, its
// matrix correction (k-factors, correction factors, betas, percents and mean
// atomic number into the analysis record), the checks that every analysed
// channel has a usable assigned standard, and a standard sample's element
// list completed with the unanalysed elements of its composition.
//
// Standard indexes are positions 1..NumberOfStandards in the run's standard
// list (SampleList()), standard numbers those of the standard database.
// stdsample is the caller's scratch record into which each standard's
// composition is loaded.
//
// The procedures that compute take the matrix-correction engine of the
// caller; every standard calculation first fills the engine from the run in
// force (ZAFLoadRunSelections), so no earlier command's selections remain.
#pragma once

#include <cstdint>

#include "common/analysis_record.h"
#include "common/sample_record.h"
#include "physics/zaf_state.h"

namespace orvane {

// An unanalysed element of a standard's composition above this weight
// percent joins a standard sample as a specified element.
inline constexpr float MinSpecifiedStdPercent = 0.1f;

// What a CorrectionFlag selects. 5 is read as 0.
enum class CorrectionPath { ZAF, AlphaFactors, CalibrationCurve };

// The path of a stored CorrectionFlag: 0 and 5 ZAF or phi(rho-z), 1 to 3
// alpha factors, 4 the calibration curve. Another code is the warning
// "Invalid CorrectionFlag selection " and the code, titled procedure.
CorrectionPath CorrectionPathOf(int16_t correctionFlag, const char* procedure);

// Whether a CorrectionFlag is one of the alpha-factor methods (1 to 3);
// warns of nothing.
constexpr bool IsAlphaFactorMethod(int16_t correctionFlag) {
  return correctionFlag >= 1 && correctionFlag <= 3;
}

// Whether the run's CorrectionFlag takes the alpha-factor path; an invalid
// flag is CorrectionPathOf's warning, titled procedure.
bool UsesAlphaFactors(const char* procedure);

// Refuses a sample whose take-off angle or beam energy (its own or a
// channel's; 0 means the default) is outside the settings file's range for
// it (startup/condition_ranges.h), naming the sample, the channel and the
// value: the matrix correction divides by the angle's sine, takes
// logarithms of path lengths through it and raises the overvoltage to
// powers that no 32-bit number holds beyond such energies. The warning is
// titled procedure.
void CheckSampleConditions(const char* procedure, const SampleRecord& sample);

// The factors of standard stdnumber, at position stdindex of the run's
// standard list, for the sample's channel set: its composition aligned by
// UpdateCalculateUpdateStandard, then ZAFStd (ZAF path and calibration
// curve) or AFactorStd (alpha factors).
void UpdateCalculate(ZAFEngine& engine, int16_t stdindex, int16_t stdnumber,
                     AnalysisRecord& analysis, const SampleRecord& sample, SampleRecord& stdsample);

// UpdateCalculate for every run standard, with log lines.
void UpdateAllStdKfacs(ZAFEngine& engine, AnalysisRecord& analysis, const SampleRecord& sample,
                       SampleRecord& stdsample);

// UpdateCalculate once for every standard the sample relies on (primary,
// interference and MAN standards, each calculated once whichever role it
// plays first), then the check that every quantified channel's assigned
// standard holds its element at MinStdPercent or more.
void UpdateStdKfacs(ZAFEngine& engine, AnalysisRecord& analysis, const SampleRecord& sample,
                    SampleRecord& stdsample);

// For a standard sample: adds the elements of its own composition above
// MinSpecifiedStdPercent that it does not measure as specified channels,
// the calculated oxygen in oxide mode, and fills its StdPercents column.
void UpdateStdElements(AnalysisRecord& analysis, SampleRecord& sample, SampleRecord& stdsample);

// Loads standard stdnumber's composition into stdsample and aligns its
// channels with the sample's: each element the sample measures on the
// sample's line(s) and conditions, a missing element at NotAnalyzedValue.
void UpdateCalculateUpdateStandard(int16_t stdnumber, const SampleRecord& sample,
                                   SampleRecord& stdsample);

// Appends oxygen as a specified channel to an oxide-mode sample that has
// none (added becomes True) and reloads its element data when added is True.
void UpdateAddCalculatedOxygen(Flag& added, SampleRecord& sample);

// The highest interference slot (1..MAXINTF) or MAN slot (1..MAXMAN) in use
// on any analysed channel; 0 when none.
int16_t UpdateGetMaxInterfStds(const SampleRecord& sample);
int16_t UpdateGetMaxMANStds(const SampleRecord& sample);

}  // namespace orvane
