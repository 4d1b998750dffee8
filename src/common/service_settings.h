// Settings and program identity used by the shared services: the log window
// and disk log, the file dialogs, help, and the progress windows. The
// services cannot see the settings reader, which lives a layer above, so
// they keep their own copy here; the start-up sequence fills it from the
// settings file and the program folder, and until then it holds the
// settings file's defaults.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "common/constants.h"

namespace orvane {

struct ServiceSettings {
  // [Software] LogWindowInterval: seconds between two flushes of the log
  // window's buffer (0.1 to 10).
  float LogWindowInterval = 0.5f;
  // [Software] LogWindowBufferSize: characters the log window may hold; past
  // it the next flush removes the oldest 4000.
  int32_t LogWindowBufferSize = 512000;
  // [Software] StatusAlwaysOnTop: the progress windows stay above all others.
  Flag StatusAlwaysOnTop = kFalse;
  // [General] FileViewer: the program that shows the disk log. Started with
  // the file as its one argument; the value is used as given.
  std::string FileViewer = "xdg-open";
  // [Software] UserDataDirectory: first folder of the file dialogs and the
  // folder of the disk log's viewing copy. The database dialogs store the
  // folder of the chosen file back here.
  std::string UserDataDirectory;
  // The folder each kind of file that remembers one ("PNG", "PDF") was
  // last chosen in, for the whole run of the program.
  std::map<std::string, std::string> LastFolders;

  // Font of the text added to the log window. Name, size and bold come from
  // [Software] LogWindowFontName, LogWindowFontSize and LogWindowFontBold.
  std::string LogWindowFontName = "Courier New";
  int16_t LogWindowFontSize = 10;
  Flag LogWindowFontBold = kTrue;
  Flag LogWindowFontItalic = kFalse;
  Flag LogWindowFontUnderline = kFalse;
  Flag LogWindowFontStrikethru = kFalse;

  // The program folder (ends with "/"), where the data files, the help
  // pages and the help-context file live.
  std::string ProgramPath;
  // The executable's name without extension: names the help-context section
  // and the debug log.
  std::string ProgramName = "orvane";

  // The open probe database, "" when none is open; the disk log and
  // spreadsheet dialogs propose its name. Kept current by whoever opens and
  // closes the database.
  std::string ProbeDataFile;
};

ServiceSettings& Services();

}  // namespace orvane
