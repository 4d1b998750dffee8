// The main window's commands without a window: opening a run, the window's
// state with and without one, the correction selections and empirical
// lists written back to the run, the refusals, and the choice of standard
// database.
#include "app/orvane_main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/plot.h"
#include "common/service_settings.h"
#include "expect_error.h"
#include "line_fixture.h"
#include "physics/empirical.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "probedb/standard_db.h"
#include "query_db.h"
#include "recording_graph.h"
#include "startup/program_files.h"
#include "startup/startup.h"

namespace orvane::test {
namespace {

class MainCommands : public LineRunTest {
 protected:
  void SetUp() override {
    LineRunTest::SetUp();
    ASSERT_TRUE(std::filesystem::exists(program + "DEMO.MDB")) << "written by the build";
    StandardDb().StandardDataFile = program + kStandardDatabaseName;
    StandardGetMDBIndex();
    run = folder.Path("DEMO.MDB");
    std::filesystem::copy_file(program + "DEMO.MDB", run);
    Services().ProbeDataFile.clear();
  }
  void TearDown() override {
    Emp() = EmpState{};
    LineRunTest::TearDown();
  }

  std::string run;
  OrvaneState state;
  RecordingGraph graph;
};

TEST_F(MainCommands, WithoutADatabaseOnlyOpenWorksAndTheReadOutsAreEmptied) {
  Plot().LabelXPos = "12.5";
  Plot().LabelYPos = "2750";
  state.ComboElement = {"Si ka 1 TAP 15"};
  state.ComboIndex = 0;
  graph.mouseEvents = true;
  const MainWindowView view = OrvaneUpdateForm(state, graph);
  EXPECT_FALSE(view.DatabaseOpen);
  EXPECT_EQ(view.Caption, "Orvane Standard Compositions");
  EXPECT_FALSE(graph.mouseEvents);
  EXPECT_TRUE(Plot().LabelXPos.empty());
  EXPECT_TRUE(Plot().LabelYPos.empty());
  EXPECT_TRUE(state.ComboElement.empty());
  EXPECT_EQ(state.ComboIndex, -1);
  // "&Open" is the one command of the table that works without a run.
  for (const char* name : OrvaneDatabaseControls()) EXPECT_STRNE(name, kOpenControl);
  EXPECT_EQ(OrvaneDatabaseControls().size(), 18u);
}

TEST_F(MainCommands, OpeningReadsTheRunLevelDataAndTheWindowShowsThePath) {
  Startup().ForceReloadFlag = kFalse;
  ui.files.push_back(run);
  ASSERT_TRUE(OrvaneOpen(state));
  EXPECT_EQ(Services().ProbeDataFile, run);
  EXPECT_EQ(Files().AlphaFactorFileName, folder.Path("DEMO.AFA"));
  const int rows = static_cast<int>(QueryNumber(run, "SELECT COUNT(*) FROM Sample"));
  EXPECT_EQ(SampleList().NumberOfSamples, rows);
  // The last sample row is the current sample.
  EXPECT_EQ(state.MeasuredSample.Number,
            QueryNumber(run, "SELECT Numbers FROM Sample ORDER BY RowOrder DESC LIMIT 1"));
  EXPECT_TRUE(IsSet(Startup().ForceReloadFlag));
  const MainWindowView view = OrvaneUpdateForm(state, graph);
  EXPECT_TRUE(view.DatabaseOpen);
  EXPECT_EQ(view.Caption, "Orvane [" + run + "]");
  EXPECT_TRUE(graph.mouseEvents);
}

TEST_F(MainCommands, ACancelledOpenChangesNothing) {
  ui.files.push_back(std::nullopt);
  EXPECT_FALSE(OrvaneOpen(state));
  EXPECT_TRUE(Services().ProbeDataFile.empty());
}

TEST_F(MainCommands, AStandardDatabaseIsNoProbeDatabase) {
  const std::string standards = folder.Path("OTHER.MDB");
  std::filesystem::copy_file(program + kStandardDatabaseName, standards);
  EXPECT_THROW(OrvaneOpenFile(state, standards), OrvaneError);
  EXPECT_TRUE(Services().ProbeDataFile.empty());
}

TEST_F(MainCommands, ClosingAsksFirstAndNoKeepsTheRunOpen) {
  // Nothing is open: nothing is asked.
  OrvaneClose(state, graph);
  EXPECT_TRUE(ui.questions.empty());

  OrvaneOpenFile(state, run);
  OrvaneLoad(state);
  const std::size_t conditions = state.Conditions.size();
  ui.answers.push_back(Answer::No);
  ExpectError([&] { OrvaneClose(state, graph); }, "OrvaneClose", "Cancelled", MsgKind::Silent);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].title, "OrvaneClose");
  EXPECT_EQ(ui.questions[0].text,
            "Are you sure you want to close the current Zelvora file " + run + "?");
  EXPECT_EQ(ui.questionButtons[0], Buttons::YesNo);
  EXPECT_EQ(Services().ProbeDataFile, run);
  EXPECT_EQ(state.Conditions.size(), conditions);
}

TEST_F(MainCommands, ZAFSelectionsAreWrittenBackAfterOkAndAfterCancel) {
  OrvaneOpenFile(state, run);
  const double stored = QueryNumber(run, "SELECT MACTypeFlag FROM Run");
  // Cancel: the stored values again.
  OrvaneChangeZAF(state, [] {});
  EXPECT_EQ(QueryNumber(run, "SELECT MACTypeFlag FROM Run"), stored);
  // OK with another table and method: in the run at once.
  Startup().ForceReloadFlag = kFalse;
  OrvaneChangeZAF(state, [] {
    RunState().MACTypeFlag = 3;
    RunState().CorrectionFlag = 1;
  });
  EXPECT_EQ(QueryNumber(run, "SELECT MACTypeFlag FROM Run"), 3.0);
  EXPECT_EQ(QueryNumber(run, "SELECT CorrectionFlag FROM Run"), 1.0);
  EXPECT_TRUE(IsSet(Startup().ForceReloadFlag));
  EXPECT_NE(LogText().find("Reading Current Sample Data..."), std::string::npos);
}

// A run no one may write (its header marks it read-only, for every user,
// root included): the stored selections stay as they were, the ones chosen
// are in force for this session, the message says so, and the next plot
// builds its arrays under them.
TEST_F(MainCommands, SelectionsARunCannotStoreHoldForTheSessionAndTheMessageSaysSo) {
  {
    std::fstream file(run, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(18);  // the file format's write version: above 2 is read-only
    file.put(3);
  }
  OrvaneOpenFile(state, run);
  const double stored = QueryNumber(run, "SELECT MACTypeFlag FROM Run");
  ASSERT_NE(stored, 3.0);
  Startup().ForceReloadFlag = kFalse;
  try {
    OrvaneChangeZAF(state, [] { RunState().MACTypeFlag = 3; });
    ADD_FAILURE() << "the read-only run took the selections";
  } catch (const OrvaneError& e) {
    EXPECT_NE(e.Text().find(run), std::string::npos) << e.Text();
    EXPECT_TRUE(e.Text().ends_with(kSelectionsNotStored)) << e.Text();
    EXPECT_NE(e.Kind(), MsgKind::Silent);
  }
  EXPECT_EQ(QueryNumber(run, "SELECT MACTypeFlag FROM Run"), stored);
  EXPECT_EQ(RunState().MACTypeFlag, 3);
  EXPECT_TRUE(IsSet(Startup().ForceReloadFlag));
}

TEST_F(MainCommands, ADialogThatCannotLoadWritesNothing) {
  OrvaneOpenFile(state, run);
  RunState().MACTypeFlag = 5;  // changed in memory, never to be stored
  EXPECT_THROW(OrvaneChangeZAF(state, [] { Fail("GetZAFAllLoad", "Overflow"); }), OrvaneError);
  EXPECT_NE(QueryNumber(run, "SELECT MACTypeFlag FROM Run"), 5.0);
}

TEST_F(MainCommands, EmpiricalListsAreWrittenBackAndRefusedUnderTheCalibrationCurve) {
  OrvaneOpenFile(state, run);
  const auto count = [&](int type) {
    return QueryNumber(run,
                       "SELECT COUNT(*) FROM Empirical WHERE EmpType = " + std::to_string(type));
  };
  const double macs = count(kEmpMAC);
  // An entry the dialog's OK put into the run's list reaches the run.
  OrvaneEmpirical(kEmpMAC, [] {
    EmpList& list = Emp().EmpMACs;
    int slot = 1;
    while (slot <= MAXEMP && list.EmpEmitter[slot] != 0) ++slot;
    ASSERT_LE(slot, MAXEMP);
    list.EmpEmitter[slot] = 26;
    list.EmpXray[slot] = 1;
    list.EmpAbsorber[slot] = 14;
    list.EmpValue[slot] = 100.0f;
  });
  EXPECT_EQ(count(kEmpMAC), macs + 1);
  EXPECT_EQ(Emp().EmpType, kEmpMAC);

  // Under the calibration curve neither list is offered and none changes.
  RunState().CorrectionFlag = 4;
  bool shown = false;
  for (const auto& list : {std::pair{kEmpMAC, "MAC"}, std::pair{kEmpAPF, "APF"}}) {
    const int16_t type = list.first;
    const std::string kind = list.second;
    const double before = count(type);
    ExpectError([&] { OrvaneEmpirical(type, [&] { shown = true; }); }, "ORVANE",
                "Empirical " + kind +
                    " procedures are not applicable when the calibration curve correction is "
                    "selected. To change the matrix correction method, select the ZAF "
                    "Selections item from the Analytical menu in Zelvora.",
                MsgKind::Warning);
    EXPECT_EQ(count(type), before);
  }
  EXPECT_FALSE(shown);
}

TEST_F(MainCommands, TheStandardDatabaseMustBeOneAndMakesTheArraysStale) {
  const std::string before = StandardDb().StandardDataFile;
  // A probe database is refused; Cancel is quiet; both leave the choice.
  ui.files.push_back(run);
  EXPECT_THROW(OrvaneSelectStandardDatabase(state), OrvaneError);
  ui.files.push_back(std::nullopt);
  try {
    OrvaneSelectStandardDatabase(state);
    ADD_FAILURE() << "a cancelled dialog went on";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Kind(), MsgKind::Silent);
  }
  EXPECT_EQ(StandardDb().StandardDataFile, before);

  const std::string copy = folder.Path("LAB.MDB");
  std::filesystem::copy_file(program + kStandardDatabaseName, copy);
  Startup().ForceReloadFlag = kFalse;
  ui.files.push_back(copy);
  OrvaneSelectStandardDatabase(state);
  EXPECT_EQ(StandardDb().StandardDataFile, copy);
  EXPECT_TRUE(IsSet(Startup().ForceReloadFlag));
}

}  // namespace
}  // namespace orvane::test
