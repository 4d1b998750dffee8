// The program's identity and the paths of every file it or its family uses.
// Every data file lives in the program folder: its path is ProgramPath (the
// folder of the executable, ending in "/") followed by a fixed name.
#pragma once

#include <string>

#include "common/one_based.h"

namespace orvane {

struct FilesState {
  std::string ExecutableName;  // the executable's file name without extension
  std::string ProgramName;     // the same, first letter upper case, rest lower
  std::string HelpFile;

  char DoubleQuote = '"';
  char SingleQuote = '\'';
  char CommaChar = ',';
  char TabChar = '\t';

  std::string XLineFileName, XEdgeFileName, XFlurFileName, AbsorbFileName;
  std::string XrayDatabaseFileName;
  std::string EmpMACFileName, EmpAPFFileName, EmpFACFileName, EmpPHAFileName;
  std::string SettingsFileName;
  std::string ElementsFileName, CrystalsFileName, MotorsFileName, ScalersFileName;
  std::string ChargesFileName, DetectorsFileName;
  std::string UserDatabaseFileName, PositionDatabaseFileName, SetupDatabaseFileName;
  std::string ProcessFileName, ErrorFileName, AlphaFactorFileName;
  // By x-ray line index - 1: ka 0, kb 1, la 2, lb 3, ma 4, mb 5.
  Array<std::string, 0, 5> PeakCalibrationFileNames;
  std::string MACFilePath;
};

FilesState& Files();

// The names of the first-run copies into the user data folder: the optional
// ones are copied when they exist, the others are expected.
inline constexpr const char* kUserDataFolderName = "UserData";

// Sets the program's identity and every file name from the executable's
// path, then on the first run (no "UserData" folder in the program folder)
// creates the user data folder and copies the sample files into it. A
// sample file that is missing is written to the log; failing to create the
// folder is an error titled "InitFiles".
void InitFiles(const std::string& executablePath);

// Refuses to start when a required data file is missing: the warning "The "
// path " file was not found" titled "InitCheckFiles".
void InitCheckFiles();

}  // namespace orvane
