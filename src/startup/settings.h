// The values of the settings file ZELVORA.INI, one member per key, named
// after the key or after the program value that holds it
// (KiloVolts -> DefaultKiloVolts, DebugMode -> DebugModeSetting ...).
//
// The file is shared with the acquisition programs of the same family, so it
// holds far more keys than this program uses; every one is read and checked,
// so the shared file is validated whole. The run options among them
// (DefaultKiloVolts, MACTypeFlag, FaradayCountsToCurrentFactor ...) are only
// the defaults that the start-up copies into the run options; a probe
// database's own values replace those copies, never these.
//
// Defaults before the first read are those of a program start: 0 and "".
#pragma once

#include <cstdint>
#include <string>

#include "common/constants.h"
#include "common/one_based.h"

namespace orvane {

inline constexpr int kMaxStagePositions = 99;  // the STDPOS1 .. STDPOS99 keys
inline constexpr int kMaxStageBitMaps = 12;
inline constexpr int kMaxCounterTimerDevices = 5;

struct SettingsState {
  // [General]
  float DefaultKiloVolts = 0;
  float DefaultTakeOff = 0;
  float DefaultBeamCurrent = 0;
  float DefaultBeamSize = 0;
  float Magnification = 0;
  int16_t OxideOrElemental = 0;
  int16_t PeakCenterMethod = 0;
  Flag DebugModeSetting = kFalse;
  std::string UserName, Title, Description, FileViewer;
  std::string CustomLabel1, CustomLabel2, CustomLabel3;
  std::string CustomText1, CustomText2, CustomText3;
  std::string SMTPServerAddress, SMTPAddressFrom, SMTPAddressTo;
  std::string UseWavFileAfterAutomationString;

  // [Software]
  std::string LogWindowFontName;
  int16_t LogWindowFontSize = 0;
  Flag LogWindowFontBold = kFalse;
  int16_t AcquirePositionFontSize = 0;
  int16_t AcquireCountFontSize = 0;
  float LogWindowInterval = 0;  // seconds
  float RealTimeInterval = 0;   // seconds
  float AutomateConfirmDelay = 0;
  Flag EnterPositionsRelative = kFalse;
  Flag UpdatePeakWaveScanPositions = kFalse;
  int16_t MaxMenuFileArray = 0;  // one more than the key's value
  Flag ExtendedFormat = kFalse;
  int16_t MACTypeFlag = 0;
  int16_t PositionImportExportFileType = 0;
  int16_t DeadtimeCorrectionType = 0;
  int16_t AutoFocusStyle = 0;
  int16_t AutoFocusInterval = 0;
  float BiasChangeDelay = 0;
  Flag UseEmpiricalPHADefaults = kFalse;
  float KilovoltChangeDelay = 0;
  float BeamCurrentChangeDelay = 0;
  float BeamSizeChangeDelay = 0;
  int32_t LogWindowBufferSize = 0;  // characters
  int16_t CommandPacingInterval = 0;
  Flag PeakOnAssignedStandardsFlag = kFalse;
  Flag PrintAnalyzedAndSpecifiedOnSameLineFlag = kFalse;
  Flag NoMotorPositionLimitsChecking = kFalse;
  std::string UserDataDirectory;  // without a trailing "/"
  Flag ExtendedMenu = kFalse;
  Flag AutoAnalyzeFlag = kFalse;
  Flag StatusAlwaysOnTop = kFalse;
  Flag FaradayAlwaysOnTop = kFalse;
  float ColumnConditionChangeDelay = 0;
  int16_t SurferOutputVersionNumber = 0;
  Flag SelPrintStartDoc = kFalse;
  Flag UseMultiplePeakCalibrationOffset = kFalse;

  // [Hardware]
  int16_t InterfaceType = 0;
  int16_t NumberOfFixedSpecs = 0;
  int16_t NumberOfTunableSpecs = 0;
  int16_t NumberOfStageMotors = 0;
  // Motor numbers of the stage axes: the tunable spectrometers come first.
  int16_t XMotor = 0, YMotor = 0, ZMotor = 0, WMotor = 0;
  Flag JoyStickPresent = kFalse;
  int16_t JoyStickType = 0;
  int16_t JoyStickXDeadBand = 0, JoyStickYDeadBand = 0, JoyStickZDeadBand = 0;
  Flag JoyStickXPolarity = kFalse, JoyStickYPolarity = kFalse, JoyStickZPolarity = kFalse;
  int16_t JoyStickXBufferSize = 0, JoyStickYBufferSize = 0, JoyStickZBufferSize = 0;
  int16_t RotationMotorIndexNumber = 0;
  int16_t RotationMotorDirectionType = 0;
  Flag SpecBacklashFlag = kFalse;
  Flag StageBacklashFlag = kFalse;
  Flag StageStdBacklashFlag = kFalse, StageUnkBacklashFlag = kFalse, StageWavBacklashFlag = kFalse;
  int16_t SpecBacklashType = 0, StageBacklashType = 0;
  Flag FilamentStandbyPresent = kFalse;
  int16_t FilamentStandbyType = 0;
  Flag EDSInterfacePresent = kFalse;
  int16_t EDSInterfaceType = 0;
  Flag EDSThinWindowPresent = kFalse;
  std::string EDS_IPAddress, EDS_ServicePort, WDS_IPAddress, WDS_ServicePort;
  std::string Rlogin_IPAddress, Rlogin_Login;
  // The login password of the Rlogin interface: never logged or shown.
  std::string Rlogin_Password;
  Flag OperatingVoltagePresent = kFalse;
  int16_t OperatingVoltageType = 0;
  float OperatingVoltageTolerance = 0;
  Flag BeamCurrentPresent = kFalse;
  int16_t BeamCurrentType = 0;
  float BeamCurrentTolerance = 0;
  Flag BeamSizePresent = kFalse;
  int16_t BeamSizeType = 0;
  Flag MagnificationPresent = kFalse;
  int16_t MagnificationType = 0;
  Flag AutoFocusPresent = kFalse;
  int16_t AutoFocusType = 0;
  Flag ROMPeakingPresent = kFalse;
  int16_t ROMPeakingType = 0;
  int16_t CounterTimerType = 0;
  std::string CounterTimerDeviceName;
  Array1<std::string, kMaxCounterTimerDevices> CounterTimerDeviceNames;
  int16_t CounterTimerbeamChannel = 0;
  Flag ReadOnlySpecPositions = kFalse, ReadOnlyStagePositions = kFalse;
  Flag WriteOnlyPHAHardware = kFalse;
  Flag StageMotorsAlwaysOn = kFalse;
  int16_t SX50InterfaceBoardType = 0;
  std::string SX50SEMDeviceName, SX50WDSDeviceName;
  std::string SX50PreAcquireString, SX50PostAcquireString;
  int16_t SX50nPacing = 0;
  Flag SX50UseTripleRedundancyMotor = kFalse, SX50UseTripleRedundancyCounter = kFalse;
  Flag SX50UseDriverLocking = kFalse;
  Flag ColumnConditionPresent = kFalse;
  int16_t ColumnConditionType = 0;
  int16_t ColumnConditionMethod = 0;
  std::string ColumnConditionString;
  Flag ScanRotationPresent = kFalse;
  float ScanRotation = 0;  // degrees
  Flag DetectorSlitSizePresent = kFalse;
  int16_t DetectorSlitSizeType = 0;
  Flag DetectorSlitPositionPresent = kFalse;
  int16_t DetectorSlitPositionType = 0;
  Flag DetectorModePresent = kFalse;
  int16_t DetectorModeType = 0;
  Flag EdaxStagePresent = kFalse;
  int16_t EdaxStageType = 0;
  Flag TiltRotationPresent = kFalse;
  int16_t TiltRotationType = 0;
  Flag MoveAllStageMotorsHardwarePresent = kFalse;
  std::string Jeol8900PreAcquireString, Jeol8900PostAcquireString;

  // [Image]
  Flag ImageInterfacePresent = kFalse;
  int16_t ImageInterfaceType = 0;
  std::string ImageInterfaceNameChan1, ImageInterfaceNameChan2;
  Flag ImageInterfacePolarityChan1 = kFalse, ImageInterfacePolarityChan2 = kFalse;
  float ImageInterfaceImageIxIy = 0;
  float ImageInterfaceCalKeV = 0;
  float ImageInterfaceCalMag = 0;
  float ImageInterfaceCalXMicrons = 0, ImageInterfaceCalYMicrons = 0;
  std::string ImageInterfaceADRange;  // trimmed, lower case
  int16_t ImageInterfaceBaseAddress = 0;
  int16_t ImageInterfaceProgrammableGain1 = 0, ImageInterfaceProgrammableGain2 = 0;
  Flag ImageInterfaceControlLogic = kFalse;
  Flag ImageInterfaceBeamXPolarity = kFalse, ImageInterfaceBeamYPolarity = kFalse;
  Flag ImageInterfaceStageXPolarity = kFalse, ImageInterfaceStageYPolarity = kFalse;

  // [Faraday]
  Flag FaradayCupPresent = kFalse;
  int16_t FaradayCupType = 0;
  float FaradayCountTime = 0;  // seconds
  float FaradayWaitInTime = 0, FaradayWaitOutTime = 0;
  Flag DefaultBlankBeamFlag = kFalse;
  Flag AbsorbedCurrentPresent = kFalse;
  int16_t AbsorbedCurrentType = 0;
  float MinimumFaradayCounts = 0;
  float FaradayCountsToCurrentFactor = 0;
  float FaradayBeamCurrentSafeThreshold = 0;
  Flag FaradayStagePresent = kFalse;
  // Stage position of the Faraday cup: X, Y, Z, W (motor units), tilt T and
  // rotation R (degrees).
  Array1<float, 6> FaradayStagePositions;

  // [Counting], seconds
  float OnPeakCountTime = 0, OffPeakCountTime = 0, PeakingCountTime = 0;
  float WavescanCountTime = 0, QuickscanCountTime = 0;

  // [PHA]: four board groups
  Flag PHAHardwarePresent = kFalse, PHAGainBiasPresent = kFalse;
  Flag PHAInteDiffPresent = kFalse, PHADeadtimePresent = kFalse;
  int16_t PHAHardwareType = 0, PHAGainBiasType = 0, PHAInteDiffType = 0, PHADeadtimeType = 0;
  std::string PHAHardwareDeviceName, PHAGainBiasDeviceName;
  std::string PHAInteDiffDeviceName, PHADeadtimeDeviceName;
  int16_t PHAHardwareNumberofBoards = 0, PHAGainBiasNumberofBoards = 0;
  int16_t PHAInteDiffNumberofBoards = 0, PHADeadtimeNumberofBoards = 0;
  int16_t PHAHardwareNumberofChannels = 0, PHAGainBiasNumberofChannels = 0;
  int16_t PHAInteDiffNumberofChannels = 0, PHADeadtimeNumberofChannels = 0;
  float PHACountTime = 0;
  int16_t PHAIntervals = 0;

  // [Plot]
  float MinimumKLMDisplay = 0;
  int16_t GraphType = 0;

  // [Standards]
  float IncrementXForAdditionalPoints = 0;
  float IncrementYForReStandardizations = 0;
  int16_t StandardPointsToAcquire = 0;
  int16_t StageBitMapCount = 0;
  std::string StageBitMapFile;
  Array1<std::string, kMaxStageBitMaps> StageBitMapFiles;
  Array1<float, kMaxStageBitMaps> StageBitMapXmin, StageBitMapXmax;
  Array1<float, kMaxStageBitMaps> StageBitMapYmin, StageBitMapYmax;
  Array1<std::string, kMaxStagePositions> StandardPositions;  // STDPOS1 .. STDPOS99

  // [Serial]
  int16_t Port = 0;
  int16_t HandShaking = 0;
  int16_t Baud = 0;
  std::string Parity;
  int16_t DataBits = 0;
  int16_t StopBits = 0;
};

// The settings in force.
SettingsState& Settings();

// Reads the settings file (the Files() settings path) into a copy of the
// settings in force and puts the copy in force only when the whole file
// passed. A failure throws: a refused value that ends the program is a
// warning titled "InitINI", a value too large for its type the error
// "Overflow" naming the key, its value and the file. Values out of range
// that are not fatal restore the key's default after a warning box.
// On success the shared services' copy (common/service_settings.h: the log
// window's timer, size and font, the file viewer, the user data folder) and
// the channel count-time defaults follow the new settings.
void InitINI();

}  // namespace orvane
