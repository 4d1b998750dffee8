/*
 * Checks how database files are recognised, created, loaded and saved by way of their File table.
 * The tests write files into a temporary folder, call the functions and compare either the shared
 * FileInfo() state or the error that Catch returns. That state is global, so the fixture empties
 * it before and after each test. The program path is pointed at the temporary folder because blank
 * file names are resolved against it. Many refusals are tested through both FileInfoGetVersion and
 * FileInfoLoadData, which must give the same text.
 */
#include "probedb/file_info.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "common/error.h"
#include "common/service_settings.h"
#include "damaged_file.h"
#include "file_text.h"
#include "query_db.h"
#include "recording_ui.h"
#include "run_dump.h"
#include "short_busy_timeout.h"
#include "temp_folder.h"

namespace orvane {
namespace {

using db::Database;
using db::Recordset;

// Kind numbers as the functions take them. They follow the order of the default file names tested
// below, so 1 is STANDARD.MDB and 4 is USER.MDB.
constexpr int16_t kStandard = 1;
constexpr int16_t kProbe = 2;
constexpr int16_t kUser = 4;

struct Raised {
  std::string procedure;
  std::string text;
  MsgKind kind = MsgKind::Error;
};

// Turns a thrown OrvaneError into plain values so that procedure, text and kind can be compared
// one by one. A run that throws nothing gives the text "(no error)", so a missing refusal shows up
// as a text mismatch. Exceptions of other types pass through to the test framework.
Raised Catch(const std::function<void()>& run) {
  try {
    run();
  } catch (const OrvaneError& e) {
    return {e.Procedure(), e.Text(), e.Kind()};
  }
  return {"", "(no error)", MsgKind::Information};
}

// A File row as another program version would have written it.
struct FileRow {
  std::string type;
  // Held as a db::Value and not as a float, so that a test can also store Null or a 64-bit number.
  db::Value version;
  std::string title = "";
  std::string user = "";
  std::string description = "";
  std::string custom1 = "";
};

class FileInformation : public ::testing::Test {
 protected:
  void SetUp() override {
    FileInfo() = {};
    Services().ProgramPath = folder.Folder();
  }
  void TearDown() override { FileInfo() = {}; }

  // Writes the File row directly through a recordset, so a test can store kinds and versions that
  // FileInfoMakeNewTable would not produce. The database object is local and is gone before the
  // caller uses the returned path.
  std::string Make(const std::string& name, const FileRow& row) {
    const std::string path = folder.Path(name);
    Database d = Database::Create(path);
    d.CreateTable(FileInfoTableDef());
    Recordset rs = d.OpenTable("File");
    rs.AddNew();
    rs.Set("Type", row.type);
    rs.Set("Version", row.version);
    rs.Set("Title", row.title);
    rs.Set("User", row.user);
    rs.Set("Description", row.description);
    rs.Set("Custom1", row.custom1);
    rs.Update();
    return path;
  }

  // Message boxes are collected in ui.boxes, so a test can assert that nothing was shown.
  test::RecordingUI ui;
  test::TempFolder folder;
};

struct VersionCase {
  const char* storedType;
  float version;
  const char* kindWord;
  const char* refusal;  // "" when accepted; "%" stands for the path
};

// The rows lie on both sides of the limits. As a version at all, 0.5 is refused and 1.0 accepted.
// STANDARD 3.9 and USER 3.5 are refused as 16 bit files where PROBE 3.9 passes, and 4.0 is the
// lowest STANDARD accepted. Against the program's 6.09, an equal version passes and 6.10 does not.
// The messages print numbers without trailing or leading zeros, so 6.10 reads 6.1 and 0.5 reads
// .5.
const VersionCase kVersionCases[] = {
    {"PROBE", 3.9f, "PROBE", ""},  // probe databases of any 32-bit program version
    {"PROBE", 4.0f, "PROBE", ""},
    {"PROBE", 5.36f, "PROBE", ""},
    {"PROBE", 6.09f, "PROBE", ""},  // equal to this program's version
    {"PROBE", 6.10f, "PROBE",
     "The database file version number (v.  6.1) is newer than the program version number "
     "(v.  6.09). Please upgrade the program files to v.  6.1 or higher and try again."},
    {"STANDARD", 3.9f, "STANDARD",
     "The database file version number (v.  3.9) indicates that % is a 16 bit database. Please "
     "convert the database file to the new 32 bit database format by using the appropriate "
     "Import feature."},
    {"STANDARD", 4.0f, "STANDARD", ""},
    {"STANDARD", 5.36f, "STANDARD", ""},
    {"STANDARD", 6.09f, "STANDARD", ""},
    {"STANDARD", 6.10f, "STANDARD",
     "The database file version number (v.  6.1) is newer than the program version number "
     "(v.  6.09). Please upgrade the program files to v.  6.1 or higher and try again."},
    {"USER", 3.5f, "USER",
     "The database file version number (v.  3.5) indicates that % is a 16 bit database. Please "
     "convert the database file to the new 32 bit database format by using the appropriate "
     "Import feature."},
    // Versions no file of the family holds: a damaged or edited File row.
    {"PROBE", 0.0f, "PROBE",
     "The database file version number (v.  0) of % is not a version of these database files: "
     "the File table of the file is damaged or was edited."},
    {"PROBE", -5.0f, "PROBE",
     "The database file version number (v. -5) of % is not a version of these database files: "
     "the File table of the file is damaged or was edited."},
    {"STANDARD", 0.5f, "STANDARD",
     "The database file version number (v.  .5) of % is not a version of these database files: "
     "the File table of the file is damaged or was edited."},
    {"PROBE", 1.0f, "PROBE", ""},
    {"probe", 6.09f, "PROBE", "File % is not a PROBE database"},  // the kind word is exact
    {"STANDARD", 6.09f, "PROBE", "File % is not a PROBE database"},
    {"PROBE", 5.36f, "STANDARD", "File % is not a STANDARD database"},
};

// Only the first % is replaced, and a text without one comes back unchanged, as the messages about
// newer versions need.
std::string WithPath(std::string text, const std::string& path) {
  const auto at = text.find('%');
  if (at != std::string::npos) text.replace(at, 1, path);
  return text;
}

TEST_F(FileInformation, KindAndVersionRulesAcceptOrRefuseWithTheirMessages) {
  int n = 0;
  for (const VersionCase& c : kVersionCases) {
    // The running number gives each row a file of its own, so no case meets the file of an earlier
    // one.
    const std::string path = Make("case" + std::to_string(++n) + ".MDB", {c.storedType, c.version});
    SCOPED_TRACE(std::string(c.storedType) + " " + std::to_string(c.version) + " as " + c.kindWord);
    if (*c.refusal == '\0') {
      // The comparison is exact: the stored float must come back without any rounding on its way
      // through the file.
      EXPECT_EQ(FileInfoGetVersion(path, c.kindWord), c.version);
      continue;
    }
    const Raised r = Catch([&] { FileInfoGetVersion(path, c.kindWord); });
    EXPECT_EQ(r.procedure, "FileInfoGetVersion");
    EXPECT_EQ(r.text, WithPath(c.refusal, path));
    EXPECT_EQ(r.kind, MsgKind::Warning);
  }
}

TEST_F(FileInformation, VersionGatesCompareIn32Bits) {
  // 6.09 written as a 64-bit value is stored as the 32-bit 6.09 and passes.
  const std::string path = Make("v.MDB", {"PROBE", db::Value(6.09)});
  // The float nearest to 6.09 is about 6.09000015, slightly above the 64-bit 6.09. Comparing the
  // two widths directly would find them unequal, so equality here shows that the value was
  // narrowed first.
  EXPECT_EQ(FileInfoGetVersion(path, "PROBE"), ProgramVersionNumber);
}

TEST_F(FileInformation, BlankNamesAreRefused) {
  std::string path;
  Raised r = Catch([&] { FileInfoGetMDBFileName(kProbe, path); });
  EXPECT_EQ(r.procedure, "FileInfoGetMDBFileName");
  EXPECT_EQ(r.text, "Probe database file name is blank");
  EXPECT_EQ(r.kind, MsgKind::Warning);

  // A name made only of spaces counts as blank, just like an empty one.
  r = Catch([&] { FileInfoGetVersion("   ", "STANDARD"); });
  EXPECT_EQ(r.procedure, "FileInfoGetVersion");
  EXPECT_EQ(r.text, "Database file name is blank");

  r = Catch([&] { FileInfoLoadData(kProbe, path); });
  // The load resolves its path first, so a blank probe name is reported under the resolving
  // procedure and not under FileInfoLoadData.
  EXPECT_EQ(r.procedure, "FileInfoGetMDBFileName");
}

TEST_F(FileInformation, BlankPathsOfTheOtherKindsBecomeTheirDefaultFiles) {
  // The entry at kind - 1 is the default name. The empty second entry keeps the index in step for
  // the probe kind, which has no default and is skipped in the loop.
  const char* defaults[] = {"STANDARD.MDB", "",        "SETUP.MDB", "USER.MDB",
                            "POSITION.MDB", "XRAY.MDB"};
  for (int16_t kind = 1; kind <= 6; ++kind) {
    if (kind == kProbe) continue;
    std::string path;
    FileInfoGetMDBFileName(kind, path);
    // Path and name are joined without adding a separator, so the program path has to end in one.
    EXPECT_EQ(path, folder.Folder() + defaults[kind - 1]);
    std::string given = "/data/mine.MDB";
    FileInfoGetMDBFileName(kind, given);
    // A name that is already given stays as it is, even though no such file was made.
    EXPECT_EQ(given, "/data/mine.MDB");
  }
  std::string path;
  // Kind 7 is one past the last known kind and raises an error even though the path is blank.
  EXPECT_EQ(Catch([&] { FileInfoGetMDBFileName(7, path); }).text, "Subscript out of range");
}

TEST_F(FileInformation, MissingFilesAreRefusedNamingThePath) {
  std::string path;
  const Raised r = Catch([&] { FileInfoLoadData(kStandard, path); });
  // The path argument is also an output: the default name is filled in before the file is looked
  // for, which is why the message can name it.
  EXPECT_EQ(path, folder.Folder() + "STANDARD.MDB");
  EXPECT_EQ(r.procedure, "FileInfoLoadData");
  EXPECT_EQ(r.text, "The selected database file " + path + " was not found");
  EXPECT_EQ(r.kind, MsgKind::Warning);

  std::string user;
  const Raised u = Catch([&] { FileInfoLoadData(kUser, user); });
  EXPECT_EQ(u.text, "The selected database file " + folder.Folder() + "USER.MDB was not found");
}

TEST_F(FileInformation, AMissingUserDatabaseIsCreatedAndThenLoaded) {
  // A missing user database is refused in the test above, where this hook is empty. Once the hook
  // is set, the load calls it with the resolved path and then carries on with the file it made.
  // The database has to exist before FileInfoMakeNewTable adds the File table to it. The copy p is
  // passed because path is const.
  FileInfo().UserOpenNewFile = [](const std::string& path) {
    Database::Create(path).Close();
    std::string p = path;
    FileInfoMakeNewTable(kUser, p);
  };
  std::string path;
  FileInfoLoadData(kUser, path);
  EXPECT_EQ(FileInfo().FileType, "USER");
  EXPECT_EQ(FileInfo().Title, "Default User Database");
  EXPECT_EQ(FileInfo().Description, "Hourly Usage (Zelvora)");
}

TEST_F(FileInformation, LoadingReadsTheTrimmedFileRowAndItsDates) {
  const std::string path =
      Make("run.MDB", {"PROBE", 5.36f, "  Basalt glass  ", "jmk ", " Run of 12 May", "c1 "});
  // Starts at a value the file does not hold, so the 5.36 expected below can only come from the
  // load.
  FileInfo().ProbeDataFileVersionNumber = 1.0f;
  std::string p = path;
  FileInfoLoadData(kProbe, p);
  const FileInfoState& s = FileInfo();
  EXPECT_EQ(s.FileType, "PROBE");
  EXPECT_EQ(s.FileVersion, 5.36f);
  EXPECT_EQ(s.ProbeDataFileVersionNumber, 5.36f);
  EXPECT_EQ(s.Title, "Basalt glass");
  EXPECT_EQ(s.UserName, "jmk");
  EXPECT_EQ(s.Description, "Run of 12 May");
  EXPECT_EQ(s.CustomText1, "c1");
  // Make leaves Custom2 unset, and the load must yield an empty text for it.
  EXPECT_EQ(s.CustomText2, "");
  EXPECT_FALSE(s.FileDateCreated.empty());
  EXPECT_FALSE(s.FileLastUpdated.empty());
  EXPECT_FALSE(s.FileDateModified.empty());
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(FileInformation, CustomTextsAreReadFromVersion205On) {
  // This file does hold a Custom1 text. Keeping the old state therefore shows that the version
  // decides, not whether the column is filled.
  const std::string old = Make("old.MDB", {"PROBE", 2.0f, "", "", "", "from file"});
  // Exactly 2.05, which tests that the limit itself belongs to the versions whose custom texts are
  // read.
  const std::string gate = Make("gate.MDB", {"PROBE", 2.05f, "", "", "", "from file"});
  FileInfo().CustomText1 = "kept";
  std::string p = old;
  FileInfoLoadData(kProbe, p);
  EXPECT_EQ(FileInfo().CustomText1, "kept");
  p = gate;
  FileInfoLoadData(kProbe, p);
  EXPECT_EQ(FileInfo().CustomText1, "from file");
}

TEST_F(FileInformation, OnlyAProbeDatabaseSetsTheProbeVersion) {
  // Carries the default name of its kind, so the blank p below resolves to this file.
  const std::string path = Make("STANDARD.MDB", {"STANDARD", 5.0f});
  FileInfo().ProbeDataFileVersionNumber = 6.0f;
  std::string p;
  FileInfoLoadData(kStandard, p);
  EXPECT_EQ(FileInfo().FileVersion, 5.0f);
  // Loading another kind leaves the probe version alone, because it describes the run and not the
  // file loaded last.
  EXPECT_EQ(FileInfo().ProbeDataFileVersionNumber, 6.0f);
}

// An SQLite file that another program wrote, with tables of its own or
// none, is refused as not of the kind asked for, by its name; opening it
// as a run says the same.
TEST_F(FileInformation, AnSQLiteFileWithoutAFileTableIsNotADatabaseOfTheKind) {
  // The first file comes from Database::Create and gets no table from the test. The second is
  // written with plain SQLite calls and holds only a Notes table.
  const std::string bare = folder.Path("bare.MDB");
  Database::Create(bare).Close();
  const std::string foreign = folder.Path("notes.sqlite");
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(foreign.c_str(), &handle), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(handle, "CREATE TABLE Notes (Body TEXT); INSERT INTO Notes VALUES ('x')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Closed before the loop, so that no handle of the test is left on the file while the functions
  // open it.
  sqlite3_close(handle);

  for (const std::string& path : {bare, foreign}) {
    for (const char* kind : {"PROBE", "STANDARD"}) {
      const Raised r = Catch([&] { FileInfoGetVersion(path, kind); });
      EXPECT_EQ(r.procedure, "FileInfoGetVersion") << path;
      EXPECT_EQ(r.text, "File " + path + " is not a " + kind + " database");
      EXPECT_EQ(r.kind, MsgKind::Warning) << path;
    }
    std::string p = path;
    const Raised r = Catch([&] { FileInfoLoadData(kProbe, p); });
    EXPECT_EQ(r.text, "File " + path + " is not a PROBE database");
  }
}

TEST_F(FileInformation, EngineFailuresCarryTheProcedureAndThePath) {
  // A default db::Value is Null, so the row exists but has no version to read.
  const std::string nullVersion = Make("null.MDB", {"PROBE", db::Value()});
  Raised r = Catch([&] { FileInfoGetVersion(nullVersion, "PROBE"); });
  EXPECT_EQ(r.procedure, "FileInfoGetVersion");
  EXPECT_EQ(r.text, "Invalid use of Null (column Version of table File in " + nullVersion + ")");

  const std::string locked = Make("locked.MDB", {"PROBE", 6.0f});
  // Shortens the wait for a lock while this object lives, so the test does not sit through the
  // usual one.
  const test::ShortBusyTimeout shortWait(100);
  // The open handle is what locks the file, so holder must outlive the call below.
  Database holder = Database::Open(locked, true, false);
  r = Catch([&] { FileInfoGetVersion(locked, "PROBE"); });
  // With a start position of 0, rfind can match only at the beginning. This checks the prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(r.text.rfind("Database " + locked + " is locked", 0), 0u) << r.text;
}

// A Version another program stored that is no 32-bit number is refused
// naming the column, the value, the table and the file, whether the file's
// version is asked for or its File row loaded.
TEST_F(FileInformation, AVersionThatIsNoNumberNamesTheValueAndTheFile) {
  // The texts differ by cause: Null, a text that is no number, an empty text, and a number beyond
  // the largest 32-bit float, which is about 3.4E+38.
  const struct {
    const char* stored;  // SQL value
    const char* text;    // the message before the table and file
  } cases[] = {
      {"NULL", "Invalid use of Null (column Version of table File in "},
      {"'abc'", "Version \"abc\" is not a number (Type mismatch, table File in "},
      {"''", "Version \"\" is not a number (Type mismatch, table File in "},
      {"1e300", "Version 1E+300 does not fit a 32-bit number (Overflow, table File in "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::string path = folder.Path("version.MDB");
    // All cases use one file name, so the file of the previous case has to go before Make creates
    // it again.
    std::filesystem::remove(path);
    Make("version.MDB", {"PROBE", 6.0f});
    // Direct SQL goes around the recordset and its conversion to 32 bits, so the value is stored
    // as another program would leave it.
    ASSERT_EQ(
        test::ExecDirect(path, (std::string("UPDATE File SET Version = ") + c.stored).c_str()),
        SQLITE_OK);
    const std::string expected = c.text + path + ")";
    Raised r = Catch([&] { FileInfoGetVersion(path, "PROBE"); });
    EXPECT_EQ(r.procedure, "FileInfoGetVersion");
    EXPECT_EQ(r.text, expected);
    std::string opened = path;
    r = Catch([&] { FileInfoLoadData(kProbe, opened); });
    EXPECT_EQ(r.text, expected);
  }
}

// A run whose File row reads well but one of whose Line pages is damaged is
// refused before anything reads it, with the engine's finding.
TEST_F(FileInformation, ADamagedFileIsRefusedWithTheEnginesFinding) {
  const std::string path = Make("damaged.MDB", {"PROBE", 6.0f});
  // Each of the 2000 rows holds 50 random bytes as 100 hexadecimal characters, over 200,000
  // characters in all. The file thus grows far beyond the small File table created before it, and
  // damage to its last page leaves the File row readable.
  ASSERT_EQ(
      test::ExecDirect(path,
                       "CREATE TABLE Line (Number INTEGER, Text VARCHAR(255));"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < 2000) INSERT INTO Line SELECT i, hex(randomblob(50)) FROM n"),
      SQLITE_OK);
  // The same file passes before it is damaged, so the refusal that follows is due to the damage
  // alone.
  EXPECT_FLOAT_EQ(FileInfoGetVersion(path, "PROBE"), 6.0f);
  // A result above 10 confirms that the rows really spread over many pages and that the damage is
  // far from the start of the file.
  ASSERT_GT(test::DamageLastPage(path), 10);
  const Raised r = Catch([&] { FileInfoGetVersion(path, "PROBE"); });
  EXPECT_EQ(r.procedure, "FileInfoGetVersion");
  EXPECT_EQ(r.text.rfind("Database " + path + " is damaged: ", 0), 0u) << r.text;
  // The engine names the damaged page.
  EXPECT_NE(r.text.find(": Page "), std::string::npos) << r.text;
  EXPECT_EQ(r.kind, MsgKind::Error);
  std::string opened = path;
  // Loading must stop with the same finding, word for word, before it takes anything from the
  // file.
  EXPECT_EQ(Catch([&] { FileInfoLoadData(kProbe, opened); }).text, r.text);
}

TEST_F(FileInformation, ANewFileTableDescribesTheKindAndThisProgramVersion) {
  const std::string path = folder.Path("STANDARD.MDB");
  Database::Create(path).Close();
  // Six characters more than the 64 expected in the User column below, so the test sees the text
  // being cut to fit.
  FileInfo().UserName = std::string(70, 'u');
  FileInfo().CustomText2 = "second";
  std::string p = path;
  // The call needs an existing database and adds the File table to it. It also updates the shared
  // state, so type and version are checked there as well as in the stored row.
  FileInfoMakeNewTable(kStandard, p);
  EXPECT_EQ(FileInfo().FileVersion, ProgramVersionNumber);
  EXPECT_EQ(FileInfo().FileType, "STANDARD");

  Database d = Database::Open(path, false, true);
  Recordset rs = d.OpenTable("File");
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.GetText("Type"), "STANDARD");
  EXPECT_EQ(rs.GetSingle("Version"), 6.09f);
  EXPECT_EQ(rs.GetText("Title"), "Default Standard Database");
  EXPECT_EQ(rs.GetText("Description"), "Standard Composition (Zelvora)");
  EXPECT_EQ(rs.GetText("User"), std::string(64, 'u'));
  EXPECT_EQ(rs.GetText("Custom2"), "second");
  // Closed before the version check, which opens the file anew and so reads what was really
  // stored.
  d.Close();
  EXPECT_EQ(FileInfoGetVersion(path, "STANDARD"), 6.09f);
}

// A probe file keeps the title and description already in the shared state, whereas the standard
// and user kinds above get default texts.
TEST_F(FileInformation, ANewProbeFileTableKeepsTheCurrentTitle) {
  const std::string path = folder.Path("run.MDB");
  Database::Create(path).Close();
  FileInfo().Title = "Olivine standards";
  FileInfo().Description = "Session 3";
  std::string p = path;
  FileInfoMakeNewTable(kProbe, p);
  EXPECT_EQ(FileInfo().Title, "Olivine standards");
  Database d = Database::Open(path, false, true);
  EXPECT_EQ(d.OpenTable("File").GetText("Description"), "Session 3");
}

// Writes a value into the engine's catalogue entry of the File table, as a
// damaged or hostile file would hold it.
void SetCatalogue(const std::string& path, const char* column, double value) {
  sqlite3* h = nullptr;
  // A failed ASSERT leaves only this helper, not the test that called it, so the caller would go
  // on with an unchanged file.
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // The column name is joined into the statement because an SQL parameter can stand only for a
  // value. The day is bound as a double, so infinity needs no spelling in SQL.
  const std::string sql = std::string("UPDATE orvane_catalog SET ") + column +
                          " = ? WHERE kind = 'table' AND name = 'File'";
  ASSERT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
  sqlite3_bind_double(st, 1, value);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_finalize(st);
  sqlite3_close(h);
}

TEST_F(FileInformation, CatalogueDatesOutsideTheDateRangeAreOverflowErrors) {
  struct Case {
    const char* column;
    double day;
    const char* text;  // the date read, or "" for the error
  };
  // Days count from 1899-12-30 and the fraction is the time of day: 46000.25 is 06:00 on
  // 2025-12-09. The lowest day accepted is -657434. At the top, 2958465.5 is still noon of the
  // last valid day, while 2958466 is already an overflow.
  const Case cases[] = {
      {"created", 1e300, ""},
      {"updated", std::numeric_limits<double>::infinity(), ""},
      {"created", -std::numeric_limits<double>::infinity(), ""},
      {"created", -1e7, ""},
      {"updated", 2958466.0, ""},  // the day after 9999-12-31
      {"created", 2958465.5, "9999-12-31 12:00:00"},
      {"created", -657434.0, "0100-01-01 00:00:00"},
      {"updated", 46000.25, "2025-12-09 06:00:00"},
  };
  for (const Case& c : cases) {
    const std::string path = Make("run.MDB", {"PROBE", 6.09f});
    SetCatalogue(path, c.column, c.day);
    std::string p = path;
    const Raised r = Catch([&] { FileInfoLoadData(kProbe, p); });
    if (*c.text == '\0') {
      EXPECT_EQ(r.procedure, "FileInfoLoadData") << c.day;
      EXPECT_EQ(r.text, "Overflow") << c.day;
    } else {
      EXPECT_EQ(r.text, "(no error)") << c.day;
      // The column that was changed decides which of the two dates is compared: created fills
      // FileDateCreated and updated fills FileLastUpdated.
      const std::string& read = std::string(c.column) == "created" ? FileInfo().FileDateCreated
                                                                   : FileInfo().FileLastUpdated;
      EXPECT_EQ(read, c.text);
    }
    // Every case makes run.MDB again, so the old file is removed at the end of each pass.
    std::filesystem::remove(path);
  }
}

TEST_F(FileInformation, ANewFileIsMadeWholeOrNotAtAll) {
  const std::string path = folder.Path("STANDARD.MDB");
  static constexpr db::ColumnDef kColumns[] = {{"Numbers", db::FieldType::Integer}};
  constexpr db::TableDef kTable = {"Standard", kColumns};
  // A failure after the first table: no file at the path, nothing of the
  // attempt beside it. A file of the user's named like the part stays, and
  // so does one a killed attempt left until the next attempt sweeps it.
  const std::string killed = folder.Path(".STANDARD.MDB.orvane-scratch-K1lled");
  std::ofstream(path + ".new") << "the user's own";
  std::ofstream(killed) << "";
  std::ofstream(killed + ".new") << "left by a killed attempt";
  const Raised r = Catch([&] {
    MakeNewDatabaseFile("StandardOpenNewFile", path, kStandard, path, [&](Database& d) {
      d.CreateTable(kTable);
      d.CreateTable(kTable);  // a table that already exists
    });
  });
  // The message gives the path that was asked for, although no file exists there after the
  // failure.
  EXPECT_EQ(r.text, "Table Standard already exists in database " + path);
  EXPECT_FALSE(std::filesystem::exists(path));
  // Only the user's own file is left, so both leftovers of the killed attempt were swept along
  // with the failed one.
  EXPECT_EQ(test::FolderFiles(folder.Folder()), (std::vector<std::string>{"STANDARD.MDB.new"}));
  // The failed attempt must not leave a transaction pending, or it would reach into the next
  // attempt below.
  EXPECT_EQ(FileInfo().TransactionPendingFlag, 0);

  // The same path works at the second try, which shows that the failure left nothing in the way.
  MakeNewDatabaseFile("StandardOpenNewFile", path, kStandard, path,
                      [&](Database& d) { d.CreateTable(kTable); });
  EXPECT_EQ(test::FolderFiles(folder.Folder()),
            (std::vector<std::string>{"STANDARD.MDB", "STANDARD.MDB.new"}));
  EXPECT_EQ(test::Contents(path + ".new"), "the user's own");
  EXPECT_EQ(FileInfoGetVersion(path, "STANDARD"), 6.09f);
  Database d = Database::Open(path, false, true);
  // The callback's table is listed ahead of File, which MakeNewDatabaseFile adds by itself.
  EXPECT_EQ(d.TableNames(), (std::vector<std::string>{"Standard", "File"}));
  d.Close();
  // A file already there is refused and kept.
  const Raised again = Catch(
      [&] { MakeNewDatabaseFile("StandardOpenNewFile", path, kStandard, path, [](Database&) {}); });
  // The callback does nothing here, so the refusal can come only from the file that already
  // exists.
  EXPECT_EQ(again.text, "Database " + path + " already exists");
  EXPECT_EQ(FileInfoGetVersion(path, "STANDARD"), 6.09f);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(FileInformation, SavingWritesTheTextsAndCustomTextsFromVersion205On) {
  const std::string path = Make("old.MDB", {"PROBE", 2.0f, "t", "u", "d", "c"});
  std::string p = path;
  // Loading first fills the shared state for this file. The save below takes its texts from that
  // state and gets nothing but the path as an argument.
  FileInfoLoadData(kProbe, p);
  FileInfo().Title = "new title";
  FileInfo().UserName = "new user";
  FileInfo().Description = "new description";
  FileInfo().CustomText1 = "new custom";
  FileInfoSaveData(path);
  Database d = Database::Open(path, false, true);
  Recordset rs = d.OpenTable("File");
  EXPECT_EQ(rs.GetText("Title"), "new title");
  EXPECT_EQ(rs.GetText("User"), "new user");
  EXPECT_EQ(rs.GetText("Description"), "new description");
  EXPECT_EQ(rs.GetText("Custom1"), "c");  // a 2.0 file has no custom texts to save
}

}  // namespace
}  // namespace orvane
