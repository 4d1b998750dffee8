/*
 * Holds the run options in force and moves them between memory and the Run row of the open probe
 * database. One table, kRunColumns, ties each column to its option and first file version, and it
 * drives the reading, the range check before a write and the writing. InitRunOptions fills the
 * options from the defaults and settings; DataRun then replaces or stores them. NominalBeam is
 * handled apart from the table because its stored form depends on the Faraday factor. The beam
 * conversions take that factor from RunState(), so the options must be in force before a beam is
 * converted.
 */
#include "probedb/run_options.h"

#include <variant>

#include "common/checked.h"
#include "common/error.h"
#include "common/misc_format.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "probedb/file_info.h"
#include "probedb/probe_fields.h"
#include "probedb/probe_open.h"
#include "probedb/transaction.h"
#include "startup/settings.h"
#include "startup/value_ranges.h"

namespace orvane {

namespace {

using Member = std::variant<int16_t RunOptions::*, float RunOptions::*, std::string RunOptions::*>;

// One Run column: its name as the readers spell it (names match without
// regard to letter case), the version from which it is read and written
// (0: always), the run option it holds and, for a text, the width it is
// cut to on writing.
struct RunColumn {
  const char* name;
  float from;
  Member member;
  // Texts need a width here: WriteRun cuts to it, and the default 0 would keep no characters.
  // Numbers leave it unused.
  std::size_t width = 0;
};

// NominalBeam is not in the table: it is converted from Faraday units with
// the factor read after it.
const RunColumn kRunColumns[] = {
    {"IABS", 0, &RunOptions::IABS},
    {"IZED", 0, &RunOptions::IZED},
    {"IBSC", 0, &RunOptions::IBSC},
    {"IMIP", 0, &RunOptions::IMIP},
    {"IPHI", 0, &RunOptions::IPHI},
    {"IFLU", 0, &RunOptions::IFLU},
    {"MACTypeFlag", 0, &RunOptions::MACTypeFlag},
    {"CorrectionFlag", 0, &RunOptions::CorrectionFlag},
    {"EmpiricalAlphaFlag", 0, &RunOptions::EmpiricalAlphaFlag},
    {"FaradayCountTime", 0, &RunOptions::FaradayCountTime},
    {"AcquisitionOrderFlag", 0, &RunOptions::AcquisitionOrderFlag},
    {"AcquisitionMotionFlag", 0, &RunOptions::AcquisitionMotionFlag},
    {"ReturnToOnPeakFlag", 0, &RunOptions::ReturnToOnPeakFlag},
    {"SpecBacklashFlag", 0, &RunOptions::SpecBacklashFlag},
    {"StageStdBacklashFlag", 0, &RunOptions::StageStdBacklashFlag},
    {"StageUnkBacklashFlag", 0, &RunOptions::StageUnkBacklashFlag},
    {"StageWavBacklashFlag", 0, &RunOptions::StageWavBacklashFlag},
    {"PeakCenterMethodFlag", 0, &RunOptions::PeakCenterMethodFlag},
    {"PeakCenterPreScanFlag", 0, &RunOptions::PeakCenterPreScanFlag},
    {"SyncSpecMotionBeamBlankFlag", 0, &RunOptions::SyncSpecMotionBeamBlankFlag},
    {"StdUnkMeasureFaradayFlag", 0, &RunOptions::StdUnkMeasureFaradayFlag},
    {"WavescanMeasureFaradayFlag", 0, &RunOptions::WavescanMeasureFaradayFlag},
    {"DefaultBlankBeamFlag", 0, &RunOptions::DefaultBlankBeamFlag},
    {"AutoAnalyzeFlag", 0, &RunOptions::AutoAnalyzeFlag},
    {"UseAutomatedPHAControlFlag", 0, &RunOptions::UseAutomatedPHAControlFlag},
    {"AcquireEDSWeightPercentsFlag", 0, &RunOptions::AcquireEDSWeightPercentsFlag},
    {"PeakOnAssignedStandardsFlag", 0, &RunOptions::PeakOnAssignedStandardsFlag},
    {"UseQuickStandardsFlag", 0, &RunOptions::UseQuickStandardsFlag},
    {"StandardPointsToAcquire", 0, &RunOptions::StandardPointsToAcquire},
    {"AutomateConfirmDelay", 0, &RunOptions::AutomateConfirmDelay},
    {"UseMACFlag", 0, &RunOptions::UseMACFlag},
    {"UseAPFFlag", 0, &RunOptions::UseAPFFlag},
    {"UseVolElFlag", 0, &RunOptions::UseVolElFlag},
    {"UseMANAbsFlag", 0, &RunOptions::UseMANAbsFlag},
    {"UseInterfFlag", 0, &RunOptions::UseInterfFlag},
    {"UseDetailedFlag", 0, &RunOptions::UseDetailedFlag},
    {"UseDriftFlag", 0, &RunOptions::UseDriftFlag},
    {"UseOffPeakElementsForMANFlag", 0, &RunOptions::UseOffPeakElementsForMANFlag},
    {"UseMANOnOffPeakElementsFlag", 0, &RunOptions::UseMANOnOffPeakElementsFlag},
    {"UseBeamDriftCorrectionFlag", 0, &RunOptions::UseBeamDriftCorrectionFlag},
    {"DefaultTakeOff", 0, &RunOptions::DefaultTakeOff},
    {"DefaultKilovolts", 0, &RunOptions::DefaultKiloVolts},
    {"DefaultBeamCurrent", 0, &RunOptions::DefaultBeamCurrent},
    {"DefaultBeamSize", 0, &RunOptions::DefaultBeamSize},
    {"UseDeadtimeCorrectionFlag", 1.13f, &RunOptions::UseDeadtimeCorrectionFlag},
    {"AbsorbedCurrentMeasureFlag", 1.84f, &RunOptions::AbsorbedCurrentMeasureFlag},
    {"DeadTimeCorrectionType", 2.64f, &RunOptions::DeadtimeCorrectionType},
    {"UseAutoFocusFlag", 2.66f, &RunOptions::UseAutoFocusFlag},
    {"AutoFocusStyle", 2.66f, &RunOptions::AutoFocusStyle},
    {"AutoFocusInterval", 2.66f, &RunOptions::AutoFocusInterval},
    {"AutomateNewSampleBasisFlag", 3.0f, &RunOptions::AutomateNewSampleBasisFlag},
    {"LoadStdDataFromFileSetupFlag", 3.01f, &RunOptions::LoadStdDataFromFileSetupFlag},
    {"UseAutomaticFormatForResultsFlag", 4.03f, &RunOptions::UseAutomaticFormatForResultsFlag},
    {"PrintAnalyzedAndSpecifiedOnSameLineFlag", 4.03f,
     &RunOptions::PrintAnalyzedAndSpecifiedOnSameLineFlag},
    {"FaradayCountsToCurrentFactor", 4.21f, &RunOptions::FaradayCountsToCurrentFactor},
    {"CalculateElectronandXrayRanges", 4.52f, &RunOptions::CalculateElectronandXrayRanges},
    {"UseOxygenFromHalogensCorrection", 4.71f, &RunOptions::UseOxygenFromHalogensCorrection},
    {"UseAlternatingOnAndOffPeakAcquisition", 4.72f,
     &RunOptions::UseAlternatingOnAndOffPeakAcquisition},
    {"ColumnConditionMethod", 4.86f, &RunOptions::ColumnConditionMethod},
    {"ColumnConditionString", 4.86f, &RunOptions::ColumnConditionString, 64},
    {"FaradayCurrentUnits", 4.87f, &RunOptions::FaradayCurrentUnits, 8},
    {"UseChargeBalanceCalculation", 5.07f, &RunOptions::UseChargeBalanceCalculation},
    {"UseZeroPointCalibrationCurveFlag", 5.11f, &RunOptions::UseZeroPointCalibrationCurveFlag},
    {"UseBeamDeflection", 5.16f, &RunOptions::UseBeamDeflection},
    {"UseAutomaticFormatForResultsType", 5.32f, &RunOptions::UseAutomaticFormatForResultsType},
    {"UseAPFOption", 5.36f, &RunOptions::UseAPFOption},
    {"NumberofFixedSpecs", 5.36f, &RunOptions::NumberOfFixedSpecs},
    {"NumberofTunableSpecs", 5.36f, &RunOptions::NumberOfTunableSpecs},
    {"ExcelMethodOption", 6.02f, &RunOptions::ExcelMethodOption},
    {"UseAggregateIntensitiesFlag", 6.04f, &RunOptions::UseAggregateIntensitiesFlag},
    {"IBKS", 6.05f, &RunOptions::IBKS},
    {"IZAF", 6.05f, &RunOptions::IZAF},
    {"IELC", 6.07f, &RunOptions::IELC},
};
// The build stops when a column is added or removed without changing this count, a reminder that
// the table decides what is read and written.
static_assert(std::size(kRunColumns) == 73, "74 run columns less NominalBeam");

constexpr const char* kNominalBeam = "NominalBeam";

// The largest backscatter-correction code of this program; runs written by
// a later program may hold a higher one, which is its electron-fraction
// variant of model 4.
constexpr int16_t kLastBackscatterModel = 9;

// ReadRun, HoldRunToRows and WriteRun all ask this, so they agree on which columns a given file
// version has. A column with version 0 is accepted without looking at the file's version.
bool Gate(const RunColumn& c) { return c.from == 0 || VersionFrom(c.from); }

// The run's beam options and dead-time correction as read, within their
// ranges: the nominal beam in nA after the Faraday factor.
void CheckRun(const RunOptions& read, float storedNominalBeam, const std::string& file) {
  const ValueRangeTable& ranges = ValueRanges();
  const auto place = [] { return std::string("Run"); };
  const float factor = read.FaradayCountsToCurrentFactor;
  CheckStoredValue("DataRun", ranges.FaradayFactor, factor, place, file);
  // Before this version the column is not read, and the copy still carries the value that was in
  // force before.
  if (VersionFrom(2.64f)) {
    CheckStoredValue("DataRun", ranges.DeadtimeCorrectionType, read.DeadtimeCorrectionType, place,
                     file);
  }
  // The same conversion as BeamFromStored, but with the factor just read, because RunState() still
  // holds the previous one. A stored 50 with factor 2 is checked as 25; with factor 0 or 1 it is
  // checked as 50.
  const float nominal =
      factor == 0.0f || factor == 1.0f ? storedNominalBeam : DivF(storedNominalBeam, factor);
  CheckStoredValue("DataRun", ranges.NominalBeam, nominal, place, file);
}

// The row is read and checked in a copy, which replaces the run options only at the end. Columns
// newer than the file, and FaradayCurrentFormat, which has no column, keep the values they had
// before the read.
void ReadRun(RunOptions& run, const std::string& file) {
  db::Database database = OpenProbeFile(file, true);
  db::Recordset rs = database.OpenTable("Run");
  if (rs.Eof()) RunTimeError("No current record (table Run in " + file + ")");
  const RowReader row(rs, "Run", file);
  // Everything is read into a copy first, so a bad row changes nothing.
  RunOptions read = run;
  // Kept in Faraday units for now, since the factor that converts it is among the columns read
  // below.
  const float stored = row.Single(kNominalBeam);
  for (const RunColumn& c : kRunColumns) {
    if (!Gate(c)) continue;
    // The member pointer's type selects the reader: Integer, Single or Text. Flags pass through
    // the int16_t branch, as Member has no alternative of their own.
    std::visit(
        [&](auto member) {
          using T = std::remove_reference_t<decltype(read.*member)>;
          if constexpr (std::is_same_v<T, int16_t>) read.*member = row.Integer(c.name);
          if constexpr (std::is_same_v<T, float>) read.*member = row.Single(c.name);
          if constexpr (std::is_same_v<T, std::string>) read.*member = row.Text(c.name);
        },
        c.member);
  }
  // A second Run row would leave which options are the run's unsaid.
  rs.MoveNext();
  if (!rs.Eof()) {
    // The cursor already stands on the second row, so the count starts at 1 for the row just read.
    // Two rows make one pass of the loop and give 2.
    int rows = 1;
    for (; !rs.Eof(); rs.MoveNext()) ++rows;
    Warn("DataRun", "Table Run in " + file + " holds " + NumTextPlain(static_cast<int64_t>(rows)) +
                        " rows; a run holds its options in one");
  }
  database.Close();
  CheckRun(read, stored, file);
  // This comes after the column loop so that it overrides the IELC value read from the file. A
  // stored 10 becomes model 4 with IELC 1, while 9 is left alone.
  if (read.IBKS > kLastBackscatterModel) {
    read.IBKS = 4;
    read.IELC = 1;
  }
  // This must come before the next line. DataRun passes RunState() as run, so the assignment puts
  // the file's Faraday factor in force, and BeamFromStored then divides by it rather than by the
  // previous run's factor.
  run = read;
  run.NominalBeam = BeamFromStored(stored);
}

// The run's options as the reader holds them (each to its column's row),
// before any is written: what the reader would refuse is never written.
void HoldRunToRows(const RunOptions& run, const std::string& file) {
  // Checks one value against the range known for its column; a column without a known range
  // passes.
  const auto hold = [&](const char* column, double value) {
    const ColumnRange* r = FindColumnRange(StoredIn::Run, "Run", column);
    if (r == nullptr) return;
    // The whole-number test applies only to columns of kind Whole and also picks the message. A
    // 2.5 in such a column is reported as not whole, while an integral value outside the range
    // gets the range text.
    const bool whole = r->kind != ValueKind::Whole || value == static_cast<int64_t>(value);
    if (whole && r->Holds(value)) return;
    const std::string shown = NumTextPlain(static_cast<float>(value));
    Warn("DataRun", std::string("Run: ") +
                        (whole ? r->OutsideText(column, shown)
                               : std::string(column) + " " + shown + " is not a whole number") +
                        " (table Run in " + file + ")");
  };
  for (const RunColumn& c : kRunColumns) {
    if (!Gate(c)) continue;
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(run.*member)>;
          // Texts have no numeric range; WriteRun cuts them to their width instead.
          if constexpr (!std::is_same_v<T, std::string>) hold(c.name, run.*member);
        },
        c.member);
  }
}

void WriteRun(const RunOptions& run, const std::string& file) {
  // The check runs before the database is opened for writing.
  HoldRunToRows(run, file);
  db::Database database = OpenProbeFile(file, false);
  db::Recordset rs = database.OpenTable("Run");
  TransactionScope transaction("DataRun", file);
  // A write edits the existing Run row and does not add one, so an empty table is an error.
  if (rs.Eof()) RunTimeError("No current record (table Run in " + file + ")");
  rs.Edit();
  // The factor comes from RunState(), which is the same object as run when DataRun calls, so the
  // beam and the factor stored beside it belong together.
  rs.Set(kNominalBeam, BeamToStored(run.NominalBeam));
  for (const RunColumn& c : kRunColumns) {
    if (!Gate(c)) continue;
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(run.*member)>;
          if constexpr (std::is_same_v<T, std::string>) {
            // A longer text is cut without a message: ColumnConditionString to 64 characters,
            // FaradayCurrentUnits to 8.
            rs.Set(c.name, LeftChars(run.*member, c.width));
          } else {
            rs.Set(c.name, run.*member);
          }
        },
        c.member);
  }
  rs.Update();
  // The changed row becomes lasting here; an error raised earlier skips this line.
  transaction.Commit();
  database.Close();
}

}  // namespace

RunOptions& RunState() {
  // Built on the first call with the member defaults and shared by all callers through the
  // reference. Initialising or reading a run assigns into this object, so references taken earlier
  // stay valid and see the new values.
  static RunOptions state;
  return state;
}

void InitRunOptions() {
  Trap("InitRunOptions", [&] {
    const SettingsState& s = Settings();
    // Starting from a fresh object returns options without a settings value to their defaults, so
    // nothing of an earlier run remains. IZAF, for example, goes back to 1.
    RunOptions r;
    r.MACTypeFlag = s.MACTypeFlag;
    r.PeakCenterMethodFlag = s.PeakCenterMethod;
    r.UseAutomatedPHAControlFlag = s.PHAHardwarePresent;
    r.DefaultKiloVolts = s.DefaultKiloVolts;
    r.DefaultTakeOff = s.DefaultTakeOff;
    r.DefaultBeamCurrent = s.DefaultBeamCurrent;
    r.DefaultBeamSize = s.DefaultBeamSize;
    r.AutomateConfirmDelay = s.AutomateConfirmDelay;
    r.DeadtimeCorrectionType = s.DeadtimeCorrectionType;
    r.AutoFocusStyle = s.AutoFocusStyle;
    r.AutoFocusInterval = s.AutoFocusInterval;
    r.PeakOnAssignedStandardsFlag = s.PeakOnAssignedStandardsFlag;
    r.PrintAnalyzedAndSpecifiedOnSameLineFlag = s.PrintAnalyzedAndSpecifiedOnSameLineFlag;
    r.AutoAnalyzeFlag = s.AutoAnalyzeFlag;
    r.SpecBacklashFlag = s.SpecBacklashFlag;
    r.StageStdBacklashFlag = s.StageStdBacklashFlag;
    r.StageUnkBacklashFlag = s.StageUnkBacklashFlag;
    r.StageWavBacklashFlag = s.StageWavBacklashFlag;
    r.ColumnConditionMethod = s.ColumnConditionMethod;
    r.ColumnConditionString = s.ColumnConditionString;
    r.FaradayCountTime = s.FaradayCountTime;
    r.DefaultBlankBeamFlag = s.DefaultBlankBeamFlag;
    r.FaradayCountsToCurrentFactor = s.FaradayCountsToCurrentFactor;
    r.StandardPointsToAcquire = s.StandardPointsToAcquire;
    r.NumberOfFixedSpecs = s.NumberOfFixedSpecs;
    r.NumberOfTunableSpecs = s.NumberOfTunableSpecs;
    // Counting interfaces (type 1) report the beam in counts per second
    // when no conversion factor is set.
    const bool counts = s.InterfaceType == 1 && s.FaradayCountsToCurrentFactor == 1.0f;
    // Units and number format are chosen together. Interface type 1 with factor 1 gives "cps" and
    // Fmt8d1; the same interface with factor 2 gives "nA" and Fmt8d3.
    r.FaradayCurrentUnits = counts ? "cps" : "nA";
    r.FaradayCurrentFormat = counts ? Formats().Fmt8d1 : Formats().Fmt8d3;
    // Assigned last and as a whole, so the options in force are never half filled.
    RunState() = r;
  });
}

float FaradayFactor() {
  const float f = RunState().FaradayCountsToCurrentFactor;
  // Reading 0 as 1 keeps BeamFromStored from dividing by zero and BeamToStored from turning every
  // beam into 0.
  return f == 0.0f ? 1.0f : f;
}

float BeamFromStored(float stored) {
  const float f = FaradayFactor();
  // With factor 1 the value is returned untouched, without any rounding. Otherwise a stored 50
  // with factor 2 gives a current of 25.
  return f == 1.0f ? stored : DivF(stored, f);
}

float BeamToStored(float current) {
  const float f = FaradayFactor();
  // The inverse of BeamFromStored: a current of 25 with factor 2 is stored as 50. The product is
  // formed in double and narrowed once at the end.
  return f == 1.0f ? current : ToSingle(static_cast<double>(current) * f);
}

void DataRun(int16_t mode) {
  Trap("DataRun", [&] {
    // The open file's name is obtained before the mode is looked at, so all modes go through this
    // check.
    const std::string file = ProbeFileOrWarn("DataRun");
    if (mode == 1) {
      ReadRun(RunState(), file);
    } else if (mode == 2) {
      WriteRun(RunState(), file);
    } else {
      OpenProbeFile(file, true).Close();
    }
  });
}

}  // namespace orvane
