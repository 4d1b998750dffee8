// The database engine: connections, statements, names, value checks and the
// Database operations on rows. Table creation and the catalogue are in
// db_catalog.cpp, recordsets in db_recordset.cpp, the workspace transaction
// in db_workspace.cpp, the read scope in db_read_scope.cpp.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <numeric>
#include <system_error>
#include <utility>

#include "common/checked.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/ui.h"
#include "probedb/db_internal.h"

namespace orvane::db {

namespace detail {

namespace {

int& BusyTimeout() {
  static int milliseconds = kBusyTimeoutMs;
  return milliseconds;
}

// A file another program has locked is waited for in short slices; after
// each the user interface shows what is waited for, lets its events run and
// says whether the user cancelled the wait.
constexpr int kWaitSliceMs = 50;

// What the wait for the file at path, of at most milliseconds, shows: the
// file, who holds it and when the wait gives up, in whole seconds.
std::string WaitText(const std::string& path, int milliseconds) {
  const int seconds = std::max(1, (milliseconds + 999) / 1000);
  return "Waiting for " + path + ", which another user or program has locked; giving up after " +
         std::to_string(seconds) + (seconds == 1 ? " second" : " seconds") + "...";
}

int WaitForLock(void* data, int count) {
  auto& conn = *static_cast<Connection*>(data);
  const auto now = std::chrono::steady_clock::now();
  if (count == 0) {
    conn.waitBegan = now;
    conn.waitCancelled = false;
  }
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(now - conn.waitBegan).count();
  if (waited >= conn.busyTimeoutMs) return 0;
  // Nothing may unwind through the engine's own frames: a failure of the
  // user interface ends the wait as a Cancel does.
  bool goOn = false;
  try {
    conn.waitShown = true;
    goOn = UI().StillWaiting(WaitText(conn.path, conn.busyTimeoutMs));
  } catch (...) {
    goOn = false;
  }
  if (!goOn) {
    conn.waitCancelled = true;
    return 0;
  }
  sqlite3_sleep(static_cast<int>(std::min<long long>(kWaitSliceMs, conn.busyTimeoutMs - waited)));
  return 1;
}

}  // namespace

Connection::~Connection() {
  for (auto& [sql, cached] : statements) sqlite3_finalize(cached.stmt);
  if (handle) sqlite3_close_v2(handle);
}

std::string EngineFileName(const std::string& path) {
  if (path.starts_with('/')) return path;
  return "./" + path;
}

namespace {

void WaitForLocks(Connection& conn) {
  conn.busyTimeoutMs = BusyTimeout();
  sqlite3_busy_handler(conn.handle, WaitForLock, &conn);
}

}  // namespace

void OpenHandle(Connection& conn, int flags, const char* what) {
  if (sqlite3_open_v2(EngineFileName(conn.path).c_str(), &conn.handle, flags, nullptr) !=
      SQLITE_OK) {
    EngineError(conn, what);
  }
  WaitForLocks(conn);
}

void LockWaitOver(Connection& conn) {
  if (std::exchange(conn.waitShown, false)) UI().WaitOver();
}

std::string CanonicalPath(const std::string& path) {
  std::error_code ec;
  const auto p = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

[[noreturn]] void EngineError(const std::string& text) { throw OrvaneError("", text); }

namespace {

// Whether the file begins as a Jet database does, the format of the probe
// databases of other programs: the bytes 0, 1, 0, 0 and then "Standard Jet
// DB" (or "Standard ACE DB" in its later version).
bool IsJetDatabase(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char head[19] = {};
  const std::size_t read = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  const std::string_view text(head, read);
  return text == std::string_view("\0\1\0\0Standard Jet DB", 19) ||
         text == std::string_view("\0\1\0\0Standard ACE DB", 19);
}

}  // namespace

[[noreturn]] void EngineError(const Connection& conn, const std::string& what) {
  const int code = conn.handle ? sqlite3_errcode(conn.handle) & 0xff : SQLITE_CANTOPEN;
  const std::string message = conn.handle ? sqlite3_errmsg(conn.handle) : "unable to open";
  switch (code) {
    case SQLITE_BUSY:
      // The user ended the wait: the command ends as a cancelled one does.
      if (std::exchange(conn.waitCancelled, false))
        throw OrvaneError("", "Cancelled", MsgKind::Silent);
      [[fallthrough]];
    case SQLITE_LOCKED:
      EngineError("Database " + conn.path + " is locked by another user or program");
    case SQLITE_NOTADB:
      if (IsJetDatabase(conn.path)) {
        EngineError("File " + conn.path +
                    " is a Jet database, which this program does not read: it reads runs in "
                    "its own SQLite format only");
      }
      EngineError("File " + conn.path + " is not a database");
    case SQLITE_CORRUPT:
      EngineError("Database " + conn.path + " is damaged: " + message);
    case SQLITE_CANTOPEN:
      EngineError("Unable to open database " + conn.path);
    case SQLITE_READONLY:
      // A write cut off before its commit is put back from its journal
      // through a connection that can write the file and remove the
      // journal from the folder; the engine reads no file with a journal
      // it could not play.
      if (conn.handle && sqlite3_extended_errcode(conn.handle) == SQLITE_READONLY_ROLLBACK) {
        std::error_code ec;
        const auto folder = std::filesystem::absolute(conn.path, ec).parent_path().string();
        EngineError("Database " + conn.path +
                    " cannot be read until an interrupted write to it is rolled back, which "
                    "needs the folder " +
                    folder + " and the file to be writable (the journal " + conn.path +
                    "-journal holds what the write changed)");
      }
      EngineError("Database " + conn.path + " cannot be written: " + message);
    case SQLITE_CONSTRAINT:  // a repeated key of a unique index, a Null primary key
      EngineError("Database " + conn.path + " refused the change: " + message);
    default:
      // A statement the engine cannot prepare is a fault of this program:
      // its text helps to find it.
      EngineError("Database error in " + conn.path + ": " + message +
                  (what.find(' ') != std::string::npos ? " in " + what : ""));
  }
}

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
  LockWaitOver(conn);
  if (rc != SQLITE_OK) EngineError(conn, sql);
  if (found == conn.statements.end()) {
    m_cached = &conn.statements[sql];
    m_cached->stmt = m_stmt;
    m_cached->busy = true;
  }
}

Statement::~Statement() {
  if (!m_cached) {
    sqlite3_finalize(m_stmt);
    return;
  }
  // Reset, the statement holds no lock and no values until its next use.
  sqlite3_reset(m_stmt);
  sqlite3_clear_bindings(m_stmt);
  m_cached->busy = false;
}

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
    rc = sqlite3_bind_text(m_stmt, index, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) EngineError(m_conn, "bind");
}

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

Value Statement::Column(int i) const {
  switch (sqlite3_column_type(m_stmt, i)) {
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
  const int type = sqlite3_column_type(m_stmt, i);
  if (width <= 0 || type == SQLITE_NULL || type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
    return Column(i);
  }
  const char* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
  if (!text) return Value(std::string());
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

void Exec(Connection& conn, const std::string& sql) {
  const int rc = sqlite3_exec(conn.handle, sql.c_str(), nullptr, nullptr, nullptr);
  LockWaitOver(conn);
  if (rc != SQLITE_OK) EngineError(conn, sql);
}

namespace {

bool Quotable(std::string_view name) {
  bool ok = !name.empty();
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == ' ' || c == '_')) ok = false;
  }
  return ok;
}

}  // namespace

std::string Quote(std::string_view name) {
  if (!Quotable(name)) EngineError("Invalid name '" + std::string(name) + "'");
  return "\"" + std::string(name) + "\"";
}

// Folds to lower case, as SQLite's NOCASE collation does, so that orders
// computed here agree with the engine's ORDER BY.
int CompareText(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(LCaseChar(a[i]));
    const unsigned char y = static_cast<unsigned char>(LCaseChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

std::string ResolveTable(Connection& conn, std::string_view table) {
  Statement s(conn,
              "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
  s.Bind(1, Value(table));
  if (!s.Step() || table.starts_with(kReservedPrefix)) {
    EngineError("Table " + std::string(table) + " was not found in database " + conn.path);
  }
  return s.ColumnText(0);
}

namespace {

ColumnInfo FromDeclared(std::string name, std::string declared) {
  for (char& c : declared) c = LCaseChar(c);
  if (declared == "smallint") return {std::move(name), FieldType::Integer, 0};
  if (declared == "float" || declared == "real") return {std::move(name), FieldType::Single, 0};
  if (declared == "datetime") return {std::move(name), FieldType::Date, 0};
  if (declared.starts_with("varchar(")) {
    // The width is read from the file: one that does not fit is no width.
    int width = 0;
    const char* first = declared.c_str() + 8;
    const auto [end, ec] = std::from_chars(first, declared.c_str() + declared.size(), width);
    if (ec == std::errc::result_out_of_range) RunTimeError(kOverflow);
    if (ec != std::errc() || end == first) width = 0;
    return {std::move(name), FieldType::Text, width};
  }
  if (declared.find("int") != std::string::npos) return {std::move(name), FieldType::Long, 0};
  return {std::move(name), FieldType::Text, 0};
}

std::size_t CharacterCount(const std::string& utf8) {
  std::size_t n = 0;
  for (char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

double NumberForWrite(const Value& value) {
  if (value.IsText()) {
    const auto parsed = ParseNumber(value.Text());
    if (!parsed) RunTimeError(kTypeMismatch);
    return *parsed;
  }
  return value.Number();
}

}  // namespace

std::vector<ColumnInfo> TableColumns(Connection& conn, const std::string& table) {
  Statement s(conn, "PRAGMA table_info(" + Quote(table) + ")");
  std::vector<ColumnInfo> columns;
  while (s.Step()) columns.push_back(FromDeclared(s.ColumnText(1), s.ColumnText(2)));
  return columns;
}

std::shared_ptr<const TableShape> ShapeOf(Connection& conn, std::string_view table) {
  const bool kept = conn.reading;
  if (kept) {
    const auto found = conn.shapes.find(std::string(table));
    if (found != conn.shapes.end()) return found->second;
  }
  auto shape = std::make_shared<TableShape>();
  shape->name = ResolveTable(conn, table);
  shape->columns = TableColumns(conn, shape->name);
  const std::vector<ColumnInfo>& columns = shape->columns;
  shape->byName.resize(columns.size());
  std::iota(shape->byName.begin(), shape->byName.end(), 0);
  std::sort(shape->byName.begin(), shape->byName.end(), [&columns](int a, int b) {
    return CompareText(columns[static_cast<std::size_t>(a)].name,
                       columns[static_cast<std::size_t>(b)].name) < 0;
  });
  shape->exact.reserve(columns.size());
  bool quotable = Quotable(shape->name);
  for (std::size_t k = 0; k < columns.size(); ++k) {
    shape->exact.emplace(columns[k].name, static_cast<int>(k));
    quotable = quotable && Quotable(columns[k].name);
  }
  // A name that cannot be quoted is refused when the rows are read, as
  // before: a count or a look at the columns still works.
  if (quotable) {
    // The rowid named by its table: a select may join another.
    shape->selectAll = "SELECT " + Quote(shape->name) + ".rowid";
    for (const ColumnInfo& c : columns) shape->selectAll += ", " + Quote(c.name);
    shape->selectAll += " FROM " + Quote(shape->name);
  }
  if (kept) conn.shapes.emplace(std::string(table), shape);
  return shape;
}

int TableShape::Find(std::string_view column) const {
  // The name as the program writes it is the name as stored.
  if (const auto found = exact.find(column); found != exact.end()) return found->second;
  const auto found =
      std::lower_bound(byName.begin(), byName.end(), column, [this](int k, std::string_view name) {
        return CompareText(columns[static_cast<std::size_t>(k)].name, name) < 0;
      });
  if (found == byName.end() || !SameText(columns[static_cast<std::size_t>(*found)].name, column))
    return -1;
  return *found;
}

int FindColumn(const std::vector<ColumnInfo>& columns, std::string_view column,
               const std::string& table, const Connection& conn) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (SameText(columns[i].name, column)) return static_cast<int>(i);
  }
  EngineError("Column " + std::string(column) + " was not found in table " + table +
              " of database " + conn.path);
}

Value CoerceForWrite(const ColumnInfo& column, const Value& value, const std::string& table) {
  if (value.IsNull()) return value;
  switch (column.type) {
    case FieldType::Integer:
      return Value(int64_t{ToInt16(NumberForWrite(value))});
    case FieldType::Long:
      return Value(int64_t{ToInt32(NumberForWrite(value))});
    case FieldType::Single:
      return Value(double{ToSingle(NumberForWrite(value))});
    case FieldType::Date:
      return Value(Finite(NumberForWrite(value)));
    case FieldType::Text: {
      std::string text;
      if (value.IsText()) {
        text = value.Text();
      } else if (value.IsInteger()) {
        text = NumTextPlain(value.Integer());
      } else {
        text = NumTextPlain(value.Real());
      }
      if (column.size > 0 && CharacterCount(text) > static_cast<std::size_t>(column.size)) {
        EngineError("The text for column " + column.name + " of table " + table +
                    " is longer than its " + std::to_string(column.size) + " characters");
      }
      return Value(std::move(text));
    }
  }
  return value;
}

Value CoerceForCompare(const ColumnInfo& column, const Value& value) {
  if (value.IsNull()) return value;
  if (column.type == FieldType::Text) {
    if (value.IsInteger()) return Value(NumTextPlain(value.Integer()));
    if (value.IsReal()) return Value(NumTextPlain(value.Real()));
    return value;
  }
  if (value.IsText()) {
    const auto parsed = ParseNumber(value.Text());
    if (!parsed) return value;
    return CoerceForCompare(column, Value(*parsed));
  }
  if (column.type == FieldType::Single && value.IsReal()) {
    const double x = value.Real();
    if (std::abs(x) <= 3.4028234663852886e38) return Value(double{static_cast<float>(x)});
  }
  return value;
}

void TouchTable(Connection& conn, const std::string& table) {
  Statement s(conn, std::string("UPDATE ") + kCatalogTable +
                        " SET updated = julianday('now', 'localtime') - 2415018.5"
                        " WHERE kind = 'table' AND name = ?");
  s.Bind(1, Value(table));
  s.Run();
}

// The comparison operators in the order of CompareOp (BeginsWith is a LIKE).
constexpr const char* kOperatorText[] = {" = ?", " <> ?", " < ?", " <= ?", " > ?", " >= ?", ""};
static_assert(std::size(kOperatorText) == static_cast<std::size_t>(CompareOp::BeginsWith) + 1);

std::string WhereClause(const Criteria& where, const std::vector<ColumnInfo>& columns,
                        const std::string& table, const Connection& conn,
                        std::vector<Value>& binds) {
  std::string sql;
  for (const Criterion& c : where) {
    const ColumnInfo& column =
        columns[static_cast<std::size_t>(FindColumn(columns, c.column, table, conn))];
    const Value v = CoerceForCompare(column, c.value);
    sql += sql.empty() ? " WHERE " : " AND ";
    sql += Quote(column.name);
    if (v.IsNull()) {
      if (c.op == CompareOp::Equal) {
        sql += " IS NULL";
      } else if (c.op == CompareOp::NotEqual) {
        sql += " IS NOT NULL";
      } else {
        sql += " = NULL";  // an order comparison with Null matches nothing
      }
      continue;
    }
    if (c.op != CompareOp::BeginsWith) {
      sql += kOperatorText[static_cast<std::size_t>(c.op)];
      binds.push_back(v);
      continue;
    }
    // The prefix is matched literally: its own % and _ are escaped.
    std::string pattern;
    const std::string prefix = v.IsText() ? v.Text() : NumTextPlain(v.Number());
    for (char ch : prefix) {
      if (ch == '%' || ch == '_' || ch == '\\') pattern += '\\';
      pattern += ch;
    }
    sql += " LIKE ? ESCAPE '\\'";
    binds.emplace_back(pattern + "%");
  }
  return sql;
}

bool HasCatalogTable(Connection& conn) {
  Statement s(conn, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  s.Bind(1, Value(kCatalogTable));
  return s.Step();
}

void CheckWritable(const Connection& conn, bool readOnly) {
  if (readOnly) {
    EngineError("Database " + conn.path + " is open read-only and cannot be changed");
  }
}

}  // namespace detail

using namespace detail;

namespace {

// Whether a rollback journal beside a file may hold pages to put back. The
// engine writes the journal's header before it changes the file and removes
// the journal when the write is committed; a journal whose header is still
// zero was cut off before the file was touched and undoes nothing.
bool HasLiveJournal(const std::string& journal) {
  std::FILE* f = std::fopen(journal.c_str(), "rb");
  if (!f) return false;
  const int first = std::fgetc(f);
  std::fclose(f);
  return first != EOF && first != 0;
}

// A write cut off before its commit (the program killed, the machine down)
// leaves its journal beside the file. The next read-write connection that
// reads the file plays the journal back, which a read-only connection cannot
// do: it would refuse the file. So any open first lets a short read-write
// connection roll such a write back, and the file opens as of its last
// committed write. A journal of a write still in progress in another
// program is not touched: that program's lock keeps it from being played.
void RollBackInterruptedWrite(const std::string& path) {
  const std::string journal = path + "-journal";
  if (!HasLiveJournal(journal)) return;
  // The wait for the program that may still be writing is the engine's
  // wait, shown and cancelled as any other; a wait given up or cancelled
  // ends the open there, as it would end the open's own read.
  {
    Connection conn;
    conn.path = path;
    if (sqlite3_open_v2(EngineFileName(path).c_str(), &conn.handle, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK)
      return;
    WaitForLocks(conn);
    const int rc =
        sqlite3_exec(conn.handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    LockWaitOver(conn);
    if ((rc & 0xff) == SQLITE_BUSY) EngineError(conn, "open");
  }
  if (!HasLiveJournal(journal)) {
    IOWriteLog("An interrupted write to " + path +
               " was undone: the database is opened as of its last completed write");
  }
}

// Whether the file keeps a write-ahead log instead of the rollback journal.
// Asking reads the file's header (a lock taken and given back) and changes
// nothing.
bool InWriteAheadLogMode(Connection& conn) {
  Statement s(conn, "PRAGMA journal_mode");
  return s.Step() && SameText(s.ColumnText(0), "wal");
}

}  // namespace

Database::Database(std::shared_ptr<Connection> conn, bool readOnly)
    : m_conn(std::move(conn)), m_readOnly(readOnly) {}
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

void Database::Close() { m_conn.reset(); }

const std::string& Database::Path() const {
  static const std::string none;
  return m_conn ? m_conn->path : none;
}

Database Database::Open(const std::string& path, bool exclusive, bool readOnly) {
  if (path.find_first_not_of(' ') == std::string::npos) EngineError("Database file name is blank");
  const std::string canonical = CanonicalPath(path);
  if (auto shared = WorkspaceFind(canonical)) return Database(shared, readOnly);
  if (!readOnly) {
    ReadScopeRelease(canonical);
  } else if (auto reading = ReadScopeFind(canonical)) {
    return Database(reading, true);
  }

  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) EngineError(std::string(kFileNotFound) + ": " + path);
  // A zero-length file would open as an empty database; it is not one.
  if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) == 0) {
    EngineError("File " + path + " is not a database");
  }
  RollBackInterruptedWrite(path);

  auto conn = std::make_shared<Connection>();
  conn->path = path;
  conn->canonical = canonical;
  conn->readOnly = readOnly;
  OpenHandle(*conn, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, "open");
  if (exclusive && !readOnly) {
    // The exclusive lock is taken before any read, in the normal locking
    // mode, so that it is waited for with no lock held and a writer it
    // waits for can commit meanwhile (holding a shared lock, it would wait
    // for that writer while the writer waited for it); the exclusive
    // locking mode then keeps it after the empty transaction.
    Exec(*conn, "BEGIN EXCLUSIVE");
    Exec(*conn, "PRAGMA locking_mode = EXCLUSIVE");
    Exec(*conn, "COMMIT");
  }
  // A read scope's transaction begins with the first read, which fixes the
  // state every later read of the scope sees.
  const bool scoped = readOnly && ReadScopeActive();
  if (exclusive && readOnly) {
    if (!InWriteAheadLogMode(*conn)) {
      Exec(*conn, "PRAGMA locking_mode = EXCLUSIVE");
    } else if (!scoped) {
      // Writers append to the log while a reader reads, so no reader keeps
      // them out; and one holding the file exclusively must build the log's
      // index in memory, which the engine does not do read-only. The file
      // is read in the normal locking mode, inside one read transaction
      // until it is closed, so its reads see one committed state as a held
      // lock would give them.
      Exec(*conn, "BEGIN");
    }
  }
  if (scoped) {
    Exec(*conn, "BEGIN");
    conn->reading = true;
  }
  // Reading the catalogue proves the file is a database and takes the lock.
  {
    Statement probe(*conn, "SELECT count(*) FROM sqlite_master");
    probe.Step();
  }
  conn->hasCatalog = HasCatalogTable(*conn);
  if (scoped) {
    ReadScopeJoin(conn);
    return Database(conn, true);
  }
  WorkspaceRegister(conn);
  if (!readOnly) WorkspaceEnlist(conn);
  return Database(conn, readOnly);
}

std::optional<std::string> JournalBeside(const std::string& path) {
  for (const char* suffix : {"-journal", "-wal"}) {
    const std::string beside = path + suffix;
    std::error_code ec;
    // A name there of any kind (a link that leads nowhere included) is the
    // engine's to open.
    if (std::filesystem::symlink_status(beside, ec).type() != std::filesystem::file_type::not_found ||
        (ec && ec != std::errc::no_such_file_or_directory))
      return beside;
  }
  return std::nullopt;
}

void RefuseBesideJournal(const std::string& path) {
  const std::optional<std::string> beside = JournalBeside(path);
  if (!beside) return;
  const bool log = beside->ends_with("-wal");
  EngineError("Database " + path + " is not created: " + *beside + ", the " +
              (log ? "write-ahead log" : "journal") +
              " of an earlier database of that name, is there and would be played into the new "
              "file (move it away or remove it first)");
}

Database Database::Create(const std::string& path) {
  if (path.find_first_not_of(' ') == std::string::npos) EngineError("Database file name is blank");
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) EngineError("Database " + path + " already exists");
  RefuseBesideJournal(path);
  auto conn = std::make_shared<Connection>();
  conn->path = path;
  conn->readOnly = false;
  OpenHandle(*conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "create");
  Exec(*conn, std::string("CREATE TABLE ") + kCatalogTable +
                  " (kind TEXT, name TEXT COLLATE NOCASE, owner TEXT COLLATE NOCASE,"
                  " sqlname TEXT, created REAL, updated REAL, is_primary INTEGER)");
  conn->canonical = CanonicalPath(path);
  conn->hasCatalog = true;
  WorkspaceRegister(conn);
  WorkspaceEnlist(conn);
  return Database(conn, false);
}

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

int SetBusyTimeout(int milliseconds) { return std::exchange(BusyTimeout(), milliseconds); }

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
