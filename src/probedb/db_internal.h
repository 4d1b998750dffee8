// Inside the database engine: the SQLite connection and statement handles,
// owned by RAII classes, and the helpers shared by the engine's sources.
// Nothing outside src/probedb/db_*.cpp includes this header.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "probedb/db_engine.h"

namespace orvane::db::detail {

// The engine's own catalogue: creation and last-write day numbers of every
// table, and which indexes are primary. Names beginning with its prefix are
// reserved and never listed as user tables.
inline constexpr const char* kCatalogTable = "orvane_catalog";
inline constexpr std::string_view kReservedPrefix = "orvane_";

// A statement kept prepared by its connection for the next use of the same
// text; busy while a Statement holds it.
struct CachedStatement {
  sqlite3_stmt* stmt = nullptr;
  bool busy = false;
};

// A table as a statement sees it: its name as stored, its columns in the
// file's order, the same columns in the order of their names (compared as
// the engine's NOCASE collation does), each column by its exact name, and
// the text that selects every column of it.
struct TableShape {
  std::string name;
  std::vector<ColumnInfo> columns;
  std::vector<int> byName;
  std::unordered_map<std::string_view, int> exact;  // views of columns[k].name
  // "SELECT table.rowid, ... FROM table"; empty when a name cannot be quoted.
  std::string selectAll;

  // The position of a column named in any case; -1 when there is none.
  int Find(std::string_view column) const;
};

// One open SQLite connection. Closed by the destructor; the workspace keeps a
// connection alive while it holds pending writes, a read scope while it
// reads.
struct Connection {
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  sqlite3* handle = nullptr;
  std::string path;       // as the caller gave it
  std::string canonical;  // for finding a connection already in the transaction
  bool readOnly = true;
  bool inTransaction = false;
  bool reading = false;     // holds a read scope's transaction
  bool hasCatalog = false;  // the file was created by this engine
  // The quick check's answer, made once per connection: a read scope's
  // connection is checked once per command.
  bool checked = false;
  std::string fault;
  // The wait for a lock another connection holds: how long it may last (the
  // engine's wait when the connection was opened), when the wait under way
  // began, and whether the user cancelled it.
  int busyTimeoutMs = 0;
  std::chrono::steady_clock::time_point waitBegan;
  // A wait the user interface shows and has not yet been told is over.
  bool waitShown = false;
  // (reported, and so forgotten, by the engine error that the wait ends in)
  mutable bool waitCancelled = false;
  // Prepared statements by their text (node-based: entries never move).
  std::unordered_map<std::string, CachedStatement> statements;
  // The tables read while the connection holds a read scope's transaction,
  // by the name asked for: the schema cannot change under that transaction
  // (no other program's change reaches it, and the connection is read-only),
  // so each table's shape is read once per scope. Emptied when the
  // transaction ends.
  std::unordered_map<std::string, std::shared_ptr<const TableShape>> shapes;
};

// The path by which a file is known to the workspace and the read scope.
std::string CanonicalPath(const std::string& path);

// The name by which the engine opens the file at path: the path taken as a
// file name, whatever it spells. A relative path goes with "./" before it,
// so that none reads as one of SQLite's own names ("file:" and what follows
// as a URI with its options, ":memory:" as a database in memory, an empty
// name as a temporary one); an absolute path can be none of them.
std::string EngineFileName(const std::string& path);

// Opens the SQLite connection of conn (path, flags) and sets the engine's
// wait for a locked file on it; an engine error when the file cannot be
// opened.
void OpenHandle(Connection& conn, int flags, const char* what);

// Tells the user interface, when the engine call just made on conn waited
// for a lock, that the wait is over. Every call that can wait is followed
// by this, before its result is looked at.
void LockWaitOver(Connection& conn);
// Sets the engine's wait for a locked file (SetBusyTimeout) on the handle
// of conn, shown through the user interface while it lasts.
void WaitForLocks(Connection& conn);

// Whether the file begins as a Jet database does.
bool IsJetDatabase(const std::string& path);

// Rolls back, through a short read-write connection, a write to the file at
// path that was cut off before its commit and left its journal; an engine
// error when the wait for a program still writing it is given up or
// cancelled.
void RollBackInterruptedWrite(const std::string& path);

// A prepared statement, taken from its connection's cache (or prepared and
// put there) and reset for the next use by its destructor; a second
// statement of the same text while the first is in use gets its own,
// finalised by its destructor. Errors name the file.
class Statement {
 public:
  Statement(Connection& conn, const std::string& sql);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  void Bind(int index, const Value& value);
  // Steps once: true while a row is available.
  bool Step();
  // Steps to completion.
  void Run();

  int ColumnCount() const;
  Value Column(int i) const;
  // A text cut to its first width characters (no cut when width is 0):
  // a text column's value read no longer than the column's declared width.
  Value Column(int i, int width) const;
  std::string ColumnText(int i) const;
  int64_t ColumnInt(int i) const;

 private:
  // Column i, whose storage class sqlite3_column_type gave as type.
  Value ColumnOfType(int i, int type) const;
  Connection& m_conn;
  sqlite3_stmt* m_stmt = nullptr;
  CachedStatement* m_cached = nullptr;  // null for a statement of its own
};

// Throws the engine error for the connection's last failure.
[[noreturn]] void EngineError(const Connection& conn, const std::string& what);
[[noreturn]] void EngineError(const std::string& text);

// The number a column value holds, read into a numeric variable: Null is
// "Invalid use of Null", a text that is not a number "Type mismatch".
double ReadNumber(const Value& v);

// Executes statement text without values (transaction control, pragmas).
void Exec(Connection& conn, const std::string& sql);

// A name as it stands quoted in statement text; names outside letters,
// digits, blanks and underscores are refused.
std::string Quote(std::string_view name);

// ASCII-only case-insensitive comparison of names and texts.
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);

// The table's name as stored in the file; an engine error when it is absent.
std::string ResolveTable(Connection& conn, std::string_view table);
std::vector<ColumnInfo> TableColumns(Connection& conn, const std::string& table);
// The table's shape; an engine error when the table is absent. Read once per
// read scope on a connection of the scope, at each call otherwise.
std::shared_ptr<const TableShape> ShapeOf(Connection& conn, std::string_view table);
// The position of a column in the list; an engine error when it is absent.
int FindColumn(const std::vector<ColumnInfo>& columns, std::string_view column,
               const std::string& table, const Connection& conn);

// The value as stored in a column of this type: numbers narrowed and checked
// like the program's own types, text checked against the width.
Value CoerceForWrite(const ColumnInfo& column, const Value& value, const std::string& table);
// A criterion value compared with a column of this type: a real compared
// with a Single column is first rounded to 32 bits.
Value CoerceForCompare(const ColumnInfo& column, const Value& value);

// Whether the file holds this engine's catalogue table.
bool HasCatalogTable(Connection& conn);
// Refuses a change through a handle opened read-only.
void CheckWritable(const Connection& conn, bool readOnly);

// Records a write to the table in the catalogue.
void TouchTable(Connection& conn, const std::string& table);

// The WHERE clause of the criteria ("" when none), with binding values in
// order, column names resolved against the table's columns.
std::string WhereClause(const Criteria& where, const std::vector<ColumnInfo>& columns,
                        const std::string& table, const Connection& conn,
                        std::vector<Value>& binds);

// The workspace enlists a read-write connection opened while a transaction is
// pending, and finds one already enlisted for a path.
void WorkspaceEnlist(const std::shared_ptr<Connection>& conn);
std::shared_ptr<Connection> WorkspaceFind(const std::string& canonical);
void WorkspaceRegister(const std::shared_ptr<Connection>& conn);

// The read scope in force: the connection through which it reads a file
// (null when it does not read it yet, or no scope is in force), whether a
// scope is in force, a connection joining it, and the end of its read of a
// file that is about to be opened for writing.
std::shared_ptr<Connection> ReadScopeFind(const std::string& canonical);
bool ReadScopeActive();
void ReadScopeJoin(const std::shared_ptr<Connection>& conn);
void ReadScopeRelease(const std::string& canonical);

}  // namespace orvane::db::detail
