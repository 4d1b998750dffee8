/*
 * Tests that crystal, motor and coefficient rows move correctly between a run file and the
 * Instrument() state in memory. Open writes a small file of a chosen version and opens it; the
 * tests then call the Data functions, with 1 to read and 2 to write, and look at Instrument().
 * Because memory and file can agree by chance, a test first gives memory a different value or
 * clears it, then reads.
 */
#include <gtest/gtest.h>

#include "fixture_run.h"
#include "probedb/run_options.h"
#include "probedb/run_tables.h"
#include "startup/instrument.h"

namespace orvane::test {
namespace {

class InstrumentTables : public ProbeDbTest {
 protected:
  void Open(float version) {
    path = folder.Path("run.MDB");
    {
      // The inner block destroys the fixture before OpenRun opens the same path.
      FixtureRun run(path, version);
      run.Add("Crystal", {{"CryMotor", 2}, {"CryIndex", 1}, {"CryName", "LIF"}});
      run.Add("Crystal", {{"CryMotor", 2}, {"CryIndex", 2}, {"CryName", "PET"}});
      run.Add("Motor", {{"MotNumber", 1},
                        {"MotHiLimit", 90000.0f},
                        {"MotLoLimit", 17000.0f},
                        {"MotUnitsToAngstromMicron", 1e-4f}});
      run.Add("Coefficient", {{"CoeMode", 0},
                              {"CoeMotor", 1},
                              {"CoeCrystal", 2},
                              {"CoeCoefficient1", 1.5f},
                              {"CoeCoefficient2", -0.25f},
                              {"CoeCoefficient3", 0.0f}});
    }
    OpenRun(path);
  }
  std::string path;
};

TEST_F(InstrumentTables, CrystalsAreReadFromVersion537) {
  Open(5.36f);
  // Both files hold the same two rows for motor 2, so the version alone decides. At 5.36 the 4 set
  // here survives the read; at 5.37 it becomes 2, the number of those rows.
  Instrument().ScalNumberOfCrystals[2] = 4;
  DataCrystal(1);
  EXPECT_EQ(Instrument().ScalNumberOfCrystals[2], 4);
  std::filesystem::remove(path);
  Open(5.37f);
  DataCrystal(1);
  EXPECT_EQ(Instrument().ScalNumberOfCrystals[2], 2);
  EXPECT_EQ(Instrument().ScalNumberOfCrystals[1], 0);
  EXPECT_EQ(Instrument().ScalCrystalNames(2, 2), "PET");
}

TEST_F(InstrumentTables, CrystalsAndCoefficientsWrittenAreReadBack) {
  Open(6.09f);
  RunState().NumberOfFixedSpecs = 0;
  RunState().NumberOfTunableSpecs = 2;
  DataCrystal(1);
  DataCoefficient(1);
  EXPECT_FLOAT_EQ(Instrument().CoeCoefficient1[0](2, 1), 1.5f);
  EXPECT_FLOAT_EQ(Instrument().CoeCoefficient2[0](2, 1), -0.25f);
  Instrument().ScalNumberOfCrystals[1] = 2;
  Instrument().ScalCrystalNames(1, 1) = "TAP";
  Instrument().ScalCrystalNames(2, 1) = "LDE1";
  Instrument().CoeCoefficient3[4](1, 2) = 2e-6f;
  DataCrystal(2);
  DataCoefficient(2);
  // Clearing memory means the checks below can pass only on values read from the file. LIF and 1.5
  // came in with the first read, so they also show that writing keeps what was loaded.
  Instrument() = {};
  DataCrystal(1);
  DataCoefficient(1);
  EXPECT_EQ(Instrument().ScalCrystalNames(2, 1), "LDE1");
  EXPECT_EQ(Instrument().ScalCrystalNames(1, 2), "LIF");
  EXPECT_FLOAT_EQ(Instrument().CoeCoefficient1[0](2, 1), 1.5f);
  EXPECT_FLOAT_EQ(Instrument().CoeCoefficient3[4](1, 2), 2e-6f);
}

TEST_F(InstrumentTables, DifferingMotorsAskWhetherToKeepTheConfiguration) {
  Open(6.09f);
  Instrument().MotHiLimit[1] = 88000.0f;
  ui.answers = {Answer::No};
  DataMotor(1);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].title, "DataMotor");
  EXPECT_EQ(ui.questions[0].kind, MsgKind::Question);
  EXPECT_EQ(ui.questionButtons[0], Buttons::YesNo);
  EXPECT_EQ(ui.defaultButtons.back(), Answer::No);
  EXPECT_FLOAT_EQ(Instrument().MotHiLimit[1], 90000.0f);  // No: the file's values

  // The No above put the file's 90000 in memory, so the difference has to be made again before the
  // second read.
  Instrument().MotHiLimit[1] = 88000.0f;
  ui.answers = {Answer::Yes};
  DataMotor(1);
  EXPECT_FLOAT_EQ(Instrument().MotHiLimit[1], 88000.0f);  // Yes: the configuration's
}

}  // namespace
}  // namespace orvane::test
