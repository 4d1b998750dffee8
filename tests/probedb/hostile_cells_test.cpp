// Values in a probe database that no writer of this program stores, as an
// edited or damaged file holds them: opening and reading the run refuses
// them with the reading procedure's error, never reads past a table or
// converts a number that does not fit. Each case is an input the fuzz
// target of hostile cell values found.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "expect_error.h"
#include "fixture_run.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "probedb/sample_reader.h"

namespace orvane::test {
namespace {

class HostileCells : public ProbeDbTest {
 protected:
  // The example run, written afresh.
  void Write() const {
    std::filesystem::remove(path);
    FixtureRun run(path, 6.09f);
    WriteExampleRun(run);
  }
  // Changes the file with one SQL statement, past the engine.
  void Edit(const std::string& sql) const {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    const std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text;
  }
  // Opens the run and reads every sample.
  void Read() {
    OpenRun(path);
    DataRun(1);
    for (int16_t row = 1; row <= SampleList().NumberOfSamples; ++row) {
      SampleRecord sample;
      DataGetMDBSample(row, sample);
    }
  }
  std::string path = folder.Path("hostile.MDB");
};

TEST_F(HostileCells, AreRefusedWithTheReadingProceduresError) {
  struct Case {
    std::string sql;
    std::string title;
    std::string text;
  };
  const Case cases[] = {
      // The catalogue's day numbers of the File table, shown with the file
      // information.
      {"UPDATE orvane_catalog SET created = 1e300 WHERE name = 'File'", "FileInfoLoadData",
       "Overflow"},
      {"UPDATE orvane_catalog SET updated = -1e300 WHERE name = 'File'", "FileInfoLoadData",
       "Overflow"},
      {"UPDATE orvane_catalog SET updated = 'x' WHERE name = 'File'", "FileInfoLoadData",
       "Type mismatch"},
      {"UPDATE orvane_catalog SET created = x'00ff' WHERE name = 'File'", "FileInfoLoadData",
       "Type mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    Write();
    Edit(c.sql);
    ExpectError([&] { Read(); }, c.title, c.text, MsgKind::Error);
  }
}

// A number that does not fit its field, or a text where a number belongs,
// is named with the sample, the line and channel where it stands, the
// column and the value ("%" stands for the path).
TEST_F(HostileCells, ValuesThatAreNoNumberOfTheirFieldNameTheSampleTheFieldAndTheValue) {
  struct Case {
    std::string sql;
    std::string title;
    std::string text;
  };
  const std::string where = "CountToRow = 3 AND LineOrder = 2 AND ElementOrder = 2";
  const Case cases[] = {
      {"UPDATE Count SET OnCount = 1e300 WHERE " + where, "DataGetMDBSample",
       "Sample  1 Olivine grain 1, line  8, channel  2 (Fe ka): OnCount 1E+300 does not fit a "
       "32-bit number (Overflow, table Count in %)"},
      {"UPDATE Count SET HiCount = -9e999 WHERE " + where, "DataGetMDBSample",
       "Sample  1 Olivine grain 1, line  8, channel  2 (Fe ka): HiCount minus infinity does not "
       "fit a 32-bit number (Overflow, table Count in %)"},
      {"UPDATE Count SET LoCount = '12,5' WHERE " + where, "DataGetMDBSample",
       "Sample  1 Olivine grain 1, line  8, channel  2 (Fe ka): LoCount \"12,5\" is not a number "
       "(Type mismatch, table Count in %)"},
      // A Null count, and a NaN one, which the engine stores as Null.
      {"UPDATE Count SET OnCount = NULL WHERE " + where, "DataGetMDBSample",
       "Sample  1 Olivine grain 1, line  8, channel  2 (Fe ka): Invalid use of Null (column "
       "OnCount of table Count in %)"},
      {"UPDATE Count SET HiCount = 9e999 - 9e999 WHERE " + where, "DataGetMDBSample",
       "Sample  1 Olivine grain 1, line  8, channel  2 (Fe ka): Invalid use of Null (column "
       "HiCount of table Count in %)"},
      {"UPDATE Count SET ElementOrder = 70000 WHERE " + where, "DataGetMDBSample",
       "Sample  1 Olivine grain 1: ElementOrder 70000 does not fit a 16-bit whole number "
       "(Overflow, table Count in %)"},
      {"UPDATE Line SET OnBeamCount = 'high' WHERE LineToRow = 3 AND LineOrder = 3",
       "DataGetMDBSampleOnly",
       "Sample  1 Olivine grain 1, line  9: OnBeamCount \"high\" is not a number (Type "
       "mismatch, table Line in %)"},
      {"UPDATE Element SET KilovoltsArray = 1e39 WHERE ElementToRow = 3 AND ElementOrder = 1",
       "DataGetMDBSampleOnly",
       "Sample  1 Olivine grain 1, channel  1 (Si ka): KiloVoltsArray 1E+39 does not fit a "
       "32-bit number (Overflow, table Element in %)"},
      {"UPDATE Sample SET TakeOffs = 'forty' WHERE RowOrder = 3", "DataGetMDBSampleOnly",
       "Sample  1 Olivine grain 1: TakeOffs \"forty\" is not a number (Type mismatch, table "
       "Sample in %)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    Write();
    Edit(c.sql);
    std::string text = c.text;
    text.replace(text.find('%'), 1, path);
    ExpectError([&] { Read(); }, c.title, text, MsgKind::Error);
  }
}

}  // namespace
}  // namespace orvane::test
