/*
 * Tests how the single row of the Run table is read into RunState() and written back, and which
 * values are refused. A test typically builds a file with chosen column values through Open, calls
 * DataRun(1) to read, changes RunState(), calls DataRun(2) to write, and then checks either a
 * second read or the stored text from RunRow. RunState() is shared by these calls and
 * InitRunOptions refills it from Settings(), so the order of calls matters. Refusals are checked
 * from both sides: the exact message, and that the row or the options in memory did not change.
 */
#include "probedb/run_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "common/numtext.h"
#include "common/service_settings.h"
#include "expect_error.h"
#include "fixture_run.h"
#include "probedb/db_engine.h"
#include "probedb/probe_schema.h"
#include "readable_name.h"
#include "startup/settings.h"

namespace orvane::test {
namespace {

// Every row of the Run table as text, to compare a file before and after.
std::vector<std::string> RunRow(const std::string& path) {
  db::Database d = db::Database::Open(path, false, true);
  db::Recordset rs = d.OpenTable("Run");
  std::vector<std::string> values;
  // Entries follow the column order of the table, and tests below index them by position (9 is
  // Nominalbeam, 72 IBKS, 74 IELC). A column inserted ahead of these shifts the indexes.
  for (const auto& c : rs.Columns()) values.push_back(c.name + "=" + rs.GetText(c.name));
  return values;
}

class RunOptionsRows : public ProbeDbTest {
 protected:
  void SetUp() override {
    ProbeDbTest::SetUp();
    path = folder.Path("run.MDB");
  }
  // Columns named in run replace the fixture's own values. The fixture is closed before OpenRun
  // opens the file it wrote.
  void Open(float version, const Row& run = {}) {
    FixtureRun fixture(path, version);
    fixture.SetRun(run);
    fixture.Close();
    OpenRun(path);
  }
  std::string path;
};

TEST_F(RunOptionsRows, WritingAndReadingBackIsLossless) {
  // With a factor of 100 the beam is scaled on its way out and back, so the 12.345 below also
  // tests that conversion: it is stored as 1234.5.
  Open(6.09f, {{"FaradayCountsToCurrentFactor", 100.0f}});
  DataRun(1);
  RunOptions& r = RunState();
  r.NominalBeam = 12.345f;
  r.IABS = 12;
  r.IZAF = 3;
  r.IBKS = 5;
  r.IELC = 1;
  r.CorrectionFlag = 4;
  r.MACTypeFlag = 5;
  r.DefaultKiloVolts = 20.0f;
  r.DefaultTakeOff = 52.5f;
  r.AutomateConfirmDelay = 2.5f;
  r.UseMACFlag = kTrue;
  r.UseDriftFlag = kFalse;
  r.DeadtimeCorrectionType = 2;
  r.ColumnConditionString = "15 kV, 20 nA; 'tilted' \"A\"";
  r.FaradayCurrentUnits = "nA";
  r.NumberOfTunableSpecs = 5;
  r.UseAggregateIntensitiesFlag = kTrue;
  // This has to be a copy: r refers to RunState() itself, which InitRunOptions overwrites below.
  const RunOptions written = r;
  DataRun(2);

  InitRunOptions();
  // If the defaults happened to equal the written options, the final comparison would pass without
  // reading anything.
  ASSERT_NE(RunState(), written);
  DataRun(1);
  EXPECT_EQ(RunState(), written);
  EXPECT_FLOAT_EQ(RunState().NominalBeam, 12.345f);
}

TEST_F(RunOptionsRows, TextsAreCutToTheirColumnsOnWriting) {
  Open(6.09f);
  DataRun(1);
  // The expected results show the widths: 70 characters come back as 64, and the nine of
  // "microamps" as eight. The cut raises no error.
  RunState().ColumnConditionString = std::string(70, 'x');
  RunState().FaradayCurrentUnits = "microamps";
  DataRun(2);
  DataRun(1);
  EXPECT_EQ(RunState().ColumnConditionString, std::string(64, 'x'));
  EXPECT_EQ(RunState().FaradayCurrentUnits, "microamp");
}

TEST_F(RunOptionsRows, NominalBeamIsStoredInFaradayUnits) {
  struct Case {
    float factor;
    float stored;
    float current;
  };
  // The stored value is the current times the factor: 2000 / 100 gives 20. A factor of 0 counts as
  // 1, so 200 stays 200. Writing must then reproduce the stored number.
  for (const Case& c : {Case{100, 2000, 20}, Case{1, 200, 200}, Case{0, 200, 200}}) {
    SCOPED_TRACE(c.factor);
    // Each case builds a new file at the same path. On the first pass there is nothing to remove,
    // and remove just returns false.
    std::filesystem::remove(path);
    Open(6.09f, {{"FaradayCountsToCurrentFactor", c.factor}, {"Nominalbeam", c.stored}});
    DataRun(1);
    EXPECT_FLOAT_EQ(RunState().NominalBeam, c.current);
    DataRun(2);
    EXPECT_EQ(RunRow(path)[9], "Nominalbeam=" + NumTextPlain(c.stored));
  }
}

TEST_F(RunOptionsRows, AFileBeforeTheFaradayColumnKeepsTheSettingsFactor) {
  Settings().FaradayCountsToCurrentFactor = 10;
  InitRunOptions();
  // The column holds 100, but at this version the reader ignores it and keeps the 10 from the
  // settings. The beam shows which factor was used: 2000 / 10 is 200, where 100 would give 20.
  Open(4.20f, {{"FaradayCountsToCurrentFactor", 100.0f}, {"Nominalbeam", 2000.0f}});
  DataRun(1);
  EXPECT_FLOAT_EQ(RunState().FaradayCountsToCurrentFactor, 10.0f);
  EXPECT_FLOAT_EQ(RunState().NominalBeam, 200.0f);
}

TEST_F(RunOptionsRows, ABackscatterModelAboveNineBecomesFourWithElectronFractions) {
  Open(6.09f, {{"IBKS", 12}, {"IELC", 0}});
  DataRun(1);
  EXPECT_EQ(RunState().IBKS, 4);
  EXPECT_EQ(RunState().IELC, 1);
  // The replacement is not confined to memory: writing stores the 4 and the 1 over the file's 12
  // and 0.
  DataRun(2);
  const std::vector<std::string> row = RunRow(path);
  EXPECT_EQ(row[72], "IBKS=4");
  EXPECT_EQ(row[74], "IELC=1");
}

TEST_F(RunOptionsRows, ElectronFractionsAreNotWrittenBeforeTheirVersion) {
  Open(6.06f, {{"IBKS", 12}, {"IELC", 0}});
  DataRun(1);
  EXPECT_EQ(RunState().IBKS, 4);
  DataRun(2);
  const std::vector<std::string> row = RunRow(path);
  EXPECT_EQ(row[72], "IBKS=4");
  // At 6.06 the writer leaves this column alone, so the file keeps its 0 although IBKS was
  // replaced.
  EXPECT_EQ(row[74], "IELC=0");
}

TEST_F(RunOptionsRows, AFailedWriteLeavesTheRowAsItWas) {
  Open(6.09f, {{"IABS", 9}, {"Nominalbeam", 20.0f}});
  DataRun(1);
  const std::vector<std::string> before = RunRow(path);
  // A Faraday factor the reader would refuse (its NominalBeam in Faraday
  // units would not fit the column either) is refused before any column
  // is set.
  RunState().FaradayCountsToCurrentFactor = 1e30f;
  RunState().NominalBeam = 1e10f;
  // A valid change next to the bad factor: had any column been stored before the refusal, IABS
  // would differ from the 9 in the file.
  RunState().IABS = 2;
  ExpectError([] { DataRun(2); }, "DataRun",
              "Run: FaradayCountsToCurrentFactor 1E+30 is outside 1 to 100000 (0 counts as 1) "
              "(table Run in " + path + ")",
              MsgKind::Warning);
  EXPECT_EQ(RunRow(path), before);
  EXPECT_FALSE(db::WorkspaceInTransaction());
}

TEST_F(RunOptionsRows, AWriteThatFailsInsideTheTransactionIsRolledBack) {
  // A Run table that lacks its last column fails after every other column
  // has been set.
  std::vector<db::ColumnDef> columns(ProbeTable("Run").columns.begin(),
                                     ProbeTable("Run").columns.end() - 1);
  {
    // The file is built by hand because the table has to lack a column. The block ends the life of
    // the database and its recordsets before the file is opened again.
    db::Database d = db::Database::Create(path);
    d.CreateTable({"Run", columns});
    d.CreateTable(FileInfoTableDef());
    db::Recordset rs = d.OpenTable("Run");
    rs.AddNew();
    // Gives each column a value, so none is left Null; IABS then gets the 9 that the rollback has
    // to bring back.
    for (const auto& c : columns)
      rs.Set(c.name, c.type == db::FieldType::Text ? db::Value("") : db::Value(0));
    rs.Set("IABS", 9);
    rs.Update();
    db::Recordset file = d.OpenTable("File");
    file.AddNew();
    file.Set("Type", "PROBE");
    file.Set("Version", 6.09f);
    file.Update();
  }
  // OpenRun is not used here, so the file name and version are set directly.
  Services().ProbeDataFile = path;
  FileInfo().ProbeDataFileVersionNumber = 6.09f;
  const std::vector<std::string> before = RunRow(path);
  RunState().IABS = 2;
  // Only the procedure name is checked, not the message. If nothing is thrown, ADD_FAILURE marks
  // the test as failed.
  try {
    DataRun(2);
    ADD_FAILURE() << "the write should fail";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "DataRun");
  }
  EXPECT_EQ(RunRow(path), before);
}

TEST_F(RunOptionsRows, ReadingARunReplacesTheRunOptionsAndNotTheSettings) {
  // Settings and file differ in both options, 4 against 2 and 15 against 25, so each check shows
  // which source the value came from.
  Settings().NumberOfTunableSpecs = 4;
  Settings().DefaultKiloVolts = 15;
  InitRunOptions();
  Open(6.09f, {{"NumberofTunableSpecs", 2}, {"DefaultKiloVolts", 25.0f}});
  DataRun(1);
  EXPECT_EQ(RunState().NumberOfTunableSpecs, 2);
  EXPECT_FLOAT_EQ(RunState().DefaultKiloVolts, 25.0f);
  EXPECT_EQ(Settings().NumberOfTunableSpecs, 4);
  // Closing the database runs the defaults again.
  InitRunOptions();
  EXPECT_EQ(RunState().NumberOfTunableSpecs, 4);
  EXPECT_FLOAT_EQ(RunState().DefaultKiloVolts, 15.0f);
}

TEST_F(RunOptionsRows, TheDefaultsFollowTheStartUpTable) {
  Settings().InterfaceType = 1;
  Settings().FaradayCountsToCurrentFactor = 1;
  Settings().PeakCenterMethod = 2;
  InitRunOptions();
  const RunOptions& r = RunState();
  EXPECT_EQ(r.FaradayCurrentUnits, "cps");
  EXPECT_EQ(r.FaradayCurrentFormat, "######.0");
  EXPECT_EQ(r.PeakCenterMethodFlag, 2);
  EXPECT_EQ(r.IZAF, 1);
  EXPECT_EQ(r.IABS, 9);
  EXPECT_EQ(r.IBSC, 2);
  EXPECT_EQ(r.EmpiricalAlphaFlag, 1);
  EXPECT_EQ(r.UseMANAbsFlag, kTrue);
  EXPECT_EQ(r.UseMACFlag, kFalse);
  EXPECT_EQ(r.StdUnkMeasureFaradayFlag, kTrue);
  // Only the factor changes between the two halves: 1 gives "cps" as the unit, 100 gives "nA".
  Settings().FaradayCountsToCurrentFactor = 100;
  InitRunOptions();
  EXPECT_EQ(RunState().FaradayCurrentUnits, "nA");
}

TEST_F(RunOptionsRows, RefusesWithoutAnOpenDatabase) {
  ExpectError([] { DataRun(1); }, "DataRun", "Probe database file name is blank", MsgKind::Warning);
}

TEST_F(RunOptionsRows, ANullOptionNamesItsColumn) {
  // A default-constructed Value is stored as Null. Reading it is reported as an Error, whereas a
  // code out of range is a Warning.
  Open(6.09f, {{"UseDriftFlag", db::Value()}});
  ExpectError([] { DataRun(1); }, "DataRun",
              "Invalid use of Null (column UseDriftFlag of table Run in " + path + ")",
              MsgKind::Error);
}

// A correction selection as stored: read when it is a code of its
// caption table (the selection dialogs offer IABS 1 to 15, IZED 1 to 6,
// IBSC 1 to 4, IMIP 1 to 9, IPHI 1 to 7, IFLU 1 to 4, MACTypeFlag 1 to 5,
// CorrectionFlag 0 to 4 and 5, run as 0; IBKS 0 to 9, and a later
// program's higher code), refused as the Run is read otherwise, naming
// the column, the value and its range, the table and the file; and the
// writer refuses to store what the reader refuses.
struct StoredCode {
  const char* column;
  int16_t value;
  const char* range;  // "" when the code is read
};
// GoogleTest finds this by argument lookup and uses it to show the parameter in its messages,
// instead of the raw bytes of the struct.
void PrintTo(const StoredCode& c, std::ostream* os) { *os << c.column << " " << c.value; }

class CorrectionCodes : public RunOptionsRows, public ::testing::WithParamInterface<StoredCode> {};

TEST_P(CorrectionCodes, AreReadWithinTheirTablesAndRefusedOutside) {
  const StoredCode& c = GetParam();
  Open(6.09f, {{c.column, c.value}});
  // Picks the option that belongs to the column, so one test body serves all the codes. A column
  // without a branch falls through to IBKS, so a case for a new column needs its own branch here.
  int16_t RunOptions::*const member = [&] {
    const std::string column = c.column;
    if (column == "IABS") return &RunOptions::IABS;
    if (column == "IZED") return &RunOptions::IZED;
    if (column == "IBSC") return &RunOptions::IBSC;
    if (column == "IMIP") return &RunOptions::IMIP;
    if (column == "IPHI") return &RunOptions::IPHI;
    if (column == "IFLU") return &RunOptions::IFLU;
    if (column == "MACTypeFlag") return &RunOptions::MACTypeFlag;
    if (column == "CorrectionFlag") return &RunOptions::CorrectionFlag;
    return &RunOptions::IBKS;
  }();
  const std::string value = NumTextPlain(static_cast<int64_t>(c.value));
  // An empty range marks an accepted code. IABS 15, for example, must be read as 15 and written
  // back as "IABS=15".
  if (std::string(c.range).empty()) {
    DataRun(1);
    EXPECT_EQ(RunState().*member, c.value);
    DataRun(2);
    const std::vector<std::string> row = RunRow(path);
    EXPECT_NE(std::find(row.begin(), row.end(), std::string(c.column) + "=" + value), row.end());
    return;
  }
  // Taken after Open and before the read, so the comparison shows that a refused read changes none
  // of the options.
  const RunOptions before = RunState();
  ExpectError([] { DataRun(1); }, "DataRun",
              std::string(c.column) + " " + value + " is outside " + c.range +
                  " (table Run in " + path + ")",
              MsgKind::Warning);
  EXPECT_EQ(RunState(), before);
  // The same code is not written either.
  path = folder.Path("written.MDB");
  // A second file with the fixture's own values, since the first cannot be read. The bad code is
  // put in memory only after a good read, and the writer's message is the reader's with "Run: " in
  // front.
  Open(6.09f);
  DataRun(1);
  const std::vector<std::string> row = RunRow(path);
  RunState().*member = c.value;
  ExpectError([] { DataRun(2); }, "DataRun",
              std::string("Run: ") + c.column + " " + value + " is outside " + c.range +
                  " (table Run in " + path + ")",
              MsgKind::Warning);
  EXPECT_EQ(RunRow(path), row);
}

// The cases sit mainly on the edges of each range, such as 15 and 16 for IABS. IBKS stops at 9
// because a higher code is read as 4 and would fail the equality check; its refused range ends at
// 32767, the largest int16_t.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorrectionCodes,
    ::testing::Values(StoredCode{"IABS", 1, ""}, StoredCode{"IABS", 15, ""},
                      StoredCode{"IABS", 0, "1 to 15"}, StoredCode{"IABS", 16, "1 to 15"},
                      StoredCode{"IABS", 99, "1 to 15"}, StoredCode{"IZED", 6, ""},
                      StoredCode{"IZED", 0, "1 to 6"}, StoredCode{"IZED", 7, "1 to 6"},
                      StoredCode{"IBSC", 4, ""}, StoredCode{"IBSC", 5, "1 to 4"},
                      StoredCode{"IMIP", 9, ""}, StoredCode{"IMIP", 10, "1 to 9"},
                      StoredCode{"IPHI", 7, ""}, StoredCode{"IPHI", 8, "1 to 7"},
                      StoredCode{"IFLU", 4, ""}, StoredCode{"IFLU", -1, "1 to 4"},
                      StoredCode{"MACTypeFlag", 5, ""}, StoredCode{"MACTypeFlag", 0, "1 to 5"},
                      StoredCode{"MACTypeFlag", 6, "1 to 5"},
                      StoredCode{"CorrectionFlag", 0, ""}, StoredCode{"CorrectionFlag", 5, ""},
                      StoredCode{"CorrectionFlag", 6, "0 to 5"},
                      StoredCode{"CorrectionFlag", -1, "0 to 5"}, StoredCode{"IBKS", 0, ""},
                      StoredCode{"IBKS", 9, ""}, StoredCode{"IBKS", -1, "0 to 32767"}),
    NameBy([](const StoredCode& c) {
      // Column and value together are distinct for each case, as GoogleTest requires of test
      // names.
      return std::string(c.column) + " " + NumTextPlain(static_cast<int64_t>(c.value));
    }));

}  // namespace
}  // namespace orvane::test
