/*
 * Maps database columns to SampleRecord members in three constant tables, so that a reader can
 * loop over them instead of naming the columns one by one. A row pairs a column name with a
 * pointer to member and a version gate, and Passes tells whether the gate lets the column be read.
 * The tables hold no sample data, and the gates are judged against the file version behind
 * VersionAbove and VersionFrom, which therefore has to be known before Passes is called.
 */
#include "probedb/sample_columns.h"

#include "probedb/probe_fields.h"

namespace orvane::sample_columns {

// The file version is not an argument, so a result must not be kept for use with another file.
bool Passes(const Gate& gate) {
  switch (gate.rule) {
    case Rule::Above:
      // Strict: with Above(4.89f) a file of version 4.89 is not asked for the column, while one of
      // 4.90 is.
      return VersionAbove(gate.version);
    case Rule::From:
      // Inclusive: From(5.37f) already passes at version 5.37.
      return VersionFrom(gate.version);
    case Rule::Always:
      // The gate's version is not looked at. A default gate comes this way, which is what a table
      // row written without one relies on.
      break;
  }
  return true;
}

namespace {

using S = SampleRecord;
// Takes the last version without the column, where From takes the first version with it;
// exchanging the two changes the result for a file of exactly that version.
constexpr Gate Above(float v) { return {Rule::Above, v}; }
constexpr Gate From(float v) { return {Rule::From, v}; }

// The four element flags of the calculation options were stored from
// version 6.07 on; older files derive them from the element and ratio.
constexpr float kElementFlagsVersion = 6.06f;

// The names are column names of the Sample table, often plural where the member is not. The
// member's type picks the variant's alternative, so a member that is not an int16_t, a float or a
// string does not compile. A row that ends after the member gets the default gate and passes for
// any file version. A limit set too low would ask an old file for a column it lacks; one set too
// high would leave a stored value unread.
const HeaderColumn kHeader[] = {
    {"Numbers", &S::Number},
    {"Sets", &S::Set},
    {"Types", &S::Type},
    {"Names", &S::Name},
    {"SetupNumbers", &S::SetupNumber, Above(2.64f)},
    {"FileSetupNames", &S::FileSetupName, Above(2.99f)},
    {"FileSetupNumbers", &S::FileSetupNumber, Above(4.80f)},
    {"VolatileAcquisitionTypes", &S::VolatileAcquisitionType, Above(4.83f)},
    {"WavescanAcquisitionTypes", &S::WavescanAcquisitionType, Above(5.02f)},
    {"TakeOffs", &S::TakeOff},
    {"KiloVolts", &S::KiloVolts},
    {"BeamCurrents", &S::BeamCurrent},
    {"BeamSizes", &S::BeamSize},
    {"ColumnConditionMethods", &S::ColumnConditionMethod, Above(4.85f)},
    {"ColumnConditionStrings", &S::ColumnConditionString, Above(4.85f)},
    {"CombinedConditionsFlag", &S::CombinedConditionsFlag, Above(4.89f)},
    {"Descriptions", &S::Description},
    {"OxideOrElementals", &S::OxideOrElemental},
    {"DisplayAsOxideFlags", &S::DisplayAsOxideFlag},
    {"AtomicPercentFlags", &S::AtomicPercentFlag},
    {"DifferenceElementFlags", &S::DifferenceElementFlag, Above(kElementFlagsVersion)},
    {"DifferenceElements", &S::DifferenceElement},
    {"StoichiometryElementFlags", &S::StoichiometryElementFlag, Above(kElementFlagsVersion)},
    {"StoichiometryElements", &S::StoichiometryElement},
    {"StoichiometryRatios", &S::StoichiometryRatio},
    {"RelativeElementFlags", &S::RelativeElementFlag, Above(kElementFlagsVersion)},
    {"RelativeElements", &S::RelativeElement},
    {"RelativeToElements", &S::RelativeToElement},
    {"RelativeRatios", &S::RelativeRatio},
    {"FormulaElementFlags", &S::FormulaElementFlag, Above(kElementFlagsVersion)},
    {"FormulaElements", &S::FormulaElement},
    {"FormulaRatios", &S::FormulaRatio},
    {"MineralFlags", &S::MineralFlag},
    {"DetectionLimitsFlags", &S::DetectionLimitsFlag},
    {"EDSWeightPercentsFlags", &S::EDSWeightPercentsFlag},
    {"EDSWeightPercentsUseFlags", &S::EDSWeightPercentsUseFlag},
    {"FiducialSetNumbers", &S::FiducialSetNumber},
    {"BeamDeflectionFlags", &S::BeamDeflectionFlag, Above(4.74f)},
    {"Magnification", &S::Magnification, Above(4.74f)},
    {"BeamXSize", &S::BeamXSize, Above(4.74f)},
    {"BeamYSize", &S::BeamYSize, Above(4.74f)},
    {"IntegratedIntensitiesUseFlags", &S::IntegratedIntensitiesUseFlag, Above(5.22f)},
};

// Here a member is a whole per-channel array, of which a column supplies the element of one
// channel. Names and members can differ: 2d fills Crystal2d and K fills CrystalK. Both kinds of
// limit occur, so StdAssignsFlag passes at version 5.37 itself, while TakeOffArray does not pass
// at 4.89.
const ChannelColumn kChannel[] = {
    {"NumCat", &S::NumCat},
    {"NumOxd", &S::NumOxd},
    {"ElmPercent", &S::ElmPercent},
    {"ElmOffPeakCorrectionType", &S::ElmOffPeakCorrectionType},
    {"Motor", &S::Motor},
    {"Order", &S::Order},
    {"Crystal", &S::Crystal},
    {"2d", &S::Crystal2d},
    {"K", &S::CrystalK},
    {"OnPeak", &S::OnPeak},
    {"HiPeak", &S::HiPeak},
    {"LoPeak", &S::LoPeak},
    {"StdAssign", &S::StdAssign},
    {"StdAssignsFlag", &S::StdAssignsFlag, From(5.37f)},
    {"BackgroundType", &S::BackgroundType},
    {"DisableQuantFlag", &S::DisableQuantFlag, From(6.01f)},
    {"DisableAcqFlag", &S::DisableAcqFlag, From(6.04f)},
    {"BaseLine", &S::BaseLine},
    {"Window", &S::Window},
    {"Gain", &S::Gain},
    {"Bias", &S::Bias},
    {"InteDiffMode", &S::InteDiffMode},
    {"DeadTime", &S::DeadTime},
    {"DetectorSlitSize", &S::DetectorSlitSize, Above(5.14f)},
    {"DetectorSlitPosition", &S::DetectorSlitPosition, Above(5.14f)},
    {"DetectorMode", &S::DetectorMode, Above(5.14f)},
    {"VolatileCorrectionUnks", &S::VolatileCorrectionUnks},
    {"SpecifiedAreaPeakFactor", &S::SpecifiedAreaPeakFactor, Above(5.35f)},
    {"LastCountFactor", &S::LastCountFactor, Above(4.82f)},
    {"LastMaxCount", &S::LastMaxCount, Above(4.82f)},
    {"LastOnCountTime", &S::LastOnCountTime, Above(4.82f)},
    {"LastHiCountTime", &S::LastHiCountTime, Above(4.82f)},
    {"LastLoCountTime", &S::LastLoCountTime, Above(4.82f)},
    {"LastWaveCountTime", &S::LastWaveCountTime, Above(4.82f)},
    {"LastPeakCountTime", &S::LastPeakCountTime, Above(4.82f)},
    {"LastQuickCountTime", &S::LastQuickCountTime, Above(4.82f)},
    {"EDSWeightPercentsElementFlag", &S::EDSWeightPercentsElementFlag, Above(1.80f)},
    {"TakeOffArray", &S::TakeOffArray, Above(4.89f)},
    {"KiloVoltsArray", &S::KiloVoltsArray, Above(4.89f)},
    {"BeamCurrentArray", &S::BeamCurrentArray, Above(4.89f)},
    {"BeamSizeArray", &S::BeamSizeArray, Above(4.89f)},
    {"ColumnConditionMethodArray", &S::ColumnConditionMethodArray, Above(4.89f)},
    {"ColumnConditionStringArray", &S::ColumnConditionStringArray, Above(4.89f)},
    {"BackgroundExponentialBase", &S::BackgroundExponentialBase, Above(4.87f)},
    {"IntegratedIntensitiesUseIntegratedFlag", &S::IntegratedIntensitiesUseIntegratedFlag,
     Above(5.20f)},
    {"IntegratedIntensitiesInitialStepSize", &S::IntegratedIntensitiesInitialStepSize,
     Above(5.20f)},
    {"IntegratedIntensitiesMinimumStepSize", &S::IntegratedIntensitiesMinimumStepSize,
     Above(5.20f)},
};

// A row sets exactly one of the two matrix pointers and leaves the other null, so a reader has to
// test which one before using it. The entry is the one-based first subscript, up to 2 for slopes
// and up to 3 for polynomials: for channel 5, BackgroundSlopeLowCoefficient goes to element (2, 5)
// of the slope matrix.
const MatrixFloatColumn kBackground[] = {
    {"BackgroundSlopeHighCoefficient", nullptr, &S::BackgroundSlopeCoefficients, 1, Above(4.75f)},
    {"BackgroundSlopeLowCoefficient", nullptr, &S::BackgroundSlopeCoefficients, 2, Above(4.75f)},
    {"BackgroundPolynomialCoefficient1", &S::BackgroundPolynomialCoefficients, nullptr, 1,
     Above(4.75f)},
    {"BackgroundPolynomialCoefficient2", &S::BackgroundPolynomialCoefficients, nullptr, 2,
     Above(4.75f)},
    {"BackgroundPolynomialCoefficient3", &S::BackgroundPolynomialCoefficients, nullptr, 3,
     Above(4.75f)},
};

}  // namespace

// The spans view arrays of static storage, so they stay valid while the program runs. They take
// their length from the array: a row added to a table reaches the callers with no count to change.
std::span<const HeaderColumn> SampleHeaderColumns() { return kHeader; }
std::span<const ChannelColumn> ElementChannelColumns() { return kChannel; }
std::span<const MatrixFloatColumn> ElementBackgroundColumns() { return kBackground; }

}  // namespace orvane::sample_columns
