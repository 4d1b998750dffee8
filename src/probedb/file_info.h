// Database files of the product family and their File information table.
//
// Six kinds of database file carry a one-row File table that says what kind
// of file it is, which program version wrote it, and a title, user,
// description and three custom texts. Before anything else reads a file, its
// kind and version are checked: a file written by a newer program version
// than this one is refused, and so is a non-probe file older than 4.0, which
// was written by the 16-bit programs.
//
// Versions are 32-bit floats and every threshold is compared in 32-bit:
// "from 2.05" includes a file of version 2.05, "above 6.09" excludes it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/constants.h"
#include "probedb/db_engine.h"

namespace orvane {

// Files from this version on carry Custom1 to Custom3.
inline constexpr float kCustomTextVersion = 2.05f;
// Non-probe files below this version were written by the 16-bit programs.
inline constexpr float k32BitVersion = 4.0f;
// The lowest version of any file of the family; a File row below it is refused.
inline constexpr float kFirstFileVersion = 1.0f;

// The kinds of database file (DatabaseFileType).
enum class DatabaseFileType : int16_t { Standard = 1, Probe, Setup, User, Position, Xray };

struct FileInfoState;

// One kind: its code, the word stored in File.Type, its default file in the
// program folder ("" for a probe database, which has none) and its
// exclusive-open flag.
struct DatabaseKind {
  DatabaseFileType code;
  const char* word;
  const char* defaultFile;
  Flag FileInfoState::*exclusive;
};

// The kind of a 16-bit kind code; a code outside 1..6 is "Subscript out of
// range".
const DatabaseKind& DatabaseKindOf(int16_t kind);

// The module's state: the file information of the database last loaded and
// the transaction state.
struct FileInfoState {
  // Exclusive-open flags of the kinds; the start-up defaults set them True.
  Flag StandardExclusiveAccess = kTrue;
  Flag ProbeExclusiveAccess = kTrue;
  Flag SetupExclusiveAccess = kTrue;
  Flag UserExclusiveAccess = kTrue;
  Flag PositionExclusiveAccess = kTrue;
  Flag XrayExclusiveAccess = kTrue;
  // The flag chosen by the last FileInfoLoadData, FileInfoGetVersion or
  // FileInfoMakeNewTable.
  Flag FileInfoExclusiveAccess = kTrue;

  // The File version of the open probe database (Services().ProbeDataFile,
  // "" when none); every version gate of the probe database readers
  // compares with it.
  float ProbeDataFileVersionNumber = 0.0f;

  // The File row of the database last loaded.
  float FileVersion = 0.0f;
  std::string FileType;
  std::string FileDateCreated;
  std::string FileLastUpdated;
  std::string FileDateModified;
  // Start as the settings' values; replaced by each File row loaded and
  // written into each new File row.
  std::string Title;
  std::string UserName;
  std::string Description;
  std::string CustomText1;
  std::string CustomText2;
  std::string CustomText3;

  // 1 while a transaction begun by TransactionBegin is open, else 0.
  Flag TransactionPendingFlag = 0;

  // Creates a missing user database (with its File table); the user
  // database module installs it. Without it a missing user database is
  // refused like any other missing file.
  void (*UserOpenNewFile)(const std::string& path) = nullptr;
};

FileInfoState& FileInfo();

// A blank path becomes the kind's default file; a blank probe database path
// is refused ("Probe database file name is blank").
void FileInfoGetMDBFileName(int16_t kind, std::string& path);

// Checks the kind and version of the file and loads its File row into the
// state; a blank path is replaced by the default file of the kind.
void FileInfoLoadData(int16_t kind, std::string& path);

// The version of the file after checking that it is a database of the kind
// named by kindWord ("PROBE", "STANDARD" ...) and that its structure is
// sound; refusals throw the warning.
float FileInfoGetVersion(const std::string& path, const std::string& kindWord);

// Refuses a file whose structure the engine's quick check finds damaged:
// "Database <path> is damaged: <the first fault>", titled procedure. Such a
// file is never read, since what it gives back cannot be trusted.
void FileInfoCheckStructure(db::Database& file, const char* procedure);
// The same for the rows and indexes of the tables, by the engine's full
// check of each: asked when what a reader found in them cannot stand in a
// sound file, so that damage is named as such.
void FileInfoCheckTables(db::Database& file, const char* procedure,
                         std::initializer_list<std::string_view> tables);

// Creates the File table in an existing database with one row describing a
// file of this kind written by this program version. The table and its row
// are written in one transaction: the caller's, when one is pending.
void FileInfoMakeNewTable(int16_t kind, std::string& path);

// Makes a new database file at path in one transaction: tables creates the
// kind's tables on the open database, then (kind not 0) the File table and
// its row are added. The file is written beside path under a scratch claim
// (common/replacing_file.h, the part named after it with ".new") and becomes
// path only when complete, so a failure, or the program ending half-way,
// leaves no file at path; what a killed attempt left is swept by the next.
// A file already at path, or a journal or write-ahead log of an earlier
// database of its name beside it, is refused and left alone. A name too
// long for the part's journal is refused by how many characters. A message
// names path, never the part. The procedure and label name the transaction's warnings.
void MakeNewDatabaseFile(const std::string& procedure, const std::string& label, int16_t kind,
                         const std::string& path, const std::function<void(db::Database&)>& tables);
// The same built directly at scratch, a file named after a claim its
// caller holds, which then puts the file in place itself: no claim of its
// own, so the scratch names stay as short as the caller's.
void MakeNewDatabaseFileInScratch(const std::string& procedure, const std::string& label,
                                  int16_t kind, const std::string& scratch,
                                  const std::function<void(db::Database&)>& tables);


// Writes the title, user, description and custom texts of the state into
// the File row of the database at path.
void FileInfoSaveData(const std::string& path);

// The File table's definition, shared by every kind of database file.
const db::TableDef& FileInfoTableDef();

}  // namespace orvane
