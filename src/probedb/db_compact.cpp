// Compaction and checks of a file: a compacted copy written to a new file
// or put back into the file it was made from once checked sound and whole,
// and the engine's checks of a file's and a table's structure.
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "probedb/db_internal.h"

namespace orvane::db {

using namespace detail;

void Database::Compact(const std::string& source, const std::string& destination) {
  std::error_code ec;
  if (std::filesystem::exists(destination, ec)) {
    EngineError("Database " + destination + " already exists");
  }
  RefuseBesideJournal(destination);
  Database src = Open(source, false, true);
  Statement s(*src.m_conn, "VACUUM INTO ?");
  s.Bind(1, Value(EngineFileName(destination)));
  s.Run();
}

namespace {

std::vector<std::pair<std::string, int64_t>> RowCounts(Connection& conn) {
  std::vector<std::string> tables;
  {
    Statement s(conn, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (s.Step()) tables.push_back(s.ColumnText(0));
  }
  std::vector<std::pair<std::string, int64_t>> counts;
  for (const std::string& table : tables) {
    std::string quoted = "\"";
    for (char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    Statement s(conn, "SELECT count(*) FROM " + quoted + "\"");
    s.Step();
    counts.emplace_back(table, s.ColumnInt(0));
  }
  return counts;
}

// The copy must be a sound database holding as many rows in every table as
// the original.
void CheckCompactedCopy(Connection& original, const std::string& copy) {
  Connection c;
  c.path = copy;
  OpenHandle(c, SQLITE_OPEN_READONLY, "open");
  {
    Statement s(c, "PRAGMA integrity_check");
    if (!s.Step() || s.ColumnText(0) != "ok" || s.Step()) {
      EngineError("The compacted copy " + copy + " of " + original.path + " is damaged");
    }
  }
  if (RowCounts(c) != RowCounts(original)) {
    EngineError("The compacted copy " + copy + " of " + original.path +
                " does not hold the rows of the original");
  }
}

}  // namespace

void Database::CompactInPlace(const std::string& path, const std::string& scratch) {
  std::error_code ec;
  if (std::filesystem::exists(scratch, ec)) EngineError("Database " + scratch + " already exists");
  RefuseBesideJournal(scratch);
  // Opened exclusively for writing, the connection takes the file's
  // exclusive lock before the copy reads it and keeps it until the
  // compacted pages are in the file: no other program reads or writes it
  // meanwhile, so no write can commit between the copy and the
  // replacement. A write transaction another program holds open keeps the
  // lock from being taken; the compaction waits for it and gives up with
  // "locked by another user or program" when it does not end.
  Database src = Open(path, true, false);
  Connection& conn = *src.m_conn;
  try {
    {
      Statement s(conn, "VACUUM INTO ?");
      s.Bind(1, Value(EngineFileName(scratch)));
      s.Run();
    }
    CheckCompactedCopy(conn, scratch);
    // The checked copy goes back into the original file page by page,
    // through the original's journal: a copy cut off half-way is rolled
    // back by the next open, and the file stays the one every other
    // program's connection holds. (A rename would leave a connection that
    // another program opened before it writing into the replaced file.)
    Connection copy;
    copy.path = scratch;
    OpenHandle(copy, SQLITE_OPEN_READONLY, "open");
    sqlite3_backup* backup = sqlite3_backup_init(conn.handle, "main", copy.handle, "main");
    if (!backup) EngineError(conn, "compact");
    const int stepped = sqlite3_backup_step(backup, -1);
    LockWaitOver(conn);
    LockWaitOver(copy);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) EngineError(conn, "compact");
  } catch (...) {
    std::filesystem::remove(scratch, ec);
    std::filesystem::remove(scratch + "-journal", ec);
    throw;
  }
  src.Close();
  std::filesystem::remove(scratch, ec);
}

namespace {

// A check's finding names the schema first; a program's file has one.
std::string WithoutSchemaName(std::string finding) {
  const std::string schema = "*** in database main ***\n";
  if (finding.starts_with(schema)) finding.erase(0, schema.size());
  return finding;
}

}  // namespace

std::string Database::QuickCheck() {
  if (!m_conn) EngineError("Database is not open");
  if (!m_conn->checked) {
    Statement s(*m_conn, "PRAGMA quick_check(1)");
    const std::string first = s.Step() ? s.ColumnText(0) : std::string("no answer");
    m_conn->fault = first == "ok" ? "" : WithoutSchemaName(first);
    m_conn->checked = true;
  }
  return m_conn->fault;
}

std::string Database::TableFault(std::string_view table) {
  if (!m_conn) EngineError("Database is not open");
  const auto shape = ShapeOf(*m_conn, table);
  Statement s(*m_conn, "PRAGMA integrity_check(" + Quote(shape->name) + ")");
  std::string first = s.Step() ? s.ColumnText(0) : std::string("no answer");
  return first == "ok" ? "" : WithoutSchemaName(first);
}

}  // namespace orvane::db
