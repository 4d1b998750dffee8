/*
 * Asks the user for a file name through the open and save dialogs and hands it back only after its
 * extension, and for saving its name, has been checked. IOGetMDBFileName serves the six database
 * dialogs and IOGetFileName the kinds of kKinds; each builds a request from its table row, the
 * caller's path and the settings. A choice also updates the folder remembered in the settings,
 * which later dialogs start from. A cancelled or refused choice leaves by an exception, so the
 * caller's path keeps its old value.
 */
#include "common/file_dialogs.h"

#include <filesystem>
#include <system_error>

#include "common/error.h"
#include "common/misc_path.h"
#include "common/misc_string.h"
#include "common/service_settings.h"
#include "common/ui.h"

namespace orvane {

namespace {

// Kinds are written in capitals because FindKind capitalises only the text it looks for, and
// IOGetFileName compares the capitalised extension with them. A row that leaves out the last value
// gets that member's default.
constexpr FileDialogKind kKinds[] = {
    {"DAT", "ASCII Data Files (*.DAT)|*.DAT|All Files (*.*)|*.*|", "untitled.dat", false, false,
     "Open File To Read ASCII Data From", "Open File To Save ASCII Data To"},
    {"POS", "ASCII Position Files (*.POS)|*.POS|All Files (*.*)|*.*|", "untitled.pos", false, false,
     "Open File To Import POS Position Data From", "Open File To Export POS Position Data To"},
    {"LEP", "LEP Position Files (*.LEP)|*.LEP|All Files (*.*)|*.*|", "untitled.lep", false, false,
     "Open File To Import LEP Position Data From", "Open File To Export LEP Position Data To"},
    {"TXT", "Probe Text Files (*.TXT)|*.TXT|All Files (*.*)|*.*|", "untitled.txt", false, false,
     "Open File To Import Probe Data From", "Open File To Export Probe Data To"},
    {"OUT", "Probe Output Files (*.OUT)|*.OUT|All Files (*.*)|*.*|", "untitled.out", false, true,
     "Open File To Input Probe Data From", "Open File To Output Probe Data To"},
    {"XLS", "Excel Files (*.XLS)|*.XLS|All Files (*.*)|*.*|", "untitled.xls", false, true,
     "Open File To Input Excel Data From", "Open File To Output Excel Data To"},
    {"GRD", "Grid Files (*.GRD)|*.GRD|All Files (*.*)|*.*|", "untitled.grd", true, false,
     "Open File To Input Grid Data From", "Open File To Output Grid Data To"},
    {"AFA", "Zelvora Condition Files (*.AFA)|*.AFA|All Files (*.*)|*.*|", "untitled.afa", true,
     false, "Open File To Input Condition Data From", "Open File To Save Condition Data To"},
    {"BMP", "Bitmap Image Files (*.BMP)|*.BMP|All Files (*.*)|*.*|", "untitled.bmp", true, false,
     "Open File To Input Bitmap Image From", "Open File To Output Bitmap Image To"},
    {"PCC", "Probe Column Condition Files (*.PCC)|*.PCC|All Files (*.*)|*.*|", "untitled.pcc", true,
     false, "Open File To Input Probe Column Condition From",
     "Open File To Output Probe Column Condition To"},
    {"CIP", "Zelvora Project Files (*.CIP)|*.CIP|All Files (*.*)|*.*|", "untitled.cip", true, false,
     "Open File To Input Project Data From", "Open File To Save Project Data To"},
    {"PNG", "PNG Image Files (*.PNG)|*.PNG|All Files (*.*)|*.*|", "untitled.png", true, true,
     "Open File To Input Graph Image From", "Open File To Save Graph Image To", true},
    {"PDF", "PDF Document Files (*.PDF)|*.PDF|All Files (*.*)|*.*|", "untitled.pdf", true, true,
     "Open File To Input Graph Document From", "Open File To Save Graph Document To", true},
};

// Files the program reads from its folder (settings, help contexts,
// configuration, x-ray and absorption data, empirical lists, peak
// calibrations, databases), then the name stems of the family's other
// programs. "ZELVORA." covers the settings, error and help files.
constexpr const char* kReserved[] = {
    "STANDARD.MDB",  "USER.MDB",      "SETUP.MDB",    "POSITION.MDB",   "XRAY.MDB",
    "TEMP.MDB",      "ABSORB.DAT",    "ELEMENTS.DAT", "CRYSTALS.DAT",   "MOTORS.DAT",
    "SCALERS.DAT",   "XLINE.DAT",     "XEDGE.DAT",    "XFLUR.DAT",      "EMPMAC.DAT",
    "EMPAPF.DAT",    "EMPFAC.DAT",    "EMPPHA.DAT",   "ZELVORA.",       "CHARGES.DAT",
    "DETECTORS.DAT", "LINEMU.DAT",    "CITZMU.DAT",   "MCMASTER.DAT",   "MAC30.DAT",
    "MACJTA.DAT",    "LINES.DAT",     "LINES2.DAT",   "ZELVORAHLP.INI", "ZELVORA-",
    "ZELVORAQUANT.", "ZELVORAIMAGE.", "ZELVORASCAN.", "ZELVORAPLOT.",
};

// One row per mode of IOGetMDBFileName.
struct MdbDialog {
  const char* title;
  // Selects the save dialog, and with it the overwrite prompt, the reserved-name check and the
  // deletion of an existing file.
  bool save;
  bool inProgramFolder;  // else the user data folder
};
// The order is fixed by the mode, which indexes the table as mode - 1. The rows go in pairs of new
// and old, and the pair number (mode - 1) / 2 is also the mode handed to MiscCheckName, so a row
// cannot be moved alone.
constexpr MdbDialog kMdbDialogs[] = {
    {"Open New Probe Database File", true, false},
    {"Open Old Probe Database File", false, false},
    {"Open New Standard Database File", true, true},
    {"Open Old Standard Database File", false, true},
    {"Open New User Database File", true, true},
    {"Open Old User Database File", false, true},
};

// Index of the first character after the last "/", or 0 without one: "/d/a.dat" gives 3. It equals
// the length when the path ends in "/".
std::size_t NameStart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension's point in the last component, npos when the
// name has none (a leading point starts a name, not an extension).
std::size_t ExtensionPoint(const std::string& path) {
  const std::size_t start = NameStart(path);
  const std::size_t point = path.rfind('.');
  // The last point may lie in a folder name: in "/a.b/file" it is at 2 and the name starts at 5,
  // so there is no extension. Equality is the leading point, as in "/d/.x".
  if (point == std::string::npos || point <= start) return std::string::npos;
  return point;
}

// The text after the point, in its own letter case; empty both without an extension and when the
// name ends in a point.
std::string Extension(const std::string& path) {
  const std::size_t point = ExtensionPoint(path);
  return point == std::string::npos ? "" : path.substr(point + 1);
}

// The folder of a file, without its trailing "/".
std::string FolderOf(const std::string& path) {
  const std::size_t start = NameStart(path);
  if (start == 0) return "";
  // The root keeps its slash, since cutting it would leave an empty folder: "/a.dat" gives "/",
  // while "/d/a.dat" gives "/d".
  return path.substr(0, start == 1 ? 1 : start - 1);
}

// Finds the row whatever the letter case of the request; null when there is none. The pointer is
// into the constant table and stays valid.
const FileDialogKind* FindKind(const std::string& kind) {
  const std::string wanted = UCase(kind);
  for (const FileDialogKind& k : kKinds) {
    if (wanted == k.kind) return &k;
  }
  return nullptr;
}

// A path that cannot be examined counts as absent, since the error code is dropped and no
// exception is thrown.
bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// A file that is already gone is no error; only a deletion that the system refuses fails, titled
// with the caller's procedure.
void Remove(const char* procedure, const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) Fail(procedure, "Unable to delete file " + path + " (" + ec.message() + ")");
}

}  // namespace

std::span<const FileDialogKind> FileDialogFilters() { return kKinds; }

std::span<const char* const> ReservedFileNames() { return kReserved; }

// Refuses a path that contains a reserved name. Mode 1 lets STANDARD.MDB through and mode 2
// USER.MDB, so that those databases can be created under their own names; other modes exempt
// nothing.
void MiscCheckName(int16_t mode, const std::string& path) {
  const std::string upper = UCase(path);
  for (const char* name : kReserved) {
    const std::string reserved = name;
    if (mode == 1 && reserved == "STANDARD.MDB") continue;
    if (mode == 2 && reserved == "USER.MDB") continue;
    // The match is anywhere in the capitalised path, folders included, which is how stems such as
    // "ZELVORA-" catch longer names. "myuser.mdb" is therefore refused as well, because it
    // contains USER.MDB.
    if (upper.find(reserved) != std::string::npos) {
      Warn("MiscCheckName",
           "Filename " + path + " is a reserved filename, please select another filename");
    }
  }
}

void IOGetMDBFileName(int16_t mode, std::string& path) {
  Trap("IOGetMDBFileName", [&] {
    // Must come before the table lookup, which has rows for modes 1 to 6 only.
    if (mode < 1 || mode > 6) {
      Fail("IOGetMDBFileName", "Invalid database dialog mode " + std::to_string(mode));
    }
    const MdbDialog& dialog = kMdbDialogs[mode - 1];
    ServiceSettings& services = Services();
    FileDialogRequest request;
    request.title = dialog.title;
    request.filter = "*.MDB (*.MDB)|*.MDB|All Files (*.*)|*.*|";
    request.filterIndex = 1;
    request.initialFolder =
        dialog.inProgramFolder ? services.ProgramPath : services.UserDataDirectory;
    request.fileName = path.empty() ? "*.mdb" : path;
    request.defaultExtension = "MDB";
    request.overwritePrompt = dialog.save;

    const std::optional<std::string> chosen =
        dialog.save ? UI().SaveFile(request) : UI().OpenFile(request);
    if (!chosen) Cancelled("IOGetMDBFileName");
    // Done before the extension is checked, so a name refused below still moves the user data
    // folder, where modes 1 and 2 start next time.
    services.UserDataDirectory = FolderOf(*chosen);
    if (UCase(Extension(*chosen)) != "MDB") {
      Warn("IOGetMDBFileName", "Missing or wrong .MDB extension on database file name");
    }
    if (dialog.save) {
      // Modes 1, 3 and 5 save and become 0, 1 and 2 here: no exemption, STANDARD.MDB and USER.MDB.
      // The check has to precede the deletion, or a reserved file would be gone by the time its
      // name is refused.
      MiscCheckName(static_cast<int16_t>((mode - 1) / 2), *chosen);
      if (Exists(*chosen)) Remove("IOGetMDBFileName", *chosen);
    }
    path = *chosen;
  });
}

// Mode 2 opens; modes 0 and 1 save, and only mode 1 requests the overwrite prompt. Mode 0 suits a
// caller that asks its own question, as IOOpenOUTFile does to offer appending.
void IOGetFileName(int16_t mode, const std::string& kind, std::string& path) {
  Trap("IOGetFileName", [&] {
    if (mode < 0 || mode > 2) {
      Fail("IOGetFileName", "Invalid file dialog mode " + std::to_string(mode));
    }
    const FileDialogKind* k = FindKind(kind);
    if (!k) Fail("IOGetFileName", "Unknown file type " + kind);
    const bool opening = mode == 2;

    std::string proposed = path;
    // The caller's path is proposed first. For a kind with defaultOnlyWhenSaving, an open dialog
    // without one starts with an empty name.
    if (proposed.empty() && !(opening && k->defaultOnlyWhenSaving)) proposed = k->defaultName;
    ServiceSettings& services = Services();
    // Looked up with find so that asking adds no entry; a kind not chosen before falls back to the
    // user data folder.
    const auto last = services.LastFolders.find(k->kind);
    const std::string& folder = k->startsWhereLastChosen && last != services.LastFolders.end()
                                    ? last->second
                                    : services.UserDataDirectory;
    const std::string& database = services.ProbeDataFile;
    // With a probe database set, its name replaces whatever was proposed so far, the caller's path
    // included.
    if (k->nameFromProbeDatabase && !database.empty()) {
      proposed = MiscGetFileNameNoExtension(database) + "." + LCase(k->kind);
      // Puts the name into the folder the dialog starts in, dropping any folder it carried. The
      // empty test must come first, because back() needs at least one character.
      if (k->startsWhereLastChosen) {
        const std::string name = proposed.substr(NameStart(proposed));
        proposed = folder.empty() ? name : folder + (folder.back() == '/' ? "" : "/") + name;
      }
    }

    FileDialogRequest request;
    request.title = opening ? k->openTitle : k->saveTitle;
    request.filter = k->filter;
    request.filterIndex = 1;
    request.initialFolder = folder;
    request.fileName = proposed;
    request.defaultExtension = k->kind;
    request.overwritePrompt = mode == 1;

    const std::optional<std::string> chosen =
        opening ? UI().OpenFile(request) : UI().SaveFile(request);
    if (!chosen) Cancelled("IOGetFileName");
    // Keyed by the table's kind, so the caller's letter case does not matter, and remembered even
    // if the extension is refused next.
    if (k->startsWhereLastChosen) services.LastFolders[k->kind] = FolderOf(*chosen);
    if (UCase(Extension(*chosen)) != k->kind) {
      Warn("IOGetFileName",
           std::string("Missing or wrong .") + k->kind + " extension in data file name");
    }
    // Only names to be written are checked, so reserved files can still be opened; mode 0 exempts
    // none.
    if (!opening) MiscCheckName(0, *chosen);
    path = *chosen;
  });
}

}  // namespace orvane
