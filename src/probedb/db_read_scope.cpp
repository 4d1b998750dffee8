// The read scope: one connection per file read in the scope, each inside one
// read transaction from the file's first open in the scope to the scope's
// end. Under the rollback journal the transaction holds the file's shared
// lock for that time: another program's commit waits for it (and a writer
// about to commit keeps new readers out), so the scope sees one committed
// state of the file.
#include <algorithm>
#include <memory>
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

void ReadScopeHold(const std::string& path) {
  if (!ReadScopeActive() || path.empty()) return;
  // The scope keeps the connection, and its read, after this handle closes.
  Database::Open(path, false, true);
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
