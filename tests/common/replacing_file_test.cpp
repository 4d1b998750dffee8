#include "common/replacing_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/error.h"
#include "expect_error.h"
#include "file_kinds.h"
#include "readable_name.h"
#include "temp_folder.h"

namespace orvane {
namespace {

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.insert(e.path().filename().string());
  return names;
}

bool OursIsDat(const std::string& target) { return target.ends_with(".DAT"); }

// Starts a writer of path in a second process that then ends at once,
// without finishing or removing anything, as a killed process ends; returns
// the temporary file's name that it left.
std::string LeftByAnEndedProcess(const std::string& path) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    ReplacingFileWriter writer(path, "Test");
    writer.Write("half");
    const std::string name = std::filesystem::path(writer.TemporaryPath()).filename().string();
    if (::write(pipeFds[1], name.data(), name.size()) < 0) ::_exit(2);
    ::_exit(0);  // no destructor runs
  }
  ::close(pipeFds[1]);
  char buffer[256];
  const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

TEST(ReplacingFileWriter, RemovesOnlyTheTemporaryFilesOfWritersThatEnded) {
  test::TempFolder folder;
  const std::string left = LeftByAnEndedProcess(folder.Path("003.DAT"));
  ASSERT_TRUE(left.starts_with(".003.DAT.orvane-scratch-")) << left;
  ASSERT_EQ(left.size(), std::string(".003.DAT.orvane-scratch-").size() + 6);
  // A writer at work, a target name the caller does not own and files a
  // user may have made whose names are like a graph data file's and a few
  // characters.
  ReplacingFileWriter working(folder.Path("004.DAT"), "Test");
  working.Write("new\r\n");
  const std::string workingName =
      std::filesystem::path(working.TemporaryPath()).filename().string();
  const std::set<std::string> users = {"notes.txt.abcdef", "005.DAT.short", "005.DAT",
                                       "003.DAT.abcdef", "003.DAT.backup"};
  for (const std::string& name : users) std::ofstream(folder.Path(name)) << "kept";

  EXPECT_EQ(SweepAbandonedScratch(folder.Folder(), OursIsDat), 1);
  std::set<std::string> expected = users;
  expected.insert(workingName);
  EXPECT_EQ(Names(folder.Folder()), expected);
  // The writer at work still puts its file in place.
  working.Commit();
  EXPECT_TRUE(std::filesystem::exists(folder.Path("004.DAT")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path(workingName)));
}

struct ClaimName {
  const char* what;
  const char* name;
  const char* target;  // nullptr: not a claim
};

void PrintTo(const ClaimName& c, std::ostream* os) { *os << c.name; }

class ScratchClaimNames : public testing::TestWithParam<ClaimName> {};

// Only the exact form is a claim: hidden, the marker, six letters or digits.
TEST_P(ScratchClaimNames, OnlyTheHiddenMarkedFormIsAClaim) {
  const ClaimName& c = GetParam();
  const std::optional<std::string> target = ScratchClaimTarget(c.name);
  if (c.target == nullptr) {
    EXPECT_FALSE(target.has_value()) << *target;
  } else {
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(*target, c.target);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScratchClaimNames,
    testing::Values(
        ClaimName{"a claim", ".RUN.MDB.orvane-scratch-a1B2c3", "RUN.MDB"},
        ClaimName{"of a hidden target", "..hidden.orvane-scratch-ZZZZZZ", ".hidden"},
        ClaimName{"unmarked", "RUN.MDB.a1B2c3", nullptr},
        ClaimName{"not hidden", "RUN.MDB.orvane-scratch-a1B2c3", nullptr},
        ClaimName{"five characters", ".RUN.MDB.orvane-scratch-a1B2c", nullptr},
        ClaimName{"seven characters", ".RUN.MDB.orvane-scratch-a1B2c3d", nullptr},
        ClaimName{"a point among them", ".RUN.MDB.orvane-scratch-a1B2c.", nullptr},
        ClaimName{"a claim's file", ".RUN.MDB.orvane-scratch-a1B2c3.build", nullptr},
        ClaimName{"no target", ".orvane-scratch-a1B2c3", nullptr},
        ClaimName{"a hidden user file", ".RUN.MDB.backup", nullptr}),
    test::NameBy([](const ClaimName& c) { return std::string(c.what); }));

// A second process holding path open, with a lock of the given kind or
// none, until Release(): the way another program holds a file it is
// writing or reading.
class Holder {
 public:
  enum Kind { kFlock, kPosix, kOpenOnly };
  Holder(const std::string& path, Kind kind) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    m_child = ::fork();
    if (m_child == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const int fd = ::open(path.c_str(), O_RDWR);
      struct flock part = {};
      part.l_type = F_WRLCK;
      part.l_whence = SEEK_SET;
      part.l_start = 1;  // a byte range, as a database engine locks
      part.l_len = 1;
      const bool locked = fd >= 0 && (kind == kOpenOnly ? true
                                      : kind == kFlock ? ::flock(fd, LOCK_EX) == 0
                                                       : ::fcntl(fd, F_SETLK, &part) == 0);
      if (::write(ready[1], locked ? "y" : "n", 1) < 0) ::_exit(2);
      char c;
      while (::read(release[0], &c, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    m_release = release[1];
    char c = 'n';
    if (::read(ready[0], &c, 1) == 1) m_locked = c == 'y';
    ::close(ready[0]);
  }
  ~Holder() { Release(); }
  bool Locked() const { return m_locked; }
  void Release() {
    if (m_child <= 0) return;
    ::close(m_release);
    int status = 0;
    ::waitpid(m_child, &status, 0);
    m_child = 0;
  }

 private:
  pid_t m_child = 0;
  int m_release = -1;
  bool m_locked = false;
};

// Files of an abandoned claim that another program holds, by a flock or by a
// POSIX lock on part of the file, stay until it lets go; a database's
// journal stays with it, and the claim stays while they do.
TEST(ScratchSweep, KeepsWhatAnotherProcessHoldsByEitherKindOfLock) {
  test::TempFolder folder;
  const std::string claim = ".RUN.MDB.orvane-scratch-Ab12Cd";
  const std::string posixClaim = ".RUN.MDB.orvane-scratch-Posix1";
  const std::string build = claim + ".build";
  const std::string journal = claim + ".build-journal";
  const std::string nested = "." + build + ".orvane-scratch-Zz99zz.new";
  for (const std::string& name : {claim, posixClaim, build, journal, nested})
    std::ofstream(folder.Path(name)) << "SQLite format 3";
  const auto all = [](const std::string&) { return true; };
  {
    Holder writing(folder.Path(build), Holder::kPosix);
    Holder claimed(folder.Path(posixClaim), Holder::kPosix);
    ASSERT_TRUE(writing.Locked() && claimed.Locked());
    // Of the claim nobody holds, only the file nobody holds goes.
    EXPECT_EQ(SweepAbandonedScratch(folder.Folder(), all), 1);
    EXPECT_EQ(Names(folder.Folder()), (std::set<std::string>{claim, posixClaim, build, journal}));
  }
  {
    Holder writer(folder.Path(posixClaim), Holder::kFlock);
    ASSERT_TRUE(writer.Locked());
    // Let go, the database goes with its journal, then its claim.
    EXPECT_EQ(SweepAbandonedScratch(folder.Folder(), all), 3);
    EXPECT_EQ(Names(folder.Folder()), (std::set<std::string>{posixClaim}));
  }
  EXPECT_EQ(SweepAbandonedScratch(folder.Folder(), all), 1);
  EXPECT_TRUE(Names(folder.Folder()).empty());
}

// A file another process has open stays without any lock on it; so does a
// database whose journal alone is open, and a journal whose database is not
// there. A claim that nobody has open goes with all its files.
TEST(ScratchSweep, KeepsEveryFileAnotherProcessHasOpenLockedOrNot) {
  test::TempFolder folder;
  const std::string kept = ".001.DAT.orvane-scratch-Kept01";
  const std::string open = kept + ".open";
  const std::string database = kept + ".db";
  const std::string held = kept + ".db-journal";
  const std::string lone = kept + ".gone-journal";
  const std::string free = kept + ".free";
  const std::string nobody = ".001.DAT.orvane-scratch-N0b0dy";
  const std::set<std::string> nobodys = {nobody, nobody + ".build", nobody + ".build-journal",
                                         nobody + ".build-wal", nobody + "-journal"};
  for (const std::string& name : {kept, open, database, held, lone, free})
    std::ofstream(folder.Path(name)) << "SQLite format 3";
  for (const std::string& name : nobodys) std::ofstream(folder.Path(name)) << "SQLite format 3";
  const auto all = [](const std::string&) { return true; };
  {
    Holder reading(folder.Path(open), Holder::kOpenOnly);
    Holder journal(folder.Path(held), Holder::kOpenOnly);
    ASSERT_TRUE(reading.Locked() && journal.Locked());
    EXPECT_EQ(SweepAbandonedScratch(folder.Folder(), all), 1 + static_cast<int>(nobodys.size()));
    EXPECT_EQ(Names(folder.Folder()), (std::set<std::string>{kept, open, database, held, lone}));
  }
  // Let go, the files go but for the journal without its database, which
  // keeps its claim.
  EXPECT_EQ(SweepAbandonedScratch(folder.Folder(), all), 3);
  EXPECT_EQ(Names(folder.Folder()), (std::set<std::string>{kept, lone}));
}

// A claim that another process has open, without a lock, is not abandoned:
// neither it nor its files go.
TEST(ScratchSweep, KeepsAClaimAnotherProcessHasOpen) {
  test::TempFolder folder;
  const std::string claim = ".plot.DAT.orvane-scratch-0pen00";
  for (const std::string& name : {claim, claim + ".part"})
    std::ofstream(folder.Path(name)) << "half";
  Holder reading(folder.Path(claim), Holder::kOpenOnly);
  ASSERT_TRUE(reading.Locked());
  EXPECT_EQ(SweepAbandonedScratch(folder.Folder(), [](const std::string&) { return true; }), 0);
  EXPECT_EQ(Names(folder.Folder()).size(), 2u);
}

// Each of a database's companions (its rollback journal, its write-ahead
// log and that log's index) stays while its database is open, and stays
// without its database; let go, it goes with its database.
class ScratchSweepCompanion : public ::testing::TestWithParam<const char*> {};

TEST_P(ScratchSweepCompanion, GoesOnlyTogetherWithItsDatabase) {
  test::TempFolder folder;
  const std::string claim = ".RUN.MDB.orvane-scratch-Cmp001";
  const std::string database = claim + ".build";
  const std::string companion = database + GetParam();
  const std::string lone = claim + ".gone" + GetParam();
  for (const std::string& name : {claim, database, companion, lone})
    std::ofstream(folder.Path(name)) << "SQLite format 3";
  const auto all = [](const std::string&) { return true; };
  const std::set<std::string> every = {claim, database, companion, lone};
  {
    Holder reading(folder.Path(database), Holder::kOpenOnly);
    ASSERT_TRUE(reading.Locked());
    EXPECT_EQ(SweepAbandonedScratch(folder.Folder(), all), 0);
    EXPECT_EQ(Names(folder.Folder()), every);
  }
  EXPECT_EQ(SweepAbandonedScratch(folder.Folder(), all), 2);
  EXPECT_EQ(Names(folder.Folder()), (std::set<std::string>{claim, lone}));
}

INSTANTIATE_TEST_SUITE_P(Suffixes, ScratchSweepCompanion,
                         ::testing::Values("-journal", "-wal", "-shm"),
                         test::NameBy([](const char* suffix) { return std::string(suffix); }));

}  // namespace

namespace detail {
std::function<void(const std::vector<std::string>& paths)>& SweepLeasedHook();
}  // namespace detail

namespace {

// Runs act at the sweep's moment between leasing a group's files and
// checking their leases, for as long as it lives.
class AtTheSweepsLease {
 public:
  explicit AtTheSweepsLease(std::function<void(const std::vector<std::string>&)> act) {
    detail::SweepLeasedHook() = std::move(act);
  }
  ~AtTheSweepsLease() { detail::SweepLeasedHook() = nullptr; }
  AtTheSweepsLease(const AtTheSweepsLease&) = delete;
  AtTheSweepsLease& operator=(const AtTheSweepsLease&) = delete;
};

// A program that opens a file of an abandoned claim just after the sweep
// leased it, before the sweep moved it aside: the open breaks the lease, so
// every file of the group is put back under its own name and nothing goes;
// the claim stays with it. (The open, made without waiting, fails while the
// lease is held, and its break has begun.)
TEST(ScratchSweep, KeepsAGroupAProgramOpenedWhileTheSweepHeldItsLeases) {
  test::TempFolder folder;
  const std::string claim = ".RUN.MDB.orvane-scratch-Race01";
  const std::string database = claim + ".build";
  const std::string journal = database + "-journal";
  for (const std::string& name : {claim, database, journal})
    std::ofstream(folder.Path(name)) << name;
  int opens = 0;
  int refused = 0;
  const AtTheSweepsLease race([&](const std::vector<std::string>& paths) {
    if (opens++ > 0 || paths.empty()) return;
    const int fd = ::open(paths.back().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
    } else if (errno == EWOULDBLOCK) {
      ++refused;
    }
  });
  EXPECT_EQ(SweepAbandonedScratch(folder.Folder(), [](const std::string&) { return true; }), 0);
  ASSERT_EQ(refused, 1) << "the open did not meet the sweep's lease";
  EXPECT_EQ(Names(folder.Folder()), (std::set<std::string>{claim, database, journal}));
  for (const std::string& name : {claim, database, journal}) {
    std::ifstream in(folder.Path(name));
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, name) << "not the file that was there";
  }
}

// A name with no room for the longest scratch file named after its claim is
// refused by how many characters it is too long, before anything is made.
TEST(ScratchClaim, ANameTooLongForItsScratchFileSaysByHowMuch) {
  test::TempFolder folder;
  // 255 characters a name: the claim adds 23, the suffix 14.
  const std::string fits = folder.Path(std::string(218 - 4, 'r') + ".MDB");
  const std::string over = folder.Path(std::string(221 - 4, 'r') + ".MDB");
  EXPECT_NO_THROW(ScratchClaim(fits, "Test", ".build-journal"));
  try {
    const ScratchClaim claim(over, "Test", ".build-journal");
    ADD_FAILURE() << "made " << claim.Path();
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "Test");
    EXPECT_EQ(e.Text(), "The name of " + over +
                            " is too long for its scratch file by 3 characters (a name may have "
                            "255)");
  }
  EXPECT_TRUE(Names(folder.Folder()).empty());
}

// A message about the file being made names the file asked for.
TEST(ScratchClaim, MessagesNameTheTarget) {
  test::TempFolder folder;
  const std::string target = folder.Path("x.MDB");
  const ScratchClaim claim(target, "Test");
  EXPECT_EQ(claim.AsTarget("Cannot create " + claim.File(".build") + ": disk full; " +
                               claim.Path() + " (" + claim.File(".build-journal") + ")",
                           target),
            "Cannot create " + target + ": disk full; " + target + " (" + target + ")");
}

// Only a regular file is written over. Each other kind of file of the
// target's name is refused by what it is: before the scratch file is made,
// again when it appears while the file is written (as the file is placed),
// and by a file held open as it grows, appended to or written from the
// start; and it stays exactly as it was, with nothing left beside it.
class NotARegularTarget : public ::testing::TestWithParam<test::FileKind> {
 protected:
  std::string Refusal(const std::string& path) const {
    return "Unable to write " + path + " (it is " + GetParam().said + ")";
  }
  test::TempFolder folder;
  const std::string path = folder.Path("003.DAT");
};

TEST_P(NotARegularTarget, IsRefusedBeforeTheWriteBegins) {
  std::string why;
  if (!GetParam().make(path, why)) GTEST_SKIP() << "not made here: " << why;
  const std::string before = test::Identity(folder.Folder());
  test::ExpectError([&] { ReplacingFileWriter writer(path, "Test"); }, "Test", Refusal(path),
                    MsgKind::Error);
  EXPECT_EQ(test::Identity(folder.Folder()), before);
  EXPECT_EQ(test::ScratchLeft(folder.Folder()), "");
}

TEST_P(NotARegularTarget, IsRefusedWhenItAppearsWhileTheFileIsWritten) {
  {
    ReplacingFileWriter writer(path, "Test");
    writer.Write("the new file\r\n");
    std::string why;
    if (!GetParam().make(path, why)) GTEST_SKIP() << "not made here: " << why;
    const std::string before = test::Identity(folder.Folder());
    test::ExpectError([&] { writer.Commit(); }, "Test", Refusal(path), MsgKind::Error);
    EXPECT_EQ(test::Identity(folder.Folder()), before);
  }
  EXPECT_EQ(test::ScratchLeft(folder.Folder()), "") << "the scratch file goes with its writer";
}

TEST_P(NotARegularTarget, IsNotOpenedToBeWrittenInPlace) {
  std::string why;
  if (!GetParam().make(path, why)) GTEST_SKIP() << "not made here: " << why;
  const std::string before = test::Identity(folder.Folder());
  for (const bool replace : {false, true}) {
    test::ExpectError([&] { OpenRegularFileInPlace(path, replace, "Test"); }, "Test",
                      Refusal(path), MsgKind::Error);
  }
  EXPECT_EQ(test::Identity(folder.Folder()), before);
}

TEST_P(NotARegularTarget, IsNamedByWhatItIsAlone) {
  std::string why;
  if (!GetParam().make(path, why)) GTEST_SKIP() << "not made here: " << why;
  EXPECT_EQ(NotARegularFile(path), GetParam().said);
  test::ExpectError([&] { RefuseAllButARegularFile(path, "Placing", "Unable to replace"); },
                    "Placing", "Unable to replace " + path + " (it is " + GetParam().said + ")",
                    MsgKind::Error);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotARegularTarget,
                         ::testing::ValuesIn(test::NotRegularFileKinds()),
                         test::NameBy([](const test::FileKind& k) { return k.name; }));

// A regular file, or none, is written in place: appended to, or from the
// start; and it is no kind to refuse.
TEST(OpenRegularFileInPlace, AppendsToOrReplacesARegularFile) {
  test::TempFolder folder;
  const std::string path = folder.Path("run.out");
  EXPECT_EQ(NotARegularFile(path), std::nullopt) << "no file of the name";
  for (const auto& [replace, expected] :
       {std::pair{false, std::string("one\r\n")}, std::pair{false, std::string("one\r\none\r\n")},
        std::pair{true, std::string("one\r\n")}}) {
    std::FILE* file = OpenRegularFileInPlace(path, replace, "Test");
    ASSERT_NE(file, nullptr);
    std::fputs("one\r\n", file);
    std::fclose(file);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
  }
  EXPECT_EQ(NotARegularFile(path), std::nullopt);
}

}  // namespace
}  // namespace orvane
