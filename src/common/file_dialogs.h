// Choosing database and data files. Every dialog goes through UI(); a
// cancelled dialog is a silent failure (nothing is shown, the operation
// ends) and leaves the caller's path as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orvane {

// One kind of data file offered by IOGetFileName, chosen by its extension.
struct FileDialogKind {
  const char* kind;         // the extension, also the default extension
  const char* filter;       // "Description (*.EXT)|*.EXT|All Files (*.*)|*.*|"
  const char* defaultName;  // proposed when the caller passes ""
  bool defaultOnlyWhenSaving;
  bool nameFromProbeDatabase;  // propose the open probe database's name instead
  const char* openTitle;       // mode 2
  const char* saveTitle;       // modes 0 and 1
  // The graph's image and document: the dialog starts in the folder where
  // a file of the kind was last chosen (the user data folder at first),
  // and a name from the probe database is proposed there, not in the
  // database's folder.
  bool startsWhereLastChosen = false;
};
std::span<const FileDialogKind> FileDialogFilters();

// The names that no file the user saves may contain, in any letter case:
// every file the program reads from its own folder, and the name stems of
// the product family's other programs.
std::span<const char* const> ReservedFileNames();

// Database dialogs. Mode 1 new probe database, 2 old probe database, 3 new
// standard database, 4 old standard database, 5 new user database, 6 old
// user database. path in is the proposed name ("" proposes "*.mdb"), path
// out the chosen file. UserDataDirectory becomes the chosen file's folder.
// A new database that already exists is deleted once the user confirmed it.
void IOGetMDBFileName(int16_t mode, std::string& path);

// Data file dialogs of the given kind ("DAT", "OUT" ...). Mode 0 saves
// without the overwrite question, 1 saves with it, 2 opens an existing file.
// In mode 1 an existing file is not deleted: the writer replaces it through
// ReplacingFileWriter, so a failed write leaves the old file.
void IOGetFileName(int16_t mode, const std::string& kind, std::string& path);

// Refuses a name that contains a reserved file name (warning titled
// "MiscCheckName"). Mode 0 a new probe database or data file, 1 a new
// standard database (which may be named STANDARD.MDB), 2 a new user
// database (which may be named USER.MDB).
void MiscCheckName(int16_t mode, const std::string& path);

}  // namespace orvane
