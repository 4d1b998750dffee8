// The workspace transaction: one transaction at a time, covering every
// read-write database open while it is pending. Each enlisted SQLite
// connection runs its own BEGIN ... COMMIT; the workspace keeps a connection
// open after its Database is closed, so writes stay pending until Commit or
// Rollback, and hands the same connection to a later open of the same file.
#include <algorithm>
#include <memory>
#include <vector>

#include "probedb/db_internal.h"

namespace orvane::db {

namespace detail {

namespace {

struct WorkspaceState {
  bool pending = false;
  std::vector<std::shared_ptr<Connection>> enlisted;
  std::vector<std::weak_ptr<Connection>> open;  // every connection, to enlist at Begin
};

WorkspaceState& Workspace() {
  static WorkspaceState state;
  return state;
}

void Enlist(WorkspaceState& ws, const std::shared_ptr<Connection>& conn) {
  if (conn->readOnly || conn->inTransaction) return;
  // This program's own read of the file would keep the commit waiting.
  ReadScopeRelease(conn->canonical);
  // The write lock is taken at once, waiting for another program's write to
  // end: a transaction that took it only at its first write, after a read,
  // could not wait for it (each side would hold what the other waits for)
  // and would fail at once.
  Exec(*conn, "BEGIN IMMEDIATE");
  conn->inTransaction = true;
  ws.enlisted.push_back(conn);
}

// Ends the transaction on every enlisted connection; the first failure is
// thrown after all of them have ended.
void EndAll(WorkspaceState& ws, bool commit) {
  std::vector<std::shared_ptr<Connection>> enlisted;
  enlisted.swap(ws.enlisted);
  ws.pending = false;
  std::exception_ptr failure;
  for (const auto& conn : enlisted) {
    conn->inTransaction = false;
    if (sqlite3_get_autocommit(conn->handle)) continue;  // the engine already rolled it back
    try {
      Exec(*conn, commit && !failure ? "COMMIT" : "ROLLBACK");
    } catch (...) {
      if (!failure) failure = std::current_exception();
      sqlite3_exec(conn->handle, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

void WorkspaceRegister(const std::shared_ptr<Connection>& conn) {
  auto& open = Workspace().open;
  open.erase(std::remove_if(open.begin(), open.end(), [](const auto& w) { return w.expired(); }),
             open.end());
  open.push_back(conn);
}

void WorkspaceEnlist(const std::shared_ptr<Connection>& conn) {
  WorkspaceState& ws = Workspace();
  if (ws.pending) Enlist(ws, conn);
}

std::shared_ptr<Connection> WorkspaceFind(const std::string& canonical) {
  for (const auto& conn : Workspace().enlisted) {
    if (conn->canonical == canonical) return conn;
  }
  return nullptr;
}

}  // namespace detail

using namespace detail;

void WorkspaceBeginTrans() {
  WorkspaceState& ws = Workspace();
  if (ws.pending) EngineError("A transaction is already pending");
  ws.pending = true;
  try {
    for (const auto& weak : ws.open) {
      if (auto conn = weak.lock()) Enlist(ws, conn);
    }
  } catch (...) {
    try {
      EndAll(ws, false);
    } catch (...) {
    }
    throw;
  }
}

void WorkspaceCommitTrans() {
  WorkspaceState& ws = Workspace();
  if (!ws.pending) EngineError("Commit without a pending transaction");
  EndAll(ws, true);
}

void WorkspaceRollback() {
  WorkspaceState& ws = Workspace();
  if (!ws.pending) EngineError("Rollback without a pending transaction");
  EndAll(ws, false);
}

bool WorkspaceInTransaction() { return Workspace().pending; }

}  // namespace orvane::db
