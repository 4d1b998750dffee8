// The log: everything the program reports in its log window goes through
// IOWriteLog. Text is collected in a buffer, which is flushed into the log
// window when it passes 500 characters and on every tick of the window's
// timer; each flushed block is also copied to the disk log while that is
// open. A flush first trims the window's oldest 4000 characters when the
// window holds more than LogWindowBufferSize (service_settings.h).
//
// The disk log is plain text with "\r\n" ending every line, written through
// one handle that stays open between flushes. Text goes to the window with
// "\n" line ends.
#pragma once

#include <cstdint>
#include <string>

#include "common/constants.h"

namespace orvane {

// Characters the buffer may hold before IOWriteLog flushes it at once.
inline constexpr std::size_t kLogFlushSize = 500;
// Characters removed from the front of a log window that has grown past
// LogWindowBufferSize.
inline constexpr std::size_t kLogTrimSize = 4000;

struct LogState {
  std::string LogBuffer;        // written and not yet shown; lines end in "\r\n"
  std::string WindowHeld;       // flushed while the log window was closed
  Flag SaveToDiskLog = kFalse;  // True while the disk log is open
  std::string DiskLogFileName;  // the disk log last opened; "" until one is
  // The Output menu's switches; the start-up sequence sets them from the
  // settings, the log window's menu toggles them, every layer reads them.
  Flag DebugMode = kFalse;
  Flag VerboseDebugMode = kFalse;
  Flag ExtendedFormat = kFalse;
};
LogState& Log();

// Appends text and a line break to the log buffer; flushes when the buffer
// then holds more than 500 characters. Never throws: a failure is shown.
void IOWriteLog(const std::string& text);
// Appends text without a line break.
void IOWriteLogRichText(const std::string& text);

// Flushes the buffer into the log window and the disk log; also every tick
// of the log window's timer. A failed disk write is shown once and closes
// the disk log; the text is never shown twice. Not re-entered while it
// shows that failure.
void IODumpLog();
// The same; kept for callers that name the flush this way.
void IOLogFlush();

// Called by the log window when it has been created: text flushed while it
// was closed follows at the next flush.
void IOLogWindowCreated();

// Echoes one typed character, a Unicode code point, to the disk log when it
// is open, in UTF-8 as the rest of the log; a carriage return (13) is
// followed by a line feed. A value that is no character (a surrogate,
// beyond U+10FFFF) writes nothing.
void IOSendLog(char32_t code);

// The UTF-8 bytes of one code point; "" for a value that is no character.
std::string Utf8Of(char32_t code);

// "&Save To Disk Log" while closed: asks for the file (kind OUT), on an
// existing one whether to overwrite (Yes) or append (No), and opens it.
void IOOpenOUTFile();
// Closes the disk log; DiskLogFileName keeps its path.
void IOCloseOUTFile();
// Opens path as the disk log, replacing its content or appending to it;
// the procedure names the box of a failure (the start-up's debug log uses
// its own name).
void IOOpenDiskLog(const std::string& path, bool replace, const char* procedure = "IOOpenOUTFile");
// "&ViewDiskLog": copies the disk log to UserDataDirectory + "/temp.out" and
// starts the file viewer on the copy. The disk log is reopened for
// appending whatever happens to the copy.
void IOViewLog();

}  // namespace orvane
