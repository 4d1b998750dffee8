/*
 * Holds the layout of a probe database as compile-time constants and looks tables and columns up
 * in it by name. Each table has an array of columns, some also an array of indexes, and
 * kProbeTables joins them under the table's name. ProbeSchema hands out the whole list, while
 * ProbeTable and ProbeColumn search it and throw on a name it lacks. The layout carries no file
 * versions, so a column found here may still be absent from an older file, and readers must gate
 * such columns by version themselves. Nothing here changes at run time, so calls may come in any
 * order.
 */
#include "probedb/probe_schema.h"

#include <iterator>

#include "common/error.h"

namespace orvane {

namespace {

using db::ColumnDef;
using db::IndexDef;
using db::TableDef;

// Holds -32768 to 32767. Row, line and channel keys use this type, so a RowOrder or a line Number
// cannot go past 32767 without a change of type here and in the code that reads it.
constexpr db::FieldType kInteger = db::FieldType::Integer;  // 16-bit signed
// Used for the maximum-count columns alone: LastMaxCount, UnknownMaxCount and CurUnknownMaxCount.
// Their "no limit" value of 100000000, written by DataCurrent, would not fit a 16-bit column.
constexpr db::FieldType kLong = db::FieldType::Long;        // 32-bit signed
// Keeps about seven significant digits, and whole numbers exactly only up to 16777216, so a larger
// count may come back slightly changed.
constexpr db::FieldType kSingle = db::FieldType::Single;    // 32-bit float
// Read back as a double through RowReader::Date, since a 32-bit float has too few digits for both
// a day number and a time of day.
constexpr db::FieldType kDate = db::FieldType::Date;        // day number
// The third entry of a text column is its width n. Writers cut a text to that width before storing
// it, as WriteCurrent does with 2 for a symbol and 12 for a crystal, so a width changed here must
// be changed there too.
constexpr db::FieldType kText = db::FieldType::Text;        // at most n characters

// Index entries: name, column, primary, unique.

// Run: the run options and correction selections, exactly one row.
constexpr ColumnDef kRunColumns[] = {
    {"IABS", kInteger},
    {"IZED", kInteger},
    {"IBSC", kInteger},
    {"IMIP", kInteger},
    {"IPHI", kInteger},
    {"IFLU", kInteger},
    {"MACTypeFlag", kInteger},
    {"CorrectionFlag", kInteger},
    {"EmpiricalAlphaFlag", kInteger},
    {"Nominalbeam", kSingle},
    {"FaradayCountTime", kSingle},
    {"AutomateConfirmDelay", kSingle},
    {"FaradayCountsToCurrentFactor", kSingle},
    {"AcquisitionOrderFlag", kInteger},
    {"AcquisitionMotionFlag", kInteger},
    {"ReturnToOnPeakFlag", kInteger},
    {"SpecBacklashFlag", kInteger},
    {"StageStdBacklashFlag", kInteger},
    {"StageUnkBacklashFlag", kInteger},
    {"StageWavBacklashFlag", kInteger},
    {"PeakCenterMethodFlag", kInteger},
    {"PeakCenterPreScanFlag", kInteger},
    {"SyncSpecMotionBeamBlankFlag", kInteger},
    {"StdUnkMeasureFaradayFlag", kInteger},
    {"WavescanMeasureFaradayFlag", kInteger},
    {"AbsorbedCurrentMeasureFlag", kInteger},
    {"DefaultBlankBeamFlag", kInteger},
    {"AutoAnalyzeFlag", kInteger},
    {"UseAutomatedPHAControlFlag", kInteger},
    {"AcquireEDSWeightPercentsFlag", kInteger},
    {"AcquireEDSWeightPercentsUseFlag", kInteger},
    {"PeakOnAssignedStandardsFlag", kInteger},
    {"UseQuickStandardsFlag", kInteger},
    {"StandardPointsToAcquire", kInteger},
    {"UseMACFlag", kInteger},
    {"UseAPFFlag", kInteger},
    {"UseVolElFlag", kInteger},
    {"UseMANAbsFlag", kInteger},
    {"UseInterfFlag", kInteger},
    {"UseDetailedFlag", kInteger},
    {"UseDriftFlag", kInteger},
    {"UseOffPeakElementsForMANFlag", kInteger},
    {"UseMANOnOffPeakElementsFlag", kInteger},
    {"UseBeamDriftCorrectionFlag", kInteger},
    {"DefaultTakeOff", kSingle},
    {"DefaultKiloVolts", kSingle},
    {"DefaultBeamCurrent", kSingle},
    {"DefaultBeamSize", kSingle},
    {"UseDeadtimeCorrectionFlag", kInteger},
    {"DeadtimeCorrectionType", kInteger},
    {"UseAutoFocusFlag", kInteger},
    {"AutoFocusStyle", kInteger},
    {"AutoFocusInterval", kInteger},
    {"AutomateNewSampleBasisFlag", kInteger},
    {"LoadStdDataFromFileSetupFlag", kInteger},
    {"UseAutomaticFormatForResultsFlag", kInteger},
    {"PrintAnalyzedAndSpecifiedOnSameLineFlag", kInteger},
    {"CalculateElectronandXrayRanges", kInteger},
    {"UseOxygenFromHalogensCorrection", kInteger},
    {"UseAlternatingOnAndOffPeakAcquisition", kInteger},
    {"ColumnConditionMethod", kInteger},
    {"ColumnConditionString", kText, 64},
    {"FaradayCurrentUnits", kText, 8},
    {"UseChargeBalanceCalculation", kInteger},
    {"UseZeroPointCalibrationCurveFlag", kInteger},
    {"UseBeamDeflection", kInteger},
    {"UseAutomaticFormatForResultsType", kInteger},
    {"UseAPFOption", kInteger},
    {"NumberofFixedSpecs", kInteger},
    {"NumberofTunableSpecs", kInteger},
    {"ExcelMethodOption", kInteger},
    {"UseAggregateIntensitiesFlag", kInteger},
    {"IBKS", kInteger},
    {"IZAF", kInteger},
    {"IELC", kInteger},
};

// Sample: one row per sample row; RowOrder is the row number.
constexpr ColumnDef kSampleColumns[] = {
    {"RowOrder", kInteger},
    {"Numbers", kInteger},
    {"Sets", kInteger},
    {"Types", kInteger},
    {"SetupNumbers", kInteger},
    {"Names", kText, 64},
    {"FileSetupNames", kText, 128},
    {"Descriptions", kText, 255},
    {"KiloVolts", kSingle},
    {"TakeOffs", kSingle},
    {"BeamCurrents", kSingle},
    {"BeamSizes", kSingle},
    {"OxideOrElementals", kInteger},
    {"DisplayAsOxideFlags", kInteger},
    {"AtomicPercentFlags", kInteger},
    {"FormulaElements", kText, 2},
    {"DifferenceElements", kText, 2},
    {"StoichiometryElements", kText, 2},
    {"RelativeElements", kText, 2},
    {"RelativeToElements", kText, 2},
    {"FormulaRatios", kSingle},
    {"StoichiometryRatios", kSingle},
    {"RelativeRatios", kSingle},
    {"MineralFlags", kInteger},
    {"DetectionLimitsFlags", kInteger},
    {"EDSWeightPercentsFlags", kInteger},
    {"EDSWeightPercentsUseFlags", kInteger},
    {"FiducialSetNumbers", kInteger},
    {"BeamDeflectionFlags", kInteger},
    {"Magnification", kSingle},
    {"BeamCenterX", kSingle},
    {"BeamCenterY", kSingle},
    {"BeamCenterZ", kSingle},
    {"BeamCenterW", kSingle},
    {"BeamXSize", kSingle},
    {"BeamYSize", kSingle},
    {"FileSetupNumbers", kInteger},
    {"VolatileAcquisitionTypes", kInteger},
    {"ColumnConditionMethods", kInteger},
    {"ColumnConditionStrings", kText, 64},
    {"CombinedConditionsFlag", kInteger},
    {"WavescanAcquisitionTypes", kInteger},
    {"IntegratedIntensitiesUseFlags", kInteger},
    {"DifferenceElementFlags", kInteger},
    {"StoichiometryElementFlags", kInteger},
    {"FormulaElementFlags", kInteger},
    {"RelativeElementFlags", kInteger},
};
// RowOrder is both primary and unique because the child tables refer to a sample by this number
// alone. With two Sample rows numbered 7, a Line row whose LineToRow is 7 would belong to both.
constexpr IndexDef kSampleIndexes[] = {
    {"Sample Rows", "RowOrder", true, true},
};

// Line: one row per data line; Number is unique in the file.
constexpr ColumnDef kLineColumns[] = {
    {"LineToRow", kInteger},  {"LineOrder", kInteger},  {"Number", kInteger}, {"Status", kInteger},
    {"OnBeamCount", kSingle}, {"HiBeamCount", kSingle}, {"DateTime", kDate},  {"StageX", kSingle},
    {"StageY", kSingle},      {"StageZ", kSingle},      {"StageW", kSingle},
};
// The first index keeps Number unique over the whole file, though it is not the primary key. The
// second cannot be unique: a sample with five data lines has five rows with the same LineToRow.
// LineOrder starts again in each sample, so it identifies a line only together with LineToRow.
constexpr IndexDef kLineIndexes[] = {
    {"Line Numbers", "Number", false, true},
    {"Line Rows", "LineToRow", false, false},
};

// Element: one row per element channel of a sample row.
constexpr ColumnDef kElementColumns[] = {
    {"ElementToRow", kInteger},
    {"ElementOrder", kInteger},
    {"Motor", kInteger},
    {"Order", kInteger},
    {"Symbol", kText, 2},
    {"Xray", kText, 2},
    {"Crystal", kText, 12},
    {"2d", kSingle},
    {"K", kSingle},
    {"OnPeak", kSingle},
    {"HiPeak", kSingle},
    {"LoPeak", kSingle},
    {"NumCat", kInteger},
    {"NumOxd", kInteger},
    {"StdAssign", kInteger},
    {"BackgroundType", kInteger},
    {"ElmOffPeakCorrectionType", kInteger},
    {"DeadTime", kSingle},
    {"ElmPercent", kSingle},
    {"BackgroundExponentialBase", kSingle},
    {"BackgroundSlopeHighCoefficient", kSingle},
    {"BackgroundSlopeLowCoefficient", kSingle},
    {"BackgroundPolynomialCoefficient1", kSingle},
    {"BackgroundPolynomialCoefficient2", kSingle},
    {"BackgroundPolynomialCoefficient3", kSingle},
    {"IntfElement1", kText, 2},
    {"IntfElement2", kText, 2},
    {"IntfElement3", kText, 2},
    {"IntfElement4", kText, 2},
    {"IntfStd1", kInteger},
    {"IntfStd2", kInteger},
    {"IntfStd3", kInteger},
    {"IntfStd4", kInteger},
    {"BaseLine", kSingle},
    {"Window", kSingle},
    {"Gain", kSingle},
    {"Bias", kSingle},
    {"InteDiffMode", kInteger},
    {"VolatileCorrectionUnks", kInteger},
    {"EDSWeightPercentsElementFlag", kInteger},
    {"LastCountFactor", kSingle},
    {"ColumnConditionMethodArray", kInteger},
    {"LastOnCountTime", kSingle},
    {"LastHiCountTime", kSingle},
    {"LastLoCountTime", kSingle},
    {"LastWaveCountTime", kSingle},
    {"LastPeakCountTime", kSingle},
    {"LastQuickCountTime", kSingle},
    {"LastMaxCount", kLong},
    {"TakeoffArray", kSingle},
    {"KilovoltsArray", kSingle},
    {"BeamCurrentArray", kSingle},
    {"BeamSizeArray", kSingle},
    {"ColumnConditionStringArray", kText, 64},
    {"DetectorSlitSize", kText, 32},
    {"DetectorSlitPosition", kText, 32},
    {"DetectorMode", kText, 32},
    {"IntegratedIntensitiesUseIntegratedFlag", kInteger},
    {"AtomicCharge", kSingle},
    {"IntegratedIntensitiesInitialStepSize", kSingle},
    {"IntegratedIntensitiesMinimumStepSize", kSingle},
    {"SpecifiedAreaPeakFactor", kSingle},
    {"StdAssignsFlag", kInteger},
    {"DisableQuantFlag", kInteger},
    {"DisableAcqFlag", kInteger},
};
// Not unique, since a sample has one row for each of its channels. A single channel is found by
// ElementToRow and ElementOrder together, and no index stops two rows from holding the same pair,
// so writers must keep the pair unique.
constexpr IndexDef kElementIndexes[] = {
    {"Element Rows", "ElementToRow", false, false},
};

// Count: one row per data line and channel.
constexpr ColumnDef kCountColumns[] = {
    {"CountToRow", kInteger},       {"LineOrder", kInteger},
    {"ElementOrder", kInteger},     {"UnknownCountFactor", kSingle},
    {"OnCount", kSingle},           {"HiCount", kSingle},
    {"LoCount", kSingle},           {"OnCountTime", kSingle},
    {"HiCountTime", kSingle},       {"LoCountTime", kSingle},
    {"OnBeamCountsArray", kSingle}, {"HiBeamCountsArray", kSingle},
    {"UnknownMaxCount", kLong},
};
// Covers only the first of three key columns. A sample of 5 lines and 12 channels has 60 rows with
// one CountToRow; the index narrows a search to those 60, and LineOrder and ElementOrder must
// still pick the row.
constexpr IndexDef kCountIndexes[] = {
    {"Count Rows", "CountToRow", false, false},
};

// MAN: the MAN standards of a channel key (symbol, line, spectrometer, crystal).
constexpr ColumnDef kMANColumns[] = {
    {"MANSymbol", kText, 2},     {"MANXray", kText, 2},      {"MANCrystal", kText, 12},
    {"MANMotor", kInteger},      {"MANStdAssign", kInteger}, {"MANLinearFitOrder", kInteger},
    {"MANAbsCorFlag", kInteger},
};

// Digitize: digitized stage points of a sample row.
constexpr ColumnDef kDigitizeColumns[] = {
    {"DigitizeToRow", kInteger}, {"DigitizeOrder", kInteger}, {"StageX", kSingle},
    {"StageY", kSingle},         {"StageZ", kSingle},         {"StageW", kSingle},
};

// Empirical: empirical MACs (EmpType 1) and area-peak factors (EmpType 2).
constexpr ColumnDef kEmpiricalColumns[] = {
    {"EmpType", kInteger},     {"EmpEmitter", kInteger}, {"EmpXray", kInteger},
    {"EmpAbsorber", kInteger}, {"EmpValue", kSingle},    {"EmpString", kText, 48},
};

// Current: the acquisition set-up of each element condition.
constexpr ColumnDef kCurrentColumns[] = {
    {"CurSymbol", kText, 2},
    {"CurXray", kText, 2},
    {"CurCrystal", kText, 12},
    {"CurOnCountTime", kSingle},
    {"CurHiCountTime", kSingle},
    {"CurLoCountTime", kSingle},
    {"CurPeakCountTime", kSingle},
    {"CurWaveCountTime", kSingle},
    {"CurQuickCountTime", kSingle},
    {"CurUnknownMaxCount", kLong},
    {"CurMotor", kInteger},
    {"CurUnknownCountFactor", kSingle},
    {"CurOrderNumber", kInteger},
    {"CurStdBackgroundType", kInteger},
    {"CurUnkBackgroundType", kInteger},
    {"CurOnPeak", kSingle},
    {"CurHiPeak", kSingle},
    {"CurLoPeak", kSingle},
    {"CurDeadTime", kSingle},
    {"CurBaseline", kSingle},
    {"CurWindow", kSingle},
    {"CurGain", kSingle},
    {"CurBias", kSingle},
    {"CurInteDiffMode", kInteger},
    {"CurWaveScanPoint", kInteger},
    {"CurPeakScanPoint", kInteger},
    {"CurEDSWeightPercentsElementFlag", kInteger},
    {"CurWaveScanHiPeak", kSingle},
    {"CurWaveScanLoPeak", kSingle},
    {"CurPeakScanHiPeak", kSingle},
    {"CurPeakScanLoPeak", kSingle},
    {"CurPeakingStartSize", kSingle},
    {"CurPeakingStopSize", kSingle},
    {"CurMinimumPeakToBackground", kSingle},
    {"CurMinimumPeakCount", kSingle},
    {"CurMaximumPeakAttempt", kSingle},
    {"CurDetectorSlitSize", kText, 32},
    {"CurDetectorSlitPosition", kText, 32},
    {"CurDetectorMode", kText, 32},
    {"CurIntegratedIntensitiesUseIntegratedFlag", kInteger},
    {"CurIntegratedIntensitiesInitialStepSize", kSingle},
    {"CurIntegratedIntensitiesMinimumStepSize", kSingle},
};

// Motor: limits and unit conversion per motor.
constexpr ColumnDef kMotorColumns[] = {
    {"MotNumber", kInteger},
    {"MotHiLimit", kSingle},
    {"MotLoLimit", kSingle},
    {"MotUnitsToAngstromMicron", kSingle},
};

// Fiducial: the points of a fiducial set.
constexpr ColumnDef kFiducialColumns[] = {
    {"FidSetNumber", kInteger},    {"FidPointNumber", kInteger}, {"FidXPosition", kSingle},
    {"FidYPosition", kSingle},     {"FidZPosition", kSingle},    {"FidWPosition", kSingle},
    {"FidDescription", kText, 64},
};

// EDS: EDS weight percent per data line and channel.
constexpr ColumnDef kEDSColumns[] = {
    {"EDSToRow", kInteger},
    {"LineOrder", kInteger},
    {"ElementOrder", kInteger},
    {"WeightPercent", kSingle},
};
// Same shape as the Count index: many rows share an EDSToRow. The index does not refuse a second
// row for the same line and channel, so code that stores a sample again has to remove the old rows
// first.
constexpr IndexDef kEDSIndexes[] = {
    {"EDS Rows", "EDSToRow", false, false},
};

// Alpha: alpha-factor coefficients by emitter, line, absorber and conditions.
constexpr ColumnDef kAlphaColumns[] = {
    {"Type", kInteger},       {"Emitter", kText, 2},    {"Xray", kText, 2},
    {"Absorber", kText, 2},   {"TakeOff", kSingle},     {"KiloVolts", kSingle},
    {"Constant", kSingle},    {"Linear1", kSingle},     {"Linear2", kSingle},
    {"Polynomial1", kSingle}, {"Polynomial2", kSingle}, {"Polynomial3", kSingle},
};

// SamSetup: sample set-up rows.
constexpr ColumnDef kSamSetupColumns[] = {
    {"SetupRowOrder", kInteger},
    {"SetupRowDescription", kText, 64},
};

// Standard: the standards of the run.
constexpr ColumnDef kStandardColumns[] = {
    {"StandardNumber", kInteger},
    {"StandardName", kText, 64},
};

// Volatile: volatile-element self-calibration points.
constexpr ColumnDef kVolatileColumns[] = {
    {"VolatileToRow", kInteger},        {"VolatileLineOrder", kInteger},
    {"VolatileElementOrder", kInteger}, {"VolatileOrder", kInteger},
    {"VolatileOnCount", kSingle},       {"VolatileOnTime", kSingle},
    {"VolatileDateTime", kDate},
};

// Multiple: the set-up numbers combined in one sample row.
constexpr ColumnDef kMultipleColumns[] = {
    {"MulToRow", kInteger},
    {"MulOrder", kInteger},
    {"MultipleSetupNumbers", kInteger},
};

// Inte: integrated-intensity scan points per data line and channel.
constexpr ColumnDef kInteColumns[] = {
    {"InteToRow", kInteger},     {"InteLineOrder", kInteger},   {"InteElementOrder", kInteger},
    {"InteInteOrder", kInteger}, {"InteIntensities", kInteger}, {"IntePositions", kSingle},
    {"InteCountTimes", kSingle},
};
// Scan points add a fourth key, InteInteOrder, so rows multiply quickly: 5 lines, 2 channels and
// 100 points make 1000 rows under one InteToRow. The index reaches the sample's rows, and the
// other three keys sort out the points within them.
constexpr IndexDef kInteIndexes[] = {
    {"Inte Rows", "InteToRow", false, false},
};

// Coefficient: spectrometer position coefficients by mode, spectrometer and crystal.
constexpr ColumnDef kCoefficientColumns[] = {
    {"CoeMode", kInteger},        {"CoeMotor", kInteger},       {"CoeCrystal", kInteger},
    {"CoeCoefficient1", kSingle}, {"CoeCoefficient2", kSingle}, {"CoeCoefficient3", kSingle},
};

// Virtual: virtual standard intensities.
constexpr ColumnDef kVirtualColumns[] = {
    {"VirElement", kInteger},      {"VirXray", kInteger},         {"VirMotor", kInteger},
    {"VirCrystal", kInteger},      {"VirStandard", kInteger},     {"VirTakeoff", kSingle},
    {"VirKilovolts", kSingle},     {"VirFitElement1", kInteger},  {"VirFitElement2", kInteger},
    {"VirFitIntensity1", kSingle}, {"VirFitintensity2", kSingle}, {"VirFitStandard1", kInteger},
    {"VirFitStandard2", kInteger}, {"VirKRatio", kSingle},        {"VirFitKRatio1", kSingle},
    {"VirFitKRatio2", kSingle},    {"VirIntensity", kSingle},
};

// Crystal: crystal names by spectrometer and crystal position.
constexpr ColumnDef kCrystalColumns[] = {
    {"CryMotor", kInteger},
    {"CryIndex", kInteger},
    {"CryName", kText, 12},
};

// The order of the entries is the order in which tables are created. An entry without a third part
// has no index; Digitize, Volatile and Multiple are such tables although they too carry a sample
// row number. All column arrays have the same element type, so the compiler accepts a name paired
// with the wrong array: check the pair by eye when adding a table.
constexpr TableDef kProbeTables[] = {
    {"Run", kRunColumns},
    {"Sample", kSampleColumns, kSampleIndexes},
    {"Line", kLineColumns, kLineIndexes},
    {"Element", kElementColumns, kElementIndexes},
    {"Count", kCountColumns, kCountIndexes},
    {"MAN", kMANColumns},
    {"Digitize", kDigitizeColumns},
    {"Empirical", kEmpiricalColumns},
    {"Current", kCurrentColumns},
    {"Motor", kMotorColumns},
    {"Fiducial", kFiducialColumns},
    {"EDS", kEDSColumns, kEDSIndexes},
    {"Alpha", kAlphaColumns},
    {"SamSetup", kSamSetupColumns},
    {"Standard", kStandardColumns},
    {"Volatile", kVolatileColumns},
    {"Multiple", kMultipleColumns},
    {"Inte", kInteColumns, kInteIndexes},
    {"Coefficient", kCoefficientColumns},
    {"Virtual", kVirtualColumns},
    {"Crystal", kCrystalColumns},
};

// Stops the build when a table is added or removed without changing kProbeTableCount in the
// header. It compares the number of tables only, not their order, their names or their columns.
static_assert(std::size(kProbeTables) == kProbeTableCount);

// Compares two names without regard to the case of the letters a to z. Other bytes, such as digits
// or accented letters, must match exactly, and the result does not depend on the locale. So
// "lineorder" equals "LineOrder", but "Line Order" does not.
bool SameName(std::string_view a, std::string_view b) {
  // Besides being quick, this keeps b[i] within bounds, as the loop below counts by the length of
  // a alone.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Folds a small letter to its capital by its distance from 'a': 'f' is 102, and 102 - 97 + 65
    // gives 70, 'F'. The sum is an int, hence the cast back to char.
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole run of the
// program and callers need not copy it.
std::span<const TableDef> ProbeSchema() { return kProbeTables; }

// Searches the list from the front and returns the entry itself, not a copy. The reference stays
// valid for the life of the program. Its name has the schema's own spelling, whatever case the
// caller used.
const TableDef& ProbeTable(std::string_view table) {
  for (const TableDef& t : kProbeTables) {
    if (SameName(t.name, table)) return t;
  }
  // Reached only when no entry matched, an empty name included. The text quotes the name as the
  // caller spelled it, which makes a typing error easy to find.
  throw OrvaneError("", "Table " + std::string(table) + " is not a table of a probe database");
}

// Finds the table first, so a wrong table name throws from ProbeTable before any column is looked
// at, and the error names the part that was wrong. For example, ("line", "stagex") returns the
// StageX entry of Line. Ignoring case matters here: the schema spells one column VirFitintensity2,
// and a caller asking for VirFitIntensity2 still gets it.
const ColumnDef& ProbeColumn(std::string_view table, std::string_view column) {
  const TableDef& t = ProbeTable(table);
  for (const ColumnDef& c : t.columns) {
    if (SameName(c.name, column)) return c;
  }
  // Gives the column as the caller wrote it but the table as the schema spells it, since the table
  // has been found by then.
  throw OrvaneError("", "Column " + std::string(column) + " is not a column of table " +
                            std::string(t.name) + " of a probe database");
}

}  // namespace orvane
