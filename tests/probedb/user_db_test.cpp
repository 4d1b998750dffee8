/*
 * Checks saving, finding and opening records of the user database. The fixture only names a file,
 * and the first save creates it, so tests that need an existing file save a record or create one
 * first. Lookups fill a set of texts from the latest record whose name begins with the given
 * letters.
 */
#include "probedb/user_db.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "expect_error.h"
#include "fixture_run.h"
#include "probedb/file_info.h"

namespace orvane::test {
namespace {

class UserDatabase : public ProbeDbTest {
 protected:
  void SetUp() override {
    ProbeDbTest::SetUp();
    path = folder.Path("USER.MDB");
    Files().UserDatabaseFileName = path;
  }
  // Every record gets the same dates, so a test of the latest record cannot be decided by time.
  // The start is a day number, 46000.25 being 06:00 on day 46000, while the creation date is text.
  void Save(const std::string& name, const std::string& title, const std::string& custom) {
    UserRecord r;
    r.Versions = 6.09f;
    r.Names = name;
    r.Titles = title;
    r.Descriptions = "Session of " + name;
    r.Custom1 = custom;
    r.StartDateTimes = 46000.25;
    r.CreatedDates = "2025-12-09 09:30:00";
    UserSaveRecord(r);
  }
  std::string path;
  UserTexts texts;
};

TEST_F(UserDatabase, AMissingFileIsCreatedWithANote) {
  Save("abcdef", "Run 1", "");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "UserOpenNewFile");
  EXPECT_EQ(ui.boxes[0].text, "Creating a new User database: " + path);
  EXPECT_FLOAT_EQ(FileInfoGetVersion(path, "USER"), 6.09f);
  db::Database d = db::Database::Open(path, false, true);
  db::Recordset rs = d.OpenTable("User");
  EXPECT_EQ(rs.GetLong("Rows"), 1);
  // 2025-12-09 is day 46000 (1899-12-30 is day 0: 2025-01-01 is day 45658,
  // and 9 December is 342 days later); 09:30 is 0.395833 of a day.
  EXPECT_NEAR(rs.GetDate("CreatedDates"), 46000.395833, 1e-6);
  EXPECT_EQ(db::DayNumberText(rs.GetDate("CreatedDates")), "2025-12-09 09:30:00");
}

TEST_F(UserDatabase, TheLatestRecordOfMatchingNamesFillsTheTexts) {
  Save("abcdef", "Run 1", "one");
  Save("abcxyz", "Run 2", "two");
  Save("zzz", "Run 3", "three");
  // "abc" begins two names, and the later of them wins; "zzz" was saved last but does not match.
  UserGetLastRecord("abc", texts);
  EXPECT_EQ(texts.TextTitle, "Run 2");
  EXPECT_EQ(texts.TextDescription, "Session of abcxyz");
  EXPECT_EQ(texts.TextCustom1, "two");
  UserTexts untouched;
  // "ab" begins the same two names yet fills nothing, so two letters are too few for a lookup.
  UserGetLastRecord("ab", untouched);
  EXPECT_EQ(untouched.TextTitle, "");
}

// If the apostrophe were matched as any single character, "oxbrien" would match too and, being
// later, give "Run 2".
TEST_F(UserDatabase, AnApostropheInTheNameMatchesOnlyAnApostrophe) {
  Save("o'brien", "Run 1", "");
  Save("oxbrien", "Run 2", "");
  UserGetLastRecord("o'b", texts);
  EXPECT_EQ(texts.TextTitle, "Run 1");
}

TEST_F(UserDatabase, RefusesABlankName) {
  Files().UserDatabaseFileName = "";
  ExpectError([] { UserSaveRecord({}); }, "UserSaveRecord", "User data file name is blank",
              MsgKind::Warning);
  ExpectError([] { UserOpenNewFile(""); }, "UserOpenNewFile",
              "The user database file name is blank", MsgKind::Warning);
}

TEST_F(UserDatabase, CreatingRefusesAnExistingFileAndKeepsItsRecords) {
  Save("abcdef", "Run 1", "");
  ExpectError([&] { UserOpenNewFile(path); }, "UserOpenNewFile",
              "The user database " + path + " already exists", MsgKind::Warning);
  db::Database d = db::Database::Open(path, false, true);
  EXPECT_EQ(d.Count("User"), 1);
}

TEST_F(UserDatabase, AnExistingFileIsLoadedAsAUserDatabase) {
  UserOpenNewFile(path);
  // Cleared so that the next check can pass only if opening the old file sets the name.
  Files().UserDatabaseFileName = "";
  UserFormOpenOldFile(path);
  EXPECT_EQ(Files().UserDatabaseFileName, path);
  EXPECT_EQ(FileInfo().FileType, "USER");
}

}  // namespace
}  // namespace orvane::test
