// Opening the program's probe database (ProbeDataFile) for one operation of
// its readers and writers.
#pragma once

#include <string>

#include "common/error.h"
#include "common/service_settings.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"

namespace orvane {

// The probe database's path; a blank one is the warning blankText (by
// default "Probe database file name is blank") titled with the procedure.
inline std::string ProbeFileOrWarn(const char* procedure,
                                   const char* blankText = "Probe database file name is blank") {
  const std::string file = Services().ProbeDataFile;
  if (file.empty()) Warn(procedure, blankText);
  return file;
}

// Opens the file with the probe database's exclusive-access setting;
// reading operations open it read-only.
inline db::Database OpenProbeFile(const std::string& file, bool readOnly) {
  return db::Database::Open(file, IsSet(FileInfo().ProbeExclusiveAccess), readOnly);
}

}  // namespace orvane
