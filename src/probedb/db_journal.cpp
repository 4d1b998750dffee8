// Journals: the rollback journal or write-ahead log an earlier database of
// a name left beside it, which keeps a new database from being placed
// there, and the roll-back, before any open of a file, of a write cut off
// before its commit.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "common/log.h"
#include "probedb/db_internal.h"

namespace orvane::db {

namespace detail {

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

}  // namespace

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

}  // namespace detail

using namespace detail;

namespace {

// What is beside path: the name of the journal or write-ahead log there,
// none, or the name whose look failed and why.
struct Beside {
  std::optional<std::string> name;
  std::error_code failed;
};

Beside LookBeside(const std::string& path) {
  for (const char* suffix : {"-journal", "-wal"}) {
    const std::string beside = path + suffix;
    std::error_code ec;
    const auto type = std::filesystem::symlink_status(beside, ec).type();
    // A name there of any kind (a link that leads nowhere included) is the
    // engine's to open. A name longer than a file's name or path may be is
    // no file's: nothing can be there, and the caller's own check of the
    // name's length says so.
    if (!ec && type != std::filesystem::file_type::not_found) return {beside, {}};
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::filename_too_long)
      return {beside, ec};
  }
  return {};
}

}  // namespace

std::optional<std::string> JournalBeside(const std::string& path) {
  const Beside beside = LookBeside(path);
  if (beside.failed) {
    EngineError("Unable to look for " + *beside.name + " (" + beside.failed.message() + ")");
  }
  return beside.name;
}

void RefuseBesideJournal(const std::string& path) {
  const Beside beside = LookBeside(path);
  if (!beside.name) return;
  const bool log = beside.name->ends_with("-wal");
  const std::string kind = log ? "write-ahead log" : "journal";
  if (beside.failed) {
    EngineError("Database " + path + " is not created: " + *beside.name + ", where the " + kind +
                " of an earlier database of that name would be, cannot be looked at (" +
                beside.failed.message() + ")");
  }
  EngineError("Database " + path + " is not created: " + *beside.name + ", the " + kind +
              " of an earlier database of that name, is there and would be played into the new "
              "file (move it away or remove it first)");
}

}  // namespace orvane::db
