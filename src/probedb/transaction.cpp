/*
 * Keeps at most one transaction pending on the engine's shared workspace. A flag in the file
 * information state records what the program believes, db::WorkspaceInTransaction tells what the
 * engine holds, and a begin brings the two into line before it starts anything new. Commit and
 * rollback go through EndPending, which clears the flag. TransactionScope ties the pair to an
 * object's lifetime, so a writer left by an exception is rolled back without code of its own.
 */
#include "probedb/transaction.h"

#include <utility>

#include "common/error.h"
#include "common/ui.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"

namespace orvane {

namespace {

constexpr const char* kBlankLine = "\n\n";

constexpr const char* kReportSoon =
    "However it is strongly suggested that this warning "
    "(including the procedure and database names above) "
    "be reported to technical support "
    "immediately (if not sooner).";

std::string BeginWarning(const std::string& procedure, const std::string& database) {
  return "A BEGIN transaction process was attempted by procedure " + procedure + " on database " +
         database + " " +
         "before the current transaction was committed. This "
         "is not a good thing generally and may indicate that "
         "an uncomitted transaction is pending. The program will "
         "attempt to commit the current transaction and "
         "continue with the new BEGIN transaction. " +
         kBlankLine + kReportSoon;
}

std::string CommitWarning(const std::string& procedure, const std::string& database) {
  return "A COMMIT transaction process was attempted by procedure " + procedure + " on database " +
         database + " " +
         "when no current transaction is pending. This "
         "is not a good thing generally and may indicate that "
         "some database transactions are not protected. The program will "
         "skip the COMMIT transaction and continue. " +
         kBlankLine + kReportSoon;
}

std::string RollbackWarning(const std::string& procedure, const std::string& database) {
  return "A ROLLBACK transaction process was attempted by procedure " + procedure +
         " on database " + database + " " +
         "when no current transaction is pending. This "
         "is generally not a serious problem and the ROLLBACK "
         "process will simply be ignored." +
         kBlankLine +
         "However it is suggested that this warning "
         "(including the procedure and database names above) "
         "be reported to technical support.";
}

// Asked when the log window closes with a transaction pending.
std::string UnloadQuestion(const std::string& procedure) {
  return "The log window is closing, from procedure " + procedure +
         ". However "
         "there are apparently some pending transactions "
         "that have not been saved. " +
         kBlankLine +
         "Would you like to try and save the pending transactions "
         "(recommended)? Otherwise, click No to close the log window "
         "without saving the pending transactions. "
         "In any case it is strongly suggested that this warning "
         "(including the procedure name above) be reported to "
         "technical support.";
}

// Ends the workspace transaction; the flag is cleared even when the engine
// fails, since the workspace has then rolled everything back.
void EndPending(bool commit) {
  FileInfoState& s = FileInfo();
  // Cleared ahead of the engine calls because an exception from them would skip any later
  // statement, and a flag left at 1 would make the next TransactionBegin warn of a transaction
  // that has already ended.
  s.TransactionPendingFlag = 0;
  // With no workspace transaction behind the flag there is nothing to end, and clearing the flag
  // was the whole work.
  if (!db::WorkspaceInTransaction()) return;
  if (commit) {
    db::WorkspaceCommitTrans();
  } else {
    db::WorkspaceRollback();
  }
}

}  // namespace

void TransactionBegin(const std::string& procedureName, const std::string& databasePath) {
  Trap("TransactionBegin", [&] {
    FileInfoState& s = FileInfo();
    if (IsSet(s.TransactionPendingFlag)) {
      UI().MsgBox("TransactionBegin", BeginWarning(procedureName, databasePath), MsgKind::Warning);
      // Commits rather than rolls back, so the earlier procedure's writes are kept. If this
      // throws, the new transaction is not begun.
      EndPending(true);
    }
    // A workspace transaction the flag does not know of cannot be pending;
    // committing it keeps the one-transaction rule.
    if (db::WorkspaceInTransaction()) db::WorkspaceCommitTrans();
    db::WorkspaceBeginTrans();
    // Set after WorkspaceBeginTrans has returned: a begin that throws leaves the flag at 0.
    s.TransactionPendingFlag = 1;
  });
}

void TransactionCommit(const std::string& procedureName, const std::string& databasePath) {
  Trap("TransactionCommit", [&] {
    // The flag alone decides: at 0 the engine is not asked, and a workspace transaction the flag
    // does not know of stays open until the next TransactionBegin commits it.
    if (!IsSet(FileInfo().TransactionPendingFlag)) {
      UI().MsgBox("TransactionCommit", CommitWarning(procedureName, databasePath),
                  MsgKind::Warning);
      return;
    }
    EndPending(true);
  });
}

void TransactionRollback(const std::string& procedureName, const std::string& databasePath) {
  Trap("TransactionRollback", [&] {
    if (!IsSet(FileInfo().TransactionPendingFlag)) {
      UI().MsgBox("TransactionRollback", RollbackWarning(procedureName, databasePath),
                  MsgKind::Warning);
      return;
    }
    EndPending(false);
  });
}

void TransactionUnload(const std::string& procedureName) {
  Trap("TransactionUnload", [&] {
    if (!IsSet(FileInfo().TransactionPendingFlag)) return;
    const Answer answer = UI().AskWithDefault("TransactionUnload", UnloadQuestion(procedureName),
                                              Buttons::YesNo, MsgKind::Warning, Answer::Yes);
    // No ends nothing here: the flag and the workspace transaction stay as they are.
    if (answer == Answer::No) return;
    EndPending(true);
  });
}

TransactionScope::TransactionScope(std::string procedureName, std::string databasePath)
    : m_procedure(std::move(procedureName)), m_database(std::move(databasePath)) {
  // The members are passed because the parameters have been moved from. If the begin throws, the
  // object was never constructed and its destructor does not run.
  TransactionBegin(m_procedure, m_database);
}

TransactionScope::~TransactionScope() {
  if (m_done) return;
  try {
    TransactionRollback(m_procedure, m_database);
  } catch (...) {
    // A destructor must not throw; the failure that brought us here is the
    // one the user sees.
  }
}

void TransactionScope::Commit() {
  // Set before the commit: if the engine's commit throws, EndPending has already cleared the flag,
  // and a rollback from the destructor would only add a second warning.
  m_done = true;
  TransactionCommit(m_procedure, m_database);
}

}  // namespace orvane
