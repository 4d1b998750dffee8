// Connections: a database file opened (read-only or read-write, exclusive
// or shared, joining the workspace transaction or the read scope in force)
// or created new, the SQLite handle under it, and the engine errors that
// name the file.
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "common/checked.h"
#include "common/error.h"
#include "probedb/db_internal.h"

namespace orvane::db {

namespace detail {

Connection::~Connection() {
  for (auto& [sql, cached] : statements) sqlite3_finalize(cached.stmt);
  if (handle) sqlite3_close_v2(handle);
}

std::string EngineFileName(const std::string& path) {
  if (path.starts_with('/')) return path;
  return "./" + path;
}

void OpenHandle(Connection& conn, int flags, const char* what) {
  // Each connection is used by one thread at a time (the program's, or a
  // test's own), its busy handler included: the engine's lock around every
  // call on it is not needed.
  flags |= SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(EngineFileName(conn.path).c_str(), &conn.handle, flags, nullptr) !=
      SQLITE_OK) {
    EngineError(conn, what);
  }
  WaitForLocks(conn);
}

std::string CanonicalPath(const std::string& path) {
  std::error_code ec;
  const auto p = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

[[noreturn]] void EngineError(const std::string& text) { throw OrvaneError("", text); }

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

void CheckWritable(const Connection& conn, bool readOnly) {
  if (readOnly) {
    EngineError("Database " + conn.path + " is open read-only and cannot be changed");
  }
}

namespace {

// Whether the file keeps a write-ahead log instead of the rollback journal.
// Asking reads the file's header (a lock taken and given back) and changes
// nothing.
bool InWriteAheadLogMode(Connection& conn) {
  Statement s(conn, "PRAGMA journal_mode");
  return s.Step() && SameText(s.ColumnText(0), "wal");
}

}  // namespace

}  // namespace detail

using namespace detail;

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

}  // namespace orvane::db
