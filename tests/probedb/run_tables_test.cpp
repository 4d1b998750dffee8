/*
 * Checks how a run's Empirical, Current and Standard tables travel between the file and the
 * program's shared state. A test writes a small run with FixtureRun, opens it, then calls
 * DataMACAPF, DataCurrent or DataStandard, whose first argument is 1 to read the table into memory
 * and 2 to write it back. The results are looked up through accessors such as Emp(), Current() and
 * SampleList(), which hand out state that lasts from one call to the next. Reading therefore has
 * to come before editing a slot, and editing before writing. DataCurrent also needs a sample
 * loaded first, because its rows are matched to that sample's channels.
 */
#include "probedb/run_tables.h"

#include <gtest/gtest.h>

#include <limits>

#include "expect_error.h"
#include "fixture_run.h"
#include "physics/empirical.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "probedb/sample_reader.h"
#include "probedb/standard_db.h"

namespace orvane::test {
namespace {

// The Empirical rows of a type as text, in table order.
std::vector<std::string> EmpiricalRows(const std::string& path) {
  // Opens the file anew, so the comparison rests on the stored rows and not on the lists in
  // memory.
  db::Database d = db::Database::Open(path, false, true);
  std::vector<std::string> rows;
  for (db::Recordset rs = d.OpenTable("Empirical"); !rs.Eof(); rs.MoveNext()) {
    // Joins the six columns with single spaces, so a whole row compares as one string, such as "2
    // 5 1 22 1.05 ccc".
    rows.push_back(rs.GetText("EmpType") + " " + rs.GetText("EmpEmitter") + " " +
                   rs.GetText("EmpXray") + " " + rs.GetText("EmpAbsorber") + " " +
                   rs.GetText("EmpValue") + " " + rs.GetText("EmpString"));
  }
  return rows;
}

// Supplies only a path. Each test writes its own run there, since the tests need different rows
// and file versions.
class RunTables : public ProbeDbTest {
 protected:
  void SetUp() override {
    // Overriding SetUp replaces the base version, so it has to be called explicitly.
    ProbeDbTest::SetUp();
    path = folder.Path("run.MDB");
  }
  std::string path;
};

// The list in memory has 20 slots for MACs. Absorbers 11 to 30 fill slots 1 to 20, and 31 to 35 go
// to the overflow. A write that stored the slots alone would lose five rows.
TEST_F(RunTables, EmpiricalRowsBeyondTheListAreKeptAndWrittenBack) {
  {
    // The block ends the fixture's life before OpenRun opens the same file.
    FixtureRun run(path, 6.09f);
    // 25 MACs of oxygen Ka in absorbers 11 to 35 and one APF.
    for (int16_t z = 11; z <= 35; ++z) {
      run.Add("Empirical", {{"EmpType", 1},
                            {"EmpEmitter", 8},
                            {"EmpXray", 1},
                            {"EmpAbsorber", z},
                            {"EmpValue", 1000.0f + z},
                            {"EmpString", "measured " + std::to_string(z)}});
    }
    // A row of type 2, added last and so at index 25. Writing the MACs, type 1, must not touch it.
    run.Add("Empirical", {{"EmpType", 2},
                          {"EmpEmitter", 8},
                          {"EmpXray", 1},
                          {"EmpAbsorber", 14},
                          {"EmpValue", 0.95f},
                          {"EmpString", "SiO2"}});
  }
  OpenRun(path);
  // The second argument picks the list: 1 for the MACs, 2 for the APFs.
  DataMACAPF(1, 1);
  const EmpList& macs = Emp().EmpMACs;
  EXPECT_EQ(macs.EmpAbsorber[1], 11);
  EXPECT_EQ(macs.EmpAbsorber[20], 30);
  EXPECT_FLOAT_EQ(macs.EmpValue[20], 1030.0f);
  EXPECT_EQ(macs.EmpString[20], "measured 30");
  // 25 rows less 20 slots leaves 5. The assertion is fatal because the next line reads the first
  // of them.
  ASSERT_EQ(EmpOverflow().macs.size(), 5u);
  EXPECT_EQ(EmpOverflow().macs[0].absorber, 31);

  const std::vector<std::string> before = EmpiricalRows(path);
  DataMACAPF(2, 1);
  std::vector<std::string> after = EmpiricalRows(path);
  // The APF row stays; the MACs are written after it, all 25 of them.
  ASSERT_EQ(after.size(), 26u);
  // The write deletes the MAC rows and adds them again at the end, so the APF moves from index 25
  // to 0.
  EXPECT_EQ(after[0], before[25]);
  EXPECT_EQ(std::vector<std::string>(after.begin() + 1, after.end()),
            std::vector<std::string>(before.begin(), before.begin() + 25));
}

// Of two filled slots only the one with a nonzero value is stored. Its gap is not kept either:
// slot 7 is written as the only row and comes back in slot 1.
TEST_F(RunTables, EmptyOrZeroSlotsAreNotStored) {
  { FixtureRun run(path, 6.09f); }
  OpenRun(path);
  DataMACAPF(1, 2);
  EmpList& apfs = Emp().EmpAPFs;
  apfs.EmpEmitter[3] = 8;  // a slot with a value of 0
  apfs.EmpXray[3] = 1;
  apfs.EmpAbsorber[3] = 26;
  apfs.EmpEmitter[7] = 5;
  apfs.EmpXray[7] = 1;
  apfs.EmpAbsorber[7] = 22;
  apfs.EmpValue[7] = 1.05f;
  // Longer than the column takes: 60 characters go in and the first 48 are stored.
  apfs.EmpString[7] = std::string(60, 'c');
  DataMACAPF(2, 2);
  EXPECT_EQ(EmpiricalRows(path), std::vector<std::string>{"2 5 1 22 1.05 " + std::string(48, 'c')});
  DataMACAPF(1, 2);
  EXPECT_EQ(Emp().EmpAPFs.EmpEmitter[1], 5);
  EXPECT_EQ(Emp().EmpAPFs.EmpEmitter[2], 0);
}

// The delete and the new rows stand or fall together. If the write stops halfway, the old row must
// still be there, or a failed save would empty the list.
TEST_F(RunTables, AFailedListWriteLeavesTheRowsAsTheyWere) {
  {
    FixtureRun run(path, 6.09f);
    run.Add("Empirical", {{"EmpType", 1},
                          {"EmpEmitter", 8},
                          {"EmpXray", 1},
                          {"EmpAbsorber", 26},
                          {"EmpValue", 2500.0f},
                          {"EmpString", "Fe"}});
  }
  OpenRun(path);
  DataMACAPF(1, 1);
  const std::vector<std::string> before = EmpiricalRows(path);
  // A second slot whose value no Single column holds stops the write after
  // the delete and the first row.
  Emp().EmpMACs.EmpEmitter[2] = 8;
  Emp().EmpMACs.EmpXray[2] = 1;
  Emp().EmpMACs.EmpAbsorber[2] = 14;
  Emp().EmpMACs.EmpValue[2] = std::numeric_limits<float>::infinity();
  try {
    DataMACAPF(2, 1);
    ADD_FAILURE() << "the write should fail";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "DataMACAPF");
  }
  EXPECT_EQ(EmpiricalRows(path), before);
}

TEST_F(RunTables, CurrentRowsAreFoundByTheChannelsKey) {
  {
    // A run with a fixed spectrometer, which Mg ka stands on (Motor 0).
    FixtureRun run(path, 6.09f);
    run.SetRun({{"NumberofFixedSpecs", 1}});
    run.AddSample(1, 1, 1, 2, "Olivine");
    run.AddChannel(1, 1, "Si", "ka", 1, "TAP");
    run.AddChannel(1, 2, "Mg", "ka", 0, "TAP");
    run.AddChannel(1, 3, "O", "", 0, "");
    // Differs from the channel in letter case only (si, KA, tap against Si, ka, TAP) and must
    // still be found. Its maximum count of 0 is read as 100000000.
    run.Add("Current", {{"CurSymbol", "si"},
                        {"CurXray", "KA"},
                        {"CurMotor", 1},
                        {"CurCrystal", "tap"},
                        {"CurOnCountTime", 30.0f},
                        {"CurUnknownMaxCount", 0},
                        {"CurStdBackgroundType", 0}});
    run.Add("Current", {{"CurSymbol", "Mg"},
                        {"CurXray", "ka"},
                        {"CurMotor", 0},
                        {"CurCrystal", "TAP"},
                        {"CurOnCountTime", 40.0f},
                        {"CurStdBackgroundType", 0},
                        {"CurUnkBackgroundType", 0}});
    // Motor 5 and crystal LDE1 disagree with the channel, which has 0 and a blank, so a match on
    // the full key would miss this row.
    run.Add("Current", {{"CurSymbol", "O"},
                        {"CurXray", "SP"},
                        {"CurMotor", 5},
                        {"CurCrystal", "LDE1"},
                        {"CurOrderNumber", 3}});
  }
  OpenRun(path);
  DataRun(1);
  SampleRecord sample;
  DataGetMDBSampleOnly(1, sample);
  DataCurrent(1, sample);
  const CurrentState& c = Current();
  EXPECT_FLOAT_EQ(c.CurOnCountTime[1], 30.0f);
  EXPECT_EQ(c.CurUnknownMaxCount[1], 100000000);
  EXPECT_EQ(c.CurStdBackgroundType[1], 0);
  // A fixed spectrometer's background is MAN whatever the row says.
  EXPECT_FLOAT_EQ(c.CurOnCountTime[2], 40.0f);
  EXPECT_EQ(c.CurStdBackgroundType[2], 1);
  EXPECT_EQ(c.CurUnkBackgroundType[2], 1);
  // A specified channel is keyed by symbol and "SP" alone.
  EXPECT_EQ(c.CurOrderNumber[3], 3);
}

TEST_F(RunTables, ACurrentChannelWithoutARowTakesTheDefaults) {
  {
    FixtureRun run(path, 6.09f);
    run.AddSample(1, 1, 1, 2, "Olivine");
    run.AddChannel(1, 1, "Ca", "ka", 2, "PET");
  }
  OpenRun(path);
  SampleCountDefaults().OnPeakCountTime = 20.0f;
  SampleRecord sample;
  DataGetMDBSampleOnly(1, sample);
  // A leftover value, as from an earlier sample. The read has to reset it to 0 even though no row
  // is found.
  Current().CurOrderNumber[1] = 9;
  DataCurrent(1, sample);
  EXPECT_FLOAT_EQ(Current().CurOnCountTime[1], 20.0f);
  EXPECT_FLOAT_EQ(Current().CurUnknownCountFactor[1], 1.0f);
  EXPECT_EQ(Current().CurOrderNumber[1], 0);
  // These defaults outlive the test, so they are put back for the tests that follow.
  SampleCountDefaults() = {};
}

TEST_F(RunTables, CurrentRowsWrittenAreReadBack) {
  {
    FixtureRun run(path, 6.09f);
    run.AddSample(1, 1, 1, 2, "Olivine");
    run.AddChannel(1, 1, "Si", "ka", 1, "TAP");
    run.AddChannel(1, 2, "O", "", 0, "");
  }
  OpenRun(path);
  SampleRecord sample;
  DataGetMDBSampleOnly(1, sample);
  DataCurrent(1, sample);
  Current().CurOnCountTime[1] = 0;  // stored as the setting
  Current().CurOnPeak[1] = 27512.5f;
  Current().CurDetectorMode[1] = "Differential";
  DataCurrent(2, sample);
  // Clears the state, so the values checked below can only have come from the file.
  Current() = {};
  DataCurrent(1, sample);
  EXPECT_FLOAT_EQ(Current().CurOnCountTime[1], SampleCountDefaults().OnPeakCountTime);
  EXPECT_FLOAT_EQ(Current().CurOnPeak[1], 27512.5f);
  EXPECT_EQ(Current().CurDetectorMode[1], "Differential");
  db::Database d = db::Database::Open(path, false, true);
  EXPECT_EQ(d.Count("Current"), 2);
  // The O channel has a blank x-ray in the sample, but its row is stored under "SP", the key the
  // read looks for.
  EXPECT_EQ(d.Count("Current", {db::Eq("CurXray", "SP")}), 1);
}

class RunStandards : public RunTables {
 protected:
  // Standard 101 is both a sample and a Standard row, under different names, while 106 is a
  // Standard row only. The fixture is still in scope at OpenRun, so it is closed by hand.
  void Write(float version) {
    FixtureRun run(path, version);
    run.AddSample(1, 101, 1, 1, "SiO2 as acquired");
    run.Add("Standard", {{"StandardNumber", 106}, {"StandardName", "Fe2O3"}});
    run.Add("Standard", {{"StandardNumber", 101}, {"StandardName", "SiO2"}});
    run.Close();
    OpenRun(path);
  }
};

// 101 is listed from its sample and keeps that name; its Standard row adds no second entry. Only
// 106 is appended, although it comes first in the table.
TEST_F(RunStandards, StoredStandardsAreAppendedOnce) {
  Write(6.09f);
  DataStandard(1);
  const SampleListState& s = SampleList();
  ASSERT_EQ(s.NumberOfStandards, 2);
  EXPECT_EQ(s.StandardNumbers[1], 101);
  EXPECT_EQ(s.StandardNames[1], "SiO2 as acquired");
  EXPECT_EQ(s.StandardNumbers[2], 106);
  EXPECT_EQ(s.StandardNames[2], "Fe2O3");
}

TEST_F(RunStandards, NamesAndDescriptionsComeFromTheStandardDatabase) {
  Write(6.09f);
  DataStandard(1);
  StandardDb().StandardDataFile = folder.Path("STANDARD.MDB");
  MakeStandardDatabase(StandardDb().StandardDataFile, ExampleStandards());
  DataLoadStandards();
  const SampleListState& s = SampleList();
  EXPECT_EQ(s.StandardNames[1], "SiO2");
  EXPECT_EQ(s.StandardDescriptions[1], "Quartz, synthetic");
  EXPECT_EQ(s.StandardDescriptions[2], "Hematite, synthetic");
}

// Both 106 and 7 are missing from the standard database. The list is worked through in order, so
// the error names 106, in slot 2, and slot 1 has been updated by then.
TEST_F(RunStandards, AStandardMissingFromTheStandardDatabaseStopsTheOpening) {
  Write(6.09f);
  DataStandard(1);
  SampleList().StandardNumbers[3] = 7;
  SampleList().NumberOfStandards = 3;
  StandardDb().StandardDataFile = folder.Path("STANDARD.MDB");
  MakeStandardDatabase(StandardDb().StandardDataFile, {ExampleStandards()[0]});
  ExpectError([] { DataLoadStandards(); }, "DataLoadStandards",
              "Standard number  106 was not found in " + folder.Path("STANDARD.MDB"),
              MsgKind::Warning);
  // The names of the standards before it are already replaced.
  EXPECT_EQ(SampleList().StandardDescriptions[1], "Quartz, synthetic");
}

TEST_F(RunStandards, WritingAsksAboutTheStandardsNotYetAcquired) {
  Write(6.09f);
  DataStandard(1);
  // Answers are used up in order: Cancel for the first write, Yes for the second.
  ui.answers = {Answer::Cancel, Answer::Yes};
  try {
    DataStandard(2);
    ADD_FAILURE() << "Cancel should end the write";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Kind(), MsgKind::Silent);
  }
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].title, "DataStandard");
  EXPECT_EQ(ui.questions[0].kind, MsgKind::Question);
  EXPECT_EQ(ui.questionButtons[0], Buttons::YesNoCancel);
  EXPECT_EQ(ui.questions[0].text,
            "The following standards have not yet been acquired:\n 106 Fe2O3\n\nDo you want to "
            "save these standard numbers so that they will be loaded the next time the run is "
            "opened? Note: if you are using any virtual standard intensities in this run, you "
            "should always click Yes.");
  DataStandard(2);
  db::Database d = db::Database::Open(path, false, true);
  // The rows are replaced, not added to: the file held two before the write and holds two after
  // it.
  EXPECT_EQ(d.Count("Standard"), 2);
}

// Write adds the same two Standard rows here, but at version 2.85 they are not read, which leaves
// only 101 from its sample.
TEST_F(RunStandards, AFileBeforeTheStandardTableHasNone) {
  Write(2.85f);
  DataStandard(1);
  EXPECT_EQ(SampleList().NumberOfStandards, 1);
}

}  // namespace
}  // namespace orvane::test
