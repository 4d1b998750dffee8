// Creating a new probe database from the schema table.
#include "common/error.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/probe_schema.h"
#include "probedb/transaction.h"

namespace orvane {

void DataOpenNewFile(const std::string& path) {
  Trap("DataOpenNewFile", [&] {
    db::Database file = db::Database::Create(path);
    TransactionScope transaction("DataOpenNewFile", FileInfo().ProbeDataFile);
    for (const db::TableDef& table : ProbeSchema()) file.CreateTable(table);
    // The run's one row; every column stays Null until the run options are
    // written.
    db::Recordset run = file.OpenTable("Run");
    run.AddNew();
    run.Update();
    transaction.Commit();
    file.Close();
  });
}

}  // namespace orvane
