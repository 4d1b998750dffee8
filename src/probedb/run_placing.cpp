#include "probedb/run_placing.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/checked.h"
#include "common/error.h"
#include "common/replacing_file.h"

namespace orvane {

namespace {

// What a name that is not a regular file is, as a message says it.
struct KindText {
  std::filesystem::file_type type;
  const char* text;
};
constexpr KindText kNotAFile[] = {
    {std::filesystem::file_type::directory, "a folder"},
    {std::filesystem::file_type::symlink, "a symbolic link"},
    {std::filesystem::file_type::fifo, "a FIFO"},
    {std::filesystem::file_type::character, "a character device"},
    {std::filesystem::file_type::block, "a block device"},
    {std::filesystem::file_type::socket, "a socket"},
};

std::string NotAFile(std::filesystem::file_type type) {
  for (const KindText& kind : kNotAFile) {
    if (kind.type == type) return kind.text;
  }
  return "not a regular file";
}

}  // namespace

void RefuseToReplaceAllButAFile(const std::string& path, const std::string& procedure) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
  const std::filesystem::file_type type = status.type();
  if (ec || type == std::filesystem::file_type::not_found ||
      type == std::filesystem::file_type::regular)
    return;
  Fail(procedure, "Unable to replace " + path + " (it is " + NotAFile(type) + ")");
}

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
    RefuseToReplaceAllButAFile(path, procedure);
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
