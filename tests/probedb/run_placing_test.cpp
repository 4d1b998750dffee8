// Putting a finished run in place of an earlier one replaces only a regular
// file: whatever else took the name by the time the run is placed (a
// folder, a FIFO, a device node, a socket, a symbolic link) is refused by
// what it is and left as it was, and the finished run stays where it was
// built.
#include "probedb/run_placing.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>

#include "common/error.h"
#include "fixture_run.h"
#include "readable_name.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

struct Kind {
  const char* what;  // as the refusal names it
  // Makes it at path; false where this system does not let it be made.
  std::function<bool(const std::string& path)> make;
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.what; }

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool MakeSocket(const std::string& path) {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound =
      fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);
  return bound;
}

const Kind kKinds[] = {
    {"a folder", [](const std::string& p) { return fs::create_directory(p); }},
    {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; }},
    {"a character device",
     [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; }},
    {"a socket", MakeSocket},
    {"a symbolic link",
     [](const std::string& p) {
       std::ofstream(p + ".earlier") << "an earlier run";
       fs::create_symlink(fs::path(p).filename().string() + ".earlier", p);
       return true;
     }},
};

class RunPlacedOverAName : public ProbeDbTest, public testing::WithParamInterface<Kind> {};

TEST_P(RunPlacedOverAName, IsRefusedByWhatItIsAndLeavesBoth) {
  const Kind& kind = GetParam();
  const std::string path = folder.Path("RUN.MDB");
  const std::string finished = folder.Path(".RUN.MDB.finished");
  std::ofstream(finished) << "the finished run";
  if (!kind.make(path)) GTEST_SKIP() << "this system does not let " << kind.what << " be made";
  struct stat before = {};
  ASSERT_EQ(::lstat(path.c_str(), &before), 0);
  try {
    MoveRunIntoPlace(finished, path, true, "Placing");
    ADD_FAILURE() << "replaced " << kind.what;
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "Placing");
    EXPECT_EQ(e.Text(), "Unable to replace " + path + " (it is " + kind.what + ")");
  }
  struct stat after = {};
  ASSERT_EQ(::lstat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_rdev, before.st_rdev);
  EXPECT_EQ(Bytes(finished), "the finished run");
  if (fs::is_symlink(path)) {
    EXPECT_EQ(Bytes(path + ".earlier"), "an earlier run");
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RunPlacedOverAName, testing::ValuesIn(kKinds),
                         NameBy([](const Kind& k) { return std::string(k.what); }));

// The one kind that is replaced: a regular file, here one that is no
// database, takes the finished run's bytes and the finished file is gone.
using RunPlacedOverARegularFile = ProbeDbTest;

TEST_F(RunPlacedOverARegularFile, ReplacesIt) {
  const std::string path = folder.Path("RUN.MDB");
  const std::string finished = folder.Path(".RUN.MDB.finished");
  std::ofstream(finished) << "the finished run";
  std::ofstream(path) << "not a database";
  MoveRunIntoPlace(finished, path, true, "Placing");
  EXPECT_EQ(Bytes(path), "the finished run");
  EXPECT_FALSE(fs::exists(finished));
}

}  // namespace
}  // namespace orvane::test
