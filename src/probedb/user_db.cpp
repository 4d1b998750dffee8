/*
 * Logs program sessions in a small database, one appended row per session, and looks up a user's
 * newest row to fill text boxes again. Both operations get the file through UserFile, which
 * creates a missing one, and then read its version from the File table, because the custom texts
 * are used from kCustomTextVersion on. Creating or loading a database puts its name into
 * Files().UserDatabaseFileName, the shared state from which later calls work.
 */
#include "probedb/user_db.h"

#include <charconv>
#include <filesystem>

#include "common/error.h"
#include "common/misc_string.h"
#include "common/ui.h"
#include "probedb/file_info.h"
#include "probedb/probe_fields.h"
#include "startup/program_files.h"

namespace orvane {

namespace {

// The widths go with the LeftChars cuts in UserSaveRecord: whoever narrows a column must lower its
// cut as well.
constexpr db::ColumnDef kUserColumns[] = {
    {"Rows", db::FieldType::Long},  // running record number
    {"Names", db::FieldType::Text, 64},
    {"Files", db::FieldType::Text, 128},
    {"CreatedDates", db::FieldType::Date},
    {"ModifiedDates", db::FieldType::Date},
    {"Versions", db::FieldType::Single},
    {"Titles", db::FieldType::Text, 255},
    {"Descriptions", db::FieldType::Text, 255},
    {"StartDateTimes", db::FieldType::Date},
    {"StopDateTimes", db::FieldType::Date},
    {"Custom1", db::FieldType::Text, 64},
    {"Custom2", db::FieldType::Text, 64},
    {"Custom3", db::FieldType::Text, 64},
};
// Indexes the column that UserGetLastRecord searches by prefix. UserSaveRecord appends without
// looking for the name, so a name may stand in many rows.
constexpr db::IndexDef kUserIndexes[] = {{"User Names", "Names", false, false}};
constexpr db::TableDef kUserTable = {"User", kUserColumns, kUserIndexes};

// A name shorter than this matches too many users to be looked up.
constexpr std::size_t kShortestName = 3;

// The day number (days since 1899-12-30) of "YYYY-MM-DD hh:mm:ss" (the
// time may be missing); 0 for an empty or unreadable text, or a date outside
// the years 100 to 9999.
double DayNumberOf(const std::string& text) {
  int field[6] = {0, 0, 0, 0, 0, 0};
  constexpr int kLow[6] = {100, 1, 1, 0, 0, 0};
  constexpr int kHigh[6] = {9999, 12, 31, 23, 59, 59};
  const char* at = text.c_str();
  const char* const end = at + text.size();
  int read = 0;
  for (; read < 6 && at < end; ++read) {
    if (read > 0) {
      // A wrong separator ends the reading without an error: "2024-03-01T12:00" stops at the T
      // with three fields read and counts as midnight. A field that is no number or out of range
      // gives 0 for the whole text instead.
      if (*at != (read < 3 ? '-' : read == 3 ? ' ' : ':')) break;
      ++at;
    }
    const auto [next, ec] = std::from_chars(at, end, field[read]);
    if (ec != std::errc() || field[read] < kLow[read] || field[read] > kHigh[read]) return 0;
    at = next;
  }
  // Year, month and day are required, so "2024-03" gives 0; time parts not reached keep their
  // initial 0.
  if (read < 3) return 0;
  const int y = field[0], mo = field[1], d = field[2];
  // Days from the civil date (proleptic Gregorian calendar).
  const int yy = y - (mo <= 2 ? 1 : 0);
  // The year is counted from March, which puts the leap day at its end. The lowest yy is 99, so
  // plain integer division needs no care for negative years.
  const int era = yy / 400;
  const int yoe = yy - era * 400;
  // Days since 1 March, with March as month 0 and February as 11: 1 January gives (153 * 10 + 2) /
  // 5 = 306, the days from March to December.
  const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 2024-03-01 12:00:00, era is 5, yoe 24, doy 0 and doe 24 * 365 + 6 = 8766, so days is
  // 730485 + 8766 - 719468 = 19783. Adding 25569 gives 45352, and noon adds 0.5.
  const long days = static_cast<long>(era) * 146097 + doe - 719468;  // since 1970-01-01
  constexpr long kEpochTo1970 = 25569;                               // 1899-12-30 to 1970-01-01
  return static_cast<double>(days + kEpochTo1970) +
         (field[3] * 3600 + field[4] * 60 + field[5]) / 86400.0;
}

const std::string& UserFile(const char* procedure) {
  const std::string& file = Files().UserDatabaseFileName;
  if (file.empty()) Warn(procedure, "User data file name is blank");
  // This runs for a lookup too, so UserGetLastRecord can show the creation message and leave a new
  // database behind.
  if (!std::filesystem::exists(file)) UserOpenNewFile(file);
  return file;
}

float FileVersionOf(db::Database& database, const std::string& file) {
  db::Recordset rs = database.OpenTable("File");
  return RowReader(rs, "File", file).Single("Version");
}

}  // namespace

const db::TableDef& UserTableDef() { return kUserTable; }

void UserOpenNewFile(const std::string& path) {
  Trap("UserOpenNewFile", [&] {
    if (path.empty()) Warn("UserOpenNewFile", "The user database file name is blank");
    // An existing file holds the records of its users: it is never replaced.
    if (std::filesystem::exists(path)) {
      Warn("UserOpenNewFile", "The user database " + path + " already exists");
    }
    UI().MsgBox("UserOpenNewFile", "Creating a new User database: " + path, MsgKind::Information);
    MakeNewDatabaseFile("UserOpenNewFile", path, static_cast<int16_t>(DatabaseFileType::User), path,
                        [](db::Database& database) { database.CreateTable(kUserTable); });
    // Adopted last, so a creation that throws leaves the former name in force. When UserFile
    // calls, path is this very string.
    Files().UserDatabaseFileName = path;
  });
}

void UserFormOpenOldFile(const std::string& path) {
  Trap("UserFormOpenOldFile", [&] {
    std::string file = path;
    FileInfoLoadData(static_cast<int16_t>(DatabaseFileType::User), file);
    Files().UserDatabaseFileName = file;
  });
}

void UserGetLastRecord(const std::string& name, UserTexts& window) {
  Trap("UserGetLastRecord", [&] {
    if (name.size() < kShortestName) return;
    const std::string file = UserFile("UserGetLastRecord");
    db::Database database = db::Database::Open(file, IsSet(FileInfo().UserExclusiveAccess), true);
    const float version = FileVersionOf(database, file);
    // Sorted by Rows, so the last row is the newest among all names sharing the prefix: "Ann" also
    // finds "Anna". Without a match the window keeps its texts.
    db::Recordset rs = database.Select("User", {db::BeginsWith("Names", Trim(name))}, "Rows",
                                       db::RecordsetType::Snapshot);
    if (!rs.Eof()) {
      rs.MoveLast();
      const RowReader row(rs, "User", file);
      window.TextTitle = row.Text("Titles");
      window.TextDescription = row.Text("Descriptions");
      if (version >= kCustomTextVersion) {
        window.TextCustom1 = row.Text("Custom1");
        window.TextCustom2 = row.Text("Custom2");
        window.TextCustom3 = row.Text("Custom3");
      }
    }
    database.Close();
  });
}

void UserSaveRecord(const UserRecord& record) {
  Trap("UserSaveRecord", [&] {
    const std::string file = UserFile("UserSaveRecord");
    db::Database database = db::Database::Open(file, IsSet(FileInfo().UserExclusiveAccess), false);
    const float version = FileVersionOf(database, file);
    db::Recordset rs = database.OpenTable("User");
    int32_t rows = 1;
    if (!rs.Eof()) {
      rs.MoveLast();
      // The number comes from the last row in table order, not from a count: after 41 comes 42,
      // and an empty table starts at 1.
      rows = RowReader(rs, "User", file).Long("Rows") + 1;
    }
    rs.AddNew();
    rs.Set("Rows", static_cast<int64_t>(rows));
    rs.Set("Versions", record.Versions);
    rs.Set("Files", LeftChars(record.Files, 128));
    rs.Set("Names", LeftChars(record.Names, 64));
    // Titles are cut to 64 characters, as the family's programs write them,
    // although the column holds 255.
    rs.Set("Titles", LeftChars(record.Titles, 64));
    rs.Set("Descriptions", LeftChars(record.Descriptions, 255));
    rs.Set("StartDateTimes", record.StartDateTimes);
    rs.Set("StopDateTimes", record.StopDateTimes);
    // The start and stop times are day numbers already; these two are texts and need converting,
    // and an empty one is stored as 0.
    rs.Set("CreatedDates", DayNumberOf(record.CreatedDates));
    rs.Set("ModifiedDates", DayNumberOf(record.ModifiedDates));
    if (version >= kCustomTextVersion) {
      rs.Set("Custom1", LeftChars(record.Custom1, 64));
      rs.Set("Custom2", LeftChars(record.Custom2, 64));
      rs.Set("Custom3", LeftChars(record.Custom3, 64));
    }
    rs.Update();
    database.Close();
  });
}

}  // namespace orvane
