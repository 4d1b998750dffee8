// The disk log's one file handle, shared by the log's flush and key echo
// (log.cpp) and the disk-log commands (disk_log.cpp). Not for other callers:
// they use the procedures of log.h.
#pragma once

#include <string>

namespace orvane {

// Writes text to the open disk log. A failed write is shown once in a box
// titled procedure, then the disk log is closed and SaveToDiskLog cleared,
// so later flushes do not report it again.
void DiskLogWrite(const std::string& text, const char* procedure);

}  // namespace orvane
