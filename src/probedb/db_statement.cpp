// Statements: prepared statements kept by their connection for the next use
// of the same text, their bound values, steps and column values, and
// statement text run without values.
#include <string>
#include <string_view>

#include "common/misc_string.h"
#include "probedb/db_internal.h"

namespace orvane::db::detail {

// Takes the statement kept under exactly this text when it is idle, and prepares a new one
// otherwise. If the kept one is busy, the new one is left without m_cached and belongs to this
// object alone, so two uses of the same text can step side by side without disturbing each other.
Statement::Statement(Connection& conn, const std::string& sql) : m_conn(conn) {
  const auto found = conn.statements.find(sql);
  if (found != conn.statements.end() && !found->second.busy) {
    m_cached = &found->second;
    m_cached->busy = true;
    m_stmt = m_cached->stmt;
    return;
  }
  const int rc =
      sqlite3_prepare_v2(conn.handle, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr);
  // Called before rc is looked at, so it also happens when the call failed.
  LockWaitOver(conn);
  // EngineError does not return, so a text that fails to prepare never gets an entry in the map.
  if (rc != SQLITE_OK) EngineError(conn, sql);
  if (found == conn.statements.end()) {
    // m_cached points into the connection's map, so the entry must stay there as long as this
    // object lives.
    m_cached = &conn.statements[sql];
    m_cached->stmt = m_stmt;
    m_cached->busy = true;
  }
}

Statement::~Statement() {
  // Without a map entry nobody else knows the statement, so it is finalized here.
  if (!m_cached) {
    sqlite3_finalize(m_stmt);
    return;
  }
  // Reset, the statement holds no lock and no values until its next use.
  sqlite3_reset(m_stmt);
  // A reset alone keeps the bound values, and a parameter left unbound at the next use would
  // silently repeat the old one.
  sqlite3_clear_bindings(m_stmt);
  m_cached->busy = false;
}

// Indexes count from 1. Values must be bound before the first Step, as the engine refuses them on
// a running statement.
void Statement::Bind(int index, const Value& value) {
  int rc = SQLITE_OK;
  if (value.IsNull()) {
    rc = sqlite3_bind_null(m_stmt, index);
  } else if (value.IsInteger()) {
    rc = sqlite3_bind_int64(m_stmt, index, value.Integer());
  } else if (value.IsReal()) {
    rc = sqlite3_bind_double(m_stmt, index, value.Real());
  } else {
    const std::string& t = value.Text();
    // SQLITE_TRANSIENT makes the engine take its own copy, so the value may be gone before Step.
    // The length is passed, so the text need not end at a zero byte.
    rc = sqlite3_bind_text(m_stmt, index, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) EngineError(m_conn, "bind");
}

// True means a row is ready for the column methods, false that the statement has finished.
bool Statement::Step() {
  const int rc = sqlite3_step(m_stmt);
  LockWaitOver(m_conn);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  EngineError(m_conn, "step");
}

void Statement::Run() {
  while (Step()) {
  }
}

int Statement::ColumnCount() const { return sqlite3_column_count(m_stmt); }

Value Statement::Column(int i) const { return ColumnOfType(i, sqlite3_column_type(m_stmt, i)); }

// The caller reads the type first, because after a conversion by a column call the engine's answer
// about the type is undefined. A blob takes the default branch and is read as text.
Value Statement::ColumnOfType(int i, int type) const {
  switch (type) {
    case SQLITE_INTEGER:
      return Value(static_cast<int64_t>(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
      return Value(sqlite3_column_double(m_stmt, i));
    case SQLITE_NULL:
      return Value();
    default:
      return Value(ColumnText(i));
  }
}

Value Statement::Column(int i, int width) const {
  // The cell's type is asked once: a row of a wide table asks it of every
  // column.
  const int type = sqlite3_column_type(m_stmt, i);
  // The width cuts text only; zero or less means no cut.
  if (width <= 0 || type == SQLITE_NULL || type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
    return ColumnOfType(i, type);
  }
  const char* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
  if (!text) return Value(std::string());
  // Asked after the text, so that the count is of the UTF-8 bytes just returned.
  const std::size_t bytes = static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, i));
  return Value(LeftChars(std::string_view(text, bytes), static_cast<std::size_t>(width)));
}

std::string Statement::ColumnText(int i) const {
  const unsigned char* text = sqlite3_column_text(m_stmt, i);
  if (!text) return "";
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, i)));
}

int64_t Statement::ColumnInt(int i) const { return sqlite3_column_int64(m_stmt, i); }

// Keeps no statement and discards rows; the workspace uses it for BEGIN IMMEDIATE, COMMIT and
// ROLLBACK.
void Exec(Connection& conn, const std::string& sql) {
  const int rc = sqlite3_exec(conn.handle, sql.c_str(), nullptr, nullptr, nullptr);
  LockWaitOver(conn);
  if (rc != SQLITE_OK) EngineError(conn, sql);
}

}  // namespace orvane::db::detail
