// Transactions around database writes. Every multi-row write runs inside one
// transaction on the engine's workspace, which covers every database open
// while it is pending, so a write that fails half-way leaves each file as it
// was. The procedure and database names only label the warnings.
#pragma once

#include <string>

namespace orvane {

// Begins a transaction; one still pending is first committed, with a warning.
void TransactionBegin(const std::string& procedureName, const std::string& databasePath);
// Commits the pending transaction; without one it warns and goes on.
void TransactionCommit(const std::string& procedureName, const std::string& databasePath);
// Rolls back the pending transaction; without one it warns and goes on.
void TransactionRollback(const std::string& procedureName, const std::string& databasePath);
// Called when the log window closes: asks whether to commit a transaction
// left pending (any answer but No commits it).
void TransactionUnload(const std::string& procedureName);

// A transaction that rolls back unless committed: begun by the constructor,
// committed by Commit, rolled back by the destructor when a failure left
// the writing procedure early.
class TransactionScope {
 public:
  TransactionScope(std::string procedureName, std::string databasePath);
  TransactionScope(const TransactionScope&) = delete;
  TransactionScope& operator=(const TransactionScope&) = delete;
  ~TransactionScope();

  void Commit();

 private:
  std::string m_procedure;
  std::string m_database;
  bool m_done = false;
};

}  // namespace orvane
