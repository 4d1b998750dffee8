#include "common/replacing_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string_view>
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

// Whether another descriptor of the open file fd exists, in any process.
// The system grants a write lease only on a file that no other descriptor
// is open on (its own count of the file's openers, whoever they are:
// another user, a program without any lock, an idle database connection),
// so a lease granted proves that nobody has the file open. The lease then
// stays on the file until fd is closed, and any open of it from then on,
// by name or otherwise, breaks it: Broken() sees that such an open began.
// Where the system grants no lease (a file of another user, a file system
// without leases, leases switched off) nothing is proved and the file is
// kept: the sweep never removes on doubt. (A look through /proc would see
// only the processes this user may inspect, and nothing of an open that
// begins after the look.)
//
// The break of a lease is signalled to its holder: the signal is one whose
// default is to be ignored and the file's owner is cleared, so that an open
// of a file held for a moment never disturbs this process.
bool LeaseUnopened(int fd) {
  if (::fcntl(fd, F_SETSIG, SIGURG) != 0) return false;
  if (::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) return false;
  ::fcntl(fd, F_SETOWN, 0);
  return true;
}

bool Broken(int fd) { return ::fcntl(fd, F_GETLEASE) != F_WRLCK; }

// Opens path for the checks of the sweep: a regular file, not a link. A
// file whose holder has a lease on it is not opened (O_NONBLOCK), so no
// other holder is disturbed. Only a file opened for writing can be ours; a
// file that cannot be opened so stays.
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

// The files a database engine keeps beside a database NAME: its rollback
// journal, its write-ahead log and that log's index. Each belongs to its
// database and goes only with it.
constexpr std::array<std::string_view, 3> kCompanionSuffixes = {"-journal", "-wal", "-shm"};

// The database a companion file's name belongs to, when name is one.
std::optional<std::string> CompanionOf(const std::string& name) {
  for (std::string_view suffix : kCompanionSuffixes) {
    if (name.size() > suffix.size() && name.ends_with(suffix))
      return name.substr(0, name.size() - suffix.size());
  }
  return std::nullopt;
}

// A name for a file on its way out: a claim of its own for the claim's
// target (so that a sweep ending half-way leaves a claim nobody holds,
// which the next sweep removes), made by a rename that replaces nothing.
bool MoveAside(const std::filesystem::path& folder, const std::string& from,
               const std::string& target, std::string& moved) {
  static constexpr char kChars[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device pick;
  std::uniform_int_distribution<std::size_t> any(0, sizeof kChars - 2);
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name = "." + target + kScratchMarker;
    for (std::size_t i = 0; i < kUniqueChars; ++i) name += kChars[any(pick)];
    moved = (folder / name).string();
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, moved.c_str(), RENAME_NOREPLACE) == 0)
      return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

namespace detail {

// Called, when set, with the paths of a group once all of them are leased
// and before they are moved aside and their leases checked: the moment at
// which another program may open one of them. Only tests set it.
std::function<void(const std::vector<std::string>& paths)>& SweepLeasedHook() {
  static std::function<void(const std::vector<std::string>&)> hook;
  return hook;
}

}  // namespace detail

namespace {

// Removes the files of group (names in folder, a database's companions
// before the database) together or not at all: only when none of them is
// open in any process. Each is leased, then moved aside while its lease
// holds; an open that began meanwhile breaks a lease, and then every file
// is moved back. Returns how many were removed.
int RemoveUnopened(const std::filesystem::path& folder, const std::vector<std::string>& group,
                   const std::string& target,
                   const std::function<void(const std::string&)>& beforeRemoving) {
  struct Held {
    std::string path, moved;
    int fd = -1;
  };
  std::vector<Held> held;
  const auto release = [&] {
    for (Held& h : held) ::close(h.fd);
  };
  for (const std::string& name : group) {
    Held h{(folder / name).string(), {}, -1};
    h.fd = OpenToCheck(h.path);
    if (h.fd < 0) {
      release();
      return 0;
    }
    held.push_back(h);
    if (!LeaseUnopened(h.fd) || !SameFile(h.fd, h.path)) {
      release();
      return 0;
    }
  }
  if (const auto& hook = detail::SweepLeasedHook()) {
    std::vector<std::string> paths;
    for (const Held& h : held) paths.push_back(h.path);
    hook(paths);
  }
  bool opened = false;
  for (Held& h : held) {
    if (!MoveAside(folder, h.path, target, h.moved)) {
      h.moved.clear();
      opened = true;
      break;
    }
  }
  for (const Held& h : held) opened = opened || Broken(h.fd);
  if (opened) {
    for (const Held& h : held) {
      if (!h.moved.empty())
        ::renameat2(AT_FDCWD, h.moved.c_str(), AT_FDCWD, h.path.c_str(), RENAME_NOREPLACE);
    }
    release();
    return 0;
  }
  int removed = 0;
  for (const Held& h : held) {
    if (beforeRemoving) beforeRemoving(h.path);
    if (::unlink(h.moved.c_str()) == 0) ++removed;
  }
  // The leases go only when the files are gone.
  release();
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
  std::vector<std::string> names = FolderNames(folder);
  // A database's journal goes before the database, never after it.
  std::stable_partition(names.begin(), names.end(),
                        [](const std::string& name) { return CompanionOf(name).has_value(); });
  for (const std::string& name : names) {
    if (NamedAfter(name, claim)) std::filesystem::remove(folder / name, ec);
  }
}

// What a file of mode is when it is not a regular file, as a message says it.
std::optional<std::string> NotARegularMode(mode_t mode) {
  struct KindText {
    mode_t type;
    const char* text;
  };
  static constexpr KindText kNotAFile[] = {
      {S_IFDIR, "a folder"},           {S_IFLNK, "a symbolic link"},
      {S_IFIFO, "a FIFO"},             {S_IFCHR, "a character device"},
      {S_IFBLK, "a block device"},     {S_IFSOCK, "a socket"},
  };
  if (S_ISREG(mode)) return std::nullopt;
  for (const KindText& kind : kNotAFile) {
    if ((mode & S_IFMT) == kind.type) return std::string(kind.text);
  }
  return std::string("not a regular file");
}

[[noreturn]] void RefuseKind(const std::string& path, const std::string& procedure,
                             const std::string& head, const std::string& kind) {
  Fail(procedure, head + " " + path + " (it is " + kind + ")");
}

}  // namespace

std::optional<std::string> NotARegularFile(const std::string& path) {
  struct stat st = {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return NotARegularMode(st.st_mode);
}

void RefuseAllButARegularFile(const std::string& path, const std::string& procedure,
                              const std::string& head) {
  if (const std::optional<std::string> kind = NotARegularFile(path))
    RefuseKind(path, procedure, head, *kind);
}

std::FILE* OpenRegularFileInPlace(const std::string& path, bool replace,
                                  const std::string& procedure) {
  RefuseAllButARegularFile(path, procedure);
  // Not truncated by the open: what took the name meanwhile is looked at
  // first. A FIFO without a reader fails at once rather than waiting.
  errno = 0;
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                            (replace ? 0 : O_APPEND),
                        0666);
  if (fd < 0) {
    const int why = errno;
    RefuseAllButARegularFile(path, procedure);
    errno = why;
    return nullptr;
  }
  struct stat st = {};
  if (::fstat(fd, &st) != 0) {
    const int why = errno;
    ::close(fd);
    errno = why;
    return nullptr;
  }
  if (const std::optional<std::string> kind = NotARegularMode(st.st_mode)) {
    ::close(fd);
    RefuseKind(path, procedure, "Unable to write", *kind);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if ((flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) ||
      (replace && ::ftruncate(fd, 0) != 0)) {
    const int why = errno;
    ::close(fd);
    errno = why;
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, replace ? "wb" : "ab");
  if (!file) {
    const int why = errno;
    ::close(fd);
    errno = why;
  }
  return file;
}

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

ScratchClaim::ScratchClaim(const std::string& target, const std::string& procedure,
                           const std::string& longestSuffix) {
  const std::filesystem::path p(target);
  const long limit = ::pathconf(FolderOf(p).c_str(), _PC_NAME_MAX);
  const std::size_t longest = 1 + p.filename().string().size() + std::strlen(kScratchMarker) +
                              kUniqueChars + longestSuffix.size();
  const std::size_t most = limit > 0 ? static_cast<std::size_t>(limit) : 255;
  const auto tooLong = [&](std::size_t length) {
    Fail(procedure, "The name of " + target + " is too long for its scratch file by " +
                        std::to_string(length - most) + " characters (a name may have " +
                        std::to_string(most) + ")");
  };
  if (longest > most) tooLong(longest);
  m_fd = CreateClaim(target, m_path);
  if (m_fd < 0) {
    const std::size_t claimOnly = longest - longestSuffix.size();
    if (errno == ENAMETOOLONG && claimOnly > most) tooLong(claimOnly);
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
  const std::filesystem::path dir(folder);
  const std::vector<std::string> names = FolderNames(folder);
  const std::set<std::string> present(names.begin(), names.end());
  for (const std::string& claim : names) {
    const std::optional<std::string> target = ScratchClaimTarget(claim);
    if (!target || !ours(*target)) continue;
    // A writer still at work has its claim open; one whose file was renamed
    // into place meanwhile no longer has this name.
    {
      const std::string path = (dir / claim).string();
      const int fd = OpenToCheck(path);
      if (fd < 0) continue;
      const bool abandoned = LeaseUnopened(fd) && SameFile(fd, path);
      ::close(fd);
      if (!abandoned) continue;
    }
    // The files named after the claim, each database with its companions;
    // the claim's own companions go with the claim, last.
    std::map<std::string, std::vector<std::string>> groups;
    std::vector<std::string> claimGroup;
    bool kept = false;
    for (const std::string& name : names) {
      if (!NamedAfter(name, claim)) continue;
      const std::optional<std::string> database = CompanionOf(name);
      if (database && *database == claim) {
        claimGroup.push_back(name);
      } else if (database && NamedAfter(*database, claim)) {
        // A companion whose database is not there is kept: it goes only
        // together with its database.
        if (present.contains(*database)) {
          groups[*database].push_back(name);
        } else {
          kept = true;
        }
      } else {
        groups[name];
      }
    }
    for (auto& [database, group] : groups) {
      group.push_back(database);
      const int gone = RemoveUnopened(dir, group, *target, beforeRemoving);
      removed += gone;
      kept = kept || gone == 0;
    }
    // The claim stays while a file named after it stays, so that a later
    // sweep still knows that file for one of ours.
    if (kept) continue;
    claimGroup.push_back(claim);
    removed += RemoveUnopened(dir, claimGroup, *target, beforeRemoving);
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

namespace {

// path, once RefuseAllButARegularFile has let it be.
std::string WritableTarget(std::string path, const std::string& procedure) {
  RefuseAllButARegularFile(path, procedure);
  return path;
}

}  // namespace

ReplacingFileWriter::ReplacingFileWriter(std::string path, std::string procedure)
    : m_path(WritableTarget(std::move(path), procedure)),
      m_procedure(std::move(procedure)),
      m_claim(m_path, m_procedure) {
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
  // Looked at again as the file is placed: what took the name meanwhile.
  RefuseAllButARegularFile(m_path, m_procedure);
  std::error_code ec;
  std::filesystem::rename(m_claim.Path(), m_path, ec);
  if (ec) Fail(m_procedure, "Unable to replace " + m_path + " (" + ec.message() + ")");
  m_claim.Renamed();
}

}  // namespace orvane
