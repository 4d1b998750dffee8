#include "startup/program_files.h"

#include <filesystem>
#include <system_error>

#include "common/error.h"
#include "common/log.h"
#include "common/misc_string.h"
#include "common/service_settings.h"

namespace fs = std::filesystem;

namespace orvane {

namespace {

// Sample files copied into a new user data folder: the first six only when
// they exist, the others always expected.
constexpr const char* kOptionalSampleFiles[] = {"JEOLOX.MDB", "JEOLEL.MDB", "GRIDMIN.DAT",
                                                "XYSCAN.BAS", "XYSCAN.BLN", "XYSCAN.DAT"};
constexpr const char* kSampleFiles[] = {"BRIMSEL.DAT",    "MODAL.DAT",      "NISTBIN.DAT",
                                        "POUCHOU.DAT",    "AUAGCU2.DAT",    "NISTBINA20.DAT",
                                        "NISTBINZ10.DAT", "POUCHOUA20.DAT", "POUCHOUZ10.DAT",
                                        "DHZ.DAT",        "SRM.DAT",        "ORE.DAT"};

// The data files without which the program does not start, in test order.
constexpr const char* kRequiredFiles[] = {"STANDARD.MDB", "XLINE.DAT",  "XEDGE.DAT",  "XFLUR.DAT",
                                          "ELEMENTS.DAT", "ABSORB.DAT", "EMPMAC.DAT", "EMPAPF.DAT",
                                          "LINEMU.DAT",   "CITZMU.DAT", "EMPFAC.DAT", "EMPPHA.DAT"};

bool CopySample(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) return false;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  return !ec;
}

}  // namespace

FilesState& Files() {
  static FilesState files;
  return files;
}

void InitFiles(const std::string& executablePath) {
  Trap("InitFiles", [&] {
    FilesState& f = Files();
    const fs::path exe(executablePath);
    const std::string stem = exe.stem().string();
    f.ExecutableName = stem;
    f.ProgramName = stem.empty() ? "" : UCase(stem.substr(0, 1)) + LCase(stem.substr(1));
    f.DoubleQuote = '"';
    f.SingleQuote = '\'';
    f.CommaChar = ',';
    f.TabChar = '\t';
    std::string& program = Services().ProgramPath;
    program = exe.parent_path().string();
    if (program.empty() || program.back() != '/') program += '/';
    f.HelpFile = program + "ZELVORA.HLP";

    const std::string& p = program;
    f.XLineFileName = p + "XLINE.DAT";
    f.XEdgeFileName = p + "XEDGE.DAT";
    f.XFlurFileName = p + "XFLUR.DAT";
    f.AbsorbFileName = p + "ABSORB.DAT";
    f.XrayDatabaseFileName = p + "XRAY.MDB";
    f.EmpMACFileName = p + "EMPMAC.DAT";
    f.EmpAPFFileName = p + "EMPAPF.DAT";
    f.EmpFACFileName = p + "EMPFAC.DAT";
    f.EmpPHAFileName = p + "EMPPHA.DAT";
    f.SettingsFileName = p + "ZELVORA.INI";
    f.ElementsFileName = p + "ELEMENTS.DAT";
    f.CrystalsFileName = p + "CRYSTALS.DAT";
    f.MotorsFileName = p + "MOTORS.DAT";
    f.ScalersFileName = p + "SCALERS.DAT";
    f.ChargesFileName = p + "CHARGES.DAT";
    f.DetectorsFileName = p + "DETECTORS.DAT";
    f.UserDatabaseFileName = p + "USER.MDB";
    f.PositionDatabaseFileName = p + "POSITION.MDB";
    f.SetupDatabaseFileName = p + "SETUP.MDB";
    f.ProcessFileName = p + "PROCESS.DAT";
    f.ErrorFileName = p + "ZELVORA.ERR";
    f.AlphaFactorFileName = p + "UNTITLED.AFA";
    const char* lines[] = {"KA", "KB", "LA", "LB", "MA", "MB"};
    for (int i = 0; i <= 5; ++i) f.PeakCalibrationFileNames[i] = p + "ZELVORA-" + lines[i] + ".CAL";

    // The user data folder is made and filled once; a folder made by a
    // sibling program of the family counts as well.
    const std::string userData = p + kUserDataFolderName;
    std::error_code ec;
    if (fs::is_directory(userData, ec)) return;
    if (!fs::create_directory(userData, ec) || ec)
      Fail("InitFiles", "Path/File access error: " + userData);
    for (const char* name : kOptionalSampleFiles) CopySample(p + name, userData + "/" + name);
    // The sample files belong to other programs of the family; the ones
    // this folder lacks are named together, and the start goes on.
    std::string missing;
    for (const char* name : kSampleFiles)
      if (!CopySample(p + name, userData + "/" + name))
        missing += (missing.empty() ? "" : ", ") + std::string(name);
    if (!missing.empty())
      IOWriteLog("Warning- Sample files not found in " + p + " and not copied to " + userData +
                 ": " + missing);
  });
}

void InitCheckFiles() {
  FilesState& f = Files();
  for (const char* name : kRequiredFiles) {
    const std::string path = Services().ProgramPath + name;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
      Warn("InitCheckFiles", "The " + path + " file was not found");
  }
  // The MAC table in force until the settings choose another.
  f.MACFilePath = Services().ProgramPath + "CITZMU.DAT";
}

}  // namespace orvane
