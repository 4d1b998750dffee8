/*
 * Drives the analysis options dialog from one table, in which each entry ties a control to a run
 * option through a pointer to member. The presenter keeps the dialog's values and enabled states
 * in arrays indexed by table position. A load copies the run options into them, clicks change them
 * there, and a save writes them back. A save does nothing until a load has succeeded.
 */
#include "app/analysis_options.h"

#include <cstring>

#include "common/checked.h"
#include "common/error.h"
#include "common/model_names.h"
#include "startup/startup.h"

namespace orvane {

namespace {

using Kind = AnalysisControl::Kind;
using Frame = AnalysisFrame;
using R = RunOptions;

// The order matters: an entry with greyedWithBoxAbove depends on the entry directly before it, so
// the deadtime option pair must follow its check box. The trailing values are firstCode,
// greyedUnderCurve and greyedWithBoxAbove; check boxes give a firstCode of 0 only to reach the
// flag after it. The deadtime pair has firstCode 1, so its buttons stand for codes 1 and 2.
constexpr AnalysisControl kControls[] = {
    {Kind::Check,
     Frame::Quantitative,
     "CheckUseDeadtimeCorrection",
     {"Use Deadtime Correction"},
     &R::UseDeadtimeCorrectionFlag},
    {Kind::Options,
     Frame::Quantitative,
     "OptionDeadtimeCorrectionType",
     {"Use Normal Deadtime Correction", "Use Precision Deadtime Correction (> 50K cps)"},
     &R::DeadtimeCorrectionType,
     1,
     false,
     true},
    {Kind::Check,
     Frame::Quantitative,
     "CheckUseBeamDriftCorrection",
     {"Use Beam Drift Correction"},
     &R::UseBeamDriftCorrectionFlag},
    {Kind::Check,
     Frame::Quantitative,
     "CheckUseDriftFlag",
     {"Use Automatic Drift Correction on Standard Intensities"},
     &R::UseDriftFlag},
    {Kind::Check,
     Frame::Quantitative,
     "CheckUseInterfFlag",
     {"Use Assigned Interference Corrections on Standards and Unknowns"},
     &R::UseInterfFlag,
     0,
     true},
    {Kind::Check,
     Frame::Quantitative,
     "CheckUseVolElFlag",
     {"Use Assigned or Self Volatile Element Corrections on Unknowns"},
     &R::UseVolElFlag,
     0,
     true},
    {Kind::Check,
     Frame::Quantitative,
     "CheckUseMANAbsFlag",
     {"Use Absorption Corrected MAN Continuum Intensities"},
     &R::UseMANAbsFlag,
     0,
     true},
    {Kind::Check,
     Frame::MACAndAPF,
     "CheckEmpiricalMAC",
     {"Use Empirical MAC Values"},
     &R::UseMACFlag,
     0,
     true},
    {Kind::Check,
     Frame::MACAndAPF,
     "CheckEmpiricalAPF",
     {"Use Empirical APF Values"},
     &R::UseAPFFlag,
     0,
     true},
    {Kind::Options,
     Frame::MACAndAPF,
     "OptionEmpiricalOrSpecifiedAPF",
     {"Use Empirical APF Factors (calculated from elemental composition)",
      "Use Specified APF Factors (based on a fixed composition)"},
     &R::UseAPFOption},
    {Kind::Check,
     Frame::CalculationAndOutput,
     "CheckUseDetailedFlag",
     {"Use Detailed Printout For Data and Analytical Results"},
     &R::UseDetailedFlag},
    {Kind::Check,
     Frame::CalculationAndOutput,
     "CheckUseAutomaticFormatForResultsFlag",
     {"Use Automatic Format For Quantitative Results"},
     &R::UseAutomaticFormatForResultsFlag},
    {Kind::Options,
     Frame::CalculationAndOutput,
     "OptionUseAutomaticFormatForResultsType",
     {"Display the Maximum Number of Numerical Digits",
      "Display Only Statistically Significant Number of Numerical Digits"},
     &R::UseAutomaticFormatForResultsType},
    {Kind::Check,
     Frame::CalculationAndOutput,
     "CheckPrintAnalyzedAndSpecifiedOnSameLineFlag",
     {"Print Analyzed And Specified On Same Line"},
     &R::PrintAnalyzedAndSpecifiedOnSameLineFlag},
    {Kind::Check,
     Frame::CalculationAndOutput,
     "CheckCalculateElectronandXrayRanges",
     {"Calculate Electron and Xray Ranges for Sample Compositions"},
     &R::CalculateElectronandXrayRanges},
    {Kind::Check,
     Frame::CalculationAndOutput,
     "CheckUseOxygenFromHalogensCorrection",
     {"Use Oxygen From Halogens (F, Cl, Br and I) Correction"},
     &R::UseOxygenFromHalogensCorrection},
    {Kind::Check,
     Frame::CalculationAndOutput,
     "CheckUseChargeBalanceCalculation",
     {"Use Charge Balance Calculation"},
     &R::UseChargeBalanceCalculation},
    {Kind::Check,
     Frame::CalculationAndOutput,
     "CheckUseZeroPointCalibrationCurve",
     {"Use Zero Point For Calibration Curve (Off-Peak Elements Only)"},
     &R::UseZeroPointCalibrationCurveFlag},
    {Kind::Check,
     Frame::CalculationAndOutput,
     "CheckUseAggregateIntensities",
     {"Use Aggregate Intensities for Duplicate Quantitative Elements"},
     &R::UseAggregateIntensitiesFlag},
};
// The presenter's arrays and the fixed-size span take their length from this constant, so a
// control added to or removed from the table must change it too.
static_assert(std::size(kControls) == kAnalysisControlCount);

}  // namespace

const char* AnalysisFrameCaption(AnalysisFrame frame) {
  switch (frame) {
    case Frame::Quantitative:
      return "Quantitative Analysis Options";
    case Frame::MACAndAPF:
      return "MAC (mass absorption coefficient) and APF (area peak factor) Options";
    case Frame::CalculationAndOutput:
      return "Calculation and Output Options";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

std::span<const AnalysisControl, kAnalysisControlCount> AnalysisControls() { return kControls; }

// The name must match exactly, including case. SetValue ignores the -1 of an unknown name.
int AnalysisPresenter::IndexOf(const char* name) {
  for (int i = 0; i < kAnalysisControlCount; ++i)
    if (std::strcmp(kControls[i].name, name) == 0) return i;
  return -1;
}

// Until the first load every control counts as enabled and every value is 0.
AnalysisPresenter::AnalysisPresenter() { Enabled.fill(true); }

void AnalysisPresenter::AnalyzeAnalysisLoad() {
  Trap("AnalyzeAnalysisLoad", [&] {
    // Cleared first, so that an error halfway through a repeated load also blocks saving: by then
    // the check boxes may already hold new values while the option pairs hold old ones.
    m_loaded = false;
    const RunOptions& run = RunState();
    for (int i = 0; i < kAnalysisControlCount; ++i)
      if (kControls[i].kind == Kind::Check) Value[i] = ToFlag(IsSet(run.*kControls[i].global));
    for (int i = 0; i < kAnalysisControlCount; ++i) {
      if (kControls[i].kind != Kind::Options) continue;
      // A pair has buttons 0 and 1 only.
      const int button = run.*kControls[i].global - kControls[i].firstCode;
      if (button < 0 || button > 1) RunTimeError(kSubscriptOutOfRange);
      Value[i] = static_cast<int16_t>(button);
    }
    // The correction method is read only here, so a change to it while the dialog is open does not
    // affect the greying until the next load. It has to be known before UpdateEnabled runs.
    m_curve = run.CorrectionFlag == static_cast<int16_t>(CorrectionMethod::CalibrationCurve);
    UpdateEnabled();
    m_loaded = true;
  });
}

void AnalysisPresenter::SetValue(int control, int16_t value) {
  if (control < 0 || control >= kAnalysisControlCount) return;
  // The value is stored unchecked; the range of an option pair is tested when saving.
  Value[control] = value;
  UpdateEnabled();
}

void AnalysisPresenter::UpdateEnabled() {
  // Entries are handled in ascending order, because a dependent pair reads the enabled state just
  // computed for the box above it. With the deadtime box unchecked, Enabled[1] becomes false while
  // Value[1] keeps the chosen button.
  for (int i = 0; i < kAnalysisControlCount; ++i) {
    const AnalysisControl& c = kControls[i];
    Enabled[i] = !(m_curve && c.greyedUnderCurve);
    if (c.greyedWithBoxAbove && i > 0)
      Enabled[i] = Enabled[i] && Enabled[i - 1] && IsSet(Value[i - 1]);
  }
}

void AnalysisPresenter::AnalyzeAnalysisSave() {
  Trap("AnalyzeAnalysisSave", [&] {
    if (!m_loaded) return;
    RunOptions& run = RunState();
    // The option pairs are all checked before the first run option is written, so a bad button
    // leaves the run options wholly unchanged.
    for (int i = 0; i < kAnalysisControlCount; ++i)
      if (kControls[i].kind == Kind::Options && (Value[i] < 0 || Value[i] > 1))
        RunTimeError(kSubscriptOutOfRange);
    // The old switch is kept because the loop below overwrites it, and the comparison afterwards
    // needs both states.
    const Flag useMAC = run.UseMACFlag;
    for (int i = 0; i < kAnalysisControlCount; ++i) {
      const AnalysisControl& c = kControls[i];
      // The reverse of the load: button 1 of a pair with firstCode 1 is stored as code 2. Greyed
      // controls are written like the others.
      run.*c.global = c.kind == Kind::Check ? ToFlag(IsSet(Value[i]))
                                            : static_cast<int16_t>(c.firstCode + Value[i]);
    }
    // The alpha factors' binaries take their coefficients from the
    // empirical MACs or from the table.
    if (IsSet(run.UseMACFlag) != IsSet(useMAC)) Startup().UpdateAlphaFactorsFlag = kTrue;
    // Set by every save that gets this far, even when no option changed.
    Startup().ForceReloadFlag = kTrue;
  });
}

}  // namespace orvane
