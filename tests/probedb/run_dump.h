// Every row of every table of a probe database, as values, so a test can
// check that a failed write left a file exactly as it was.
#pragma once

#include <string>
#include <vector>

#include "probedb/db_engine.h"
#include "probedb/probe_schema.h"

namespace orvane::test {

using RunDump = std::vector<std::vector<db::Value>>;

inline RunDump DumpRun(const std::string& path) {
  db::Database database = db::Database::Open(path, false, true);
  RunDump dump;
  for (const db::TableDef& table : ProbeSchema()) {
    db::Recordset rs = database.OpenTable(table.name, db::RecordsetType::Snapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
      std::vector<db::Value> row{db::Value(std::string(table.name))};
      for (const db::ColumnDef& c : table.columns) row.push_back(rs.Get(c.name));
      dump.push_back(std::move(row));
    }
  }
  database.Close();
  return dump;
}

}  // namespace orvane::test
