// The read scope: one connection per file read in the scope, each inside one
// read transaction from the file's first open in the scope to the scope's
// end. Under the rollback journal the transaction holds the file's shared
// lock for that time: another program's commit waits for it (and a writer
// about to commit keeps new readers out), so the scope sees one committed
// state of the file.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "probedb/db_internal.h"

namespace orvane::db {

namespace detail {

namespace {

struct ReadScopeState {
  bool active = false;
  std::vector<std::shared_ptr<Connection>> reading;
};

ReadScopeState& Scope() {
  static ReadScopeState state;
  return state;
}

// Ends the read transaction; the connection closes with its last holder.
void EndRead(Connection& conn) {
  conn.reading = false;
  // Past the transaction the schema may change: the shapes are read again.
  conn.shapes.clear();
  if (!sqlite3_get_autocommit(conn.handle)) {
    sqlite3_exec(conn.handle, "COMMIT", nullptr, nullptr, nullptr);
  }
}

}  // namespace

std::shared_ptr<Connection> ReadScopeFind(const std::string& canonical) {
  for (const auto& conn : Scope().reading) {
    if (conn->canonical == canonical) return conn;
  }
  return nullptr;
}

bool ReadScopeActive() { return Scope().active; }

void ReadScopeJoin(const std::shared_ptr<Connection>& conn) { Scope().reading.push_back(conn); }

void ReadScopeRelease(const std::string& canonical) {
  auto& reading = Scope().reading;
  const auto at = std::find_if(reading.begin(), reading.end(),
                               [&](const auto& conn) { return conn->canonical == canonical; });
  if (at == reading.end()) return;
  EndRead(**at);
  reading.erase(at);
}

}  // namespace detail

using namespace detail;

ReadScope::ReadScope() : m_outer(!Scope().active) { Scope().active = true; }

namespace {

// The size and last write of a file, 0 when there is none.
void LookAt(const std::string& file, std::uintmax_t& size, std::int64_t& written) {
  std::error_code error;
  size = std::filesystem::file_size(file, error);
  if (error) size = 0;
  const auto time = std::filesystem::last_write_time(file, error);
  written = error ? 0 : static_cast<std::int64_t>(time.time_since_epoch().count());
}

// What the file system says of the write-ahead log beside a file, its
// header read directly: the engine takes no lock on the log itself, so a
// handle of our own on it disturbs no connection (a handle on the database
// file would: closing it drops every lock this process holds there).
void LookAtLog(const std::string& path, FileMark& mark) {
  const std::string log = path + "-wal";
  LookAt(log, mark.logSize, mark.logWritten);
  mark.logHeader.fill(0);
  std::ifstream in(log, std::ios::binary);
  in.read(reinterpret_cast<char*>(mark.logHeader.data()),
          static_cast<std::streamsize>(mark.logHeader.size()));
}

// Reads the start of the database file through the connection's own
// handle on it.
void ReadThrough(sqlite3* handle, unsigned char* into, int bytes) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      !file || !file->pMethods)
    return;
  // A short read (a log not written yet) fills the rest with zeros.
  file->pMethods->xRead(file, into, bytes, 0);
}

}  // namespace

bool FileMark::operator==(const FileMark& other) const {
  return settled && other.settled && size == other.size && logSize == other.logSize &&
         written == other.written && logWritten == other.logWritten &&
         changeCounter == other.changeCounter && logHeader == other.logHeader;
}

FileMark ReadScopeMark(const std::string& path) {
  FileMark mark;
  if (path.empty()) return mark;
  const bool begun = ReadScopeFind(CanonicalPath(path)) != nullptr;
  FileMark before;
  LookAtLog(path, before);
  // In a scope, the scope keeps the connection and its read after this
  // handle closes.
  Database database = Database::Open(path, false, true);
  LookAt(path, mark.size, mark.written);
  LookAtLog(path, mark);
  // The counter is the big-endian 32-bit number at byte 24 of the header.
  unsigned char header[28] = {};
  ReadThrough(database.m_conn->handle, header, sizeof header);
  mark.changeCounter = static_cast<std::uint32_t>(header[24]) << 24 |
                       static_cast<std::uint32_t>(header[25]) << 16 |
                       static_cast<std::uint32_t>(header[26]) << 8 | header[27];
  const bool logged = mark.logSize > 0 || before.logSize > 0;
  if (logged && (begun || before.logSize != mark.logSize || before.logWritten != mark.logWritten ||
                 before.logHeader != mark.logHeader))
    mark.settled = false;
  return mark;
}

ReadScope::~ReadScope() {
  if (!m_outer) return;
  ReadScopeState& scope = Scope();
  scope.active = false;
  std::vector<std::shared_ptr<Connection>> reading;
  reading.swap(scope.reading);
  for (const auto& conn : reading) EndRead(*conn);
}

}  // namespace orvane::db
