// What the physical-data readers take from the settings and the run
// options: the program folder, the coefficient table in use, whether the
// run's empirical MACs are used, and the debug switches that add notes to
// the log. The engine fills it from the current run before a set-up.
#pragma once

#include <cstdint>
#include <string>

#include "common/constants.h"

namespace orvane {

class ZAFLogSink;
struct EmpList;
class XrayFileCache;

struct XrayDataSettings {
  std::string ProgramPath;   // the program folder, ending with "/"
  int16_t MACTypeFlag = 1;   // 1 LINEMU, 2 CITZMU, 3 MCMASTER, 4 MAC30, 5 MACJTA
  Flag UseMACFlag = kFalse;  // search the run's empirical MACs first
  Flag DebugMode = kFalse;
  Flag VerboseDebugMode = kFalse;
  const EmpList* EmpMACs = nullptr;  // the run's empirical MACs, searched under UseMACFlag
  XrayFileCache* Cache = nullptr;    // files kept once read; nullptr: read from the disk
  ZAFLogSink* Sink = nullptr;        // where notes go; nullptr: the program's log

  bool operator==(const XrayDataSettings&) const = default;
};

// A note of the data readers to the settings' sink.
void XrayDataNote(const XrayDataSettings& settings, const std::string& text);

}  // namespace orvane
