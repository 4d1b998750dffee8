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

constexpr std::size_t kUniqueChars = 6;  // the characters mkstemp puts for XXXXXX

bool SameFile(int fd, const std::string& path) {
  struct stat held = {};
  struct stat named = {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool UniqueChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Takes both kinds of lock on the open file, without waiting: the flock our
// writers hold and a write lock over the whole file, which conflicts with
// any POSIX lock another process holds on any part of it (a database
// engine's). An open file description's lock is used where the system has
// one, so that closing fd cannot drop a lock of this process's own.
bool TakeIfNobodyHolds(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;
#ifdef F_OFD_SETLK
  if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return true;
  if (errno != EINVAL) return false;
#endif
  // Only a write lock can be taken on a file opened for writing; a file
  // that cannot be opened so is not ours to remove.
  return ::fcntl(fd, F_SETLK, &whole) == 0;
}

// Opens path for the checks of the sweep: a regular file, not a link.
int OpenToCheck(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st = {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Removes path when nobody holds it; true when it was removed.
bool RemoveIfNobodyHolds(const std::string& path,
                         const std::function<void(const std::string&)>& beforeRemoving) {
  const int fd = OpenToCheck(path);
  if (fd < 0) return false;
  bool removed = false;
  if (TakeIfNobodyHolds(fd) && SameFile(fd, path)) {
    if (beforeRemoving) beforeRemoving(path);
    removed = ::unlink(path.c_str()) == 0;
  }
  ::close(fd);
  return removed;
}

// A file named after the claim: the claim's name and a suffix beginning
// with "." or "-", or the scratch name of such a file.
bool NamedAfter(const std::string& name, const std::string& claim) {
  const auto suffixAt = [&](std::size_t at) {
    return name.size() > at && (name[at] == '.' || name[at] == '-');
  };
  if (name.starts_with(claim) && suffixAt(claim.size())) return true;
  return name.size() > claim.size() + 1 && name[0] == '.' &&
         name.compare(1, claim.size(), claim) == 0 && suffixAt(claim.size() + 1);
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  return names;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// Creates the claim for target: an empty file of a scratch name no other
// process uses, locked before anything is written. A sweeper that took the
// lock first (between the file's making and its locking) may have removed
// it: then it is made again under a new name. -1 with errno on failure.
int CreateClaim(const std::string& target, std::string& name) {
  const std::filesystem::path p(target);
  const std::string pattern = (FolderOf(p) / ("." + p.filename().string() + kScratchMarker))
                                  .string() +
                              std::string(kUniqueChars, 'X');
  for (;;) {
    std::vector<char> chars(pattern.begin(), pattern.end());
    chars.push_back('\0');
    errno = 0;
    const int fd = mkstemp(chars.data());
    if (fd < 0) return -1;
    name = chars.data();
    // (A file system without locks leaves the file unlocked; no sweeper
    // can lock it either.)
    if (::flock(fd, LOCK_EX) != 0 || SameFile(fd, name)) {
      // mkstemp makes the file private; give it the permissions of any new file.
      const mode_t mask = umask(0);
      umask(mask);
      fchmod(fd, 0666 & ~mask);
      return fd;
    }
    ::close(fd);
  }
}

void RemoveNamedAfter(const std::string& claimPath) {
  const std::filesystem::path p(claimPath);
  const std::string claim = p.filename().string();
  const std::filesystem::path folder = FolderOf(p);
  std::error_code ec;
  for (const std::string& name : FolderNames(folder)) {
    if (NamedAfter(name, claim)) std::filesystem::remove(folder / name, ec);
  }
}

}  // namespace

std::optional<std::string> ScratchClaimTarget(const std::string& name) {
  const std::size_t marker = std::strlen(kScratchMarker);
  if (name.size() < 2 + marker + kUniqueChars || name[0] != '.') return std::nullopt;
  const std::size_t at = name.size() - kUniqueChars - marker;
  if (name.compare(at, marker, kScratchMarker) != 0) return std::nullopt;
  for (std::size_t i = at + marker; i < name.size(); ++i) {
    if (!UniqueChar(name[i])) return std::nullopt;
  }
  return name.substr(1, at - 1);
}

ScratchClaim::ScratchClaim(const std::string& target, const std::string& procedure) {
  m_fd = CreateClaim(target, m_path);
  if (m_fd < 0) {
    Fail(procedure,
         "Unable to create a temporary file for " + target + " (" + std::strerror(errno) + ")");
  }
}

ScratchClaim::~ScratchClaim() {
  RemoveNamedAfter(m_path);
  if (!m_renamed) ::unlink(m_path.c_str());
  // The lock goes only when the files are gone or in place.
  ::close(m_fd);
}

std::string ScratchClaim::AsTarget(std::string text, const std::string& target) const {
  const auto inName = [](char c) { return UniqueChar(c) || c == '.' || c == '-' || c == '_'; };
  for (std::size_t at = 0; (at = text.find(m_path, at)) != std::string::npos;) {
    std::size_t end = at + m_path.size();
    while (end < text.size() && inName(text[end])) ++end;
    text.replace(at, end - at, target);
    at += target.size();
  }
  return text;
}

int SweepAbandonedScratch(const std::string& folder,
                          const std::function<bool(const std::string& target)>& ours,
                          const std::function<void(const std::string& path)>& beforeRemoving) {
  int removed = 0;
  const std::vector<std::string> names = FolderNames(folder);
  for (const std::string& claim : names) {
    const std::optional<std::string> target = ScratchClaimTarget(claim);
    if (!target || !ours(*target)) continue;
    const std::string path = (std::filesystem::path(folder) / claim).string();
    const int fd = OpenToCheck(path);
    if (fd < 0) continue;
    // A writer still at work holds the claim; one whose file was renamed
    // into place meanwhile no longer has this name.
    if (TakeIfNobodyHolds(fd) && SameFile(fd, path)) {
      for (const std::string& name : names) {
        if (NamedAfter(name, claim) &&
            RemoveIfNobodyHolds((std::filesystem::path(folder) / name).string(), beforeRemoving)) {
          ++removed;
        }
      }
      if (beforeRemoving) beforeRemoving(path);
      if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::close(fd);
  }
  return removed;
}

int SweepAbandonedScratchOf(const std::string& target,
                            const std::function<void(const std::string& path)>& beforeRemoving) {
  const std::filesystem::path p(target);
  const std::string name = p.filename().string();
  return SweepAbandonedScratch(
      FolderOf(p).string(), [&](const std::string& t) { return t == name; }, beforeRemoving);
}

int LinkIntoPlace(const std::string& from, const std::string& to) {
  errno = 0;
  if (::link(from.c_str(), to.c_str()) != 0) {
    const int why = errno;
    if (why == EEXIST) return why;
    // A file system without links: a rename, when nothing is there.
    std::error_code ec;
    if (std::filesystem::exists(to, ec)) return EEXIST;
    std::filesystem::rename(from, to, ec);
    return ec ? ec.value() : 0;
  }
  ::unlink(from.c_str());
  return 0;
}

ReplacingFileWriter::ReplacingFileWriter(std::string path, std::string procedure)
    : m_path(std::move(path)), m_procedure(std::move(procedure)), m_claim(m_path, m_procedure) {
  // What a killed writer of this file left goes; the claim just made is
  // held, so it stays.
  SweepAbandonedScratchOf(m_path);
  const int fd = ::dup(m_claim.Descriptor());
  if (fd >= 0) m_file = fdopen(fd, "wb");
  if (!m_file) {
    const int why = errno;
    if (fd >= 0) ::close(fd);
    errno = why;
    Failed("Unable to open a temporary file for " + m_path);
  }
}

ReplacingFileWriter::~ReplacingFileWriter() {
  if (m_file) std::fclose(m_file);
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
  std::filesystem::rename(m_claim.Path(), m_path, ec);
  if (ec) Fail(m_procedure, "Unable to replace " + m_path + " (" + ec.message() + ")");
  m_claim.Renamed();
}

}  // namespace orvane
