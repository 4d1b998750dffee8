// Creating a new probe database from the schema table.
#include "common/error.h"
#include "common/service_settings.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/probe_schema.h"

namespace orvane {

namespace {

// The probe database's tables and its one Run row.
void ProbeTables(db::Database& file) {
  for (const db::TableDef& table : ProbeSchema()) file.CreateTable(table);
  // The run's one row; every column stays Null until the run options are
  // written.
  db::Recordset run = file.OpenTable("Run");
  run.AddNew();
  run.Update();
}

}  // namespace

void DataOpenNewFile(const std::string& path) {
  Trap("DataOpenNewFile", [&] {
    MakeNewDatabaseFile("DataOpenNewFile", Services().ProbeDataFile, 0, path, ProbeTables);
  });
}

void DataOpenNewScratchFile(const std::string& scratch) {
  Trap("DataOpenNewFile", [&] {
    MakeNewDatabaseFileInScratch("DataOpenNewFile", Services().ProbeDataFile, 0, scratch,
                                 ProbeTables);
  });
}

}  // namespace orvane
