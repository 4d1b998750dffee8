// The log: everything the program reports in its log window goes through
// IOWriteLog. Text is collected in a buffer and flushed to the window (and
// to the disk log when that is open).
#pragma once

#include <string>

namespace orvane {

// Appends text and a line break to the log.
void IOWriteLog(const std::string& text);
// Appends text without a line break.
void IOWriteLogRichText(const std::string& text);
// Moves the buffered text to the log window now.
void IOLogFlush();

}  // namespace orvane
