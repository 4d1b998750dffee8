#include "probedb/run_placing.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/checked.h"
#include "common/error.h"
#include "common/replacing_file.h"

namespace orvane {

std::optional<db::Database> HoldExistingRun(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  try {
    return db::Database::Open(path, true, false);
  } catch (const OrvaneError& e) {
    if (e.Text().ends_with(" is locked by another user or program")) throw;
  }
  return std::nullopt;
}

void MoveRunIntoPlace(const std::string& temp, const std::string& path, bool replace,
                      const std::string& procedure) {
  if (replace) {
    // Looked at again as the run is placed: what took the name meanwhile.
    RefuseAllButARegularFile(path, procedure, "Unable to replace");
    const std::optional<db::Database> held = HoldExistingRun(path);
    // Held, the earlier run has had an interrupted write of its own rolled
    // back; a journal still beside it is not its to play.
    db::RefuseBesideJournal(path);
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) Fail(procedure, "Unable to replace " + path + " (" + ec.message() + ")");
    return;
  }
  db::RefuseBesideJournal(path);
  const int why = LinkIntoPlace(temp, path);
  if (why == EEXIST) Warn(procedure, path + " already exists");
  if (why != 0) Fail(procedure, "Unable to create " + path + " (" + std::strerror(why) + ")");
}

void PlaceNewDatabase(const std::string& from, const std::string& path) {
  db::RefuseBesideJournal(path);
  const int why = LinkIntoPlace(from, path);
  if (why == EEXIST) RunTimeError("Database " + path + " already exists");
  if (why != 0) RunTimeError("Cannot create " + path + ": " + std::strerror(why));
}

}  // namespace orvane
