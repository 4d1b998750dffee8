#include "common/replacing_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "common/error.h"

namespace orvane {

namespace {

// The temporary file's writer holds an exclusive flock on it; one that ends
// drops it, however it ends.
bool SameFile(int fd, const std::string& path) {
  struct stat held = {};
  struct stat named = {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

constexpr std::size_t kUniqueChars = 6;  // the characters mkstemp puts for XXXXXX

}  // namespace

int CreateHeldTemporary(const std::string& path, std::string& name) {
  const std::string pattern = path + "." + std::string(kUniqueChars, 'X');
  for (;;) {
    std::vector<char> chars(pattern.begin(), pattern.end());
    chars.push_back('\0');
    errno = 0;
    const int fd = mkstemp(chars.data());
    if (fd < 0) return -1;
    name = chars.data();
    // Locked before anything is written. A cleaner that took the lock first
    // (between mkstemp and flock) may have removed the file: then it is made
    // again under a new name. (A file system without locks leaves the file
    // unlocked; no cleaner can lock it either.)
    if (::flock(fd, LOCK_EX) != 0 || SameFile(fd, name)) return fd;
    ::close(fd);
  }
}

ReplacingFileWriter::ReplacingFileWriter(std::string path, std::string procedure)
    : m_path(std::move(path)), m_procedure(std::move(procedure)) {
  // A name no other writer uses, in the target's own folder so that the
  // final rename stays on one file system.
  const int fd = CreateHeldTemporary(m_path, m_temporary);
  if (fd < 0) Failed("Unable to create a temporary file for " + m_path);
  m_lock = ::dup(fd);
  if (m_lock < 0) {
    ::unlink(m_temporary.c_str());
    ::close(fd);
    m_temporary.clear();
    Failed("Unable to create a temporary file for " + m_path);
  }
  // mkstemp makes the file private; give it the permissions of any new file.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  m_file = fdopen(fd, "wb");
  if (!m_file) {
    const int why = errno;
    ::unlink(m_temporary.c_str());
    ::close(fd);
    ::close(m_lock);
    errno = why;
    Failed("Unable to open a temporary file for " + m_path);
  }
}

ReplacingFileWriter::~ReplacingFileWriter() {
  if (m_file) std::fclose(m_file);
  if (!m_temporary.empty()) {
    std::error_code ec;
    std::filesystem::remove(m_temporary, ec);
  }
  // The lock goes only when the file is gone or in its place.
  if (m_lock >= 0) ::close(m_lock);
}

int ReplacingFileWriter::RemoveAbandoned(
    const std::string& folder, const std::function<bool(const std::string& target)>& ours,
    const std::function<void(const std::string& temporary)>& beforeRemoving) {
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() < kUniqueChars + 2 || name[name.size() - kUniqueChars - 1] != '.') continue;
    if (!ours(name.substr(0, name.size() - kUniqueChars - 1))) continue;
    const std::string path = it->path().string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // A writer still at work holds the lock; one that was renamed into place
    // meanwhile no longer has this name.
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        SameFile(fd, path)) {
      if (beforeRemoving) beforeRemoving(path);
      if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::close(fd);
  }
  return removed;
}

void ReplacingFileWriter::Failed(const std::string& what) {
  const std::string reason = std::strerror(errno);
  Fail(m_procedure, what + " (" + reason + ")");
}

void ReplacingFileWriter::Write(const std::string& text) {
  if (!m_file) Fail(m_procedure, "Unable to write to " + m_path + ": the file is closed");
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size()) {
    Failed("Unable to write to " + m_path);
  }
}

void ReplacingFileWriter::Commit() {
  if (!m_file) Fail(m_procedure, "Unable to write to " + m_path + ": the file is closed");
  errno = 0;
  const bool flushed = std::fflush(m_file) == 0 && fsync(fileno(m_file)) == 0;
  const int closed = std::fclose(m_file);
  m_file = nullptr;
  if (!flushed || closed != 0) Failed("Unable to write to " + m_path);
  std::error_code ec;
  std::filesystem::rename(m_temporary, m_path, ec);
  if (ec) Fail(m_procedure, "Unable to replace " + m_path + " (" + ec.message() + ")");
  m_temporary.clear();
  ::close(m_lock);
  m_lock = -1;
}

}  // namespace orvane
