// The start-up sequence on a program folder made from the shipped files.

#include "startup/startup.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/service_settings.h"
#include "config_fixture.h"

namespace orvane {
namespace {

using test::RaisedBy;

constexpr const char* kRequired[] = {"STANDARD.MDB", "XLINE.DAT",  "XEDGE.DAT",  "XFLUR.DAT",
                                     "ABSORB.DAT",   "EMPMAC.DAT", "EMPAPF.DAT", "LINEMU.DAT",
                                     "CITZMU.DAT",   "EMPFAC.DAT", "EMPPHA.DAT"};

// A fresh installation: the shipped settings and configuration files, empty
// stand-ins for the data files other parts of the program read, and no
// UserData folder, CHARGES.DAT or DETECTORS.DAT yet.
class FreshProgramFolder : public test::ProgramFolder {
 protected:
  void SetUp() override {
    ProgramFolder::SetUp();
    for (const char* name :
         {"ZELVORA.INI", "CRYSTALS.DAT", "ELEMENTS.DAT", "MOTORS.DAT", "SCALERS.DAT"})
      test::fs::copy_file(test::kShippedData + "/" + name, PathOf(name));
    for (const char* name : kRequired) WriteFile(name, "");
    Settings() = SettingsState{};
    Startup() = StartupState{};
    Log().DebugMode = kFalse;
  }
  void TearDown() override {
    if (IsSet(Log().SaveToDiskLog)) IOCloseOUTFile();
    ProgramFolder::TearDown();
  }
  bool Exists(const std::string& name) const { return test::fs::exists(PathOf(name)); }
};

TEST_F(FreshProgramFolder, StartsAndWritesTheMissingDefaults) {
  ASSERT_TRUE(StartUpProgram(PathOf("orvane"))) << (ui.boxes.empty() ? "" : ui.boxes[0].text);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(test::fs::is_directory(dir / "UserData"));
  ASSERT_TRUE(Exists("CHARGES.DAT"));
  ASSERT_TRUE(Exists("DETECTORS.DAT"));
  // The defaults were read back: charges from the oxides, detector labels
  // from the scalers.
  EXPECT_FLOAT_EQ(Tables().AtomicCharges[14], 4);
  EXPECT_EQ(Instrument().ScalLabels[5], "Spec5");
  EXPECT_EQ(Instrument().DetSlitSizeCounts[5], 0);
  // A second reading of the written default gives no error either.
  FreeFormatReader in = FreeFormatReader::Open(PathOf("DETECTORS.DAT"));
  EXPECT_FALSE(RaisedBy([&] { InitDetectors(in); }).thrown);

  EXPECT_EQ(Settings().NumberOfTunableSpecs, 5);
  EXPECT_EQ(Services().ProgramPath, ProgramPath());
  EXPECT_EQ(Files().ProgramName, "Orvane");
  EXPECT_EQ(Files().MACFilePath, PathOf("CITZMU.DAT"));
  EXPECT_EQ(Services().UserDataDirectory, PathOf("UserData"));
  const std::string log = LogText();
  EXPECT_NE(log.find("Welcome to orvane, Zelvora NT/2000 (32 bit, Meridal Edition) v.  6.09\n\n\n"
                     "Press the F1 key in any window for context sensitive help\n\n"),
            std::string::npos)
      << log;
}

TEST_F(FreshProgramFolder, TheGreetingIsWrittenOncePerRun) {
  ASSERT_TRUE(StartUpProgram(PathOf("orvane")));
  ASSERT_TRUE(RestartAfterClose());
  const std::string log = LogText();
  EXPECT_EQ(log.find("Welcome to"), log.rfind("Welcome to"));
}

TEST_F(FreshProgramFolder, ThePeakCalibrationFilesAreReadWhenTheSettingIsOn) {
  // One block per tunable spectrometer and crystal (3, 2, 2, 2, 2 crystals):
  // spectrometer, crystal, points, the points, spectrometer again, three
  // coefficients. The third block names the wrong crystal.
  const char* crystals[] = {"TAP", "LDE1", "LDE3", "LIF", "PET", "PET",
                            "LIF", "LIF",  "PET",  "TAP", "LDE2"};
  const int spectrometers[] = {1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
  std::string text;
  for (int b = 0; b < 11; ++b) {
    const std::string name = b == 2 ? "PET" : crystals[b];
    const std::string sp = std::to_string(spectrometers[b]);
    text += sp + " \"" + name + "\" 1 \"Si\" \"ka\" 27000.5 27001 1 " + sp + " " +
            std::to_string(b + 1) + " 0.5 -0.25\r\n";
  }
  WriteFile("ZELVORA-KA.CAL", text);
  std::string ini = ReadFile("ZELVORA.INI");
  ini.replace(ini.find("UseMultiplePeakCalibrationOffset=0"), 34,
              "UseMultiplePeakCalibrationOffset=1");
  WriteFile("ZELVORA.INI", ini);
  ASSERT_TRUE(StartUpProgram(PathOf("orvane"))) << (ui.boxes.empty() ? "" : ui.boxes[0].text);
  const InstrumentState& t = Instrument();
  EXPECT_FLOAT_EQ(t.CoeCoefficient1[0](1, 1), 1);
  EXPECT_FLOAT_EQ(t.CoeCoefficient1[0](2, 1), 2);
  EXPECT_FLOAT_EQ(t.CoeCoefficient1[0](3, 1), 0);  // wrong crystal: uncalibrated
  EXPECT_FLOAT_EQ(t.CoeCoefficient3[0](3, 1), 0);
  EXPECT_FLOAT_EQ(t.CoeCoefficient1[0](1, 2), 4);  // later blocks are not shifted
  EXPECT_FLOAT_EQ(t.CoeCoefficient2[0](2, 5), 0.5f);
  EXPECT_FLOAT_EQ(t.CoeCoefficient3[0](2, 5), -0.25f);
  EXPECT_FLOAT_EQ(t.CoeCoefficient1[1](1, 1), 0);  // no ZELVORA-KB.CAL

  // A block with more than five points is a read error of the block reader.
  WriteFile("ZELVORA-KA.CAL", "1 \"TAP\" 6\r\n");
  EXPECT_FALSE(RestartAfterClose());
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "WaveCalibrateReadWrite2");
  EXPECT_EQ(ui.boxes[0].text,
            "Subscript out of range in " + PathOf("ZELVORA-KA.CAL") + " on line  1");
}

TEST_F(FreshProgramFolder, AMissingDataFileStopsTheStartUpNamingIt) {
  test::fs::remove(PathOf("EMPPHA.DAT"));
  EXPECT_FALSE(StartUpProgram(PathOf("orvane")));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "InitCheckFiles");
  EXPECT_EQ(ui.boxes[0].kind, MsgKind::Warning);
  EXPECT_EQ(ui.boxes[0].text, "The " + PathOf("EMPPHA.DAT") + " file was not found");
}

TEST_F(FreshProgramFolder, AFatalErrorIsAlsoWrittenToTheGivenStreamWithTheRebuildHint) {
  test::fs::remove(PathOf("XLINE.DAT"));
  std::ostringstream fatal;
  EXPECT_FALSE(StartUpProgram(PathOf("orvane"), &fatal));
  ASSERT_EQ(ui.boxes.size(), 1u);  // the box is shown as well
  std::string folder = ProgramPath();
  folder.pop_back();
  EXPECT_EQ(fatal.str(), "orvane: start-up failed: InitCheckFiles: The " + PathOf("XLINE.DAT") +
                             " file was not found\nThe program folder " + folder +
                             " is incomplete or damaged; rebuild it (cmake --build <build "
                             "folder>, or scripts/run) and start again.\n");

  // A program folder inside a build folder names it.
  const test::fs::path build = dir / "build";
  test::fs::create_directories(build / "program");
  WriteFile("build/CMakeCache.txt", "");
  for (const auto& entry : test::fs::directory_iterator(dir))
    if (entry.is_regular_file())
      test::fs::copy_file(entry.path(), build / "program" / entry.path().filename());
  std::ostringstream named;
  Startup() = StartupState{};
  EXPECT_FALSE(StartUpProgram((build / "program" / "orvane").string(), &named));
  EXPECT_NE(named.str().find("rebuild it (cmake --build " + build.string() + ", or scripts/run)"),
            std::string::npos)
      << named.str();

  // A start that succeeds writes nothing there.
  WriteFile("XLINE.DAT", "");
  std::ostringstream quiet;
  Startup() = StartupState{};
  EXPECT_TRUE(StartUpProgram(PathOf("orvane"), &quiet));
  EXPECT_EQ(quiet.str(), "");
}

// A value of the settings file that ends the start-up is the user's to
// correct: the hint names the file, not a damaged program folder. A missing
// settings file is the program folder's fault again.
TEST_F(FreshProgramFolder, ASettingThatEndsTheStartUpIsToBeCorrectedNotRebuilt) {
  WriteFile("ZELVORA.INI", "[Software]\r\nLogWindowInterval=0.05\r\n");
  std::ostringstream fatal;
  EXPECT_FALSE(StartUpProgram(PathOf("orvane"), &fatal));
  EXPECT_EQ(fatal.str(),
            "orvane: start-up failed: InitINI: Log Window Timer Interval out of range in " +
                PathOf("ZELVORA.INI") + "\nCorrect the setting in " + PathOf("ZELVORA.INI") +
                " and start again.\n");

  test::fs::remove(PathOf("ZELVORA.INI"));
  std::ostringstream missing;
  Startup() = StartupState{};
  EXPECT_FALSE(StartUpProgram(PathOf("orvane"), &missing));
  EXPECT_NE(missing.str().find("Unable to open file " + PathOf("ZELVORA.INI")), std::string::npos)
      << missing.str();
  EXPECT_NE(missing.str().find("is incomplete or damaged; rebuild it"), std::string::npos)
      << missing.str();
}

TEST_F(FreshProgramFolder, TheFirstRunCopiesTheSampleFilesThatExistAndLogsTheOthers) {
  WriteFile("GRIDMIN.DAT", "grid");
  WriteFile("MODAL.DAT", "modal");
  ASSERT_TRUE(StartUpProgram(PathOf("orvane")));
  EXPECT_EQ(ReadFile("UserData/GRIDMIN.DAT"), "grid");
  EXPECT_EQ(ReadFile("UserData/MODAL.DAT"), "modal");
  EXPECT_FALSE(Exists("UserData/JEOLOX.MDB"));  // optional and absent: silent
  // The missing ones are named together in one line, in the order they
  // are copied; the optional ones are not among them.
  const std::string log = LogText();
  EXPECT_NE(log.find("Warning- Sample files not found in " + ProgramPath() + " and not copied to " +
                     PathOf("UserData") +
                     ": BRIMSEL.DAT, NISTBIN.DAT, POUCHOU.DAT, AUAGCU2.DAT, NISTBINA20.DAT, "
                     "NISTBINZ10.DAT, POUCHOUA20.DAT, POUCHOUZ10.DAT, DHZ.DAT, SRM.DAT, ORE.DAT\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Warning-"), log.rfind("Warning-"));
  EXPECT_EQ(log.find("JEOLOX.MDB"), std::string::npos);

  // Once the folder exists nothing is copied into it again.
  WriteFile("ORE.DAT", "ore");
  Startup() = StartupState{};
  ASSERT_TRUE(StartUpProgram(PathOf("orvane")));
  EXPECT_FALSE(Exists("UserData/ORE.DAT"));
}

TEST_F(FreshProgramFolder, AFatalErrorReachesTheDiskLogBeforeTheProgramEnds) {
  std::string ini = ReadFile("ZELVORA.INI");
  ini.replace(ini.find("DebugMode=0"), 11, "DebugMode=1");
  WriteFile("ZELVORA.INI", ini);
  WriteFile("SCALERS.DAT", test::ApplyChanges(ReadFile("SCALERS.DAT"), {{4, 1, "5"}}));
  EXPECT_FALSE(StartUpProgram(PathOf("orvane")));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "InitScalers");
  IOCloseOUTFile();
  // The debug echo of the motors, buffered before the failure, is on disk.
  const std::string disk = ReadFile("orvane.OUT");
  EXPECT_NE(disk.find("Motors Configuration Information:"), std::string::npos) << disk;
  EXPECT_NE(disk.find("Low Limits"), std::string::npos);
}

TEST_F(FreshProgramFolder, TheFaradayCupMustLieWithinTheStageTravel) {
  std::string ini = ReadFile("ZELVORA.INI");
  ini.replace(ini.find("FaradayStagePresent=0"), 21, "FaradayStagePresent=1");
  ini.replace(ini.find("FaradayStagePositionsY=0.0"), 26, "FaradayStagePositionsY=25001");
  // The stage has no W axis: its position is not tested.
  ini.replace(ini.find("FaradayStagePositionsW=0.0"), 26, "FaradayStagePositionsW=1E6");
  WriteFile("ZELVORA.INI", ini);
  EXPECT_FALSE(StartUpProgram(PathOf("orvane")));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "InitData");
  EXPECT_EQ(ui.boxes[0].text,
            "Faraday Cup Y Stage Position out of range in " + PathOf("ZELVORA.INI"));

  ui.boxes.clear();
  ini.replace(ini.find("FaradayStagePositionsY=25001"), 28, "FaradayStagePositionsY=25000");
  WriteFile("ZELVORA.INI", ini);
  EXPECT_TRUE(RestartAfterClose()) << (ui.boxes.empty() ? "" : ui.boxes[0].text);
}

TEST_F(FreshProgramFolder, AFailedRestartAfterCloseKeepsThePreviousSettings) {
  ASSERT_TRUE(StartUpProgram(PathOf("orvane")));
  std::string ini = ReadFile("ZELVORA.INI");
  ini.replace(ini.find("KiloVolts=15"), 12, "KiloVolts=20");
  ini.replace(ini.find("NumberOfStageMotors=3"), 21, "NumberOfStageMotors=1");
  WriteFile("ZELVORA.INI", ini);
  EXPECT_FALSE(RestartAfterClose());
  EXPECT_EQ(ui.boxes.at(0).text, "Number Of Stage Motors out of range in " + PathOf("ZELVORA.INI"));
  EXPECT_FLOAT_EQ(Settings().DefaultKiloVolts, 15);
  EXPECT_EQ(Settings().NumberOfStageMotors, 3);
}

// The run lists and the MAN drift arrays are emptied before the
// configuration files are read, the run options set after them (they take
// the spectrometer counts).
TEST_F(FreshProgramFolder, TheHooksOfTheLayersAboveRunInTheirPlace) {
  static std::vector<std::string> calls;
  calls.clear();
  Tables().CrystalListNames.Fill("");
  SetInitDataHooks({[] { calls.push_back("lists " + Tables().CrystalListNames[1]); },
                    [] { calls.push_back("options " + Tables().CrystalListNames[1]); },
                    [] { calls.push_back("MAN drift " + Tables().CrystalListNames[1]); }});
  ASSERT_TRUE(StartUpProgram(PathOf("orvane")));
  ASSERT_TRUE(RestartAfterClose());
  SetInitDataHooks({});
  const std::vector<std::string> once = {"lists ", "MAN drift ", "options LIF"};
  const std::vector<std::string> closing = {"lists LIF", "MAN drift LIF", "options LIF"};
  std::vector<std::string> both = once;
  both.insert(both.end(), closing.begin(), closing.end());
  EXPECT_EQ(calls, both);
}

TEST(InitRealTime, ResetsEveryReadingAndTheFourFlagsInTheirPattern) {
  RealTimeState& r = RealTime();
  r.RealTimeSpecReadings1.Fill(5);
  r.RealTimeSpecReadings2.Fill(-3);
  r.RealTimeSpecFlags.Fill(kFalse);
  r.RealTimeValues.Fill(7);
  r.RealTimeFlags.Fill(3);
  InitRealTime();
  for (int spec = 1; spec <= MAXSPEC; ++spec) {
    EXPECT_EQ(r.RealTimeSpecReadings1[spec], 0) << spec;
    EXPECT_EQ(r.RealTimeSpecReadings2[spec], 0) << spec;
    EXPECT_EQ(r.RealTimeSpecFlags[spec], kTrue) << spec;
  }
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(r.RealTimeValues[i], 0) << i;
  EXPECT_EQ(r.RealTimeFlags[1], kTrue);
  EXPECT_EQ(r.RealTimeFlags[2], kFalse);
  EXPECT_EQ(r.RealTimeFlags[3], kTrue);
  EXPECT_EQ(r.RealTimeFlags[4], kFalse);
}

}  // namespace
}  // namespace orvane
