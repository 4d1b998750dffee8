/*
 * Exercises the transaction calls and their scope class against real run files in a temporary
 * folder. Rows are written through ordinary database objects, then the files are reopened and
 * counted or compared to show what a commit or rollback left behind. The fixture resets the shared
 * file state first, because the pending flag there decides whether a call acts, warns or asks.
 * Messages and questions go to a recording user interface, whose answers are queued before the
 * call that asks.
 */
#include "probedb/transaction.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "common/service_settings.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/probe_schema.h"
#include "recording_ui.h"
#include "temp_folder.h"

namespace orvane {
namespace {

using db::Database;
using db::Recordset;

// Closing words shared by the COMMIT and BEGIN warnings. The ROLLBACK warning ends in milder words
// and spells them out itself.
const std::string kReportSoon =
    "However it is strongly suggested that this warning (including the procedure and database "
    "names above) be reported to technical support immediately (if not sooner).";

// The file state and service settings are global, so each test saves them, works on fresh ones and
// puts them back. Otherwise a pending flag left by one test would change the next.
class Transactions : public ::testing::Test {
 protected:
  void SetUp() override {
    m_fileInfo = FileInfo();
    m_services = Services();
    FileInfo() = {};
    path = folder.Path("run.MDB");
    DataOpenNewFile(path);
    Services().ProbeDataFile = path;
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT can leave a transaction open. It is rolled back first,
    // before the saved state returns and before the temporary folder goes with the fixture's
    // members.
    if (db::WorkspaceInTransaction()) db::WorkspaceRollback();
    FileInfo() = m_fileInfo;
    Services() = m_services;
  }

  // Starts and commits nothing itself, so the row belongs to whatever transaction is pending at
  // the call. The row order must be new to the file, as a repeated one is refused by an index.
  void AddSample(Database& d, int row, const std::string& name) {
    Recordset rs = d.OpenTable("Sample");
    rs.AddNew();
    rs.Set("RowOrder", row);
    rs.Set("Names", name);
    rs.Update();
  }

  // Every row of every table, as text.
  std::vector<std::string> Contents(const std::string& file) {
    Database d = Database::Open(file, false, true);
    std::vector<std::string> rows;
    for (const auto& t : ProbeSchema()) {
      for (Recordset rs = d.OpenTable(t.name); !rs.Eof(); rs.MoveNext()) {
        std::string row(t.name);
        for (const auto& c : rs.Columns()) row += "|" + rs.GetText(c.name);
        rows.push_back(row);
      }
    }
    return rows;
  }

  // Opens the file afresh for each count. While a transaction is pending the count includes its
  // uncommitted rows, so tests commit or roll back before calling this.
  int64_t Samples(const std::string& file) {
    return Database::Open(file, false, true).Count("Sample");
  }

  test::RecordingUI ui;
  test::TempFolder folder;
  std::string path;

 private:
  FileInfoState m_fileInfo;
  ServiceSettings m_services;
};

// An insert, an edit, a delete and a change to a second table all succeed before the repeated row
// order 1 raises the error. Comparing the text of all rows, not just counts, also catches an edit
// that was not undone.
TEST_F(Transactions, AWriteThatFailsHalfWayLeavesTheFileExactlyAsBefore) {
  {
    Database d = Database::Open(path, true, false);
    AddSample(d, 1, "Quartz");
    AddSample(d, 2, "Albite");
  }
  const auto before = Contents(path);

  // A writer as the readers and writers of a run are written: the scope
  // rolls back when the procedure fails before its commit.
  const auto writer = [&] {
    Trap("DataSampleWrite", [&] {
      // Declared before the database and recordsets, so it is destroyed after them: the error
      // skips the commit, the handles close, then the scope rolls back.
      TransactionScope transaction("DataSampleWrite", path);
      Database d = Database::Open(path, true, false);
      AddSample(d, 3, "Diopside");
      Recordset rs = d.Select("Sample", {db::Eq("RowOrder", 1)});
      rs.Edit();
      rs.Set("Names", "changed");
      rs.Update();
      d.Delete("Sample", {db::Eq("RowOrder", 2)});
      Recordset run = d.OpenTable("Run");
      run.Edit();
      run.Set("IZAF", 3);
      run.Update();
      AddSample(d, 1, "repeated row");  // refused by the "Sample Rows" index
      transaction.Commit();
    });
  };
  EXPECT_THROW(writer(), OrvaneError);
  // The program's own flag and the engine's state are separate, and a rollback has to clear both.
  EXPECT_EQ(FileInfo().TransactionPendingFlag, 0);
  EXPECT_FALSE(db::WorkspaceInTransaction());
  EXPECT_EQ(Contents(path), before);
  EXPECT_TRUE(ui.boxes.empty());
}

// The scope is given only the first path, yet the second file's row follows the same outcome: both
// counts are 0 without a commit and 1 with it.
TEST_F(Transactions, OneTransactionCoversEveryDatabaseOpenWhileItIsPending) {
  const std::string second = folder.Path("second.MDB");
  DataOpenNewFile(second);
  {
    TransactionScope transaction("DataTwoFiles", path);
    {
      Database d = Database::Open(path, true, false);
      AddSample(d, 1, "Quartz");
    }  // closed before the failure: its writes stay pending
    Database d2 = Database::Open(second, true, false);
    AddSample(d2, 1, "Quartz");
    // Reading the first file again inside the transaction sees its writes.
    EXPECT_EQ(Database::Open(path, true, true).Count("Sample"), 1);
  }  // no commit: rolled back
  EXPECT_EQ(Samples(path), 0);
  EXPECT_EQ(Samples(second), 0);

  {
    TransactionScope transaction("DataTwoFiles", path);
    Database d = Database::Open(path, true, false);
    AddSample(d, 1, "Quartz");
    // The first database is closed and the second still open at the commit, so neither state may
    // keep a file's writes out of it.
    d.Close();
    Database d2 = Database::Open(second, true, false);
    AddSample(d2, 1, "Quartz");
    transaction.Commit();
  }
  EXPECT_EQ(Samples(path), 1);
  EXPECT_EQ(Samples(second), 1);
  EXPECT_TRUE(ui.boxes.empty());
}

// Calls the plain functions without the scope class, in matched pairs. The second begin directly
// after a commit raises no warning, which shows that the flag was really cleared.
TEST_F(Transactions, CommitAndRollbackSetAndClearThePendingFlag) {
  TransactionBegin("DataRun", path);
  EXPECT_EQ(FileInfo().TransactionPendingFlag, 1);
  TransactionCommit("DataRun", path);
  EXPECT_EQ(FileInfo().TransactionPendingFlag, 0);
  TransactionBegin("DataRun", path);
  TransactionRollback("DataRun", path);
  EXPECT_EQ(FileInfo().TransactionPendingFlag, 0);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(Transactions, CommitWithNothingPendingWarnsAndGoesOn) {
  // No file exists at this path in the test. With nothing pending, the names serve for the message
  // only.
  EXPECT_NO_THROW(TransactionCommit("DataMACAPF", "/runs/a.MDB"));
  // An ASSERT, because the next lines index the first box and must not run on an empty list.
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "TransactionCommit");
  EXPECT_EQ(ui.boxes[0].kind, MsgKind::Warning);
  EXPECT_EQ(ui.boxes[0].text,
            "A COMMIT transaction process was attempted by procedure DataMACAPF on database "
            "/runs/a.MDB when no current transaction is pending. This is not a good thing "
            "generally and may indicate that some database transactions are not protected. The "
            "program will skip the COMMIT transaction and continue. \n\n" +
                kReportSoon);
}

// Unlike the COMMIT case, the text calls this no serious problem, so the two messages are not
// interchangeable.
TEST_F(Transactions, RollbackWithNothingPendingWarnsAndGoesOn) {
  EXPECT_NO_THROW(TransactionRollback("DataRun", "/runs/a.MDB"));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "TransactionRollback");
  EXPECT_EQ(ui.boxes[0].text,
            "A ROLLBACK transaction process was attempted by procedure DataRun on database "
            "/runs/a.MDB when no current transaction is pending. This is generally not a serious "
            "problem and the ROLLBACK process will simply be ignored.\n\nHowever it is suggested "
            "that this warning (including the procedure and database names above) be reported to "
            "technical support.");
}

// Each transaction adds one row. The second begin commits "kept" and the later rollback removes
// only "dropped", which leaves a count of 1.
TEST_F(Transactions, BeginWhilePendingCommitsTheEarlierTransactionFirst) {
  TransactionBegin("DataRun", path);
  {
    Database d = Database::Open(path, true, false);
    AddSample(d, 1, "kept");
  }
  TransactionBegin("DataMACAPF", path);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "TransactionBegin");
  EXPECT_EQ(ui.boxes[0].kind, MsgKind::Warning);
  EXPECT_EQ(ui.boxes[0].text,
            "A BEGIN transaction process was attempted by procedure DataMACAPF on database " +
                path +
                " before the current transaction was committed. This is not a good thing "
                "generally and may indicate that an uncomitted transaction is pending. The "
                "program will attempt to commit the current transaction and continue with the "
                "new BEGIN transaction. \n\n" +
                kReportSoon);
  // The flag now stands for the new transaction. The commit of the earlier one must not leave it
  // at 0, or the rollback below would only warn.
  EXPECT_EQ(FileInfo().TransactionPendingFlag, 1);
  {
    Database d = Database::Open(path, true, false);
    AddSample(d, 2, "dropped");
  }
  TransactionRollback("DataMACAPF", path);
  EXPECT_EQ(Samples(path), 1);
}

TEST_F(Transactions, ClosingTheLogWindowWithNothingPendingAsksNothing) {
  TransactionUnload("FormMAIN.Form_QueryUnload");
  EXPECT_TRUE(ui.questions.empty());
}

const std::string kUnloadQuestion =
    "The log window is closing, from procedure FormMAIN.Form_QueryUnload. However there are "
    "apparently some pending transactions that have not been saved. \n\nWould you like to try "
    "and save the pending transactions (recommended)? Otherwise, click No to close the log "
    "window without saving the pending transactions. In any case it is strongly suggested that "
    "this warning (including the procedure name above) be reported to technical support.";

TEST_F(Transactions, ClosingTheLogWindowAndAnsweringYesCommitsAndClearsTheFlag) {
  TransactionBegin("DataRun", path);
  {
    Database d = Database::Open(path, true, false);
    AddSample(d, 1, "saved");
  }
  // Queued before the call, since the question is answered while TransactionUnload runs.
  ui.answers.push_back(Answer::Yes);
  TransactionUnload("FormMAIN.Form_QueryUnload");
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].title, "TransactionUnload");
  EXPECT_EQ(ui.questions[0].kind, MsgKind::Warning);
  EXPECT_EQ(ui.questions[0].text, kUnloadQuestion);
  EXPECT_EQ(ui.defaultButtons, std::vector<Answer>{Answer::Yes});
  EXPECT_EQ(FileInfo().TransactionPendingFlag, 0);
  EXPECT_FALSE(db::WorkspaceInTransaction());
  EXPECT_EQ(Samples(path), 1);
}

// Answering No neither commits nor rolls back: the flag stays 1 and the caller still has to end
// the transaction. The explicit rollback here does that, and only then is the count 0.
TEST_F(Transactions, ClosingTheLogWindowAndAnsweringNoLeavesTheTransactionUncommitted) {
  TransactionBegin("DataRun", path);
  {
    Database d = Database::Open(path, true, false);
    AddSample(d, 1, "not saved");
  }
  ui.answers.push_back(Answer::No);
  TransactionUnload("FormMAIN.Form_QueryUnload");
  EXPECT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(FileInfo().TransactionPendingFlag, 1);
  TransactionRollback("DataRun", path);
  EXPECT_EQ(Samples(path), 0);
}

}  // namespace
}  // namespace orvane
