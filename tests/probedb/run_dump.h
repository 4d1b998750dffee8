// Every row of every table of a probe database, as values, so a test can
// check that a failed write left a file exactly as it was; and the files
// beside it.
#pragma once

#include <algorithm>
#include <filesystem>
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
    std::vector<int> positions;
    for (const db::ColumnDef& c : table.columns) positions.push_back(rs.ColumnPosition(c.name));
    for (; !rs.Eof(); rs.MoveNext()) {
      std::vector<db::Value>& row = dump.emplace_back();
      row.reserve(positions.size() + 1);
      row.emplace_back(std::string(table.name));
      for (int p : positions) row.push_back(rs.At(p));
    }
  }
  database.Close();
  return dump;
}

// The names of the files in a folder, sorted.
inline std::vector<std::string> FolderFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace orvane::test
