// Putting a run finished under a scratch name (common/replacing_file.h) in
// place: the database's side of the common "write beside, then rename".
#pragma once

#include <optional>
#include <string>

#include "probedb/db_engine.h"

namespace orvane {

// Holds the run at path exclusively, as a compaction holds it: a write that
// another program has open on it ends first (the wait of any open, then
// "locked by another user or program", which keeps the run). A file there
// that is not a database has no writer to wait for and is not held.
std::optional<db::Database> HoldExistingRun(const std::string& path);

// The finished scratch file temp becomes path, never beside a journal or
// write-ahead log of an earlier database of its name (refused, naming it:
// db::RefuseBesideJournal). With replace only a regular file is replaced:
// anything else of the name (a folder, a symbolic link, whichever file it
// leads to, a FIFO, a device, a socket) is refused by what it is, "Unable
// to replace <path> (it is a FIFO)" (RefuseAllButARegularFile,
// common/replacing_file.h), and left as it was; and the earlier run
// is held until the rename has put the new one in its place, so that no
// write of another program lands in the file being replaced. Without
// replace a file that appeared at path meanwhile is refused with
// "<path> already exists" (a warning titled procedure) and temp stays.
void MoveRunIntoPlace(const std::string& temp, const std::string& path, bool replace,
                      const std::string& procedure);

// The suffix of the part a new database is built in, after the claim's name.
inline constexpr const char* kNewPartSuffix = ".new";

// The finished new database from becomes path: refused ("Database <path>
// already exists") when a file appeared there meanwhile, or beside a
// journal or write-ahead log of an earlier database of its name; from then
// stays.
void PlaceNewDatabase(const std::string& from, const std::string& path);

}  // namespace orvane
