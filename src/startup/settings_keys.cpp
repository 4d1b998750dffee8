/*
 * Builds the table that describes the keys of the settings file: section, key name, value kind,
 * the SettingsState member that takes the value, the default text and the checks. Small row makers
 * set up the common part of a row and chained calls add ranges, conditions and follow-up steps.
 * The table is made on the first call of SettingsKeys() and shared from then on;
 * RangedSettingsKey() searches the same table. Row order matters, because conditions and computed
 * defaults look at members that earlier rows of the same pass have filled. Nothing here opens the
 * file or stores a value.
 */
#include "startup/settings_keys.h"

namespace orvane {

namespace {

using S = SettingsState;

// Section names are written without their brackets. Rows use these constants rather than literals,
// so a misspelt name fails to compile instead of quietly naming a section that the file does not
// have.
constexpr const char* kGeneral = "General";
constexpr const char* kSoftware = "Software";
constexpr const char* kHardware = "Hardware";
constexpr const char* kImage = "Image";
constexpr const char* kFaraday = "Faraday";
constexpr const char* kCounting = "Counting";
constexpr const char* kPHA = "PHA";
constexpr const char* kPlot = "Plot";
constexpr const char* kStandards = "Standards";
constexpr const char* kSerial = "Serial";

// Every row starts here with its five basic fields; checks, conditions and hooks keep the initial
// state of IniKey until a chained call sets them. Nothing here compares kind with member. Text,
// Num, Int, Long and Flg pair the two through the type of their member pointer, while code that
// calls Key directly, as the indexed rows do, must choose a matching kind itself.
IniKey Key(const char* section, std::string key, IniKind kind, IniMember member, std::string def) {
  IniKey k;
  k.section = section;
  k.key = std::move(key);
  k.kind = kind;
  k.member = member;
  // The default is kept as text, written the way the value would stand in the file, for example
  // "0.002" for a tolerance. Both strings arrive by value and are moved, so names put together at
  // run time such as "STDPOS12" are owned by the row.
  k.defaultText = std::move(def);
  return k;
}
// An empty default is common for texts, so it may be left out. A text row has no length limit or
// blank test unless Length or OneOfText is chained to it.
IniKey Text(const char* sec, std::string key, std::string S::*m, std::string def = "") {
  return Key(sec, std::move(key), IniKind::Text, m, std::move(def));
}
// The default has no fallback value here, so each float row must state one. Rows whose default
// depends on the interface pass "" and name the function that supplies it with DefaultBy.
IniKey Num(const char* sec, std::string key, float S::*m, std::string def) {
  return Key(sec, std::move(key), IniKind::Number, m, std::move(def));
}
// The member is 16 bits wide, so the largest value it can hold is 32767. The limits in the rows
// stay below that, for instance 32000 for the joystick dead bands.
IniKey Int(const char* sec, std::string key, int16_t S::*m, std::string def) {
  return Key(sec, std::move(key), IniKind::Integer, m, std::move(def));
}
// LogWindowBufferSize is the one row made with this. Its default of 512000 and its upper limit of
// 10000000 do not fit in 16 bits, so Int could not hold them.
IniKey Long(const char* sec, std::string key, int32_t S::*m, std::string def) {
  return Key(sec, std::move(key), IniKind::Long, m, std::move(def));
}
// Flag members are accepted as int16_t pointers, so the compiler cannot tell a flag from a number;
// only the kind set here separates them. Calling Int for a flag, or Flg for a count, would compile
// without a warning. Left out, the default is "0"; rows that start switched on pass "-1" or "1".
IniKey Flg(const char* sec, std::string key, int16_t S::*m, std::string def = "0") {
  return Key(sec, std::move(key), IniKind::Flag, m, std::move(def));
}

// A text that must not be blank when it is read at all.
IniKey Required(std::string key, std::string S::*m, std::string message, IniCondition readIf) {
  // No default is given, so a missing key yields an empty text, which the minimum length of 1
  // refuses just like a blank value. Example: with InterfaceType 7 and no Rlogin_Login key the
  // length is 0 and the message applies; with InterfaceType 0 the key is not read and its absence
  // does not matter. The section is fixed to [Hardware].
  return Text(kHardware, std::move(key), m)
      .Length(1, kIniNoLimit, std::move(message))
      .Ends()
      .ReadIf(readIf);
}

// A flag read earlier in the same pass.
template <Flag S::*Present>
bool IsOn(const S& s) {
  // The member is a template argument, so each instantiation is a plain function with the same
  // signature as Interface1 and can be used wherever a row takes a condition. Rows for set flags
  // use both "-1" and "1", hence IsSet rather than a comparison with one number.
  return IsSet(s.*Present);
}

// Conditions on keys read earlier in the same pass.
bool Interface1(const S& s) { return s.InterfaceType == 1; }
// Makes the WDS address and service port required; with other interface types these two keys are
// not read.
bool Interface2(const S& s) { return s.InterfaceType == 2; }
// Used with TestIf, not ReadIf: SX50InterfaceBoardType and SX50nPacing are read whatever the
// interface is, but their ranges are tested just for type 6.
bool Interface6(const S& s) { return s.InterfaceType == 6; }
// Gates the three Rlogin rows. Address and login must then not be blank, while the password row
// has no blank test and is marked Secret, in keeping with the rule in settings.h that it is never
// logged or shown.
bool Interface7(const S& s) { return s.InterfaceType == 7; }
// Looks at EDSInterfaceType, not at InterfaceType or EDSInterfacePresent. With EDS type 2 the
// address and the port are therefore required even when the present flag is 0.
bool EDSTcpIp(const S& s) { return s.EDSInterfaceType == 2; }

// Defaults that depend on the interface.
const char* ColumnConditionStringDefault(const S& s) { return s.InterfaceType == 6 ? "hv15" : ""; }
// This and the next function form a pair around an acquisition: "pb off" before it and "pb on"
// after it. A change to one command normally needs the matching change to the other. Both texts
// are well below the limit of 64 characters that their rows set.
const char* Jeol8900PreDefault(const S& s) { return s.InterfaceType == 7 ? "eos_cmd pb off" : ""; }
const char* Jeol8900PostDefault(const S& s) { return s.InterfaceType == 7 ? "eos_cmd pb on" : ""; }
// The default count time is 5.0 seconds for interface type 1 and 1 second for the others. Both lie
// inside the row's range of 0.1 to 1000.
const char* FaradayCountTimeDefault(const S& s) { return s.InterfaceType == 1 ? "5.0" : "1"; }
// Interface type 1 gets a threshold ten times higher, 1.0 against 0.1. Both values pass the row's
// range of 0.001 to 1000.
const char* MinimumFaradayCountsDefault(const S& s) { return s.InterfaceType == 1 ? "1.0" : "0.1"; }
// Depends on two members, so InterfaceType and CounterTimerType must both have been read; their
// rows stand in [Hardware], ahead of [Faraday].
const char* FaradayFactorDefault(const S& s) {
  // The && binds tighter than the ?:, so both tests must hold to get 100.0. Type 1 with
  // counter-timer type 0 gives "100.0"; type 1 with counter-timer type 1 or -1 gives "1.0", and so
  // does type 6 with counter-timer type 0.
  return s.InterfaceType == 1 && s.CounterTimerType == 0 ? "100.0" : "1.0";
}

// One board group of the [PHA] section: Present, Type, DeviceName,
// NumberofBoards, NumberofChannels.
void AddPHAGroup(std::vector<IniKey>& keys, const char* prefix, const char* label, Flag S::*present,
                 int16_t S::*type, std::string S::*device, int16_t S::*boards, int16_t S::*channels,
                 const char* deviceDefault, IniCondition groupPresent) {
  // The copies are std::string because two C strings cannot be joined with +. The prefix makes the
  // key names and the label makes the messages, and the two may differ: "PHAGainBias" goes with
  // "PHA Gain/Bias".
  const std::string p = prefix, l = label;
  // The flag comes first in the group because groupPresent looks at this very member when the
  // board and channel rows are handled. Moved below them, the condition would see a value from
  // before this pass.
  keys.push_back(Flg(kPHA, p + "Present", present));
  // Type is read and tested for all interfaces and is not marked with Ends, so a bad value falls
  // back to "0" after a warning, whereas the rows after it are marked to end the program.
  keys.push_back(Int(kPHA, p + "Type", type, "0").Range(0, 1, l + " Type is out of range in "));
  // Read for interface type 1 alone, but not tied to the present flag: a name longer than 128
  // characters is refused even when the group is switched off. An empty name is accepted, since
  // the minimum length is 0.
  keys.push_back(Text(kPHA, p + "DeviceName", device, deviceDefault)
                     .Length(0, 128, l + " device name is too long in ")
                     .Ends()
                     .ReadIf(Interface1));
  // The default "0" lies outside 1 to 8. TestIf is what lets a group that is not present leave the
  // key out: the value 0 is then stored untested. With the group present, a missing key gives 0
  // and is refused. Dropping TestIf would make the key compulsory for each group on interface type
  // 1.
  keys.push_back(Int(kPHA, p + "NumberofBoards", boards, "0")
                     .Range(1, 8, l + " Number of Boards is out of range in ")
                     .Ends()
                     .ReadIf(Interface1)
                     .TestIf(groupPresent));
  // Works like the board count, but with a list instead of a range: 8 and 16 pass, while 12 is
  // refused although it lies between them. The default "0" is not in the list either, so a present
  // group must name its channel count.
  keys.push_back(
      Int(kPHA, p + "NumberofChannels", channels, "0")
          .OneOf({8, 16}, l + " Number of Channels is out of range (must be 8 or 16) in ")
          .Ends()
          .ReadIf(Interface1)
          .TestIf(groupPresent));
}

// Puts the rows together in the order in which they are to be handled. A row with ReadIf, TestIf
// or DefaultBy must stand after the rows that fill the members its function looks at:
// InterfaceType before the WDS, Rlogin, SX50 and Jeol rows, EDSInterfaceType before the EDS
// address, ColumnConditionPresent before the column condition rows, and CounterTimerType before
// the Faraday factor. Moving a row up past its source makes the condition work on a stale value
// without any error.
std::vector<IniKey> BuildKeys() {
  // Rows with Ends stop the program on a refused value; the others return to their default after a
  // warning, so a default should pass its own check, as 15 does within 1 to 100 kilovolts.
  // Range(0, 0) admits the single value 0. Limits apply to the key's value, not to what an After
  // step leaves behind: MaxMenuFileArray accepts 0 to 12, and the default 4 ends up as 5 in the
  // member. ImageInterfaceADRange is trimmed and put in lower case by its Normalize step, which
  // the two lower-case choices rely on.
  std::vector<IniKey> k = {
      // [General]
      Num(kGeneral, "KiloVolts", &S::DefaultKiloVolts, "15")
          .Range(1, 100, "Default kilovolts out of range in "),
      Num(kGeneral, "Takeoff", &S::DefaultTakeOff, "40")
          .Range(1, 90, "Default TakeOff out of range in "),
      Num(kGeneral, "BeamCurrent", &S::DefaultBeamCurrent, "30")
          .Range(0.1, 1000, "Default Beam Current out of range in "),
      Num(kGeneral, "BeamSize", &S::DefaultBeamSize, "2")
          .Range(0, 500, "Default Beam Size out of range in "),
      Num(kGeneral, "Magnification", &S::Magnification, "400")
          .Range(10, 10000, "Default Magnification out of range in "),
      Int(kGeneral, "OxideOrElemental", &S::OxideOrElemental, "2")
          .Range(1, 2, "Default OxideOrElemental Mode out of range in "),
      Int(kGeneral, "PeakCenterMethod", &S::PeakCenterMethod, "1")
          .Range(0, 2, "Default Peak Center Method out of range in "),
      Flg(kGeneral, "DebugMode", &S::DebugModeSetting),
      Text(kGeneral, "UserName", &S::UserName, "User Name"),
      Text(kGeneral, "Title", &S::Title, "File Title"),
      Text(kGeneral, "Description", &S::Description, "File Description"),
      // The desktop's own opener shows the disk log; NOTEPAD.EXE is not here.
      Text(kGeneral, "FileViewer", &S::FileViewer, "xdg-open"),
      Text(kGeneral, "CustomLabel1", &S::CustomLabel1, "Department"),
      Text(kGeneral, "CustomLabel2", &S::CustomLabel2, "Account #"),
      Text(kGeneral, "CustomLabel3", &S::CustomLabel3, "Group"),
      Text(kGeneral, "CustomText1", &S::CustomText1),
      Text(kGeneral, "CustomText2", &S::CustomText2),
      Text(kGeneral, "CustomText3", &S::CustomText3),
      Text(kGeneral, "SMTPServerAddress", &S::SMTPServerAddress),
      Text(kGeneral, "SMTPAddressFrom", &S::SMTPAddressFrom),
      Text(kGeneral, "SMTPAddressTo", &S::SMTPAddressTo),
      Text(kGeneral, "UseWavFileAfterAutomationString", &S::UseWavFileAfterAutomationString),

      // [Software]
      Text(kSoftware, "LogWindowFontName", &S::LogWindowFontName, "Courier New"),
      Int(kSoftware, "LogWindowFontSize", &S::LogWindowFontSize, "10")
          .Range(6, 32, "Default LogWindowFontSize out of range in "),
      Flg(kSoftware, "LogWindowFontBold", &S::LogWindowFontBold, "-1"),
      Int(kSoftware, "AcquirePositionFontSize", &S::AcquirePositionFontSize, "12")
          .Range(6, 32, "AcquirePositionFontSize out of range in "),
      Int(kSoftware, "AcquireCountFontSize", &S::AcquireCountFontSize, "12")
          .Range(6, 32, "AcquireCountFontSize out of range in "),
      Num(kSoftware, "LogWindowInterval", &S::LogWindowInterval, "0.5")
          .Range(0.1, 10, "Log Window Timer Interval out of range in ")
          .Ends(),
      Num(kSoftware, "RealTimeInterval", &S::RealTimeInterval, "0.2")
          .Range(0.1, 10, "Real Time Timer Interval out of range in "),
      Num(kSoftware, "AutomateConfirmDelay", &S::AutomateConfirmDelay, "10.0")
          .Range(0, 100, "Automate Confirm Delay out of range in "),
      Flg(kSoftware, "EnterPositionsRelative", &S::EnterPositionsRelative),
      Flg(kSoftware, "UpdatePeakWaveScanPositions", &S::UpdatePeakWaveScanPositions),
      Int(kSoftware, "MaxMenuFileArray", &S::MaxMenuFileArray, "4")
          .Range(0, 12, "MaxMenuFileArray out of range in ")
          .After(IniAfterMaxMenuFileArray),
      Flg(kSoftware, "ExtendedFormat", &S::ExtendedFormat),
      Int(kSoftware, "MACTypeFlag", &S::MACTypeFlag, "1")
          .Range(1, 5, "MAC Type Flag out of range in "),
      Int(kSoftware, "PositionImportExportFileType", &S::PositionImportExportFileType, "1")
          .Range(1, 2, "Position Import Export File Type out of range in "),
      Int(kSoftware, "DeadtimeCorrectionType", &S::DeadtimeCorrectionType, "1")
          .Range(1, 2, "Deadtime Correction Type out of range in "),
      Int(kSoftware, "AutoFocusStyle", &S::AutoFocusStyle, "1")
          .Range(1, 4, "Auto Focus Style out of range in "),
      Int(kSoftware, "AutoFocusInterval", &S::AutoFocusInterval, "5")
          .Range(1, 1000, "Auto Focus Interval out of range in "),
      Num(kSoftware, "BiasChangeDelay", &S::BiasChangeDelay, "2.0")
          .Range(0, 100, "Bias Change Delay out of range in "),
      Flg(kSoftware, "UseEmpiricalPHADefaults", &S::UseEmpiricalPHADefaults),
      Num(kSoftware, "KilovoltChangeDelay", &S::KilovoltChangeDelay, "5.0")
          .Range(0, 100, "Kilovolt Change Delay out of range in "),
      Num(kSoftware, "BeamCurrentChangeDelay", &S::BeamCurrentChangeDelay, "5.0")
          .Range(0, 100, "Beam Current Change Delay out of range in "),
      Num(kSoftware, "BeamSizeChangeDelay", &S::BeamSizeChangeDelay, "5.0")
          .Range(0, 100, "Beam Size Change Delay out of range in "),
      // The default of the NT family of the original platform, the one this
      // program answers for.
      Long(kSoftware, "LogWindowBufferSize", &S::LogWindowBufferSize, "512000")
          .Range(1000, 10000000, "Log Window Buffer Size out of range in "),
      Int(kSoftware, "CommandPacingInterval", &S::CommandPacingInterval, "0")
          .Range(0, 100, "Command Pacing Interval out of range in "),
      Flg(kSoftware, "PeakOnAssignedStandards", &S::PeakOnAssignedStandardsFlag),
      Flg(kSoftware, "PrintAnalyzedAndSpecifiedOnSameLine",
          &S::PrintAnalyzedAndSpecifiedOnSameLineFlag),
      Flg(kSoftware, "NoMotorPositionLimitsChecking", &S::NoMotorPositionLimitsChecking),
      Text(kSoftware, "UserDataDirectory", &S::UserDataDirectory)
          .Normalize(IniNormalizeUserDataDirectory)
          .After(IniCheckUserDataDirectory),
      Flg(kSoftware, "ExtendedMenu", &S::ExtendedMenu),
      Flg(kSoftware, "AutoAnalyze", &S::AutoAnalyzeFlag),
      Flg(kSoftware, "StatusAlwaysOnTop", &S::StatusAlwaysOnTop),
      Flg(kSoftware, "FaradayAlwaysOnTop", &S::FaradayAlwaysOnTop),
      Num(kSoftware, "ColumnConditionChangeDelay", &S::ColumnConditionChangeDelay, "10.0")
          .Range(0, 100, "Column Condition Change Delay out of range in "),
      Int(kSoftware, "SurferOutputVersionNumber", &S::SurferOutputVersionNumber, "6")
          .Range(6, 7, "Surfer Output Version Number out of range in "),
      Flg(kSoftware, "SelPrintStartDoc", &S::SelPrintStartDoc, "-1"),
      Flg(kSoftware, "UseMultiplePeakCalibrationOffset", &S::UseMultiplePeakCalibrationOffset),

      // [Hardware]
      Int(kHardware, "InterfaceType", &S::InterfaceType, "0")
          .Range(0, 8, "Interface Type out of range in ")
          .Ends(),
      Int(kHardware, "NumberOfFixedSpecs", &S::NumberOfFixedSpecs, "0")
          .Range(0, MAXSPEC, "Number Of Fixed Spectrometers out of range in ")
          .Ends(),
      Int(kHardware, "NumberOfTunableSpecs", &S::NumberOfTunableSpecs, "0")
          .Range(0, 6, "Number Of Tunable Spectrometers out of range in ")
          .Ends(),
      Int(kHardware, "NumberOfStageMotors", &S::NumberOfStageMotors, "0")
          .OneOf({0, 2, 3, 4}, "Number Of Stage Motors out of range in ")
          .Ends()
          .After(IniAfterStageMotors),
      Flg(kHardware, "JoyStickPresent", &S::JoyStickPresent),
      Int(kHardware, "JoyStickType", &S::JoyStickType, "0")
          .Range(0, 1, "Joystick Type out of range in "),
      Int(kHardware, "JoyStickXDeadBand", &S::JoyStickXDeadBand, "2000")
          .Range(1, 32000, "Joystick X Axis Dead Band out of range in "),
      Int(kHardware, "JoyStickYDeadBand", &S::JoyStickYDeadBand, "2000")
          .Range(1, 32000, "Joystick Y Axis Dead Band out of range in "),
      Int(kHardware, "JoyStickZDeadBand", &S::JoyStickZDeadBand, "2000")
          .Range(1, 32000, "Joystick Z Axis Dead Band out of range in "),
      Flg(kHardware, "JoyStickXPolarity", &S::JoyStickXPolarity, "1"),
      Flg(kHardware, "JoyStickYPolarity", &S::JoyStickYPolarity, "1"),
      Flg(kHardware, "JoyStickZPolarity", &S::JoyStickZPolarity, "1"),
      Int(kHardware, "JoyStickXBufferSize", &S::JoyStickXBufferSize, "1000")
          .Range(1, 32000, "Joystick X Axis Buffer Size out of range in "),
      Int(kHardware, "JoyStickYBufferSize", &S::JoyStickYBufferSize, "1000")
          .Range(1, 32000, "Joystick Y Axis Buffer Size out of range in "),
      Int(kHardware, "JoyStickZBufferSize", &S::JoyStickZBufferSize, "100")
          .Range(1, 32000, "Joystick Z Axis Buffer Size out of range in "),
      Int(kHardware, "RotationMotorIndexNumber", &S::RotationMotorIndexNumber, "4")
          .KeepPositiveOnly(),
      Int(kHardware, "RotationMotorDirectionType", &S::RotationMotorDirectionType, "0")
          .Range(0, 1, "Rotation Motor Direction Type out of range in "),
      Flg(kHardware, "SpecBacklashFlag", &S::SpecBacklashFlag),
      Flg(kHardware, "StageBacklashFlag", &S::StageBacklashFlag).After(IniAfterStageBacklash),
      Int(kHardware, "SpecBacklashType", &S::SpecBacklashType, "1")
          .Range(1, 2, "Spectrometer Backlash Type out of range in "),
      Int(kHardware, "StageBacklashType", &S::StageBacklashType, "1")
          .Range(1, 2, "Stage Backlash Type out of range in "),
      Flg(kHardware, "FilamentStandbyPresent", &S::FilamentStandbyPresent),
      Int(kHardware, "FilamentStandbyType", &S::FilamentStandbyType, "0")
          .Range(0, 1, "Filament Standby Type is out of range in "),
      Flg(kHardware, "EDSInterfacePresent", &S::EDSInterfacePresent),
      Int(kHardware, "EDSInterfaceType", &S::EDSInterfaceType, "0")
          .Range(0, 4, "EDS Interface Type is out of range in "),
      Flg(kHardware, "EDSThinWindowPresent", &S::EDSThinWindowPresent),
      Required("EDS_IPAddress", &S::EDS_IPAddress, "EDS IP address (TCP/IP interface) is blank in ",
               EDSTcpIp),
      Required("EDS_ServicePort", &S::EDS_ServicePort,
               "EDS IP service port (TCP/IP interface) is blank in ", EDSTcpIp),
      Required("WDS_IPAddress", &S::WDS_IPAddress, "WDS IP address (TCP/IP interface) is blank in ",
               Interface2),
      Required("WDS_ServicePort", &S::WDS_ServicePort,
               "WDS IP service port (TCP/IP interface) is blank in ", Interface2),
      Required("Rlogin_IPAddress", &S::Rlogin_IPAddress,
               "Rlogin IP address (Rlogin interface) is blank in ", Interface7),
      Required("Rlogin_Login", &S::Rlogin_Login, "Rlogin IP Login (Rlogin interface) is blank in ",
               Interface7),
      Text(kHardware, "Rlogin_Password", &S::Rlogin_Password).ReadIf(Interface7).Secret(),
      Flg(kHardware, "OperatingVoltagePresent", &S::OperatingVoltagePresent),
      Int(kHardware, "OperatingVoltageType", &S::OperatingVoltageType, "0")
          .Range(0, 1, "Operating Voltage Type is out of range in "),
      Num(kHardware, "OperatingVoltageTolerance", &S::OperatingVoltageTolerance, "0.002")
          .Range(0.0001, 0.1, "Operating Voltage Tolerance out of range in "),
      Flg(kHardware, "BeamCurrentPresent", &S::BeamCurrentPresent),
      Int(kHardware, "BeamCurrentType", &S::BeamCurrentType, "0")
          .Range(0, 1, "Beam Current Type is out of range in "),
      Num(kHardware, "BeamCurrentTolerance", &S::BeamCurrentTolerance, "0.02")
          .Range(0.0001, 0.1, "Beam Current Tolerance out of range in "),
      Flg(kHardware, "BeamSizePresent", &S::BeamSizePresent),
      Int(kHardware, "BeamSizeType", &S::BeamSizeType, "0")
          .Range(0, 1, "Beam Size Type is out of range in "),
      Flg(kHardware, "MagnificationPresent", &S::MagnificationPresent),
      Int(kHardware, "MagnificationType", &S::MagnificationType, "0")
          .Range(0, 1, "Magnification Type is out of range in "),
      Flg(kHardware, "AutoFocusPresent", &S::AutoFocusPresent),
      Int(kHardware, "AutoFocusType", &S::AutoFocusType, "0")
          .Range(0, 1, "AutoFocus Type is out of range in "),
      Flg(kHardware, "ROMPeakingPresent", &S::ROMPeakingPresent).After(IniAfterROMPeaking),
      Int(kHardware, "ROMPeakingType", &S::ROMPeakingType, "0")
          .Range(0, 1, "ROM Peaking Type is out of range in "),
      Int(kHardware, "CounterTimerType", &S::CounterTimerType, "0")
          .Range(-1, 1, "Counter-Timer Type is out of range in ")
          .Ends(),
      Text(kHardware, "CounterTimerDeviceName", &S::CounterTimerDeviceName, "Counter")
          .Length(1, 128, "Counter-Timer device name is empty or too long in ")
          .Ends()
          .After(IniAfterCounterTimerDeviceName),
      Int(kHardware, "CounterTimerbeamChannel", &S::CounterTimerbeamChannel, "0")
          .Range(0, 1, "Counter-Timer Beam Channel is out of range in ")
          .Ends(),
      Flg(kHardware, "ReadOnlySpecPositions", &S::ReadOnlySpecPositions),
      Flg(kHardware, "ReadOnlyStagePositions", &S::ReadOnlyStagePositions),
      Flg(kHardware, "WriteOnlyPHAHardware", &S::WriteOnlyPHAHardware, "-1"),
      Flg(kHardware, "StageMotorsAlwaysOn", &S::StageMotorsAlwaysOn),
      Int(kHardware, "SX50InterfaceBoardType", &S::SX50InterfaceBoardType, "1")
          .Range(0, 2, "SX50 Interface Board Type is out of range in ")
          .Ends()
          .TestIf(Interface6),
      Text(kHardware, "SX50SEMDeviceName", &S::SX50SEMDeviceName, "IOMapper5")
          .Length(0, 128, "SX50 SEM device name is too long in ")
          .Ends(),
      Text(kHardware, "SX50WDSDeviceName", &S::SX50WDSDeviceName, "IOMapper6")
          .Length(0, 128, "SX50 WDS device name is too long in ")
          .Ends(),
      Text(kHardware, "SX50PreAcquireString", &S::SX50PreAcquireString)
          .Length(0, 256, "SX50 Pre Acquire String is too long in ")
          .Ends(),
      Text(kHardware, "SX50PostAcquireString", &S::SX50PostAcquireString)
          .Length(0, 256, "SX50 Post Acquire String is too long in ")
          .Ends(),
      Int(kHardware, "SX50nPacing", &S::SX50nPacing, "2")
          .Range(1, 50, "SX50 nPacing is out of range in ")
          .Ends()
          .TestIf(Interface6),
      Flg(kHardware, "SX50UseTripleRedundancyMotor", &S::SX50UseTripleRedundancyMotor),
      Flg(kHardware, "SX50UseTripleRedundancyCounter", &S::SX50UseTripleRedundancyCounter),
      Flg(kHardware, "SX50UseDriverLocking", &S::SX50UseDriverLocking),
      Flg(kHardware, "ColumnConditionPresent", &S::ColumnConditionPresent),
      Int(kHardware, "ColumnConditionType", &S::ColumnConditionType, "0")
          .Range(0, 1, "Column Condition Type out of range in ")
          .Ends()
          .ReadIf(IsOn<&S::ColumnConditionPresent>),
      Int(kHardware, "ColumnConditionMethod", &S::ColumnConditionMethod, "0")
          .Range(0, 1, "Column Condition Method out of range in ")
          .Ends()
          .ReadIf(IsOn<&S::ColumnConditionPresent>),
      Text(kHardware, "ColumnConditionString", &S::ColumnConditionString)
          .DefaultBy(ColumnConditionStringDefault)
          .Length(0, 64, "Column Condition String is too long in ")
          .Ends()
          .ReadIf(IsOn<&S::ColumnConditionPresent>),
      Flg(kHardware, "ScanRotationPresent", &S::ScanRotationPresent),
      Num(kHardware, "ScanRotation", &S::ScanRotation, "0.0")
          .Range(0, 360, "Scan Rotation out of range in "),
      Flg(kHardware, "DetectorSlitSizePresent", &S::DetectorSlitSizePresent),
      Int(kHardware, "DetectorSlitSizeType", &S::DetectorSlitSizeType, "0")
          .Range(0, 0, "Detector Slit Size Type out of range in ")
          .Ends()
          .ReadIf(IsOn<&S::DetectorSlitSizePresent>),
      Flg(kHardware, "DetectorSlitPositionPresent", &S::DetectorSlitPositionPresent),
      Int(kHardware, "DetectorSlitPositionType", &S::DetectorSlitPositionType, "0")
          .Range(0, 0, "Detector Slit Position Type out of range in ")
          .Ends()
          .ReadIf(IsOn<&S::DetectorSlitPositionPresent>),
      Flg(kHardware, "DetectorModePresent", &S::DetectorModePresent),
      Int(kHardware, "DetectorModeType", &S::DetectorModeType, "0")
          .Range(0, 0, "Detector Mode Type out of range in ")
          .Ends()
          .ReadIf(IsOn<&S::DetectorModePresent>),
      Flg(kHardware, "EdaxStagePresent", &S::EdaxStagePresent),
      Int(kHardware, "EdaxStageType", &S::EdaxStageType, "0")
          .Range(0, 0, "Edax Stage Type out of range in ")
          .Ends()
          .ReadIf(IsOn<&S::EdaxStagePresent>),
      Flg(kHardware, "TiltRotationPresent", &S::TiltRotationPresent),
      Int(kHardware, "TiltRotationType", &S::TiltRotationType, "0")
          .Range(0, 0, "Tilt Rotation Type out of range in ")
          .Ends()
          .ReadIf(IsOn<&S::TiltRotationPresent>),
      Flg(kHardware, "MoveAllStageMotorsHardwarePresent", &S::MoveAllStageMotorsHardwarePresent),
      Text(kHardware, "Jeol8900PreAcquireString", &S::Jeol8900PreAcquireString)
          .DefaultBy(Jeol8900PreDefault)
          .Length(0, 64, "Jeol 8900 Pre Acquire String is too long in ")
          .Ends(),
      Text(kHardware, "Jeol8900PostAcquireString", &S::Jeol8900PostAcquireString)
          .DefaultBy(Jeol8900PostDefault)
          .Length(0, 64, "Jeol 8900 Post Acquire String is too long in ")
          .Ends(),

      // [Image]
      Flg(kImage, "ImageInterfacePresent", &S::ImageInterfacePresent),
      Int(kImage, "ImageInterfaceType", &S::ImageInterfaceType, "0")
          .Range(0, 3, "Image Interface Type is out of range in "),
      Text(kImage, "ImageInterfaceNameChan1", &S::ImageInterfaceNameChan1, "Not Assigned")
          .Length(0, 64, "Image Interface Name Chan1 string is too long in ")
          .Ends(),
      Text(kImage, "ImageInterfaceNameChan2", &S::ImageInterfaceNameChan2, "Not Assigned")
          .Length(0, 64, "Image Interface Name Chan2 string is too long in ")
          .Ends(),
      Flg(kImage, "ImageInterfacePolarityChan1", &S::ImageInterfacePolarityChan1),
      Flg(kImage, "ImageInterfacePolarityChan2", &S::ImageInterfacePolarityChan2),
      Num(kImage, "ImageInterfaceImageIxIy", &S::ImageInterfaceImageIxIy, "1.0")
          .Range(0.5, 10, "Image Interface Image Ix/Iy out of range in "),
      Num(kImage, "ImageInterfaceCalKeV", &S::ImageInterfaceCalKeV, "15.0")
          .Range(5, 50, "Image Interface Cal KeV out of range in "),
      Num(kImage, "ImageInterfaceCalMag", &S::ImageInterfaceCalMag, "400.0")
          .Range(10, 10000, "Image Interface Cal Mag out of range in "),
      Num(kImage, "ImageInterfaceCalXMicrons", &S::ImageInterfaceCalXMicrons, "300.0")
          .Range(10, 10000, "Image Interface Cal X Microns out of range in "),
      Num(kImage, "ImageInterfaceCalYMicrons", &S::ImageInterfaceCalYMicrons, "200.0")
          .Range(10, 10000, "Image Interface Cal Y Microns out of range in "),
      Text(kImage, "ImageInterfaceADRange", &S::ImageInterfaceADRange, "bipolar5")
          .Normalize(IniNormalizeADRange)
          .OneOfText({"unipolar5", "bipolar5"},
                     "Image Interface A/D Range String is not unipolar5 or bipolar5 in ")
          .Ends(),
      Int(kImage, "ImageInterfaceBaseAddress", &S::ImageInterfaceBaseAddress, "576")
          .Range(512, 1024, "Image Interface Base Address is out of range in "),
      Int(kImage, "ImageInterfaceProgrammableGain1", &S::ImageInterfaceProgrammableGain1, "1")
          .OneOf({1, 2, 4, 8}, "Image Interface Programmable Gain1 is out of range in "),
      Int(kImage, "ImageInterfaceProgrammableGain2", &S::ImageInterfaceProgrammableGain2, "1")
          .OneOf({1, 2, 4, 8}, "Image Interface Programmable Gain2 is out of range in "),
      Flg(kImage, "ImageInterfaceControlLogic", &S::ImageInterfaceControlLogic),
      Flg(kImage, "ImageInterfaceBeamXPolarity", &S::ImageInterfaceBeamXPolarity),
      Flg(kImage, "ImageInterfaceBeamYPolarity", &S::ImageInterfaceBeamYPolarity),
      Flg(kImage, "ImageInterfaceStageXPolarity", &S::ImageInterfaceStageXPolarity),
      Flg(kImage, "ImageInterfaceStageYPolarity", &S::ImageInterfaceStageYPolarity),

      // [Faraday]
      Flg(kFaraday, "FaradayCupPresent", &S::FaradayCupPresent),
      Int(kFaraday, "FaradayCupType", &S::FaradayCupType, "0")
          .Range(0, 1, "Faraday Cup Type is out of range in "),
      Num(kFaraday, "FaradayCountTime", &S::FaradayCountTime, "")
          .DefaultBy(FaradayCountTimeDefault)
          .Range(0.1, 1000, "Faraday Count Time out of range in "),
      Num(kFaraday, "FaradayWaitInTime", &S::FaradayWaitInTime, "0.5")
          .Range(0, 100, "Faraday Wait In Time out of range in "),
      Num(kFaraday, "FaradayWaitOutTime", &S::FaradayWaitOutTime, "0.5")
          .Range(0, 100, "Faraday Wait Out Time out of range in "),
      Flg(kFaraday, "DefaultBlankBeamFlag", &S::DefaultBlankBeamFlag, "-1"),
      Flg(kFaraday, "AbsorbedCurrentPresent", &S::AbsorbedCurrentPresent),
      Int(kFaraday, "AbsorbedCurrentType", &S::AbsorbedCurrentType, "0")
          .Range(0, 1, "Absorbed Current Type is out of range in "),
      Num(kFaraday, "MinimumFaradayCounts", &S::MinimumFaradayCounts, "")
          .DefaultBy(MinimumFaradayCountsDefault)
          .Range(0.001, 1000, "Minimum Faraday Counts out of range in "),
      Num(kFaraday, "FaradayCountsToCurrentFactor", &S::FaradayCountsToCurrentFactor, "")
          .DefaultBy(FaradayFactorDefault)
          .Range(1, 100000, "Faraday Counts To Current Factor out of range in "),
      Num(kFaraday, "FaradayBeamCurrentSafeThreshold", &S::FaradayBeamCurrentSafeThreshold, "500.0")
          .Range(1, 10000, "Faraday Beam Current Safe Threshold out of range in "),
      Flg(kFaraday, "FaradayStagePresent", &S::FaradayStagePresent),
  };

  // The Faraday cup's stage position: X, Y, Z, W are checked against the
  // stage motor limits once those are read; tilt and rotation here.
  const char* axes[] = {"X", "Y", "Z", "W", "T", "R"};
  // The loop runs from 1 because FaradayStagePositions is a one-based array, while axes is an
  // ordinary C array, hence the i - 1. For i = 5 the key is "FaradayStagePositionsT" and the value
  // goes to element 5.
  for (int i = 1; i <= 6; ++i) {
    // Key is called directly because the target is an array element: IniIndexed carries the member
    // pointer together with the index. The kind Number has to match the float elements, as no
    // typed helper ensures it here.
    IniKey key = Key(kFaraday, std::string("FaradayStagePositions") + axes[i - 1], IniKind::Number,
                     IniIndexed<float, 6>{&S::FaradayStagePositions, i}, "0.0");
    // The chained calls change key itself, so their result is not assigned. Tilt must lie between
    // 0 and 90 degrees, and a value such as 95 is fatal.
    if (i == 5) key.Range(0, 90, "Faraday Cup T (tilt) Stage Position out of range in ").Ends();
    // A full turn is accepted at both ends, so 0 and 360 are both valid. For i = 1 to 4 neither
    // test applies and the row goes into the table without a range.
    if (i == 6)
      key.Range(0, 360, "Faraday Cup R (rotation) Stage Position out of range in ").Ends();
    // The row is added after the optional range has been set; a range given to key afterwards
    // would not reach the copy in the table.
    k.push_back(key);
  }

  // The columns are the key, its default and the start of the warning. The first row gives the
  // message "Default On Peak Count Time out of range in ".
  const char* counting[][3] = {{"OnPeakCountTime", "10.0", "Default On Peak Count Time"},
                               {"OffPeakCountTime", "5.0", "Default Off Peak Count Time"},
                               {"PeakingCountTime", "8.0", "Default Peaking Count Time"},
                               {"WavescanCountTime", "6.0", "Default Wavescan Count Time"},
                               {"QuickscanCountTime", "0.5", "Default Quickscan Count Time"}};
  // Matched to the table above by position. All five members are floats, so a different order
  // would still compile and would store, say, the peaking time as the wavescan time.
  float S::*countingMembers[] = {&S::OnPeakCountTime, &S::OffPeakCountTime, &S::PeakingCountTime,
                                 &S::WavescanCountTime, &S::QuickscanCountTime};
  // The bound 5 is the length of both arrays. A new count time needs a row in the table, a member
  // in the same place of the second list and a higher bound. All five share the limits 0.01 to
  // 1000 seconds.
  for (int i = 0; i < 5; ++i)
    k.push_back(Num(kCounting, counting[i][0], countingMembers[i], counting[i][1])
                    .Range(0.01, 1000, std::string(counting[i][2]) + " out of range in "));

  // The member given to IsOn must be the same as the fourth argument; with another group's flag,
  // the boards and channels would be tested according to the wrong group. The same holds for the
  // three calls below.
  AddPHAGroup(k, "PHAHardware", "PHA Hardware", &S::PHAHardwarePresent, &S::PHAHardwareType,
              &S::PHAHardwareDeviceName, &S::PHAHardwareNumberofBoards,
              &S::PHAHardwareNumberofChannels, "IOMapper1", IsOn<&S::PHAHardwarePresent>);
  // The default device names number the groups from IOMapper1 to IOMapper4. IOMapper5 and
  // IOMapper6 are already the defaults of the SX50 device names in [Hardware].
  AddPHAGroup(k, "PHAGainBias", "PHA Gain/Bias", &S::PHAGainBiasPresent, &S::PHAGainBiasType,
              &S::PHAGainBiasDeviceName, &S::PHAGainBiasNumberofBoards,
              &S::PHAGainBiasNumberofChannels, "IOMapper2", IsOn<&S::PHAGainBiasPresent>);
  AddPHAGroup(k, "PHAInteDiff", "PHA InteDiff", &S::PHAInteDiffPresent, &S::PHAInteDiffType,
              &S::PHAInteDiffDeviceName, &S::PHAInteDiffNumberofBoards,
              &S::PHAInteDiffNumberofChannels, "IOMapper3", IsOn<&S::PHAInteDiffPresent>);
  // Last of the four groups. Each adds five rows, so 20 [PHA] rows come before the two general
  // ones that follow.
  AddPHAGroup(k, "PHADeadtime", "PHA Deadtime", &S::PHADeadtimePresent, &S::PHADeadtimeType,
              &S::PHADeadtimeDeviceName, &S::PHADeadtimeNumberofBoards,
              &S::PHADeadtimeNumberofChannels, "IOMapper4", IsOn<&S::PHADeadtimePresent>);

  // Kept as a second list so that the remaining [PHA] keys follow the board groups.
  // StageBitMapCount is limited to kMaxStageBitMaps, which is also the size of the bit map arrays
  // in SettingsState, so an accepted count cannot exceed them.
  const std::vector<IniKey> rest = {
      Num(kPHA, "PHACountTime", &S::PHACountTime, "0.5")
          .Range(0.1, 1000, "Default PHA Count Time out of range in "),
      Int(kPHA, "PHAIntervals", &S::PHAIntervals, "20")
          .Range(5, 500, "PHA Intervals is out of range (must be between 5 and 500) in "),

      // [Plot]
      Num(kPlot, "MinimumKLMDisplay", &S::MinimumKLMDisplay, "0.5")
          .Range(0.01, 10, "Default Minimum KLM Display is out of range in "),
      Int(kPlot, "GraphType", &S::GraphType, "1")
          .Range(0, 3, "Default Graph Type is out of range in "),

      // [Standards]
      Num(kStandards, "IncrementXForAdditionalPoints", &S::IncrementXForAdditionalPoints, "0")
          .Range(-100, 100, "Increment X For Additional Points is out of range in "),
      Num(kStandards, "IncrementYForReStandardizations", &S::IncrementYForReStandardizations, "0")
          .Range(-100, 100, "Increment Y For Re-Standardizations is out of range in "),
      Int(kStandards, "StandardPointsToAcquire", &S::StandardPointsToAcquire, "5")
          .Range(0, 50, "Standard Points To Acquire is out of range in "),
      Int(kStandards, "StageBitMapCount", &S::StageBitMapCount, "0")
          .Range(0, kMaxStageBitMaps, "Stage Bit Map Count is out of range in ")
          .After(IniAfterStageBitMapCount),
  };
  // The rows are copied, since the list is const. They must be added before the STDPOS loop to
  // keep StageBitMapCount ahead of the position keys.
  k.insert(k.end(), rest.begin(), rest.end());

  // The numbers are not padded with zeros: the keys run STDPOS1, STDPOS2 and so on to STDPOS99,
  // each going to the element with the same one-based index. The default is empty and no check is
  // set, so unused positions may be missing from the file.
  for (int i = 1; i <= kMaxStagePositions; ++i)
    k.push_back(Key(kStandards, "STDPOS" + std::to_string(i), IniKind::Text,
                    IniIndexed<std::string, kMaxStagePositions>{&S::StandardPositions, i}, ""));

  // Baud is held in 16 bits, which suits its upper limit of 19200. A larger rate such as 38400
  // does not fit the type at all and so counts as an overflow, not as a value out of range. None
  // of these rows is marked with Ends, so a refused serial value goes back to its default.
  const std::vector<IniKey> serial = {
      Int(kSerial, "Port", &S::Port, "1").Range(1, 4, "Serial Port is out of range in "),
      Int(kSerial, "HandShaking", &S::HandShaking, "1")
          .Range(0, 3, "Serial HandShaking is out of range in ")
          .After(IniAfterHandShaking),
      Int(kSerial, "Baud", &S::Baud, "9600").Range(110, 19200, "Serial Baud is out of range in "),
      Text(kSerial, "Parity", &S::Parity, "N")
          .OneOfText({"E", "M", "N", "O", "S"}, "Serial Parity out of range in "),
      Int(kSerial, "DataBits", &S::DataBits, "8")
          .Range(4, 8, "Serial DataBits is out of range in "),
      Int(kSerial, "StopBits", &S::StopBits, "1")
          .Range(1, 2, "Serial StopBits is out of range in "),
  };
  // [Serial] closes the table. No condition or computed default in the earlier rows looks at a
  // serial member.
  k.insert(k.end(), serial.begin(), serial.end());
  return k;
}

}  // namespace

// Returns the one shared table in handling order. Callers get a const reference and can keep
// pointers to its rows, because the vector is never changed after it is built.
const std::vector<IniKey>& SettingsKeys() {
  // A local static is built on the first call, and the language guarantees that this happens once
  // even if several threads call at the same time. It also avoids depending on the order in which
  // globals of different source files are initialised.
  static const std::vector<IniKey> keys = BuildKeys();
  return keys;
}

// Finds the row of a key whose check is a range, so that its limits can be used elsewhere. The
// name is the one in the file: "KiloVolts" finds the row with 1 to 100, "DefaultKiloVolts" finds
// nothing.
const IniKey* RangedSettingsKey(std::string_view key) {
  // Goes through the rows in order and returns the first match. The section is not compared, so a
  // ranged key name has to be unique in the whole table. The name must match exactly, including
  // upper and lower case. The address stays valid because the loop runs over the shared table by
  // reference, not over a copy.
  for (const IniKey& k : SettingsKeys())
    if (k.key == key && k.check == IniCheck::Range) return &k;
  // An unknown name and a known key without a range end up here alike: "FaradayStagePositionsX"
  // gives null, while "FaradayStagePositionsT" gives its row. The caller must test the result
  // before using it.
  return nullptr;
}

}  // namespace orvane
