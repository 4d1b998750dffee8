// Another program holding the same file: a child process writes it through
// SQLite alone, as the acquisition program does, while this process reads
// it, writes it or compacts it through the engine. What is checked is what
// each side sees: one committed state per read scope, a wait instead of a
// failure while the other side holds its lock for a moment, the clear
// "locked" message when it holds it for longer, and no write lost to a
// compaction.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "common/error.h"
#include "expect_error.h"
#include "file_text.h"
#include "probedb/db_engine.h"
#include "query_db.h"
#include "readable_name.h"
#include "recording_ui.h"
#include "short_busy_timeout.h"
#include "temp_folder.h"

namespace orvane {
namespace {

using db::Database;
using db::FieldType;
using db::Recordset;
using test::ShortBusyTimeout;

constexpr db::ColumnDef kItemTableColumns[] = {
    {"Number", FieldType::Integer},
    {"Name", FieldType::Text, 12},
};
constexpr db::TableDef kItemTable = {"Item", kItemTableColumns};

// Exit codes of the writing child.
constexpr int kCommitted = 0;
constexpr int kBroken = 2;  // 1: its commit gave up waiting for our lock

// The other program's part: python3's own SQLite, so that nothing of this
// process's engine (whose lock bookkeeping a forked child would inherit)
// takes part. It opens the file and reads it once, begins a write
// transaction and adds one row, tells us (ready) it holds the transaction,
// and commits after holdMs milliseconds, or when told (holdMs < 0). With a
// start delay it tells us first and begins after the delay. The statements
// that begin it are separated by ";".
constexpr const char* kWriterScript = R"py(
import os, sqlite3, sys, time
path, number, begin, hold, busy, delay, ready, go = sys.argv[1:9]
con = sqlite3.connect(path, timeout=int(busy) / 1000, isolation_level=None)
con.execute('SELECT count(*) FROM Item').fetchall()
if int(delay) > 0:
    os.write(int(ready), b'1')
    time.sleep(int(delay) / 1000)
try:
    for statement in begin.split(';'):
        con.execute(statement)
    con.execute("INSERT INTO Item (Number, Name) VALUES (?, 'other')", (int(number),))
except sqlite3.Error:
    os.write(int(ready), b'0')
    sys.exit(2)
if int(delay) <= 0:
    os.write(int(ready), b'1')
if int(hold) >= 0:
    time.sleep(int(hold) / 1000)
elif os.read(int(go), 1) != b'c':
    sys.exit(2)
try:
    con.execute('COMMIT')
except sqlite3.OperationalError as e:
    sys.exit(1 if 'locked' in str(e) else 2)
)py";

// The other program: the child process running the script, waiting up to
// busyMs for our locks.
class OtherWriter {
 public:
  OtherWriter(const std::string& path, int number, const char* begin, int holdMs,
              int busyMs = 10000, int delayMs = 0) {
    int ready[2], go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) throw std::runtime_error("pipe failed");
    m_pid = fork();
    if (m_pid < 0) throw std::runtime_error("fork failed");
    if (m_pid == 0) {
      close(ready[0]);
      close(go[1]);
      const std::string args[] = {std::to_string(number),   std::to_string(holdMs),
                                  std::to_string(busyMs),   std::to_string(delayMs),
                                  std::to_string(ready[1]), std::to_string(go[0])};
      execlp("python3", "python3", "-c", kWriterScript, path.c_str(), args[0].c_str(), begin,
             args[1].c_str(), args[2].c_str(), args[3].c_str(), args[4].c_str(), args[5].c_str(),
             static_cast<char*>(nullptr));
      _exit(kBroken);
    }
    close(ready[1]);
    close(go[0]);
    m_ready = ready[0];
    m_go = go[1];
  }
  ~OtherWriter() {
    if (m_ready >= 0) close(m_ready);
    if (m_go >= 0) close(m_go);
    if (m_pid > 0 && m_status < 0) Wait();
  }
  OtherWriter(const OtherWriter&) = delete;
  OtherWriter& operator=(const OtherWriter&) = delete;

  // Waits until it holds its transaction (or, with a start delay, has read
  // the file); false when it could not begin it.
  bool Holding() {
    char mark = 0;
    const bool holding = read(m_ready, &mark, 1) == 1 && mark == '1';
    close(m_ready);
    m_ready = -1;
    return holding;
  }
  void Commit() {
    const char c = 'c';
    if (write(m_go, &c, 1) != 1) ADD_FAILURE() << "the writer is gone";
  }
  bool Running() {
    int status = 0;
    if (m_status >= 0) return false;
    if (waitpid(m_pid, &status, WNOHANG) == 0) return true;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : kBroken;
    return false;
  }
  pid_t Pid() const { return m_pid; }
  int Wait() {
    if (m_status >= 0) return m_status;
    if (m_go >= 0) close(m_go);
    m_go = -1;
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : kBroken;
    return m_status;
  }

 private:
  pid_t m_pid = -1;
  int m_ready = -1;
  int m_go = -1;
  int m_status = -1;
};

// Whether the process holds the engine's pending lock on the file: the
// write lock on the byte at 1 GiB that a commit takes while it waits for the
// readers to end. Read in /proc/locks: a descriptor of the file that this
// process opened and closed would drop the engine's own locks on it.
bool HoldsPendingLock(pid_t pid, const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  std::ostringstream file;
  file << std::hex << std::setfill('0') << std::setw(2) << major(st.st_dev) << ':'
       << std::setw(2) << minor(st.st_dev) << ':' << std::dec << st.st_ino;
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    // "3: POSIX  ADVISORY  WRITE 16444 fe:00:10954093 1073741824 1073741825"
    std::istringstream in(line);
    std::string number, kind, advisory, mode, id, start;
    long owner = 0;
    in >> number >> kind >> advisory >> mode >> owner >> id >> start;
    if (kind == "POSIX" && mode == "WRITE" && owner == pid && id == file.str() &&
        start == "1073741824") {
      return true;
    }
  }
  return false;
}

// Waits until the other program's commit waits for this process's lock;
// false when it ended first (its commit went through, or failed).
bool CommitWaits(OtherWriter& other, const std::string& path) {
  while (other.Running()) {
    if (HoldsPendingLock(other.Pid(), path)) return true;
    usleep(1000);
  }
  return false;
}

class ConcurrentAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    path = folder.Path("items.MDB");
    Database d = Database::Create(path);
    d.CreateTable(kItemTable);
    Add(d, 1, "one");
  }

  static void Add(Database& d, int number, const std::string& name) {
    Recordset rs = d.OpenTable("Item");
    rs.AddNew();
    rs.Set("Number", number);
    rs.Set("Name", name);
    rs.Update();
  }

  // The rows as the program's operations read them: a new open each time.
  int64_t Count() { return Database::Open(path, true, true).Count("Item"); }

  static double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  }

  test::TempFolder folder;
  std::string path;
};

TEST_F(ConcurrentAccess, AReadScopeSeesOneCommittedStateWhileAnotherProgramCommits) {
  std::optional<OtherWriter> other;
  {
    const db::ReadScope read;
    EXPECT_EQ(Count(), 1);
    // It waits for our lock as long as we hold it.
    other.emplace(path, 2, "BEGIN IMMEDIATE", -1, 600000);
    ASSERT_TRUE(other->Holding());
    other->Commit();
    // Its commit waits for the scope's read; every open of the scope reads
    // the state it began with.
    ASSERT_TRUE(CommitWaits(*other, path)) << "the commit did not wait for the scope";
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Database::Open(path, false, true).Select("Item", {db::Eq("Number", 2)}).RecordCount(),
              0);
    // A scope inside joins it.
    const db::ReadScope inner;
    EXPECT_EQ(Count(), 1);
  }
  EXPECT_EQ(other->Wait(), kCommitted);
  EXPECT_EQ(Count(), 2);
}

// A command that opens a scope of its own inside another's (the plot of
// one condition inside the plot of every condition) joins the outer read:
// its end leaves the file held, so the reads after it, up to the outer
// scope's end, still see the state the outer scope began with.
TEST_F(ConcurrentAccess, AnInnerReadScopeEndingLeavesTheOuterScopesRead) {
  std::optional<OtherWriter> other;
  {
    const db::ReadScope outer;
    EXPECT_EQ(Count(), 1);
    {
      const db::ReadScope inner;
      EXPECT_EQ(Count(), 1);
      other.emplace(path, 2, "BEGIN IMMEDIATE", -1, 600000);
      ASSERT_TRUE(other->Holding());
      other->Commit();
    }
    ASSERT_TRUE(CommitWaits(*other, path)) << "the commit went through when the inner scope ended";
    EXPECT_EQ(Count(), 1);
    {
      const db::ReadScope again;
      EXPECT_EQ(Count(), 1);
    }
    EXPECT_EQ(Count(), 1);
  }
  EXPECT_EQ(other->Wait(), kCommitted);
  EXPECT_EQ(Count(), 2);
}

// The sqlite3 shell, another program, runs one statement on the file.
void RunShell(const std::string& path, const char* sql) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execlp("sqlite3", "sqlite3", path.c_str(), sql, static_cast<char*>(nullptr));
    _exit(kBroken);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << sql;
}

// A scope reads each table's columns once; a column another program adds
// after the scope is seen by a handle that outlived it and by the next
// scope.
TEST_F(ConcurrentAccess, AColumnAnotherProgramAddsAfterAReadScopeIsSeenAfterIt) {
  std::optional<Database> kept;
  {
    const db::ReadScope read;
    kept.emplace(Database::Open(path, false, true));
    EXPECT_EQ(kept->Select("Item", {db::Eq("Number", 1)}).Columns().size(), 2u);
    EXPECT_EQ(kept->OpenTable("item").Columns().size(), 2u);
  }
  RunShell(path, "ALTER TABLE Item ADD COLUMN Extra SMALLINT; UPDATE Item SET Extra = 7");
  Recordset after = kept->Select("Item", {db::Eq("Number", 1)});
  ASSERT_EQ(after.Columns().size(), 3u);
  EXPECT_EQ(after.GetInteger("Extra"), 7);
  const db::ReadScope next;
  Recordset again = Database::Open(path, false, true).Select("Item", {db::Eq("Number", 1)});
  ASSERT_EQ(again.Columns().size(), 3u);
  EXPECT_EQ(again.GetInteger("extra"), 7);
}

// Outside a scope a handle keeps no columns: each read asks the file, so a
// column another program adds between two reads of one handle is seen by
// the second.
TEST_F(ConcurrentAccess, AHandleOutsideAReadScopeSeesAColumnAddedBetweenItsReads) {
  Database d = Database::Open(path, false, true);
  ASSERT_EQ(d.Select("Item", {db::Eq("Number", 1)}).Columns().size(), 2u);
  RunShell(path, "ALTER TABLE Item ADD COLUMN Extra SMALLINT; UPDATE Item SET Extra = 7");
  Recordset after = d.Select("Item", {db::Eq("Number", 1)});
  ASSERT_EQ(after.Columns().size(), 3u);
  EXPECT_EQ(after.GetInteger("Extra"), 7);
}

// A file in write-ahead-log mode opened exclusively for reading outside a
// scope: a writer can commit meanwhile (the log lets it), so the handle
// reads inside one read transaction of its own, and every read through it
// sees the state of its first, as the lock of a file in the rollback
// journal's mode would keep it.
TEST_F(ConcurrentAccess, AnExclusiveReadOfALoggedFileSeesOneStateWhileAnotherProgramCommits) {
  RunShell(path, "PRAGMA journal_mode = WAL");
  Database d = Database::Open(path, true, true);
  ASSERT_EQ(d.Count("Item"), 1);
  RunShell(path, "INSERT INTO Item (Number, Name) VALUES (2, 'two')");
  EXPECT_EQ(d.Count("Item"), 1);
  EXPECT_EQ(d.Select("Item", {db::Eq("Number", 2)}).RecordCount(), 0);
  d.Close();
  EXPECT_EQ(Count(), 2);
}

TEST_F(ConcurrentAccess, AWriteInsideAReadScopeEndsTheScopesReadOfThatFile) {
  const ShortBusyTimeout shortWait(300);
  const db::ReadScope read;
  EXPECT_EQ(Count(), 1);
  {
    Database writer = Database::Open(path, false, false);
    Add(writer, 2, "two");
  }
  // Neither waited for the other, and the reads after the write see it.
  EXPECT_EQ(Count(), 2);
}

// What every step of a wait for the file shows: the file, and how long the
// wait lasts before it gives up.
std::string WaitingFor(const std::string& path, const std::string& seconds) {
  return "Waiting for " + path + ", which another user or program has locked; giving up after " +
         seconds + "...";
}

// The other program holds the file exclusively until the reader has begun
// to wait for it, and commits then. Each wait is shown at every step, and
// the user interface is told once that it is over, before the read goes on.
TEST_F(ConcurrentAccess, AReaderWaitsForAnotherProgramsWriteToCommit) {
  test::RecordingUI ui;
  OtherWriter other(path, 2, "BEGIN EXCLUSIVE", -1);
  ASSERT_TRUE(other.Holding());
  int overBeforeTheRead = -1;
  ui.onWait = [&] {
    if (ui.waits.size() == 1) other.Commit();
    overBeforeTheRead = ui.waitsOver;
    return true;
  };
  EXPECT_EQ(Count(), 2);
  EXPECT_FALSE(ui.waits.empty()) << "the read did not wait";
  EXPECT_EQ(other.Wait(), kCommitted);
  ASSERT_FALSE(ui.waits.empty());
  EXPECT_EQ(ui.waits.front(), WaitingFor(path, "10 seconds"));
  EXPECT_EQ(overBeforeTheRead, 0) << "told of its end while it waited";
  EXPECT_EQ(ui.waitsOver, 1);

  // A read that finds the file free waits for nothing.
  ui.waits.clear();
  EXPECT_EQ(Count(), 2);
  EXPECT_TRUE(ui.waits.empty());
  EXPECT_EQ(ui.waitsOver, 1);
}

TEST_F(ConcurrentAccess, AReaderGivesUpAfterItsWaitWithTheLockedMessage) {
  const ShortBusyTimeout shortWait(200);
  test::RecordingUI ui;
  OtherWriter other(path, 2, "BEGIN EXCLUSIVE", -1);
  ASSERT_TRUE(other.Holding());
  const auto start = std::chrono::steady_clock::now();
  test::ExpectError([&] { Count(); }, "",
                    "Database " + path + " is locked by another user or program", MsgKind::Error);
  EXPECT_GE(Seconds(start), 0.19);
  ASSERT_FALSE(ui.waits.empty());
  EXPECT_EQ(ui.waits.front(), WaitingFor(path, "1 second")) << "a part of a second is counted whole";
  EXPECT_EQ(ui.waitsOver, 1) << "the wait given up is over";
  other.Commit();
  EXPECT_EQ(other.Wait(), kCommitted);
  EXPECT_EQ(Count(), 2);
}

// While it waits, the engine tells the user interface what it waits for at
// every step and ends the wait as soon as that says the user cancelled it:
// the command ends as a cancelled one, with no message, while the other
// program still holds the file. The next read waits afresh.
TEST_F(ConcurrentAccess, AWaitForALockShowsWhatItWaitsForAndEndsWhenCancelled) {
  const ShortBusyTimeout longWait(120000);
  test::RecordingUI ui;
  OtherWriter other(path, 2, "BEGIN EXCLUSIVE", -1);
  ASSERT_TRUE(other.Holding());
  ui.onWait = [&ui] { return ui.waits.size() < 3; };
  test::ExpectError([&] { Count(); }, "", "Cancelled", MsgKind::Silent);
  ASSERT_EQ(ui.waits.size(), 3u);
  for (const std::string& text : ui.waits) EXPECT_EQ(text, WaitingFor(path, "120 seconds"));
  EXPECT_EQ(ui.waitsOver, 1) << "the cancelled wait is over";
  EXPECT_TRUE(other.Running()) << "the wait ended before the lock did";

  // The other program commits while the next read waits for it: that read
  // waits afresh, and its wait is over when the read is.
  ui.waits.clear();
  ui.onWait = [&] {
    if (ui.waits.size() == 1) other.Commit();
    return true;
  };
  EXPECT_EQ(Count(), 2);
  EXPECT_FALSE(ui.waits.empty()) << "the next read did not wait";
  EXPECT_EQ(other.Wait(), kCommitted);
  EXPECT_EQ(ui.waitsOver, 2);
}

// Another program writing without syncing its journal (synchronous off, as
// a program that trades safety for speed writes) puts the journal's header
// down as soon as it changes a page, so an open finds a journal that may
// hold pages and first waits to roll it back. That wait is the open's only
// one: given up, or cancelled at its first step, the open ends there and
// does not wait all over again for its own read.
struct OpenBesideAJournal {
  const char* what;
  bool cancel;  // at the first step; else the wait is given up
};
void PrintTo(const OpenBesideAJournal& c, std::ostream* os) { *os << c.what; }

class ConcurrentOpen : public ConcurrentAccess,
                       public ::testing::WithParamInterface<OpenBesideAJournal> {};

TEST_P(ConcurrentOpen, AnOpenBesideAnotherProgramsLiveJournalWaitsOnce) {
  const ShortBusyTimeout shortWait(300);
  test::RecordingUI ui;
  OtherWriter other(path, 2, "PRAGMA synchronous = OFF; BEGIN EXCLUSIVE", -1);
  ASSERT_TRUE(other.Holding());
  const std::string journal = test::Contents(path + "-journal");
  ASSERT_TRUE(!journal.empty() && journal[0] != 0) << "the writer's journal holds no header";
  const bool cancel = GetParam().cancel;
  ui.onWait = [cancel] { return !cancel; };
  if (cancel) {
    test::ExpectError([&] { Count(); }, "", "Cancelled", MsgKind::Silent);
    EXPECT_EQ(ui.waits.size(), 1u) << "a second wait followed the cancelled one";
  } else {
    test::ExpectError([&] { Count(); }, "",
                      "Database " + path + " is locked by another user or program",
                      MsgKind::Error);
  }
  EXPECT_EQ(ui.waitsOver, 1) << "waits shown and ended";
  EXPECT_TRUE(other.Running());
  other.Commit();
  EXPECT_EQ(other.Wait(), kCommitted);
  EXPECT_EQ(Count(), 2);
}

const OpenBesideAJournal kOpensBesideAJournal[] = {
    {"cancelled at the first step", true},
    {"given up", false},
};
INSTANTIATE_TEST_SUITE_P(Cases, ConcurrentOpen, ::testing::ValuesIn(kOpensBesideAJournal),
                         test::NameBy([](const OpenBesideAJournal& c) { return c.what; }));

// Our writer, opened for shared or exclusive access, writing on its own or
// inside the workspace transaction after a read, while another program
// holds a write transaction open until ours has begun to wait for it:
// ours waits for it and writes after it.
TEST_F(ConcurrentAccess, AWriterWaitsForAnotherProgramsWriteToCommit) {
  int number = 1;
  for (const bool exclusive : {false, true}) {
    for (const bool transaction : {false, true}) {
      test::RecordingUI ui;
      OtherWriter other(path, ++number, "BEGIN IMMEDIATE", -1);
      ASSERT_TRUE(other.Holding());
      ui.onWait = [&] {
        if (ui.waits.size() == 1) other.Commit();
        return true;
      };
      const std::string label =
          std::string(exclusive ? "exclusive" : "shared") + (transaction ? ", transaction" : "");
      try {
        if (transaction) db::WorkspaceBeginTrans();
        Database writer = Database::Open(path, exclusive, false);
        // A read first: alone it does not wait (reading is allowed beside
        // a write in progress); in a transaction, one that took only a
        // shared lock could not wait for the write lock after it.
        writer.Count("Item");
        Add(writer, ++number, "ours");
        if (transaction) db::WorkspaceCommitTrans();
      } catch (const OrvaneError& e) {
        ADD_FAILURE() << label << ": " << e.Text();
        if (db::WorkspaceInTransaction()) db::WorkspaceRollback();
      }
      EXPECT_FALSE(ui.waits.empty()) << label << ": ours did not wait";
      EXPECT_EQ(other.Wait(), kCommitted) << label;
      EXPECT_EQ(Count(), number) << label;
    }
  }
}

// A write transaction another program holds open while the file is
// compacted: the compaction waits for it, and the row it commits once the
// compaction waits is in the compacted file.
TEST_F(ConcurrentAccess, ACompactionKeepsTheWriteAnotherProgramCommitsMeanwhile) {
  const std::string scratch = path + ".compacting";
  test::RecordingUI ui;
  OtherWriter other(path, 2, "BEGIN IMMEDIATE", -1);
  ASSERT_TRUE(other.Holding());
  ui.onWait = [&] {
    if (ui.waits.size() == 1) other.Commit();
    return true;
  };
  Database::CompactInPlace(path, scratch);
  EXPECT_FALSE(ui.waits.empty()) << "the compaction did not wait";
  EXPECT_EQ(other.Wait(), kCommitted);
  EXPECT_FALSE(std::filesystem::exists(scratch));
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Database::Open(path, false, true).Select("Item", {db::Eq("Number", 2)}).RecordCount(),
            1);
}

// A write that stays open longer than the compaction waits: the compaction
// refuses, the file is as it was, and the write then commits into it.
TEST_F(ConcurrentAccess, ACompactionRefusesWhileAnotherProgramKeepsWriting) {
  const ShortBusyTimeout shortWait(300);
  const std::string scratch = path + ".compacting";
  const std::string before = test::Contents(path);
  OtherWriter other(path, 2, "BEGIN IMMEDIATE", -1);
  ASSERT_TRUE(other.Holding());
  test::ExpectError([&] { Database::CompactInPlace(path, scratch); }, "",
                    "Database " + path + " is locked by another user or program", MsgKind::Error);
  EXPECT_FALSE(std::filesystem::exists(scratch));
  EXPECT_TRUE(test::Contents(path) == before);
  other.Commit();
  EXPECT_EQ(other.Wait(), kCommitted);
  EXPECT_EQ(Count(), 2);
}

// While a compaction holds the file, another program's write waits for it
// and then lands in the compacted file, not in the one it replaced.
TEST_F(ConcurrentAccess, AWriteStartedDuringACompactionLandsInTheCompactedFile) {
  // Enough rows that the copy takes a moment.
  ASSERT_EQ(test::ExecDirect(path,
                             "WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < 20000) INSERT INTO Item (Number, Name) "
                             "SELECT i, 'filler' FROM n"),
            SQLITE_OK);
  const std::string scratch = path + ".compacting";
  // It has the file open, and begins its write a moment after the
  // compaction has begun.
  OtherWriter other(path, 2, "BEGIN IMMEDIATE", 0, 10000, 20);
  ASSERT_TRUE(other.Holding());
  Database::CompactInPlace(path, scratch);
  EXPECT_EQ(other.Wait(), kCommitted);
  EXPECT_EQ(Database::Open(path, false, true).Select("Item", {db::Eq("Number", 2)}).RecordCount(),
            1);
}

}  // namespace
}  // namespace orvane
