// The Database operations on rows: whole tables and selects opened as
// recordsets, rows deleted and counted by criteria, the first repeated
// value of a column. Connections are in db_connection.cpp, statements in
// db_statement.cpp, names and table shapes in db_names.cpp, value coercion
// in db_values.cpp, where clauses in db_where.cpp, journals and the
// roll-back of an interrupted write in db_journal.cpp, the Jet file test in
// db_jet_file.cpp, the lock wait in db_lock_wait.cpp, compaction and the
// structure checks in db_compact.cpp; table creation and the catalogue are
// in db_catalog.cpp, recordsets in db_recordset.cpp, the workspace
// transaction in db_workspace.cpp, the read scope in db_read_scope.cpp.
#include <optional>
#include <string>
#include <vector>

#include "probedb/db_internal.h"

namespace orvane::db {

using namespace detail;

Recordset Database::OpenTable(std::string_view table, RecordsetType type) {
  return Select(table, {}, {}, type);
}

Recordset Database::NewRecordset(std::string_view table, RecordsetType type) const {
  if (!m_conn) EngineError("Database is not open");
  Recordset rs;
  rs.m_conn = m_conn;
  rs.m_readOnly = m_readOnly || type == RecordsetType::Snapshot;
  rs.m_type = type;
  rs.m_shape = ShapeOf(*m_conn, table);
  rs.m_table = rs.m_shape->name;
  return rs;
}

Recordset Database::Select(std::string_view table, const Criteria& where, std::string_view orderBy,
                           RecordsetType type, SortOrder order) {
  Recordset rs = NewRecordset(table, type);
  if (type == RecordsetType::Table && where.empty() && orderBy.empty()) {
    // A whole table is read when first needed, so that a Seek on its index
    // reads only the row it finds.
    rs.m_load = Recordset::Load::Deferred;
    return rs;
  }
  std::vector<Value> binds;
  const std::vector<ColumnInfo>& columns = rs.m_shape->columns;
  std::string tail = WhereClause(where, columns, rs.m_table, *m_conn, binds);
  tail += " ORDER BY ";
  if (!orderBy.empty()) {
    const int k = FindColumn(columns, orderBy, rs.m_table, *m_conn);
    tail += Quote(columns[static_cast<std::size_t>(k)].name);
    tail += order == SortOrder::Descending ? " DESC, " : " ASC, ";
  }
  tail += "rowid";
  rs.Fetch(tail, binds);
  rs.m_pos = rs.m_rows.empty() ? 0 : 1;
  return rs;
}

Recordset Database::SelectAsStored(std::string_view table, const Criteria& where,
                                   RecordsetType type) {
  Recordset rs = NewRecordset(table, type);
  std::vector<Value> binds;
  const std::string criteria = WhereClause(where, rs.m_shape->columns, rs.m_table, *m_conn, binds);
  // The index alone finds the rows' rowids; each row is then read from the
  // table by its rowid, its indexed columns included.
  const std::string name = Quote(rs.m_table);
  rs.Fetch(" JOIN (SELECT rowid AS found FROM " + name + criteria + ") AS f ON " + name +
               ".rowid = f.found ORDER BY f.found",
           binds);
  rs.m_pos = rs.m_rows.empty() ? 0 : 1;
  return rs;
}

int64_t Database::Delete(std::string_view table, const Criteria& where) {
  if (!m_conn) EngineError("Database is not open");
  CheckWritable(*m_conn, m_readOnly);
  const std::string name = ResolveTable(*m_conn, table);
  const auto columns = TableColumns(*m_conn, name);
  std::vector<Value> binds;
  Statement s(*m_conn,
              "DELETE FROM " + Quote(name) + WhereClause(where, columns, name, *m_conn, binds));
  for (std::size_t i = 0; i < binds.size(); ++i) s.Bind(static_cast<int>(i + 1), binds[i]);
  s.Run();
  const int64_t removed = sqlite3_changes64(m_conn->handle);
  if (m_conn->hasCatalog) TouchTable(*m_conn, name);
  return removed;
}

int64_t Database::Count(std::string_view table, const Criteria& where) {
  if (!m_conn) EngineError("Database is not open");
  const auto shape = ShapeOf(*m_conn, table);
  const std::string& name = shape->name;
  const std::vector<ColumnInfo>& columns = shape->columns;
  std::vector<Value> binds;
  Statement s(*m_conn, "SELECT count(*) FROM " + Quote(name) +
                           WhereClause(where, columns, name, *m_conn, binds));
  for (std::size_t i = 0; i < binds.size(); ++i) s.Bind(static_cast<int>(i + 1), binds[i]);
  s.Step();
  return s.ColumnInt(0);
}

std::optional<Value> Database::FirstRepeated(std::string_view table, std::string_view column) {
  if (!m_conn) EngineError("Database is not open");
  const auto shape = ShapeOf(*m_conn, table);
  const std::string& name = shape->name;
  const std::vector<ColumnInfo>& columns = shape->columns;
  const std::string quoted =
      Quote(columns[static_cast<std::size_t>(FindColumn(columns, column, name, *m_conn))].name);
  Statement s(*m_conn, "SELECT " + quoted + " FROM " + Quote(name) + " WHERE " + quoted +
                           " IS NOT NULL GROUP BY " + quoted + " HAVING count(*) > 1 ORDER BY " +
                           quoted + " LIMIT 1");
  if (!s.Step()) return std::nullopt;
  return s.Column(0);
}

}  // namespace orvane::db
