// Every writer that creates a database file, beside a journal or a
// write-ahead log that an earlier database of the same name left (another
// program killed in a write to a file the user then removed): the engine
// would take it for the new file's own and play it into it, so the new file
// is refused, naming the journal, and the journal is left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <string>

#include "fixture_run.h"
#include "probedb/db_engine.h"
#include "probedb/probe_schema.h"
#include "probedb/run_placing.h"
#include "probedb/standard_db.h"
#include "probedb/user_db.h"
#include "readable_name.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

struct Writer {
  const char* what;
  const char* beside;  // "-journal" or "-wal"
  // Creates a database at target; source is a finished database to use.
  std::function<void(const std::string& target, const std::string& source)> create;
};

void PrintTo(const Writer& w, std::ostream* os) { *os << w.what << " beside " << w.beside; }

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class NewDatabaseBesideAJournal : public ProbeDbTest, public testing::WithParamInterface<Writer> {};

TEST_P(NewDatabaseBesideAJournal, IsRefusedNamingItAndLeavesIt) {
  const Writer& w = GetParam();
  const std::string source = folder.Path("SOURCE.MDB");
  db::Database::Create(source).Close();
  const std::string target = folder.Path("RUN.MDB");
  const std::string journal = target + w.beside;
  // A journal's header is not zero once its write began to change the file.
  const std::string held = std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + "pages";
  std::ofstream(journal, std::ios::binary) << held;
  const std::set<std::string> before = {"SOURCE.MDB", "RUN.MDB" + std::string(w.beside)};
  try {
    w.create(target, source);
    ADD_FAILURE() << "created " << target;
  } catch (const OrvaneError& e) {
    EXPECT_NE(e.Text().find("Database " + target + " is not created: " + journal + ", the "),
              std::string::npos)
        << e.Text();
    EXPECT_NE(e.Text().find("move it away or remove it first"), std::string::npos) << e.Text();
  }
  EXPECT_EQ(Bytes(journal), held);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.Folder()))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, before);
}

// A writer that puts a finished copy of the source in place at the target;
// the copy is removed when it is refused.
std::function<void(const std::string&, const std::string&)> FromACopy(
    std::function<void(const std::string& part, const std::string& target)> place) {
  return [place](const std::string& target, const std::string& source) {
    const std::string part = source + ".part";
    fs::copy_file(source, part);
    try {
      place(part, target);
    } catch (...) {
      fs::remove(part);
      throw;
    }
  };
}

const auto kWriters = [] {
  std::vector<Writer> writers;
  const std::vector<std::pair<const char*, std::function<void(const std::string&,
                                                              const std::string&)>>>
      ways = {
          {"a probe database", [](const std::string& t, const std::string&) { DataOpenNewFile(t); }},
          {"a user database", [](const std::string& t, const std::string&) { UserOpenNewFile(t); }},
          {"a standard database",
           [](const std::string& t, const std::string&) { StandardOpenNewFile(t); }},
          {"the engine's new file",
           [](const std::string& t, const std::string&) { db::Database::Create(t); }},
          {"a compacted copy",
           [](const std::string& t, const std::string& s) { db::Database::Compact(s, t); }},
          {"a new database put in place",
           FromACopy([](const std::string& part, const std::string& t) {
             PlaceNewDatabase(part, t);
           })},
          {"a run put in place", FromACopy([](const std::string& part, const std::string& t) {
             MoveRunIntoPlace(part, t, false, "Test");
           })},
          {"a run put in place with replace",
           FromACopy([](const std::string& part, const std::string& t) {
             MoveRunIntoPlace(part, t, true, "Test");
           })},
      };
  for (const auto& [what, create] : ways) {
    for (const char* beside : {"-journal", "-wal"}) writers.push_back({what, beside, create});
  }
  return writers;
}();

INSTANTIATE_TEST_SUITE_P(Writers, NewDatabaseBesideAJournal, testing::ValuesIn(kWriters),
                         NameBy([](const Writer& w) {
                           return std::string(w.what) + " beside " + w.beside;
                         }));

// A name there of any other kind stops the new file as well: the engine
// opens RUN.MDB-journal by its name, so a link is followed to what it
// names (a journal elsewhere, or one made there by the engine's own next
// write), and a folder keeps the engine from making its journal at all.
struct OtherKind {
  const char* what;
  std::function<void(const std::string& journal, const std::string& elsewhere)> make;
};
void PrintTo(const OtherKind& k, std::ostream* os) { *os << k.what; }

class NewDatabaseBesideAJournalOfAnotherKind : public ProbeDbTest,
                                               public testing::WithParamInterface<OtherKind> {};

TEST_P(NewDatabaseBesideAJournalOfAnotherKind, IsRefusedNamingIt) {
  const std::string target = folder.Path("RUN.MDB");
  const std::string journal = target + "-journal";
  GetParam().make(journal, folder.Path("elsewhere"));
  try {
    db::Database::Create(target);
    ADD_FAILURE() << "created " << target;
  } catch (const OrvaneError& e) {
    EXPECT_NE(e.Text().find("Database " + target + " is not created: " + journal + ", the "),
              std::string::npos)
        << e.Text();
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
  EXPECT_TRUE(fs::exists(fs::symlink_status(journal))) << "the name was removed";
}

const OtherKind kOtherKinds[] = {
    {"a folder", [](const std::string& j, const std::string&) { fs::create_directory(j); }},
    {"a link to a journal",
     [](const std::string& j, const std::string& elsewhere) {
       std::ofstream(elsewhere, std::ios::binary) << std::string("\xd9\xd5\x05\xf9", 4);
       fs::create_symlink(elsewhere, j);
     }},
    {"a link that leads nowhere",
     [](const std::string& j, const std::string& elsewhere) { fs::create_symlink(elsewhere, j); }},
};
INSTANTIATE_TEST_SUITE_P(Kinds, NewDatabaseBesideAJournalOfAnotherKind,
                         testing::ValuesIn(kOtherKinds),
                         NameBy([](const OtherKind& k) { return std::string(k.what); }));

}  // namespace
}  // namespace orvane::test
