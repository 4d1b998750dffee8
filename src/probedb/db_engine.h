// The database engine under every database file of the program (probe
// databases, the standard database, the user database), built on SQLite.
//
// What callers get:
// - Database: one open file (read-only or read-write, exclusive or shared),
//   created new, compacted into a copy; its tables read as recordsets, rows
//   deleted or counted by criteria, tables created from a TableDef.
// - Recordset: the rows of a table or of a filtered select, read forward,
//   positioned by Seek on a one-column index or by FindFirst / FindNext on
//   criteria, edited, added and updated in place.
// - The workspace transaction: one transaction at a time that covers every
//   read-write database open while it is pending.
//
// Conventions:
// - Table, column and index names match without regard to ASCII letter case
//   and must exist in the file; they are always quoted in the statement text.
// - Every value reaches a statement as a bound parameter, so no value can
//   change what a statement does. A text prefix match escapes its wildcards.
// - Rows come in insertion order unless an ORDER BY column or an index is set.
// - Column types are those of the family's database files: Integer (16-bit), Long
//   (32-bit), Single (32-bit float), Date (64-bit day number, day 0 is
//   1899-12-30) and Text of a maximum width in characters. Writes check
//   ranges and widths ("Overflow", a too-long text); text columns compare
//   case-insensitively.
// - Reading: Null text reads as ""; Null into a number is "Invalid use of
//   Null"; a real value read into a 16-bit or 32-bit integer rounds half to
//   even and is "Overflow" out of range.
// - A write cut off before its commit (the program killed, the machine
//   down) is rolled back by the next open of the file, read-only or not,
//   with a log line: the file opens as of its last committed write.
// - Other programs hold the same files: a connection that finds a file
//   locked waits for it (kBusyTimeoutMs) before it gives up with "locked by
//   another user or program". Each step of the wait goes through the user
//   interface (StillWaiting), which shows what is waited for and can end
//   the wait: a cancelled wait is the silent error of a cancelled command. The files keep SQLite's
//   rollback journal, so a reader holds a shared lock while it reads and a writer's commit waits
//   for the readers of the moment; a writer about to commit keeps new
//   readers out until it has.
// - A ReadScope makes the reads of one command see one committed state of
//   every file it reads.
// - Engine failures throw an unnamed OrvaneError whose text names the file;
//   the procedure that traps it supplies the box title.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;

namespace orvane::db {

namespace detail {
struct Connection;
struct TableShape;
}  // namespace detail

enum class FieldType : int16_t { Integer, Long, Single, Date, Text };

// One column of a table definition; size is the maximum width of a Text
// column in characters (0 for the other types).
struct ColumnDef {
  std::string_view name;
  FieldType type;
  int size = 0;
};

// A one-column index. A primary index is unique and its column never Null.
struct IndexDef {
  std::string_view name;
  std::string_view column;
  bool primary = false;
  bool unique = false;
};

struct TableDef {
  std::string_view name;
  std::span<const ColumnDef> columns;
  std::span<const IndexDef> indexes = {};
};

// A column value: Null, an integer, a real number or a text.
class Value {
 public:
  Value() = default;
  // Flags are stored as 16-bit True (-1) and False (0): a bool would store 1.
  Value(bool) = delete;
  Value(int v) : m_v(int64_t{v}) {}
  Value(int16_t v) : m_v(int64_t{v}) {}
  Value(int64_t v) : m_v(v) {}
  Value(float v) : m_v(double{v}) {}
  Value(double v) : m_v(v) {}
  Value(std::string v) : m_v(std::move(v)) {}
  Value(const char* v) : m_v(std::string(v)) {}
  Value(std::string_view v) : m_v(std::string(v)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(m_v); }
  bool IsInteger() const { return std::holds_alternative<int64_t>(m_v); }
  bool IsReal() const { return std::holds_alternative<double>(m_v); }
  bool IsText() const { return std::holds_alternative<std::string>(m_v); }

  int64_t Integer() const { return std::get<int64_t>(m_v); }
  double Real() const { return std::get<double>(m_v); }
  const std::string& Text() const { return std::get<std::string>(m_v); }
  // The numeric value of an integer or a real.
  double Number() const { return IsInteger() ? static_cast<double>(Integer()) : Real(); }

  bool operator==(const Value&) const = default;

 private:
  std::variant<std::monostate, int64_t, double, std::string> m_v;
};

// A comparison of one column with a value. Equal to a Null value matches Null
// columns; BeginsWith is a case-insensitive text prefix match.
enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, BeginsWith };

struct Criterion {
  std::string column;
  CompareOp op;
  Value value;
};
// Every criterion must hold (AND).
using Criteria = std::vector<Criterion>;

inline Criterion Eq(std::string column, Value v) {
  return {std::move(column), CompareOp::Equal, std::move(v)};
}
inline Criterion Ne(std::string column, Value v) {
  return {std::move(column), CompareOp::NotEqual, std::move(v)};
}
inline Criterion Gt(std::string column, Value v) {
  return {std::move(column), CompareOp::Greater, std::move(v)};
}
inline Criterion Ge(std::string column, Value v) {
  return {std::move(column), CompareOp::GreaterEqual, std::move(v)};
}
inline Criterion Lt(std::string column, Value v) {
  return {std::move(column), CompareOp::Less, std::move(v)};
}
inline Criterion Le(std::string column, Value v) {
  return {std::move(column), CompareOp::LessEqual, std::move(v)};
}
inline Criterion BeginsWith(std::string column, std::string prefix) {
  return {std::move(column), CompareOp::BeginsWith, Value(std::move(prefix))};
}

// Table: the whole table, editable, Seek allowed. Dynaset: selected rows,
// editable. Snapshot: selected rows, read-only.
enum class RecordsetType { Table, Dynaset, Snapshot };

enum class SortOrder { Ascending, Descending };

// A column as the file's own catalogue describes it.
struct CatalogColumn {
  std::string name;
  std::string declaredType;  // as written in the table's definition
  std::string collation;     // "BINARY", "NOCASE" ...
  bool notNull = false;
};

struct CatalogIndex {
  std::string name;
  std::vector<std::string> columns;
  bool unique = false;
  bool primary = false;
};

struct ColumnInfo {
  std::string name;
  FieldType type;
  int size;  // Text width; 0 when not limited
};

class Recordset;

// What tells one committed state of a database file from another: its size
// and last write, those of its write-ahead log, the change counter the
// engine keeps in the file's header (every commit in the rollback journal
// raises it) and the header of its write-ahead log (new with every reuse of
// the log). A restore that puts back a file's size and time (a copy that
// keeps times, a touch) still changes the counter or the log.
struct FileMark {
  std::uintmax_t size = 0, logSize = 0;
  std::int64_t written = 0, logWritten = 0;  // file-clock ticks
  std::uint32_t changeCounter = 0;
  std::array<unsigned char, 32> logHeader{};  // all 0 without a log
  // False when the state could not be pinned down: the write-ahead log
  // changed while the mark was taken, or the scope read the file before.
  // Such a mark equals no other, so whatever was read with it is read again.
  bool settled = true;
  bool operator==(const FileMark& other) const;
};

// Begins the read of the file at path in the scope in force, when it has not
// begun, and gives the mark of the state that read sees. Under the rollback
// journal no other program's commit reaches the file until the scope ends;
// under a write-ahead log other programs go on committing, so the log is
// looked at before and after the read begins, and a change between the two
// leaves the mark unsettled. Without a scope: the file's mark now. A blank
// path gives the mark of no file.
FileMark ReadScopeMark(const std::string& path);

// How long a connection waits for a file that another connection has
// locked, in milliseconds.
inline constexpr int kBusyTimeoutMs = 10000;
// Sets the wait of connections opened from now on (tests that lock a file
// on purpose shorten it); returns the previous one.
int SetBusyTimeout(int milliseconds);

// The journal or write-ahead log that an earlier database of path's name
// left beside it ("-journal", "-wal"), when one is there. The engine takes
// such a file for path's own and plays it into whatever file path then
// names, so a new database is never placed at path while one is there.
// Any file of the name counts (a folder, a symbolic link, one that leads
// nowhere); a name too long for a file has none. A look that fails
// otherwise (a folder that may not be searched) is an engine error naming
// the file and what failed.
std::optional<std::string> JournalBeside(const std::string& path);
// Refuses (an unnamed engine error naming the file) to place a new
// database at path beside such a file, which is left as it is, or where
// the look for one failed.
void RefuseBesideJournal(const std::string& path);

class Database {
 public:
  // Opens an existing database file. Exclusive keeps every other connection
  // from writing it (and, when opened for writing, from reading it) until it
  // is closed.
  static Database Open(const std::string& path, bool exclusive, bool readOnly);
  // Creates a new, empty database; a file already at path, or a journal or
  // write-ahead log beside it (JournalBeside), is refused.
  static Database Create(const std::string& path);
  // Writes a compacted copy of source to destination, which must not exist
  // (nor a journal or write-ahead log of its name).
  static void Compact(const std::string& source, const std::string& destination);
  // Replaces the contents of the file at path by a compacted copy, written
  // first to scratch, which must not exist. The file is held exclusively
  // from the copy's first read until it is replaced (waiting, as any open
  // does, for a write another program has open); the copy replaces it only
  // when complete and checked (the engine's integrity check, the row count
  // of every table), written back into the same file through its journal.
  // A failure leaves the original untouched and removes the copy.
  static void CompactInPlace(const std::string& path, const std::string& scratch);

  Database(Database&&) noexcept;
  Database& operator=(Database&&) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  // Releases the file. Writes inside a pending workspace transaction stay
  // pending until it is committed or rolled back.
  void Close();
  bool IsOpen() const { return m_conn != nullptr; }
  const std::string& Path() const;
  bool ReadOnly() const { return m_readOnly; }

  // Every row of a table in insertion order.
  Recordset OpenTable(std::string_view table, RecordsetType type = RecordsetType::Table);
  // The rows that meet every criterion, ordered by one column (insertion
  // order among equal values) or in insertion order when orderBy is empty.
  Recordset Select(std::string_view table, const Criteria& where = {},
                   std::string_view orderBy = {}, RecordsetType type = RecordsetType::Dynaset,
                   SortOrder order = SortOrder::Ascending);
  // The rows that the table's indexes find for the criteria, in insertion
  // order, each read as the table stores it. The engine reads an indexed
  // column from the index that found the row: through a damaged index a
  // row of another key would read as one that meets the criteria. Read
  // from the table, such a row shows its own values, which the caller
  // checks.
  Recordset SelectAsStored(std::string_view table, const Criteria& where,
                           RecordsetType type = RecordsetType::Snapshot);
  // Deletes the rows that meet every criterion; returns how many.
  int64_t Delete(std::string_view table, const Criteria& where);
  int64_t Count(std::string_view table, const Criteria& where = {});
  // The smallest value of the column that more than one row holds (Null
  // not counted); nullopt when every value is held once.
  std::optional<Value> FirstRepeated(std::string_view table, std::string_view column);

  // Creates a table with its columns (text columns compare
  // case-insensitively) and its one-column indexes.
  void CreateTable(const TableDef& def);
  bool HasTable(std::string_view table);
  // Day numbers of the table's creation and of the last write to it through
  // this engine; nullopt for a table this engine did not create.
  std::optional<double> DateCreated(std::string_view table);
  std::optional<double> LastUpdated(std::string_view table);
  // Sets both day numbers of a table (a file written for a given time, such
  // as a generated run); false for a file this engine did not create.
  bool SetTableDates(std::string_view table, double created, double updated);

  // The engine's quick check of the file's structure (every page of every
  // table and index readable and well formed; index contents are not
  // compared with their tables): "" when sound, else the first fault found.
  std::string QuickCheck();
  // The first fault the engine's full check finds in one table and its
  // indexes ("" when none): the index entries a quick check does not
  // compare with the rows. It reads the whole table.
  std::string TableFault(std::string_view table);

  // The file's catalogue: user tables in creation order, their columns in
  // order, their indexes.
  std::vector<std::string> TableNames();
  std::vector<CatalogColumn> CatalogColumns(std::string_view table);
  std::vector<CatalogIndex> CatalogIndexes(std::string_view table);
  // The columns of a table with their program types.
  std::vector<ColumnInfo> Columns(std::string_view table);

 private:
  Database(std::shared_ptr<detail::Connection> conn, bool readOnly);
  // An empty recordset of the table, not yet read.
  Recordset NewRecordset(std::string_view table, RecordsetType type) const;
  friend class Recordset;
  friend FileMark ReadScopeMark(const std::string& path);
  std::shared_ptr<detail::Connection> m_conn;
  bool m_readOnly = true;
};

// A recordset holds the rows as they were when it read them: a select reads
// them when it is opened, a whole table when it is first needed (a Seek on
// an unread table reads only the row it finds). Its own AddNew, Edit and
// Update are written to the file and kept in its rows; changes made through
// other handles are seen by recordsets opened after them.
class Recordset {
 public:
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;
  ~Recordset();

  // Both true on an empty recordset.
  bool Eof() const;
  bool Bof() const;
  void MoveFirst();
  void MoveNext();
  void MoveLast();
  int32_t RecordCount() const;

  // Table recordsets: orders the rows by a named index of the table.
  void SetIndex(std::string_view indexName);
  // Positions on the first row whose index column equals key; NoMatch()
  // when there is none (the position is then undefined, as Eof).
  bool Seek(const Value& key);
  // Positions on the first (next after the current) row meeting every
  // criterion; NoMatch() when there is none and the position stays.
  bool FindFirst(const Criteria& criteria);
  bool FindNext(const Criteria& criteria);
  bool NoMatch() const { return m_noMatch; }

  // The current row's values by column name.
  bool IsNull(std::string_view column) const;
  Value Get(std::string_view column) const;
  int16_t GetInteger(std::string_view column) const;
  int32_t GetLong(std::string_view column) const;
  float GetSingle(std::string_view column) const;
  double GetDate(std::string_view column) const;
  std::string GetText(std::string_view column) const;

  // The position of a column among the table's columns (an engine error
  // when there is none), which holds for every row of the recordset: a
  // reader of many rows finds each column by its name once.
  int ColumnPosition(std::string_view column) const;
  // The current row's values by position, read as by name.
  const Value& At(int position) const;
  int16_t GetIntegerAt(int position) const;
  int32_t GetLongAt(int position) const;
  float GetSingleAt(int position) const;
  double GetDateAt(int position) const;
  std::string GetTextAt(int position) const;

  // AddNew starts a new row with every column Null, Edit a change of the
  // current row; Set stages a value (checked against the column's type and
  // width); Update writes it; CancelUpdate drops it.
  void AddNew();
  void Edit();
  void Set(std::string_view column, const Value& value);
  void Update();
  void CancelUpdate();

  const std::vector<ColumnInfo>& Columns() const;

 private:
  friend class Database;
  Recordset() = default;
  enum class EditMode { None, Adding, Editing };
  // Full: every row is in memory. Deferred: a whole table not read yet.
  // OneRow: only the row a Seek found, until navigation needs the others.
  // Missed: a Seek of a whole number found no row; the table is not read
  // yet and the position is past the last row.
  enum class Load { Full, Deferred, OneRow, Missed };

  // Reads the rows of "SELECT rowid, columns FROM table" + tail.
  void Fetch(const std::string& tail, const std::vector<Value>& binds) const;
  // Reads the whole table when it is not in memory, keeping the position.
  void EnsureLoaded() const {
    if (m_load != Load::Full) LoadRest();
  }
  void LoadRest() const;

  int ColumnIndex(std::string_view column) const;
  bool Matches(std::size_t row, const Criteria& criteria) const;
  // Moves to the first row from 0-based index start that matches; a miss
  // sets NoMatch and leaves the position.
  bool FindFrom(std::size_t start, const Criteria& criteria);
  void CheckWritable() const;

  std::shared_ptr<detail::Connection> m_conn;
  bool m_readOnly = true;
  RecordsetType m_type = RecordsetType::Table;
  std::string m_table;
  // The table's columns, shared with every recordset of the table opened
  // in the same read transaction.
  std::shared_ptr<const detail::TableShape> m_shape;
  // The rows in memory: read lazily, hence mutable.
  mutable Load m_load = Load::Full;
  mutable std::vector<int64_t> m_rowids;
  mutable std::vector<std::vector<Value>> m_rows;
  mutable std::size_t m_pos = 0;  // 0 = before the first row; 1..n = a row; n + 1 = after the last
  bool m_noMatch = false;
  int m_indexColumn = -1;
  EditMode m_edit = EditMode::None;
  std::vector<Value> m_pending;
  std::vector<bool> m_changed;
  // The columns named so far with their positions, in the order first
  // named, and the one named last: a reader names the same columns in the
  // same order row after row, so the next name is mostly the one after it.
  mutable std::vector<std::pair<std::string, int>> m_named;
  mutable std::size_t m_lastNamed = 0;
};

// One consistent read. While a scope is in force, every file opened
// read-only is read through one connection, opened at the file's first open
// in the scope and inside one read transaction until the scope ends, so
// that every read of the scope sees the same committed state of the file
// whatever other programs commit meanwhile; its prepared statements serve
// every operation of the scope. A scope opened while one is in force joins
// it. Opening a file of the scope for writing ends the scope's read of that
// file first (the program's own write would otherwise wait for its own
// read), so the reads after it see the file as written.
class ReadScope {
 public:
  ReadScope();
  ~ReadScope();
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;

 private:
  bool m_outer = false;  // this scope began the read, not a joined one
};

// The workspace transaction. Begin covers every read-write database open now
// and every one opened before Commit or Rollback.
void WorkspaceBeginTrans();
void WorkspaceCommitTrans();
void WorkspaceRollback();
bool WorkspaceInTransaction();

// The day numbers of 0100-01-01 and 9999-12-31, the range of a date-time.
inline constexpr double kFirstDayNumber = -657434.0;
inline constexpr double kLastDayNumber = 2958465.0;

// A day number (days since 1899-12-30, fraction of a day as time) as
// "YYYY-MM-DD hh:mm:ss"; "Overflow" outside the range of a date-time.
std::string DayNumberText(double dayNumber);

}  // namespace orvane::db
