/*
 * Checks how file names are chosen: IOGetFileName for data files and IOGetMDBFileName for
 * databases send a request to the recording user interface, test the name that comes back and
 * store it in the caller's path. A chosen name must be queued in ui.files first; with none queued
 * the dialog counts as cancelled. MiscCheckName refuses names the program keeps for itself, with a
 * mode that decides which database names are allowed. The folders in Services() are shared state:
 * database dialogs change UserDataDirectory, data file dialogs leave it alone.
 */
#include "common/file_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/error.h"
#include "common/replacing_file.h"
#include "common/service_settings.h"
#include "log_fixture.h"

namespace orvane {
namespace {

using FileDialogs = test::LogFixture;
using test::Contents;
using test::WriteFile;

// Runs f and returns the error it threw (procedure, text, kind).
template <class F>
OrvaneError ErrorOf(F&& f) {
  // Only OrvaneError is caught; another exception passes through and fails the test.
  try {
    f();
  } catch (const OrvaneError& e) {
    return e;
  }
  // Reached when f threw nothing. The procedure here equals none that the tests look for, so a
  // comparison with "MiscCheckName" reads as not refused.
  return OrvaneError("", "no error");
}

TEST(ReservedNames, AreRefusedInAnyLetterCase) {
  struct Case {
    int16_t mode;
    const char* path;
    bool refused;
  };
  // Mode 1 frees standard.mdb and mode 2 frees user.mdb, each leaving the other one refused; mode
  // 0 refuses both. The last two rows guard against matching too much: neither a .dat extension
  // nor a name that begins with "zelvora" is enough.
  const Case cases[] = {
      {0, "/data/SETUP.MDB", true},
      {0, "/data/setup.mdb", true},
      {0, "/data/Setup.Mdb", true},
      {0, "/data/run1.mdb", false},
      {0, "/data/standard.mdb", true},
      {1, "/data/standard.mdb", false},  // a new standard database
      {2, "/data/standard.mdb", true},
      {0, "/data/user.mdb", true},
      {2, "/data/User.MDB", false},  // a new user database
      {1, "/data/user.mdb", true},
      {0, "/prog/zelvora.ini", true},
      {0, "/prog/ZelvoraHlp.ini", true},
      {0, "/prog/zelvora-ka.cal", true},
      {0, "/prog/crystals.dat", true},
      {0, "/prog/Charges.dat", true},
      {0, "/prog/detectors.DAT", true},
      {0, "/prog/linemu.dat", true},
      {0, "/prog/mac30.dat", true},
      {0, "/data/graph.dat", false},
      {0, "/data/zelvora_run.dat", false},
  };
  for (const Case& c : cases) {
    const OrvaneError e = ErrorOf([&] { MiscCheckName(c.mode, c.path); });
    // Compared in both directions, so a name refused by mistake fails as well as one let through.
    EXPECT_EQ(e.Procedure() == "MiscCheckName", c.refused) << c.path << " mode " << c.mode;
  }
}

TEST(ReservedNames, RefusalNamesTheFile) {
  const OrvaneError e = ErrorOf([] { MiscCheckName(0, "/data/setup.mdb"); });
  EXPECT_EQ(e.Text(),
            "Filename /data/setup.mdb is a reserved filename, please select another filename");
  EXPECT_EQ(e.Kind(), MsgKind::Warning);
}

TEST(ReservedNames, EveryEntryIsUpperCaseSoTheFoldedPathCanMatchIt) {
  for (const char* name : ReservedFileNames()) {
    // The path is folded to upper case before the comparison, so an entry with a small letter in
    // it would match no path and its file would lose the protection without any sign.
    for (const char* p = name; *p; ++p) EXPECT_FALSE(*p >= 'a' && *p <= 'z') << name;
  }
}

TEST_F(FileDialogs, SavedDataFileWithAProgramFileNameIsRefused) {
  ui.files.push_back(Path("ELEMENTS.dat"));
  std::string path = "proposed.dat";
  const OrvaneError e = ErrorOf([&] { IOGetFileName(1, "DAT", path); });
  EXPECT_EQ(e.Procedure(), "MiscCheckName");
  // The caller's path is assigned after the name has passed its checks, so a refusal leaves the
  // proposal in place.
  EXPECT_EQ(path, "proposed.dat");
}

TEST_F(FileDialogs, CancelIsSilentAndLeavesThePath) {
  for (int16_t mode = 0; mode <= 2; ++mode) {
    std::string path = "kept.dat";
    const OrvaneError e = ErrorOf([&] { IOGetFileName(mode, "dat", path); });
    EXPECT_EQ(e.Kind(), MsgKind::Silent);
    // Shown on purpose: the check of ui.boxes at the end proves that a silent error opens no box.
    ShowError(e);
    EXPECT_EQ(path, "kept.dat");
  }
  for (int16_t mode = 1; mode <= 6; ++mode) {
    std::string path = "kept.mdb";
    const OrvaneError e = ErrorOf([&] { IOGetMDBFileName(mode, path); });
    EXPECT_EQ(e.Kind(), MsgKind::Silent);
    ShowError(e);
    EXPECT_EQ(path, "kept.mdb");
  }
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(FileDialogs, RequestsCarryTheTitleFilterAndNameOfTheirKind) {
  struct Case {
    int16_t mode;
    const char* kind;
    const char* title;
    const char* fileName;
    bool overwritePrompt;
  };
  // For these kinds mode 0 saves without the overwrite prompt, mode 1 saves with it and mode 2
  // reads. The kind is accepted in either letter case.
  const Case cases[] = {
      {0, "DAT", "Open File To Save ASCII Data To", "untitled.dat", false},
      {1, "dat", "Open File To Save ASCII Data To", "untitled.dat", true},
      {2, "DAT", "Open File To Read ASCII Data From", "untitled.dat", false},
      {0, "OUT", "Open File To Output Probe Data To", "untitled.out", false},
      {2, "GRD", "Open File To Input Grid Data From", "", false},
      {0, "GRD", "Open File To Output Grid Data To", "untitled.grd", false},
      {1, "PCC", "Open File To Output Probe Column Condition To", "untitled.pcc", true},
  };
  for (const Case& c : cases) {
    ui.fileRequests.clear();
    std::string path;
    // No file is queued, so the call ends in a silent cancel, which ErrorOf takes up; what counts
    // is the request recorded before it.
    ErrorOf([&] { IOGetFileName(c.mode, c.kind, path); });
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    const FileDialogRequest& r = ui.fileRequests[0];
    EXPECT_EQ(r.title, c.title) << c.kind;
    EXPECT_EQ(r.fileName, c.fileName) << c.kind;
    EXPECT_EQ(r.overwritePrompt, c.overwritePrompt) << c.kind;
    EXPECT_EQ(r.initialFolder, Services().UserDataDirectory);
    EXPECT_EQ(r.filterIndex, 1);
  }
  // The list is cleared at the start of a pass, not at its end, so the request of the last case,
  // PCC, is still there.
  EXPECT_EQ(ui.fileRequests[0].filter,
            "Probe Column Condition Files (*.PCC)|*.PCC|All Files (*.*)|*.*|");
  EXPECT_EQ(ui.fileRequests[0].defaultExtension, "PCC");
}

TEST_F(FileDialogs, DiskLogProposesTheOpenDatabaseName) {
  // The dot in the folder name is deliberate: only the extension of the file may change. Cutting
  // at the first dot would propose "/runs/2024.out".
  Services().ProbeDataFile = "/runs/2024.05/run1.mdb";
  std::string path = "caller.out";
  ErrorOf([&] { IOGetFileName(0, "OUT", path); });
  ASSERT_EQ(ui.fileRequests.size(), 1u);
  EXPECT_EQ(ui.fileRequests[0].fileName, "/runs/2024.05/run1.out");
}

// The graph's image and document are saved beside the analyst's other
// files, not in the folder of the run (the program folder for the demo
// run): the first dialog of each starts in the user data folder, the next
// where that kind was saved last, with the run's name proposed there.
TEST_F(FileDialogs, GraphFilesStartWhereTheirKindWasLastSaved) {
  std::filesystem::create_directories(folder / "graphs");
  Services().UserDataDirectory = Path("UserData");
  Services().ProbeDataFile = "/opt/orvane/DEMO.MDB";
  // The order of the steps matters. The second PNG starts in graphs because the first was saved
  // there, while the first PDF starts in UserData again because each kind has its own memory. The
  // proposed name joins the start folder with the run's name, so DEMO.MDB gives graphs/DEMO.png
  // and not a path under /opt/orvane.
  const struct {
    const char* kind;
    std::string chosen;
    std::string startFolder;
    std::string proposed;
  } steps[] = {
      {"PNG", Path("graphs/si.png"), Path("UserData"), Path("UserData/DEMO.png")},
      {"PNG", Path("graphs/mn.png"), Path("graphs"), Path("graphs/DEMO.png")},
      {"PDF", Path("si.pdf"), Path("UserData"), Path("UserData/DEMO.pdf")},
      {"PDF", Path("mn.pdf"), folder.string(), Path("DEMO.pdf")},
      // The data file keeps the user data folder.
      {"DAT", Path("graphs/si.dat"), Path("UserData"), "untitled.dat"},
  };
  for (const auto& step : steps) {
    ui.fileRequests.clear();
    ui.files.push_back(step.chosen);
    std::string path;
    IOGetFileName(1, step.kind, path);
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].initialFolder, step.startFolder) << step.chosen;
    EXPECT_EQ(ui.fileRequests[0].fileName, step.proposed) << step.chosen;
    EXPECT_EQ(path, step.chosen);
  }
  // Saving a graph must not move the user data folder, as a database dialog would.
  EXPECT_EQ(Services().UserDataDirectory, Path("UserData"));
}

TEST_F(FileDialogs, WrongExtensionIsAWarning) {
  // The dialog also offers "All Files", so a name with another extension can come back and has to
  // be checked after the choice.
  ui.files.push_back(Path("graph.txt"));
  std::string path;
  const OrvaneError e = ErrorOf([&] { IOGetFileName(0, "DAT", path); });
  EXPECT_EQ(e.Procedure(), "IOGetFileName");
  EXPECT_EQ(e.Text(), "Missing or wrong .DAT extension in data file name");
  EXPECT_EQ(e.Kind(), MsgKind::Warning);
}

TEST_F(FileDialogs, ExtensionMatchesInAnyCase) {
  ui.files.push_back(Path("graph.Dat"));
  std::string path;
  IOGetFileName(0, "DAT", path);
  // The check ignores case, but the name is returned as it was chosen.
  EXPECT_EQ(path, Path("graph.Dat"));
}

// The writer replaces the old file only when the new one is complete.
TEST_F(FileDialogs, SavingOverAnExistingFileKeepsItUntilTheWriteSucceeds) {
  const std::string target = Path("graph.dat");
  WriteFile(target, "old\r\n");
  ui.files.push_back(target);
  std::string path;
  IOGetFileName(1, "DAT", path);
  // Choosing the file does not touch it, unlike IOGetMDBFileName for a new database, which removes
  // the old one.
  EXPECT_EQ(Contents(target), "old\r\n");
  {
    // Goes out of scope without Commit, as when an error ends a save halfway: the partial text is
    // dropped and the target stays.
    ReplacingFileWriter abandoned(path, "Test");
    abandoned.Write("half");
  }
  EXPECT_EQ(Contents(target), "old\r\n");
  ReplacingFileWriter writer(path, "Test");
  writer.Write("new\r\n");
  writer.Commit();
  EXPECT_EQ(Contents(target), "new\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator{}),
            2);  // graph.dat and UserData: no temporary file is left
}

TEST_F(FileDialogs, DatabaseDialogsStartInTheirFolderAndStoreTheChosenOne) {
  struct Case {
    int16_t mode;
    const char* title;
    bool inProgramFolder;
  };
  const Case cases[] = {
      {1, "Open New Probe Database File", false},   {2, "Open Old Probe Database File", false},
      {3, "Open New Standard Database File", true}, {4, "Open Old Standard Database File", true},
      {5, "Open New User Database File", true},     {6, "Open Old User Database File", true},
  };
  std::filesystem::create_directories(folder / "runs");
  for (const Case& c : cases) {
    // Reset on each pass, because the call stores the chosen folder here; without it the second
    // case would start in runs and not in UserData.
    Services().UserDataDirectory = Path("UserData");
    ui.fileRequests.clear();
    ui.files.push_back(Path("runs/new" + std::to_string(c.mode) + ".MDB"));
    std::string path;
    IOGetMDBFileName(c.mode, path);
    const FileDialogRequest& r = ui.fileRequests.at(0);
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.fileName, "*.mdb");
    EXPECT_EQ(r.defaultExtension, "MDB");
    // Odd modes make a new database and need the prompt; even modes open an old one.
    EXPECT_EQ(r.overwritePrompt, c.mode % 2 == 1);
    EXPECT_EQ(r.initialFolder, c.inProgramFolder ? Services().ProgramPath : Path("UserData"));
    EXPECT_EQ(Services().UserDataDirectory, Path("runs"));
    EXPECT_EQ(path, Path("runs/new" + std::to_string(c.mode) + ".MDB"));
  }
}

TEST_F(FileDialogs, NewDatabaseReplacesAnExistingFileAfterTheDialogConfirmedIt) {
  const std::string existing = Path("run.mdb");
  WriteFile(existing, "old");
  ui.files.push_back(existing);
  std::string path;
  IOGetMDBFileName(1, path);
  // The old file is removed by the call itself, so the caller finds the name free. The prompt
  // requested for this mode is what gives the user the chance to refuse.
  EXPECT_FALSE(std::filesystem::exists(existing));
}

TEST_F(FileDialogs, NewDatabaseChecksTheReservedNamesOfItsKind) {
  struct Case {
    int16_t mode;
    const char* name;
    bool refused;
  };
  // Each new kind may use its own reserved name and not that of another: mode 3 accepts
  // standard.mdb but refuses user.mdb, and mode 5 accepts USER.MDB.
  const Case cases[] = {
      {1, "SETUP.MDB", true},    {1, "setup.mdb", true}, {3, "standard.mdb", false},
      {1, "Standard.mdb", true}, {5, "USER.MDB", false}, {3, "user.mdb", true},
      {2, "setup.mdb", false},  // opening an existing file is not checked
  };
  for (const Case& c : cases) {
    ui.files.push_back(Path(c.name));
    std::string path;
    const OrvaneError e = ErrorOf([&] { IOGetMDBFileName(c.mode, path); });
    EXPECT_EQ(e.Procedure() == "MiscCheckName", c.refused) << c.name << " mode " << c.mode;
  }
}

TEST_F(FileDialogs, DatabaseWithoutTheMdbExtensionIsAWarning) {
  ui.files.push_back(Path("run.db"));
  std::string path;
  const OrvaneError e = ErrorOf([&] { IOGetMDBFileName(2, path); });
  EXPECT_EQ(e.Procedure(), "IOGetMDBFileName");
  EXPECT_EQ(e.Text(), "Missing or wrong .MDB extension on database file name");
}

TEST_F(FileDialogs, UnknownKindIsAnError) {
  std::string path;
  const OrvaneError e = ErrorOf([&] { IOGetFileName(0, "XYZ", path); });
  EXPECT_EQ(e.Procedure(), "IOGetFileName");
  // The kind is checked before a dialog opens, so the user is not asked for a name that could not
  // be used.
  EXPECT_TRUE(ui.fileRequests.empty());
}

}  // namespace
}  // namespace orvane
