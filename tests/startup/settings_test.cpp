/*
 * Feeds InitINI small ZELVORA.INI files and checks what it leaves in the shared Settings() state,
 * which messages land in ui.boxes and the log, and which refusals are thrown. Two kinds of refusal
 * are kept apart: one shows a warning box, restores the default and lets reading go on; the other
 * throws and ends the start-up. The fixture prepares the program folder and blank settings, then a
 * test writes its file and runs InitINI, through Read or inside RaisedBy where a throw may come.
 * The last tests call IniFile, the list splitters and LeadingNumber directly, without the fixture.
 */
#include "startup/settings.h"

#include <gtest/gtest.h>

#include <ostream>

#include "common/log.h"
#include "startup/ini_file.h"
#include "comma_locale.h"
#include "readable_name.h"
#include "startup_fixture.h"

namespace orvane {
namespace {

using test::IniText;
using test::RaisedBy;

class InitINITest : public test::ProgramFolder {
 protected:
  // The base folder must exist before UserData is made in it, and UserData before InitINI runs,
  // because the default UserDataDirectory points there and a directory that does not exist ends
  // the start-up. Settings() is shared by the whole process and a key present but empty can keep
  // its previous value, so the state is reset here to stop one test's settings from showing up in
  // the next.
  void SetUp() override {
    ProgramFolder::SetUp();
    test::fs::create_directories(dir / "UserData");
    InitFiles(PathOf("orvane"));
    Settings() = SettingsState{};
  }
  std::string Ini() const { return PathOf("ZELVORA.INI"); }
  // Replaces the whole file, so a second call in a test drops the keys of the first, but it does
  // not itself reset Settings() or ui.boxes. A throw from InitINI passes straight through, so
  // tests of fatal refusals write the file themselves and wrap InitINI alone in RaisedBy.
  void Read(const std::vector<std::pair<std::string, std::string>>& lines) {
    WriteFile("ZELVORA.INI", IniText(lines));
    InitINI();
  }
};

// Keys absent from the file take their defaults without a message. Missing spectrometers and stage
// motors are reported too, but in the log alone, in that order, so ui.boxes stays empty while
// LogText() holds two warnings.
TEST_F(InitINITest, OnlySectionHeadersGiveEveryDefaultAndNoWarning) {
  Read({});
  const SettingsState& s = Settings();
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_FLOAT_EQ(s.DefaultKiloVolts, 15);
  EXPECT_FLOAT_EQ(s.DefaultTakeOff, 40);
  EXPECT_FLOAT_EQ(s.DefaultBeamCurrent, 30);
  EXPECT_FLOAT_EQ(s.DefaultBeamSize, 2);
  EXPECT_EQ(s.PeakCenterMethod, 1);
  EXPECT_EQ(s.DebugModeSetting, kFalse);
  EXPECT_EQ(s.UserName, "User Name");
  EXPECT_EQ(s.FileViewer, "xdg-open");
  EXPECT_EQ(s.CustomLabel2, "Account #");
  EXPECT_EQ(s.LogWindowFontName, "Courier New");
  EXPECT_EQ(s.LogWindowFontSize, 10);
  EXPECT_EQ(s.LogWindowFontBold, kTrue);
  EXPECT_FLOAT_EQ(s.LogWindowInterval, 0.5f);
  EXPECT_FLOAT_EQ(s.AutomateConfirmDelay, 10);
  EXPECT_EQ(s.MaxMenuFileArray, 5);  // one more than the key's 4
  EXPECT_EQ(s.MACTypeFlag, 1);
  EXPECT_EQ(s.DeadtimeCorrectionType, 1);
  EXPECT_EQ(s.LogWindowBufferSize, 512000);
  EXPECT_EQ(s.UserDataDirectory, ProgramPath() + "UserData");
  EXPECT_EQ(s.SelPrintStartDoc, kTrue);
  EXPECT_EQ(s.InterfaceType, 0);
  EXPECT_EQ(s.XMotor, 1);
  EXPECT_EQ(s.WMotor, 4);
  EXPECT_EQ(s.JoyStickXPolarity, kTrue);
  EXPECT_EQ(s.JoyStickZBufferSize, 100);
  EXPECT_EQ(s.RotationMotorIndexNumber, 4);
  EXPECT_EQ(s.CounterTimerDeviceName, "Counter");
  // The default name holds no comma, so the split puts all of it in entry 1; the list is counted
  // from 1.
  EXPECT_EQ(s.CounterTimerDeviceNames[1], "Counter");
  EXPECT_EQ(s.SX50WDSDeviceName, "IOMapper6");
  EXPECT_EQ(s.ColumnConditionString, "");
  EXPECT_EQ(s.Jeol8900PreAcquireString, "");
  EXPECT_EQ(s.ImageInterfaceNameChan1, "Not Assigned");
  EXPECT_EQ(s.ImageInterfaceADRange, "bipolar5");
  EXPECT_EQ(s.ImageInterfaceBaseAddress, 576);
  EXPECT_FLOAT_EQ(s.FaradayCountTime, 1);
  EXPECT_FLOAT_EQ(s.MinimumFaradayCounts, 0.1f);
  EXPECT_FLOAT_EQ(s.FaradayCountsToCurrentFactor, 1);
  EXPECT_EQ(s.DefaultBlankBeamFlag, kTrue);
  EXPECT_FLOAT_EQ(s.OnPeakCountTime, 10);
  EXPECT_FLOAT_EQ(s.QuickscanCountTime, 0.5f);
  EXPECT_EQ(s.PHAHardwareDeviceName, "");  // read only for interface 1
  EXPECT_EQ(s.PHAIntervals, 20);
  EXPECT_FLOAT_EQ(s.MinimumKLMDisplay, 0.5f);
  EXPECT_EQ(s.StandardPointsToAcquire, 5);
  EXPECT_EQ(s.Port, 1);
  EXPECT_EQ(s.HandShaking, 1);
  EXPECT_EQ(s.Baud, 9600);
  EXPECT_EQ(s.Parity, "N");
  EXPECT_EQ(s.DataBits, 8);
  EXPECT_EQ(LogText(), "Warning- No spectrometers defined in " + Ini() +
                           "\nWarning- No stage motors defined in " + Ini() + "\n");
}

// The defaults are chosen after InterfaceType is known. With interface 0 the Faraday count time,
// minimum counts and current factor are 1, 0.1 and 1; with interface 1 they become 5, 1 and 100.
TEST_F(InitINITest, DefaultsThatDependOnTheInterfaceFollowIt) {
  Read({{"Hardware", "InterfaceType=1"}});
  EXPECT_FLOAT_EQ(Settings().FaradayCountTime, 5);
  EXPECT_FLOAT_EQ(Settings().MinimumFaradayCounts, 1);
  EXPECT_FLOAT_EQ(Settings().FaradayCountsToCurrentFactor, 100);
  EXPECT_EQ(Settings().PHAGainBiasDeviceName, "IOMapper2");

  // Interface 7 is refused while its Rlogin address is blank, so the address has to be given
  // before its default commands can be seen.
  Read({{"Hardware", "InterfaceType=7"},
        {"Hardware", "Rlogin_IPAddress=10.0.0.2"},
        {"Hardware", "Rlogin_Login=probe"}});
  EXPECT_EQ(Settings().Jeol8900PreAcquireString, "eos_cmd pb off");
  EXPECT_EQ(Settings().Jeol8900PostAcquireString, "eos_cmd pb on");

  // The column condition keys are read only when ColumnConditionPresent is set; without that line
  // the string would stay empty, as in the test of the defaults.
  Read({{"Hardware", "InterfaceType=6"}, {"Hardware", "ColumnConditionPresent=1"}});
  EXPECT_EQ(Settings().ColumnConditionString, "hv15");
}

TEST_F(InitINITest, KeysAndSectionsMatchWithoutRegardToCaseAndValuesAreTrimmed) {
  // The text is spelled out rather than built with IniText because the test needs its own header
  // case, blanks around the key and value, a repeated key and a comment line. The blanks go, so "
  // kilovolts =  20 " reads as 20, and the later KILOVOLTS=25 is passed over.
  WriteFile("ZELVORA.INI",
            "[general]\r\n  kilovolts =  20 \r\nKILOVOLTS=25\r\n; comment=1\r\n"
            "[SOFTWARE]\r\nExtendedFormat=1\r\n");
  InitINI();
  EXPECT_FLOAT_EQ(Settings().DefaultKiloVolts, 20);  // the first occurrence wins
  EXPECT_EQ(Settings().ExtendedFormat, kTrue);
}

// One setting and the answer it should get, used for both the warning and the fatal refusals. The
// message stops just before the file path, which the tests append with Ini() because the folder is
// known only at run time.
struct RangeCase {
  const char* section;
  const char* line;
  const char* message;  // "" when accepted
};

// "Section_Key_value": General_KiloVolts_0_99.
const auto RangeName =
    test::NameBy([](const RangeCase& c) { return std::string(c.section) + " " + c.line; });
// GoogleTest finds this overload through the type's namespace and prints the setting line in a
// failure report instead of the struct's raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.line; }

// InitINITest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class InitINIRanges : public InitINITest, public ::testing::WithParamInterface<RangeCase> {};

// A value out of range restores the default after a warning titled InitINI;
// a value exactly at a limit passes (32-bit comparison).
TEST_P(InitINIRanges, RefuseOrAcceptTheValue) {
  const RangeCase& c = GetParam();
  Read({{c.section, c.line}});
  if (std::string(c.message).empty()) {
    // The streamed ui.boxes[0] is evaluated only if the expectation fails, which means a box
    // exists, so the index is valid there.
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
    return;
  }
  // This must be an ASSERT: the lines below index the first box and would read past an empty list
  // if InitINI had accepted the value.
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "InitINI");
  EXPECT_EQ(ui.boxes[0].kind, MsgKind::Warning);
  EXPECT_EQ(ui.boxes[0].text, c.message + Ini());
}

// Values just inside and just outside show that limits are inclusive: KiloVolts accepts 1 and 100
// and refuses 0.99 and 100.01. The comparison width matters for OnPeakCountTime=0.01: the nearest
// 32-bit value is about 0.0099999998, which is below the 64-bit 0.01 and would be refused if the
// limit were held in 64 bits. LogWindowInterval appears here with accepted values only, since its
// refusal ends the start-up and belongs to the fatal cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, InitINIRanges,
    ::testing::Values(
        // Present but empty: the value stays 0 and fails 1..100.
        RangeCase{"General", "KiloVolts=", "Default kilovolts out of range in "},
        RangeCase{"General", "KiloVolts=0.99", "Default kilovolts out of range in "},
        RangeCase{"General", "KiloVolts=1", ""}, RangeCase{"General", "KiloVolts=100", ""},
        RangeCase{"General", "KiloVolts=100.01", "Default kilovolts out of range in "},
        RangeCase{"General", "BeamCurrent=0.1", ""},
        RangeCase{"General", "BeamCurrent=0.0999", "Default Beam Current out of range in "},
        RangeCase{"General", "PeakCenterMethod=3", "Default Peak Center Method out of range in "},
        RangeCase{"Software", "LogWindowFontSize=5", "Default LogWindowFontSize out of range in "},
        RangeCase{"Software", "LogWindowInterval=10", ""},
        RangeCase{"Software", "LogWindowInterval=0.1", ""},
        RangeCase{"Software", "MACTypeFlag=6", "MAC Type Flag out of range in "},
        RangeCase{"Software", "LogWindowBufferSize=999", "Log Window Buffer Size out of range in "},
        RangeCase{"Software", "LogWindowBufferSize=10000000", ""},
        RangeCase{"Hardware", "OperatingVoltageTolerance=0.0001", ""},
        RangeCase{"Hardware", "JoyStickXDeadBand=0", "Joystick X Axis Dead Band out of range in "},
        RangeCase{"Image", "ImageInterfaceProgrammableGain1=3",
                  "Image Interface Programmable Gain1 is out of range in "},
        RangeCase{"Image", "ImageInterfaceProgrammableGain2=8", ""},
        RangeCase{"Faraday", "FaradayCountsToCurrentFactor=0.5",
                  "Faraday Counts To Current Factor out of range in "},
        RangeCase{"Counting", "OnPeakCountTime=0.01", ""},
        RangeCase{"Counting", "WavescanCountTime=1000.5",
                  "Default Wavescan Count Time out of range in "},
        RangeCase{"PHA", "PHAIntervals=4",
                  "PHA Intervals is out of range (must be between 5 and 500) in "},
        RangeCase{"Standards", "IncrementXForAdditionalPoints=-100", ""},
        RangeCase{"Standards", "StandardPointsToAcquire=51",
                  "Standard Points To Acquire is out of range in "},
        // The parity letter is compared exactly.
        RangeCase{"Serial", "Parity=n", "Serial Parity out of range in "},
        RangeCase{"Serial", "Parity=E", ""}),
    RangeName);

// Three refusals in one file show that a warning does not stop the reading: each key falls back on
// its own. MaxMenuFileArray ends as 5 because the default 4 also gets the added one.
TEST_F(InitINITest, ARefusedValueIsReplacedByItsDefault) {
  Read({{"General", "KiloVolts="}, {"Serial", "Parity=n"}, {"Software", "MaxMenuFileArray=13"}});
  EXPECT_FLOAT_EQ(Settings().DefaultKiloVolts, 15);
  EXPECT_EQ(Settings().Parity, "N");
  EXPECT_EQ(Settings().MaxMenuFileArray, 5);
}

// Reuses RangeCase, but here each case carries a message, since an accepted value has no place in
// this suite.
class InitINIFatal : public InitINITest, public ::testing::WithParamInterface<RangeCase> {};

// These refusals end the program: InitINI throws a warning titled InitINI.
TEST_P(InitINIFatal, EndsTheStartUp) {
  const RangeCase& c = GetParam();
  WriteFile("ZELVORA.INI", IniText({{c.section, c.line}}));
  const auto raised = RaisedBy([] { InitINI(); });
  // Without a throw there is no title, kind or text worth comparing, so the test stops here.
  ASSERT_TRUE(raised.thrown);
  EXPECT_EQ(raised.title, "InitINI");
  EXPECT_EQ(raised.kind, MsgKind::Warning);
  EXPECT_EQ(raised.text, c.message + Ini());
}

// One line is enough for each refusal because the rest of the file is at its defaults. The address
// cases rely on this: choosing the interface alone leaves its address blank, and that blank is
// what gets refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, InitINIFatal,
    ::testing::Values(
        RangeCase{"Software", "LogWindowInterval=0.05",
                  "Log Window Timer Interval out of range in "},
        RangeCase{"Software", "LogWindowInterval=10.01",
                  "Log Window Timer Interval out of range in "},
        RangeCase{"Hardware", "InterfaceType=9", "Interface Type out of range in "},
        RangeCase{"Hardware", "NumberOfFixedSpecs=10",
                  "Number Of Fixed Spectrometers out of range in "},
        RangeCase{"Hardware", "NumberOfTunableSpecs=7",
                  "Number Of Tunable Spectrometers out of range in "},
        RangeCase{"Hardware", "NumberOfStageMotors=1", "Number Of Stage Motors out of range in "},
        RangeCase{"Hardware", "CounterTimerType=2", "Counter-Timer Type is out of range in "},
        RangeCase{"Hardware", "CounterTimerbeamChannel=-1",
                  "Counter-Timer Beam Channel is out of range in "},
        RangeCase{"Hardware", "EDSInterfaceType=2",
                  "EDS IP address (TCP/IP interface) is blank in "},
        RangeCase{"Hardware", "InterfaceType=2", "WDS IP address (TCP/IP interface) is blank in "},
        RangeCase{"Hardware", "InterfaceType=7",
                  "Rlogin IP address (Rlogin interface) is blank in "},
        RangeCase{"Image", "ImageInterfaceADRange=bipolar10",
                  "Image Interface A/D Range String is not unipolar5 or bipolar5 in "},
        RangeCase{"Faraday", "FaradayStagePositionsT=90.5",
                  "Faraday Cup T (tilt) Stage Position out of range in "},
        RangeCase{"Faraday", "FaradayStagePositionsR=-1",
                  "Faraday Cup R (rotation) Stage Position out of range in "},
        // Without a HandShaking key the default 1 applies, which TRACOR refuses.
        RangeCase{"Hardware", "InterfaceType=4",
                  "TRACOR interface requires no serial port handshaking in "}),
    RangeName);

// Keys read or tested only under a condition on an earlier key.
TEST_F(InitINITest, ConditionalKeysAreCheckedOnlyWhenTheirConditionHolds) {
  // Several accepted cases hold a value that is refused elsewhere in the table, such as
  // SX50nPacing=0 without interface 6; they pass only because the condition is off. The order of
  // the checks shows as well: the case with 12 channels has to give a board count that passes,
  // here 8, or the message about the boards would come first.
  const struct {
    std::vector<std::pair<std::string, std::string>> lines;
    std::string message;  // "" when accepted
  } cases[] = {
      // The PHA boards are read for interface 1 and tested when the group is present.
      {{{"Hardware", "InterfaceType=1"}}, ""},
      {{{"Hardware", "InterfaceType=1"}, {"PHA", "PHAGainBiasPresent=1"}},
       "PHA Gain/Bias Number of Boards is out of range in "},
      {{{"Hardware", "InterfaceType=1"},
        {"PHA", "PHAGainBiasPresent=1"},
        {"PHA", "PHAGainBiasNumberofBoards=8"},
        {"PHA", "PHAGainBiasNumberofChannels=12"}},
       "PHA Gain/Bias Number of Channels is out of range (must be 8 or 16) in "},
      {{{"Hardware", "InterfaceType=1"},
        {"PHA", "PHAGainBiasPresent=1"},
        {"PHA", "PHAGainBiasNumberofBoards=1"},
        {"PHA", "PHAGainBiasNumberofChannels=16"}},
       ""},
      {{{"PHA", "PHAGainBiasPresent=1"}}, ""},
      // The column condition keys are read only when it is present.
      {{{"Hardware", "ColumnConditionMethod=5"}}, ""},
      {{{"Hardware", "ColumnConditionPresent=1"}, {"Hardware", "ColumnConditionMethod=2"}},
       "Column Condition Method out of range in "},
      {{{"Hardware", "ColumnConditionPresent=1"},
        {"Hardware", "ColumnConditionString=" + std::string(65, 'x')}},
       "Column Condition String is too long in "},
      {{{"Hardware", "DetectorModeType=1"}}, ""},
      {{{"Hardware", "DetectorModePresent=1"}, {"Hardware", "DetectorModeType=1"}},
       "Detector Mode Type out of range in "},
      // The SX50 board type is tested only for interface 6.
      {{{"Hardware", "SX50nPacing=0"}}, ""},
      {{{"Hardware", "InterfaceType=6"}, {"Hardware", "SX50nPacing=0"}},
       "SX50 nPacing is out of range in "},
      {{{"Hardware", "CounterTimerDeviceName=" + std::string(129, 'c')}},
       "Counter-Timer device name is empty or too long in "},
  };
  for (const auto& c : cases) {
    // The cases share one test body, so the fixture's reset happens only once; without this one a
    // case could start from settings left by the case before it.
    Settings() = SettingsState{};
    WriteFile("ZELVORA.INI", IniText(c.lines));
    const auto raised = RaisedBy([] { InitINI(); });
    // The raised text is empty when nothing is thrown, so one comparison covers accepted and
    // refused cases. The last line of the case is printed because it is usually the one under
    // test.
    EXPECT_EQ(raised.text, c.message.empty() ? "" : c.message + Ini()) << c.lines.back().second;
  }
}

// The comma-separated names go to consecutive entries in file order, starting at 1.
TEST_F(InitINITest, TheCounterTimerDeviceNamesAreSplitAtCommas) {
  Read({{"Hardware", "CounterTimerDeviceName=Counter1,Counter2"}});
  EXPECT_EQ(Settings().CounterTimerDeviceNames[1], "Counter1");
  EXPECT_EQ(Settings().CounterTimerDeviceNames[2], "Counter2");
}

TEST_F(InitINITest, MoreThanNineSpectrometersEndTheStartUp) {
  // Neither count is refused on its own, as the single limits turn away 10 fixed and 7 tunable
  // spectrometers. Only the sum, 4 + 6 = 10, goes past nine.
  WriteFile("ZELVORA.INI", IniText({{"Hardware", "NumberOfFixedSpecs=4"},
                                    {"Hardware", "NumberOfTunableSpecs=6"}}));
  EXPECT_EQ(RaisedBy([] { InitINI(); }).text, "Too many total spectrometers defined in " + Ini());
}

TEST_F(InitINITest, TheUserDataDirectoryMustExistAndLosesItsTrailingSlash) {
  Read({{"Software", "UserDataDirectory=" + ProgramPath() + "UserData/"}});
  EXPECT_EQ(Settings().UserDataDirectory, ProgramPath() + "UserData");

  // SetUp makes UserData but not this folder, so the path is well formed and fails only because
  // nothing is there.
  const std::string missing = ProgramPath() + "Nowhere";
  WriteFile("ZELVORA.INI", IniText({{"Software", "UserDataDirectory=" + missing}}));
  EXPECT_EQ(RaisedBy([] { InitINI(); }).text,
            "User Data Directory " + missing + " is invalid in " + Ini());
}

// No settings file is written in this test, so InitINI meets a folder without one. The refusal is
// thrown; the defaults do not stand in for a missing file.
TEST_F(InitINITest, AMissingSettingsFileEndsTheStartUp) {
  const auto raised = RaisedBy([] { InitINI(); });
  EXPECT_EQ(raised.title, "InitINI");
  EXPECT_EQ(raised.text, "Unable to open file " + Ini());
}

TEST_F(InitINITest, ValuesTooLargeForTheirTypeAreOverflowErrorsNamingKeyValueAndFile) {
  // 40000 does not fit a 16-bit integer, whose largest value is 32767. The conversion fails before
  // a range check can replace the value by its default, so the result is a thrown error that
  // quotes the line, not a warning box.
  WriteFile("ZELVORA.INI", IniText({{"Hardware", "JoyStickXDeadBand=40000"}}));
  auto raised = RaisedBy([] { InitINI(); });
  EXPECT_EQ(raised.title, "InitINI");
  EXPECT_EQ(raised.kind, MsgKind::Error);
  EXPECT_EQ(raised.text, "Overflow: JoyStickXDeadBand=40000 in " + Ini());

  // 1E39 fits a 64-bit number but not a 32-bit one, which ends near 3.4E38, so the overflow is
  // judged by the type of the setting.
  WriteFile("ZELVORA.INI", IniText({{"General", "KiloVolts=1E39"}}));
  raised = RaisedBy([] { InitINI(); });
  EXPECT_EQ(raised.title, "InitINI");
  EXPECT_EQ(raised.text, "Overflow: KiloVolts=1E39 in " + Ini());
}

// Under a decimal comma the settings read as under "C": the default "0.5"
// and a written "0.5" are half a second (a read that stopped at the point
// gave 0 and ended the start-up), a fraction keeps its digits, and a value
// beyond any type is the overflow, not the 1 before its point.
TEST_F(InitINITest, NumbersReadTheSameUnderADecimalComma) {
  const test::CommaLocaleScope locale;
  // If the locale could not be set, the numbers would be read under a decimal point and the checks
  // below would prove nothing, so the test stops here.
  ASSERT_TRUE(locale.Ok());
  Read({});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_FLOAT_EQ(Settings().LogWindowInterval, 0.5f);
  EXPECT_FLOAT_EQ(Settings().QuickscanCountTime, 0.5f);

  Read({{"Software", "LogWindowInterval=0.5"},
        {"General", "BeamCurrent=12.75"},
        {"General", "Takeoff=52.5"},
        {"Hardware", "BeamCurrentTolerance=2.5E-2"}});
  EXPECT_TRUE(ui.boxes.empty());
  // Exact comparison is meant here: the text has to give the very 32-bit value the compiler gives
  // for the same literal, so a digit lost after the point shows up.
  EXPECT_EQ(Settings().LogWindowInterval, 0.5f);
  EXPECT_EQ(Settings().DefaultBeamCurrent, 12.75f);
  EXPECT_EQ(Settings().DefaultTakeOff, 52.5f);
  EXPECT_EQ(Settings().BeamCurrentTolerance, 0.025f);

  // A read that stopped at the point would give 1, which lies within 1 to 100 and would be
  // accepted without a word. Only reading the whole number brings out the overflow.
  WriteFile("ZELVORA.INI", IniText({{"General", "KiloVolts=1.5e999"}}));
  const auto raised = RaisedBy([] { InitINI(); });
  EXPECT_EQ(raised.title, "InitINI");
  EXPECT_EQ(raised.text, "Overflow: KiloVolts=1.5e999 in " + Ini());
}

// Method 2 is within the range of the key, so the ordinary range check lets it through. A separate
// check finds that the hardware is not there, warns and goes back to 1 without ending the
// start-up.
TEST_F(InitINITest, RomPeakingAsDefaultWithoutTheHardwareFallsBackToMethodOne) {
  Read({{"General", "PeakCenterMethod=2"}});
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "ROM Peaking was specified as the default peak center method, however ROM Peaking is "
            "not available in " +
                Ini());
  EXPECT_EQ(Settings().PeakCenterMethod, 1);
}

TEST_F(InitINITest, TheRloginPasswordNeverReachesALogOrAMessage) {
  const std::string secret = "s3cret-Pa55";
  // KiloVolts=0 is out of range on purpose: it makes InitINI show a message while a password is in
  // the file, so there is text to search.
  Read({{"Hardware", "InterfaceType=7"},
        {"Hardware", "Rlogin_IPAddress=10.0.0.2"},
        {"Hardware", "Rlogin_Login=probe"},
        {"Hardware", "Rlogin_Password=" + secret},
        {"General", "KiloVolts=0"}});
  // The password must have been read and stored, or its absence from the messages below would mean
  // nothing.
  EXPECT_EQ(Settings().Rlogin_Password, secret);
  // A failure later in the file must not show it either.
  WriteFile("ZELVORA.INI", IniText({{"Hardware", "InterfaceType=7"},
                                    {"Hardware", "Rlogin_IPAddress=10.0.0.2"},
                                    {"Hardware", "Rlogin_Login=probe"},
                                    {"Hardware", "Rlogin_Password=" + secret},
                                    {"Hardware", "JoyStickXDeadBand=99999"}}));
  // The dead band overflows, and overflow errors quote the key and value they fail on, which makes
  // this the kind of message where file content does appear. A result of npos means the password
  // was not found in the text.
  const auto raised = RaisedBy([] { InitINI(); });
  EXPECT_EQ(raised.text.find(secret), std::string::npos);
  for (const auto& box : ui.boxes) EXPECT_EQ(box.text.find(secret), std::string::npos);
  EXPECT_EQ(LogText().find(secret), std::string::npos);
}

TEST_F(InitINITest, AFailedReReadLeavesThePreviousSettingsInForce) {
  Read({{"General", "Title=First run"}, {"Software", "ExtendedFormat=0"}});
  // The file is edited: a new value early on, a fatal one further down.
  WriteFile("ZELVORA.INI", IniText({{"General", "Title=Second"},
                                    {"Software", "ExtendedFormat=1"},
                                    {"Hardware", "NumberOfStageMotors=1"}}));
  // Title and ExtendedFormat are valid and stand above the stage motor count that ends the read.
  // Both still hold their old values afterwards, so new values take effect only when the whole
  // read succeeds, and a caller that catches the error is not left with a mixture.
  EXPECT_TRUE(RaisedBy([] { InitINI(); }).thrown);
  EXPECT_EQ(Settings().Title, "First run");
  EXPECT_EQ(Settings().ExtendedFormat, kFalse);

  // Once the file is mended, the new values apply at once.
  Read({{"General", "Title="}, {"Software", "ExtendedFormat=1"}});
  EXPECT_EQ(Settings().ExtendedFormat, kTrue);
  // A key present but empty keeps the value of the previous read.
  EXPECT_EQ(Settings().Title, "First run");
}

TEST_F(InitINITest, StageBitMapsAreCheckedByName) {
  // An empty file will do, because the checks here look at the name and at whether the file
  // exists, not at what is in it.
  WriteFile("STAGE.WMF", "");
  const std::vector<std::pair<std::string, std::string>> maps = {
      {"Standards", "StageBitMapCount=1"},    {"Standards", "StageBitMapFile=STAGE.WMF"},
      {"Standards", "StageBitMapXmin=-1000"}, {"Standards", "StageBitMapXmax=1000"},
      {"Standards", "StageBitMapYmin=-500"},  {"Standards", "StageBitMapYmax=500"}};
  Read(maps);
  EXPECT_EQ(Settings().StageBitMapFiles[1], "STAGE.WMF");
  EXPECT_FLOAT_EQ(Settings().StageBitMapYmax[1], 500);

  auto broken = maps;
  // Entry 5 is the Ymax line. Setting it to -500 makes it equal to Ymin, which leaves the map
  // without height, while the X limits stay different.
  broken[5].second = "StageBitMapYmax=-500";
  WriteFile("ZELVORA.INI", IniText(broken));
  EXPECT_EQ(RaisedBy([] { InitINI(); }).text,
            "Stage Bit Map  1 X or Y min and max values are equal for STAGE.WMF in " + Ini());

  // Starts again from the good list so that the equal Y limits do not raise their own message
  // instead. Entry 1 is the file name.
  broken = maps;
  broken[1].second = "StageBitMapFile=OTHER.WMF";
  WriteFile("ZELVORA.INI", IniText(broken));
  EXPECT_EQ(RaisedBy([] { InitINI(); }).text,
            "Stage Bit Map File OTHER.WMF in " + Ini() + " was not found");

  // OTHER.WMF from the step before is overwritten. STAGE.BMP does not exist either, yet the
  // message is about the extension, so the extension is tested before the file is looked for.
  broken[1].second = "StageBitMapFile=STAGE.BMP";
  WriteFile("ZELVORA.INI", IniText(broken));
  EXPECT_EQ(RaisedBy([] { InitINI(); }).text,
            "Stage Bit Map File STAGE.BMP in " + Ini() + " is not a Windows MetaFile (.WMF)");
}

// The number in the key picks the entry, not the order in the file: STDPOS1 and stdpos99 follow
// each other, but the second goes to entry 99 and entry 2 stays empty.
TEST_F(InitINITest, StandardPositionKeysFillTheirOwnEntries) {
  Read({{"Standards", "STDPOS1=a"}, {"Standards", "stdpos99=z"}});
  EXPECT_EQ(Settings().StandardPositions[1], "a");
  EXPECT_EQ(Settings().StandardPositions[2], "");
  EXPECT_EQ(Settings().StandardPositions[99], "z");
}

TEST_F(InitINITest, LongTextsAreCutBeforeACharacterThatWouldNotFitWhole) {
  // 253 letters and two "é" (2 bytes each): 254 bytes end in the middle of
  // the first "é", which is left out whole.
  const std::string value = std::string(253, 'p') + "\xc3\xa9\xc3\xa9";
  // Emptied so that the searches below see only what this read logs.
  Log().LogBuffer.clear();
  Read({{"Standards", "STDPOS1=" + value}, {"Standards", "STDPOS2=" + std::string(254, 'q')}});
  EXPECT_EQ(Settings().StandardPositions[1], std::string(253, 'p'));
  // 254 bytes is exactly the limit, so this value is kept whole and must not be named in the log.
  // The value above has 253 + 2 + 2 = 257 bytes; its first two-byte letter would end at byte 255,
  // so the cut falls at 253.
  EXPECT_EQ(Settings().StandardPositions[2], std::string(254, 'q'));
  const std::string& log = Log().LogBuffer;
  EXPECT_NE(log.find("Warning: the value of STDPOS1 in " + Ini() +
                     " is longer than 254 bytes; only its first 253 are used"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("STDPOS2"), std::string::npos) << log;  // it fits
  WriteFile("OTHER.INI", "[Paths]\r\nViewer = " + value + "\r\n");
  // InitGetINIData cuts at the same place as InitINI, so a text comes out alike whichever way it
  // is read.
  EXPECT_EQ(InitGetINIData(PathOf("OTHER.INI"), "Paths", "Viewer", ""), std::string(253, 'p'));
}

TEST_F(InitINITest, AnyKeyOfAnyFileCanBeReadWithItsDefault) {
  // The value is trimmed and then loses its surrounding quotes, leaving the blank between the
  // words. The default "x" stands in for a missing key only; a missing file is raised as an error
  // even though a default is given.
  WriteFile("OTHER.INI", "[Paths]\r\nViewer = \"my viewer\" \r\n");
  EXPECT_EQ(InitGetINIData(PathOf("OTHER.INI"), "paths", "VIEWER", "x"), "my viewer");
  EXPECT_EQ(InitGetINIData(PathOf("OTHER.INI"), "Paths", "Missing", "x"), "x");
  const auto raised = RaisedBy([&] { InitGetINIData(PathOf("NONE.INI"), "Paths", "Viewer", ""); });
  EXPECT_EQ(raised.title, "InitGetINIData");
  EXPECT_EQ(raised.text, "Unable to open file " + PathOf("NONE.INI"));
}

// "[A]" and "[a]" count as one section in two parts. K is found in the first part and gives 1, not
// 3; j is only in the second part, so the search has to go on past the first. A line without "="
// is passed over, and a missing section gives nullopt, which a caller can tell from an empty
// value.
TEST(IniFile, ASectionThatAppearsTwiceIsSearchedInFileOrder) {
  const IniFile ini("[A]\nk=1\n[B]\nk=2\n[a]\nk=3\nj=4\nnot a key line\n");
  EXPECT_EQ(ini.Get("a", "K"), "1");
  EXPECT_EQ(ini.Get("A", "j"), "4");
  EXPECT_EQ(ini.Get("B", "k"), "2");
  EXPECT_EQ(ini.Get("C", "k"), std::nullopt);
}

// The list splitters of list-valued settings.
TEST(InitParseString, StopsAfterCountItemsAndLeavesLaterEntriesAlone) {
  Array1<std::string, 3> list;
  // The filler marks entries the splitter did not write. With a count of 2 the third item, c, is
  // dropped and entry 3 keeps its mark.
  list.Fill("old");
  InitParseStringToString("a,b,c", 2, list);
  EXPECT_EQ(list[1], "a");
  EXPECT_EQ(list[2], "b");
  EXPECT_EQ(list[3], "old");

  list.Fill("old");
  // The text runs out before the count of 3 is reached, so entry 3 is left as it was and not
  // emptied.
  InitParseStringToString(" a , b", 3, list);  // items are not trimmed
  EXPECT_EQ(list[1], " a ");
  EXPECT_EQ(list[2], " b");
  EXPECT_EQ(list[3], "old");

  Array1<float, 2> numbers;
  numbers.Fill(7);
  // A trailing comma opens one more, empty item. It is converted to 0 and overwrites the 7, unlike
  // an entry for which the text has no item at all.
  InitParseStringToReal("1.5,", 2, numbers);
  EXPECT_FLOAT_EQ(numbers[1], 1.5f);
  EXPECT_FLOAT_EQ(numbers[2], 0);
}

TEST(InitParseString, RefusesAnEmptyTextFirstThenACountBelowOne) {
  Array1<std::string, 2> list;
  // Both arguments are bad here, and the message about the text wins. The next call mends the
  // text, which lets the check of the count speak.
  auto raised = RaisedBy([&] { InitParseStringToString("", 0, list); });
  EXPECT_EQ(raised.title, "InitParseStringToString");
  EXPECT_EQ(raised.text, "Empty string");
  raised = RaisedBy([&] { InitParseStringToString("a", 0, list); });
  EXPECT_EQ(raised.text, "Array count is less than one");
  Array1<float, 2> numbers;
  raised = RaisedBy([&] { InitParseStringToReal("", 1, numbers); });
  EXPECT_EQ(raised.title, "InitParseStringToReal");
}

TEST(LeadingNumber, ConvertsTheNumericPrefixUnderADecimalCommaToo) {
  const test::CommaLocaleScope locale;
  ASSERT_TRUE(locale.Ok());
  EXPECT_EQ(LeadingNumber("0.5"), 0.5);
  // Blanks are dropped before the number is read, so this is "12.25x" and the reading ends at the
  // x. Further down, D marks an exponent just as E does: "2.5D-3" is 0.0025.
  EXPECT_EQ(LeadingNumber(" 1 2.2 5x"), 12.25);
  EXPECT_EQ(LeadingNumber("1,5"), 1.0);  // the comma ends the number
  EXPECT_EQ(LeadingNumber("2.5D-3"), 0.0025);
  EXPECT_THROW(LeadingNumber("1.5e999"), OrvaneError);
}

// Text without a leading number gives 0 rather than an error, so a caller cannot tell "abc" from
// "0". An exponent letter without digits is ignored, which makes "2e" 2, while "1.5e3x" takes the
// exponent and stops at the x.
TEST(LeadingNumber, ConvertsTheNumericPrefixIgnoringBlanks) {
  EXPECT_DOUBLE_EQ(LeadingNumber("12abc"), 12);
  EXPECT_DOUBLE_EQ(LeadingNumber("abc"), 0);
  EXPECT_DOUBLE_EQ(LeadingNumber(" 1 5"), 15);
  EXPECT_DOUBLE_EQ(LeadingNumber("-.5"), -0.5);
  EXPECT_DOUBLE_EQ(LeadingNumber("1.5e3x"), 1500);
  EXPECT_DOUBLE_EQ(LeadingNumber("2e"), 2);
  EXPECT_EQ(LeadingInteger("  -12x"), -12);
  EXPECT_EQ(LeadingInteger("x12"), 0);
}

}  // namespace
}  // namespace orvane
