// The run options: the correction selections and the analysis and
// acquisition settings that a probe database keeps in its one Run row.
//
// Before a database is opened they hold the start-up defaults and the
// settings-file values of the same names (InitRunOptions); reading a run
// (DataRun mode 1) replaces them with the run's own values, and closing the
// database restores the defaults by running InitRunOptions again. The
// settings themselves (Settings()) are never changed by a run.
//
// Beam readings are stored in the probe database in Faraday units: stored =
// current x FaradayCountsToCurrentFactor. A factor of 0 counts as 1.
#pragma once

#include <cstdint>
#include <string>

#include "common/constants.h"

namespace orvane {

struct RunOptions {
  float NominalBeam = 0;  // reference beam current of the drift correction, current units
  int16_t IABS = 9, IZED = 4, IBSC = 2, IMIP = 1, IPHI = 2, IFLU = 1;
  int16_t MACTypeFlag = 1;
  int16_t CorrectionFlag = 0;  // 0 ZAF or phi-rho-z, 1..3 alpha factors, 4 calibration curve
  int16_t EmpiricalAlphaFlag = 1;
  float FaradayCountTime = 0;  // seconds
  int16_t AcquisitionOrderFlag = 0;
  int16_t AcquisitionMotionFlag = 0;
  Flag ReturnToOnPeakFlag = kTrue;
  Flag SpecBacklashFlag = kFalse;
  Flag StageStdBacklashFlag = kFalse;
  Flag StageUnkBacklashFlag = kFalse;
  Flag StageWavBacklashFlag = kFalse;
  int16_t PeakCenterMethodFlag = 0;
  Flag PeakCenterPreScanFlag = kFalse;
  Flag SyncSpecMotionBeamBlankFlag = kFalse;
  Flag StdUnkMeasureFaradayFlag = kTrue;
  Flag WavescanMeasureFaradayFlag = kFalse;
  Flag DefaultBlankBeamFlag = kFalse;
  Flag AutoAnalyzeFlag = kFalse;
  Flag UseAutomatedPHAControlFlag = kFalse;
  Flag AcquireEDSWeightPercentsFlag = kFalse;
  Flag PeakOnAssignedStandardsFlag = kFalse;
  Flag UseQuickStandardsFlag = kFalse;
  int16_t StandardPointsToAcquire = 0;
  float AutomateConfirmDelay = 0;  // seconds
  Flag UseMACFlag = kFalse;
  Flag UseAPFFlag = kFalse;
  Flag UseVolElFlag = kFalse;
  Flag UseMANAbsFlag = kTrue;
  Flag UseInterfFlag = kFalse;
  Flag UseDetailedFlag = kTrue;
  Flag UseDriftFlag = kTrue;
  Flag UseOffPeakElementsForMANFlag = kFalse;
  Flag UseMANOnOffPeakElementsFlag = kFalse;
  Flag UseBeamDriftCorrectionFlag = kTrue;
  float DefaultTakeOff = 0;    // degrees
  float DefaultKiloVolts = 0;  // kV
  float DefaultBeamCurrent = 0;
  float DefaultBeamSize = 0;
  Flag UseDeadtimeCorrectionFlag = kTrue;
  Flag AbsorbedCurrentMeasureFlag = kFalse;
  int16_t DeadtimeCorrectionType = 1;  // 1 normal, 2 precision formula
  Flag UseAutoFocusFlag = kFalse;
  int16_t AutoFocusStyle = 0;
  int16_t AutoFocusInterval = 0;
  Flag AutomateNewSampleBasisFlag = kFalse;
  Flag LoadStdDataFromFileSetupFlag = kTrue;
  Flag UseAutomaticFormatForResultsFlag = kFalse;
  Flag PrintAnalyzedAndSpecifiedOnSameLineFlag = kFalse;
  float FaradayCountsToCurrentFactor = 1;
  Flag CalculateElectronandXrayRanges = kFalse;
  Flag UseOxygenFromHalogensCorrection = kFalse;
  Flag UseAlternatingOnAndOffPeakAcquisition = kFalse;
  int16_t ColumnConditionMethod = 0;
  std::string ColumnConditionString;
  std::string FaradayCurrentUnits = "nA";
  Flag UseChargeBalanceCalculation = kFalse;
  Flag UseZeroPointCalibrationCurveFlag = kFalse;
  Flag UseBeamDeflection = kFalse;
  int16_t UseAutomaticFormatForResultsType = 0;
  int16_t UseAPFOption = 0;
  int16_t NumberOfFixedSpecs = 0;
  int16_t NumberOfTunableSpecs = 0;
  int16_t ExcelMethodOption = 0;
  Flag UseAggregateIntensitiesFlag = kFalse;
  int16_t IBKS = 4;
  int16_t IZAF = 1;
  int16_t IELC = 0;

  // Not a Run column: the number picture of beam currents in reports,
  // chosen with the units at start-up.
  std::string FaradayCurrentFormat = "####.000";

  bool operator==(const RunOptions&) const = default;
};

// The run options in force.
RunOptions& RunState();

// Sets every run option to its start-up default and the run options that
// have a settings key to the settings value (the settings in force).
void InitRunOptions();

// The Faraday factor in force, 0 counted as 1.
float FaradayFactor();
// A beam reading as stored (Faraday units) in current units, and back.
float BeamFromStored(float stored);
float BeamToStored(float current);

// Reads (mode 1) or writes (mode 2) the Run row of the open probe database.
// Columns added in later file versions are read and written only from
// their version on. Reading replaces the run options; a backscatter
// correction above 9 becomes 4 with electron fractions (IELC 1). Writing
// runs in one transaction: a failure leaves the row as it was. Any other
// mode opens and closes the database and does nothing else.
void DataRun(int16_t mode);

}  // namespace orvane
