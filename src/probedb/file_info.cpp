/*
 * Identifies database files by their one-row File table, keeps the row last loaded in one shared
 * state, and builds new files. A load picks the exclusive flag, fills in a blank path, has
 * FileInfoGetVersion refuse an unsuitable file, and only then reads the row into the state. A new
 * file is built under a scratch name, its tables and File row in one transaction, and put in place
 * once closed. The exclusive flag and FileVersion left in the state by earlier calls steer
 * FileInfoSaveData, so the file to be saved should be the one last loaded or made.
 */
#include "probedb/file_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <optional>

#include "common/checked.h"
#include "common/error.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/replacing_file.h"
#include "common/service_settings.h"
#include "probedb/probe_fields.h"
#include "probedb/run_placing.h"
#include "probedb/transaction.h"

namespace orvane {

namespace {

// The rows must stand in the order of the DatabaseFileType codes, because DatabaseKindOf finds a
// row by position.
constexpr DatabaseKind kKinds[] = {
    {DatabaseFileType::Standard, "STANDARD", "STANDARD.MDB",
     &FileInfoState::StandardExclusiveAccess},
    {DatabaseFileType::Probe, "PROBE", "", &FileInfoState::ProbeExclusiveAccess},
    {DatabaseFileType::Setup, "SETUP", "SETUP.MDB", &FileInfoState::SetupExclusiveAccess},
    {DatabaseFileType::User, "USER", "USER.MDB", &FileInfoState::UserExclusiveAccess},
    {DatabaseFileType::Position, "POSITION", "POSITION.MDB",
     &FileInfoState::PositionExclusiveAccess},
    {DatabaseFileType::Xray, "XRAY", "XRAY.MDB", &FileInfoState::XrayExclusiveAccess},
};
// Catches a row added or lost, but not two rows exchanged.
static_assert(std::size(kKinds) == 6);

// The File table: one row, no index.
constexpr db::ColumnDef kFileColumns[] = {
    {"Type", db::FieldType::Text, 8},    // the kind word
    {"Version", db::FieldType::Single},  // version of the program that wrote the file
    {"Title", db::FieldType::Text, 64},
    {"User", db::FieldType::Text, 64},
    {"Description", db::FieldType::Text, 255},
    {"Custom1", db::FieldType::Text, 64},  // Custom1..3 from version 2.05 on
    {"Custom2", db::FieldType::Text, 64},
    {"Custom3", db::FieldType::Text, 64},
};
constexpr db::TableDef kFileTable = {"File", kFileColumns};

// A table with no recorded day gives an empty text.
std::string DateText(const std::optional<double>& day) {
  return day ? db::DayNumberText(*day) : "";
}

// The file system's modification time of the file as local date-time text.
std::string FileModifiedText(const std::string& path) {
  struct stat info {};
  // A file that cannot be examined gives an empty text, not an error, so a load does not fail over
  // this one item.
  if (stat(path.c_str(), &info) != 0) return "";
  std::tm local{};
  localtime_r(&info.st_mtime, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Chooses the exclusive flag of the kind and returns it.
bool ChooseExclusive(const DatabaseKind& kind) {
  FileInfoState& s = FileInfo();
  // The choice stays in the state after the call; FileInfoSaveData opens its file with it.
  s.FileInfoExclusiveAccess = s.*kind.exclusive;
  return IsSet(s.FileInfoExclusiveAccess);
}

}  // namespace

// Built on the first call, so it can also be used while other static objects are being set up.
FileInfoState& FileInfo() {
  static FileInfoState state;
  return state;
}

const DatabaseKind& DatabaseKindOf(int16_t kind) {
  if (kind < 1 || kind > static_cast<int16_t>(std::size(kKinds))) {
    RunTimeError(kSubscriptOutOfRange);
  }
  // Codes start at 1 and the array at 0: code 4 gives kKinds[3], the USER row.
  return kKinds[kind - 1];
}

const db::TableDef& FileInfoTableDef() { return kFileTable; }

void FileInfoGetMDBFileName(int16_t kind, std::string& path) {
  Trap("FileInfoGetMDBFileName", [&] {
    // Looked up before the path is tested, so a bad kind code is refused even when a path is
    // given.
    const DatabaseKind& k = DatabaseKindOf(kind);
    if (!path.empty()) return;
    // A probe database has no default file; without this refusal the path would become the bare
    // program folder.
    if (k.code == DatabaseFileType::Probe) {
      Warn("FileInfoGetMDBFileName", "Probe database file name is blank");
    }
    path = Services().ProgramPath + k.defaultFile;
  });
}

void FileInfoLoadData(int16_t kind, std::string& path) {
  Trap("FileInfoLoadData", [&] {
    const DatabaseKind& k = DatabaseKindOf(kind);
    const bool exclusive = ChooseExclusive(k);
    FileInfoGetMDBFileName(kind, path);

    std::error_code ec;
    // With the error code argument a failed lookup does not throw but returns false, and so is
    // reported as a file not found.
    if (!std::filesystem::exists(path, ec)) {
      // The installed function is expected to create the file; the checks below then apply to it
      // as to an existing one.
      if (k.code == DatabaseFileType::User && FileInfo().UserOpenNewFile) {
        FileInfo().UserOpenNewFile(path);
      } else {
        Warn("FileInfoLoadData", "The selected database file " + path + " was not found");
      }
    }

    // Comes before the row is read, so a damaged file, one of another kind or one of an unsuitable
    // version never reaches the state. It uses a connection of its own, closed before the next one
    // opens.
    FileInfoGetVersion(path, k.word);

    FileInfoState& s = FileInfo();
    db::Database file = db::Database::Open(path, exclusive, true);
    db::Recordset rs = file.OpenTable("File");
    // Every value is read before any of the state changes, so a bad row
    // leaves the state of the database last loaded.
    const float version = RowReader(rs, "File", path).Single("Version");
    const std::string type = Trim(rs.GetText("Type"));
    const std::string title = Trim(rs.GetText("Title"));
    const std::string user = Trim(rs.GetText("User"));
    const std::string description = Trim(rs.GetText("Description"));
    // Only a probe file can be below 2.05 here, since FileInfoGetVersion refuses other kinds below
    // 4.0. Such a file has no Custom columns to read.
    const bool custom = version >= kCustomTextVersion;
    std::string custom1, custom2, custom3;
    if (custom) {
      custom1 = Trim(rs.GetText("Custom1"));
      custom2 = Trim(rs.GetText("Custom2"));
      custom3 = Trim(rs.GetText("Custom3"));
    }
    // These two dates belong to the File table, whereas FileDateModified below is that of the
    // whole file on disk.
    const std::string created = DateText(file.DateCreated("File"));
    const std::string updated = DateText(file.LastUpdated("File"));
    file.Close();

    s.FileVersion = version;
    s.FileType = type;
    s.Title = title;
    s.UserName = user;
    s.Description = description;
    // For a file without these columns the state keeps the custom texts it had.
    if (custom) {
      s.CustomText1 = custom1;
      s.CustomText2 = custom2;
      s.CustomText3 = custom3;
    }
    s.FileDateCreated = created;
    s.FileLastUpdated = updated;
    s.FileDateModified = FileModifiedText(path);
    // Loading another kind must leave this number alone, because VersionAbove and VersionFrom
    // judge the open probe database by it.
    if (k.code == DatabaseFileType::Probe) s.ProbeDataFileVersionNumber = s.FileVersion;
  });
}

namespace {

void RefuseIfDamaged(const db::Database& file, const char* procedure, const std::string& fault) {
  // An empty fault text means that the check found nothing.
  if (!fault.empty()) Fail(procedure, "Database " + file.Path() + " is damaged: " + fault);
}

}  // namespace

void FileInfoCheckStructure(db::Database& file, const char* procedure) {
  RefuseIfDamaged(file, procedure, file.QuickCheck());
}

void FileInfoCheckTables(db::Database& file, const char* procedure,
                         std::initializer_list<std::string_view> tables) {
  // Tables are checked in the order given, and the first damaged one ends the call and is the one
  // named.
  for (const std::string_view table : tables) {
    RefuseIfDamaged(file, procedure, file.TableFault(table));
  }
}

float FileInfoGetVersion(const std::string& path, const std::string& kindWord) {
  return Trap("FileInfoGetVersion", [&]() -> float {
    FileInfoState& s = FileInfo();
    for (const DatabaseKind& k : kKinds) {
      // A word that matches no kind leaves the flag chosen earlier in force.
      if (kindWord == k.word) ChooseExclusive(k);
    }
    if (Trim(path).empty()) Warn("FileInfoGetVersion", "Database file name is blank");

    db::Database file = db::Database::Open(path, IsSet(s.FileInfoExclusiveAccess), true);
    // Done before the first table is looked up, so that damage is reported as damage and not as a
    // wrong kind of file.
    FileInfoCheckStructure(file, "FileInfoGetVersion");
    // Every file of the family carries its File table: an SQLite file
    // without one was written by another program.
    if (!file.HasTable("File"))
      Warn("FileInfoGetVersion", "File " + path + " is not a " + kindWord + " database");
    db::Recordset rs = file.OpenTable("File");
    const std::string type = rs.GetText("Type");
    const float version = RowReader(rs, "File", path).Single("Version");
    file.Close();

    // The kind is settled before the version, since the version limits below depend on it.
    if (type != kindWord) {
      Warn("FileInfoGetVersion", "File " + path + " is not a " + kindWord + " database");
    }
    // An equal version passes; only a higher one is refused.
    if (version > ProgramVersionNumber) {
      const std::string v = NumText(version);
      Warn("FileInfoGetVersion",
           "The database file version number (v. " + v +
               ") is newer than the program version number (v. " + NumText(ProgramVersionNumber) +
               "). Please upgrade the program files to v. " + v + " or higher and try again.");
    }
    // No program of the family wrote files before version 1: a lower
    // version (0, a negative number) is a damaged or hand-edited File row,
    // whose version gates would read the file wrongly.
    if (!(version >= kFirstFileVersion)) {
      // The negated comparison also brings a NaN here, which a plain test for less than 1 would
      // let through.
      Warn("FileInfoGetVersion", "The database file version number (v. " + NumText(version) +
                                     ") of " + path +
                                     " is not a version of these database files: the File table "
                                     "of the file is damaged or was edited.");
    }
    // A SETUP file of version 3.5 is refused here, while a PROBE file of version 3.5 passes and is
    // left to the version gates of its readers.
    if (version < k32BitVersion && kindWord != "PROBE") {
      Warn("FileInfoGetVersion",
           "The database file version number (v. " + NumText(version) + ") indicates that " + path +
               " is a 16 bit database. Please convert the database file to the new 32 bit "
               "database format by using the appropriate Import feature.");
    }
    return version;
  });
}

void FileInfoMakeNewTable(int16_t kind, std::string& path) {
  Trap("FileInfoMakeNewTable", [&] {
    const DatabaseKind& k = DatabaseKindOf(kind);
    const bool exclusive = ChooseExclusive(k);
    FileInfoGetMDBFileName(kind, path);
    db::Database file = db::Database::Open(path, exclusive, false);
    // Stays empty when a transaction is already pending, as when a whole new database is being
    // built. The table and row then belong to that transaction, and its owner commits them.
    std::optional<TransactionScope> transaction;
    if (!IsSet(FileInfo().TransactionPendingFlag))
      transaction.emplace("FileInfoMakeNewTable", path);
    file.CreateTable(kFileTable);

    FileInfoState& s = FileInfo();
    s.FileType = k.word;
    // Kinds not named here take the title and description that the state holds at the time.
    switch (k.code) {
      case DatabaseFileType::Standard:
        s.Title = "Default Standard Database";
        s.Description = "Standard Composition (Zelvora)";
        break;
      case DatabaseFileType::User:
        s.Title = "Default User Database";
        s.Description = "Hourly Usage (Zelvora)";
        break;
      case DatabaseFileType::Xray:
        s.Title = "Default Xray Database";
        s.Description = "NIST X-ray Lines (Zelvora)";
        break;
      default:
        break;
    }
    // The state now describes the new file, replacing what was loaded before.
    s.FileVersion = ProgramVersionNumber;

    db::Recordset rs = file.OpenTable("File");
    rs.AddNew();
    // The lengths match the column widths in kFileColumns: a title of 70 characters is stored as
    // its first 64, while the state keeps the full text.
    rs.Set("Type", LeftChars(s.FileType, 8));
    rs.Set("Version", s.FileVersion);
    rs.Set("Title", LeftChars(s.Title, 64));
    rs.Set("User", LeftChars(s.UserName, 64));
    rs.Set("Description", LeftChars(s.Description, 255));
    rs.Set("Custom1", LeftChars(s.CustomText1, 64));
    rs.Set("Custom2", LeftChars(s.CustomText2, 64));
    rs.Set("Custom3", LeftChars(s.CustomText3, 64));
    rs.Update();
    if (transaction) transaction->Commit();
  });
}

namespace {

// The new database's tables and File row, in one transaction, at at.
void BuildNewDatabase(const std::string& procedure, const std::string& label, int16_t kind,
                      const std::string& at,
                      const std::function<void(db::Database&)>& tables) {
  db::Database database = db::Database::Create(at);
  TransactionScope transaction(procedure, label);
  tables(database);
  // Kind 0 makes a database without a File table.
  if (kind != 0) {
    // A copy, because FileInfoMakeNewTable takes a path it may change; as this one is not blank,
    // it stays the same.
    std::string file = at;
    FileInfoMakeNewTable(kind, file);
  }
  transaction.Commit();
  database.Close();
}

}  // namespace

void MakeNewDatabaseFile(const std::string& procedure, const std::string& label, int16_t kind,
                         const std::string& path,
                         const std::function<void(db::Database&)>& tables) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) RunTimeError("Database " + path + " already exists");
  // SQLite could take a journal left by an earlier database of this name for the new file's own
  // and apply it.
  db::RefuseBesideJournal(path);
  // What an earlier attempt that was killed left beside path goes first.
  SweepAbandonedScratchOf(path);
  // The suffix passed is the longest name needed beside path, that of the part's journal, so a
  // name too long is refused before anything is built.
  const ScratchClaim claim(path, procedure, kNewPartSuffix + std::string("-journal"));
  const std::string part = claim.File(kNewPartSuffix);
  // Only the text of an error is changed; its procedure and kind are kept.
  try {
    BuildNewDatabase(procedure, label, kind, part, tables);
    // The part is complete and closed by now, so path never shows a half-built database.
    PlaceNewDatabase(part, path);
  } catch (const OrvaneError& e) {
    // A message names the file asked for, not the part being made.
    throw OrvaneError(e.Procedure(), claim.AsTarget(e.Text(), path), e.Kind());
  }
}

void MakeNewDatabaseFileInScratch(const std::string& procedure, const std::string& label,
                                  int16_t kind, const std::string& scratch,
                                  const std::function<void(db::Database&)>& tables) {
  // Neither an existing file nor a leftover journal is looked for here, and messages are not
  // reworded; both are left to the holder of the claim.
  BuildNewDatabase(procedure, label, kind, scratch, tables);
}

void FileInfoSaveData(const std::string& path) {
  Trap("FileInfoSaveData", [&] {
    const FileInfoState& s = FileInfo();
    db::Database file = db::Database::Open(path, IsSet(s.FileInfoExclusiveAccess), false);
    db::Recordset rs = file.OpenTable("File");
    // Changes the row the table opens on, which is the only one, instead of adding a second.
    rs.Edit();
    rs.Set("User", LeftChars(s.UserName, 64));
    rs.Set("Title", LeftChars(s.Title, 64));
    rs.Set("Description", LeftChars(s.Description, 255));
    // Judged by the version in the state, not by the file at path: with another file's version
    // there, the custom texts could be left out or set on columns that do not exist.
    if (s.FileVersion >= kCustomTextVersion) {
      rs.Set("Custom1", LeftChars(s.CustomText1, 64));
      rs.Set("Custom2", LeftChars(s.CustomText2, 64));
      rs.Set("Custom3", LeftChars(s.CustomText3, 64));
    }
    // Type and Version are not among the fields set, so saving does not alter what kind or version
    // the file claims to be.
    rs.Update();
  });
}

}  // namespace orvane
