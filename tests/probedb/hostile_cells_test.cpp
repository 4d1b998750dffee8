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

}  // namespace
}  // namespace orvane::test
