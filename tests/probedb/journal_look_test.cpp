// The look for a journal or write-ahead log beside a new database's name:
// a name too long for one to be there finds none (so the caller's own
// check of the name's length speaks), a file there is reported, and a look
// that fails otherwise is refused with what failed, never taken for a
// journal that is there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "common/error.h"
#include "probedb/db_engine.h"
#include "readable_name.h"
#include "temp_folder.h"

namespace orvane::test {
namespace {

// What the look finds (the file named) or refuses (the text of its
// error), "none" when it finds nothing.
std::string Finding(const std::string& path) {
  try {
    const std::optional<std::string> beside = db::JournalBeside(path);
    return beside ? "found " + *beside : "none";
  } catch (const OrvaneError& e) {
    return "refused: " + e.Text();
  }
}

// What RefuseBesideJournal says, "" when it lets the name be.
std::string Refusal(const std::string& path) {
  try {
    db::RefuseBesideJournal(path);
    return "";
  } catch (const OrvaneError& e) {
    return e.Text();
  }
}

struct Place {
  const char* what;
  // Makes what the case needs in folder and gives the database's name.
  std::function<std::string(const TempFolder& folder)> make;
  // The finding expected; "{path}" stands for the database's name.
  const char* finding;
  // What the refusal holds; "" when there is none.
  const char* refusal;
};

void PrintTo(const Place& p, std::ostream* os) { *os << p.what; }

std::string Expanded(std::string text, const std::string& path) {
  for (std::size_t at; (at = text.find("{path}")) != std::string::npos;) text.replace(at, 6, path);
  return text;
}

class JournalLook : public testing::TestWithParam<Place> {
 protected:
  TempFolder folder;
};

TEST_P(JournalLook, FindsOnlyWhatIsThereAndNamesAFailedLook) {
  const Place& p = GetParam();
  const std::string path = p.make(folder);
  EXPECT_EQ(Finding(path), Expanded(p.finding, path));
  const std::string refusal = Refusal(path);
  if (*p.refusal == 0) {
    EXPECT_EQ(refusal, "");
  } else {
    EXPECT_NE(refusal.find(Expanded(p.refusal, path)), std::string::npos) << refusal;
  }
}

// A name of so many characters in the test's folder.
std::function<std::string(const TempFolder&)> NameOf(std::size_t length) {
  return [length](const TempFolder& folder) {
    return folder.Path(std::string(length - 4, 'n') + ".MDB");
  };
}

const Place kPlaces[] = {
    // 248 characters and "-journal" pass the 255 of a name, "-wal" not.
    {"a name too long for its journal", NameOf(248), "none", ""},
    {"a name too long for its write-ahead log", NameOf(252), "none", ""},
    {"a name too long itself", NameOf(260), "none", ""},
    {"a journal there",
     [](const TempFolder& folder) {
       const std::string path = folder.Path("RUN.MDB");
       std::ofstream(path + "-journal") << "pages";
       return path;
     },
     "found {path}-journal", "{path}-journal, the journal of an earlier database"},
    {"a long name with its write-ahead log there",
     [](const TempFolder& folder) {
       const std::string path = NameOf(251)(folder);
       std::ofstream(path + "-wal") << "pages";
       return path;
     },
     "found {path}-wal", "{path}-wal, the write-ahead log of an earlier database"},
    {"a file where its folder should be",
     [](const TempFolder& folder) {
       std::ofstream(folder.Path("notes.txt")) << "notes";
       return folder.Path("notes.txt/RUN.MDB");
     },
     "refused: Unable to look for {path}-journal (Not a directory)",
     "Database {path} is not created: {path}-journal, where the journal of an earlier database "
     "of that name would be, cannot be looked at (Not a directory)"},
};

INSTANTIATE_TEST_SUITE_P(Places, JournalLook, testing::ValuesIn(kPlaces),
                         NameBy([](const Place& p) { return std::string(p.what); }));

// A folder no one but root may search, looked into by the user "nobody"
// when the test runs as root (who may search any folder): the look fails with "Permission denied",
// which is said, not taken for a journal that is there.
TEST(JournalLookAsAnotherUser, NamesAFolderThatMayNotBeSearched) {
  TempFolder folder;
  // Only "shut" is closed to the other user: the temporary folder around it
  // (made for its owner alone) may be searched by anyone.
  ASSERT_EQ(chmod(folder.Folder().c_str(), 0755), 0);
  const std::string shut = folder.Path("shut");
  ASSERT_EQ(mkdir(shut.c_str(), 0), 0);
  const std::string path = shut + "/RUN.MDB";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(out[0]);
    std::string said;
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      said = "(cannot become another user)";
    } else {
      said = Finding(path) + "\n" + Refusal(path);
    }
    const ssize_t written = write(out[1], said.data(), said.size());
    _exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
  }
  close(out[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(said, "refused: Unable to look for " + path + "-journal (Permission denied)\n" +
                      "Database " + path + " is not created: " + path +
                      "-journal, where the journal of an earlier database of that name would "
                      "be, cannot be looked at (Permission denied)");
}

}  // namespace
}  // namespace orvane::test
