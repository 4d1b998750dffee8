// Scratch files: a file is written beside its target under a scratch name
// and renamed to the target only when it is complete, so a write that fails
// or is killed half-way leaves the target as it was. This is the one home
// of the program's scratch files and of the sweep that removes what a
// killed writer of ours left; nothing else removes a file it did not make.
//
// A scratch file for the target "dir/NAME" is "dir/.NAME.orvane-scratch-"
// and six characters that no other writer uses: a hidden name with a marker
// that no file a user makes carries. That file is its writer's claim: the
// writer holds an exclusive flock on it from the moment it exists until it
// is renamed into place or removed, and the system drops the lock when the
// writer ends, however it ends. The files a writer makes under its claim
// are named after it: the claim's name and a suffix beginning with "." or
// "-" (".build", the "-journal" a database engine keeps beside a file), or
// the scratch name of such a file.
//
// The sweep removes only what is provably ours and abandoned: a claim of
// that exact form that no process has open, and the files named after it,
// each only while no process has it open, locked or not (the system's
// write lease proves that; where it cannot be had, the file stays). A
// database's journal, write-ahead log and its index ("-journal", "-wal",
// "-shm") go only together with their database, when none of them is open;
// and a claim stays while a file named after it stays, so that a later
// sweep can still remove that file once it is let go.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace orvane {

// What the name path holds when it is not a regular file, as a message
// says it: "a folder", "a symbolic link" (wherever it leads), "a FIFO", "a
// character device", "a block device", "a socket". Nothing for a regular
// file, for no file of the name, and for a name that cannot be looked at
// (its folder's error is the write's to report).
std::optional<std::string> NotARegularFile(const std::string& path);

// Only a regular file is written over: anything else that has the name is
// refused by what it is, "<head> <path> (it is a FIFO)", a failure titled
// procedure, and left as it was. Every writer that places a file looks
// through this before it writes and again as it places the file.
void RefuseAllButARegularFile(const std::string& path, const std::string& procedure,
                              const std::string& head = "Unable to write");

// Opens path to write it in place, for a file that is held open as it
// grows (the disk log): created when missing, appended to, or written from
// the start when replace. Only a regular file is opened: anything else of
// the name is refused as RefuseAllButARegularFile refuses it, looked at
// before the open and again through the open file (a FIFO or a device is
// never waited on). Any other failure gives nullptr with errno.
std::FILE* OpenRegularFileInPlace(const std::string& path, bool replace,
                                  const std::string& procedure);

// The marker of a scratch name, after the hidden target's name.
inline constexpr const char* kScratchMarker = ".orvane-scratch-";

// The name of the target a claim's file name (no folder) was made for, when
// name is a claim: "." + target + kScratchMarker + six letters or digits.
std::optional<std::string> ScratchClaimTarget(const std::string& name);

// A claim on a scratch name beside target: the empty file, held locked
// until the claim ends. Ending removes every file named after the claim and
// then the claim itself, unless Renamed() says it went into place.
class ScratchClaim {
 public:
  // A failure to create it is an error titled procedure. longestSuffix is
  // the longest suffix of a file the caller names after the claim: a
  // target whose name leaves no room for it under the folder's limit of a
  // name's length is refused, saying by how many characters.
  ScratchClaim(const std::string& target, const std::string& procedure,
               const std::string& longestSuffix = "");
  ~ScratchClaim();
  ScratchClaim(const ScratchClaim&) = delete;
  ScratchClaim& operator=(const ScratchClaim&) = delete;

  // The claim's own path, and the path of a file named after it.
  const std::string& Path() const { return m_path; }
  std::string File(const std::string& suffix) const { return m_path + suffix; }
  // A descriptor of the claim's file (held until the claim ends).
  int Descriptor() const { return m_fd; }
  // The claim's file was renamed to its target: it is not removed.
  void Renamed() { m_renamed = true; }
  // text with the claim's path, and the path of any file named after it,
  // replaced by target: what a message says of the file being made is said
  // of the file the user asked for.
  std::string AsTarget(std::string text, const std::string& target) const;

 private:
  std::string m_path;
  int m_fd = -1;
  bool m_renamed = false;
};

// Removes from folder the claims that no process has open whose target ours
// accepts, with the files named after them that no process has open.
// beforeRemoving, when given, is called with each path before it goes.
// Returns how many files it removed.
int SweepAbandonedScratch(const std::string& folder,
                          const std::function<bool(const std::string& target)>& ours,
                          const std::function<void(const std::string& path)>& beforeRemoving = {});

// The same for the claims of one target path (its folder and name).
int SweepAbandonedScratchOf(const std::string& target,
                            const std::function<void(const std::string& path)>& beforeRemoving = {});

// Puts the finished file from at to without replacing a file there: a link,
// unlike a rename, refuses a file that appeared at to meanwhile. On success
// from is removed and the result is 0; otherwise errno (EEXIST: to exists)
// and from stays. A file system without links gets a rename when nothing is
// at to.
int LinkIntoPlace(const std::string& from, const std::string& to);

// Writes a file through a scratch claim beside it: the file at path is
// replaced only when Commit() succeeds. Without Commit() the scratch file
// is removed. Creating one first sweeps what killed writers of path left.
// Only a regular file is replaced (RefuseAllButARegularFile): what else
// has the name is refused before the scratch file is made and again at
// Commit(), and stays as it was.
class ReplacingFileWriter {
 public:
  // Creates the scratch file; a failure or a refusal is an error titled
  // procedure.
  ReplacingFileWriter(std::string path, std::string procedure);
  ~ReplacingFileWriter();
  ReplacingFileWriter(const ReplacingFileWriter&) = delete;
  ReplacingFileWriter& operator=(const ReplacingFileWriter&) = delete;

  // Appends text as it stands (the caller writes its own line ends).
  void Write(const std::string& text);
  // Closes the scratch file and puts it in place of the target.
  void Commit();

  const std::string& TemporaryPath() const { return m_claim.Path(); }

 private:
  [[noreturn]] void Failed(const std::string& what);

  std::string m_path;
  std::string m_procedure;
  ScratchClaim m_claim;
  std::FILE* m_file = nullptr;
};

}  // namespace orvane
