// The start-up sequence, run with the probe database module connected,
// forgets the run it had and hands the run's values to the element data.

#include "probedb/probedb_wiring.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/service_settings.h"
#include "physics/element_data.h"
#include "probedb/file_info.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "probedb/standard_db.h"
#include "recording_ui.h"
#include "startup/settings.h"
#include "startup/startup.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

class ConnectedStartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("orvane_wiring_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The shipped settings and configuration files, and the data files the
    // start-up only checks for.
    for (const char* name :
         {"ZELVORA.INI", "CRYSTALS.DAT", "ELEMENTS.DAT", "MOTORS.DAT", "SCALERS.DAT"})
      fs::copy_file(fs::path(ORVANE_PROGRAM_DIR) / name, dir / name);
    for (const char* name :
         {"STANDARD.MDB", "XLINE.DAT", "XEDGE.DAT", "XFLUR.DAT", "ABSORB.DAT", "EMPMAC.DAT",
          "EMPAPF.DAT", "LINEMU.DAT", "CITZMU.DAT", "EMPFAC.DAT", "EMPPHA.DAT"})
      std::ofstream(dir / name).flush();
    ProbeDbConnectStartUp();
  }
  void TearDown() override {
    SetElementRunValuesSource(nullptr);
    SetInitDataHooks({});
    fs::remove_all(dir);
  }

  test::RecordingUI ui;
  fs::path dir;
};

TEST_F(ConnectedStartUp, ForgetsTheRunListsAndTheRunOptions) {
  SampleList().NumberOfSamples = 3;
  SampleList().NumberOfStandards = 2;
  StandardDb().NumberOfIndexStandards = 5;
  Services().ProbeDataFile = "/runs/old.MDB";
  StandardDb().StandardDataFile = "/runs/OTHER.MDB";
  RunState().DefaultKiloVolts = 99.0f;
  RunState().IABS = 12;

  ASSERT_TRUE(StartUpProgram((dir / "orvane").string()))
      << (ui.boxes.empty() ? "" : ui.boxes[0].title + ": " + ui.boxes[0].text);

  EXPECT_EQ(SampleList().NumberOfSamples, 0);
  EXPECT_EQ(SampleList().NumberOfStandards, 0);
  EXPECT_EQ(StandardDb().NumberOfIndexStandards, 0);
  EXPECT_EQ(Services().ProbeDataFile, "");
  EXPECT_EQ(StandardDb().StandardDataFile, "");
  EXPECT_EQ(Services().ProgramPath, dir.string() + "/");
  // The run options are back to the settings' values and the defaults.
  EXPECT_EQ(RunState().DefaultKiloVolts, Settings().DefaultKiloVolts);
  EXPECT_EQ(RunState().IABS, RunOptions{}.IABS);
}

TEST_F(ConnectedStartUp, ElementDataReadsTheRunOptionsInForce) {
  ASSERT_TRUE(StartUpProgram((dir / "orvane").string()));
  // A run read with its own conditions replaces the settings' values.
  RunState().DefaultKiloVolts = 20.0f;
  RunState().DefaultTakeOff = 52.5f;
  RunState().NumberOfTunableSpecs = 4;
  const ElementRunValues values = CurrentElementRunValues();
  EXPECT_EQ(values.DefaultKiloVolts, 20.0f);
  EXPECT_EQ(values.DefaultTakeOff, 52.5f);
  EXPECT_EQ(values.NumberOfTunableSpecs, 4);
}

}  // namespace
}  // namespace orvane
