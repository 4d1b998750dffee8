// The disk log: a text file that receives every flushed block of the log
// buffer and the characters typed into the log window, and the commands that
// open, close and view it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "common/disk_log_file.h"
#include "common/file_dialogs.h"
#include "common/log.h"
#include "common/replacing_file.h"
#include "common/service_settings.h"
#include "common/ui.h"

namespace orvane {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
std::unique_ptr<std::FILE, FileCloser> g_file;

std::string SystemReason() { return std::strerror(errno); }

// Opens the handle; false with the reason when the file cannot be opened.
// Only a regular file is written: anything else of the name is refused by
// what it is, titled procedure, and left as it was.
bool OpenHandle(const std::string& path, bool replace, std::string& reason,
                const char* procedure) {
  g_file.reset();
  errno = 0;
  std::FILE* f = OpenRegularFileInPlace(path, replace, procedure);
  if (!f) {
    reason = SystemReason();
    return false;
  }
  g_file.reset(f);
  return true;
}

void CloseHandle() { g_file.reset(); }

// The viewing copy's folder is a setting and may or may not end with "/".
std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

void DiskLogWrite(const std::string& text, const char* procedure) {
  LogState& log = Log();
  if (!g_file) {
    log.SaveToDiskLog = kFalse;
    return;
  }
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), g_file.get()) == text.size() &&
                       std::fflush(g_file.get()) == 0;
  if (written) return;
  const std::string reason = SystemReason();
  CloseHandle();
  log.SaveToDiskLog = kFalse;
  UI().MsgBox(procedure,
              "Unable to write to the disk log " + log.DiskLogFileName + " (" + reason +
                  "); the disk log is closed",
              MsgKind::Error);
}

void IOOpenDiskLog(const std::string& path, bool replace, const char* procedure) {
  std::string reason;
  const auto refused = [] { Log().SaveToDiskLog = kFalse; };
  bool opened = false;
  try {
    opened = OpenHandle(path, replace, reason, procedure);
  } catch (...) {
    refused();
    throw;
  }
  if (!opened) {
    refused();
    Fail(procedure, "Unable to open disk log file " + path + " (" + reason + ")");
  }
  Log().DiskLogFileName = path;
  Log().SaveToDiskLog = kTrue;
}

void IOCloseOUTFile() {
  CloseHandle();
  Log().SaveToDiskLog = kFalse;
}

void IOOpenOUTFile() {
  Trap("IOOpenOUTFile", [&] {
    std::string path;
    IOGetFileName(0, "OUT", path);
    // What is not a regular file is refused before the question, which
    // neither answer would make writable.
    RefuseAllButARegularFile(path, "IOOpenOUTFile");
    bool replace = false;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      const Answer answer = UI().AskWithDefault(
          "IOOpenOUTFile",
          "Output File: \n" + path +
              "\n already exists, are you sure you want to overwrite it (click No to append)?",
          Buttons::YesNoCancel, MsgKind::Question, Answer::No);
      if (answer == Answer::Cancel) Cancelled("IOOpenOUTFile");
      CloseHandle();
      replace = answer == Answer::Yes;
    }
    // Opening for writing from the start replaces the old content, which is
    // what deleting the file first would do.
    IOOpenDiskLog(path, replace, "IOOpenOUTFile");
  });
}

void IOViewLog() {
  Trap("IOViewLog", [&] {
    LogState& log = Log();
    if (log.DiskLogFileName.empty()) Warn("IOViewLog", "There is no current disk log file");

    const std::string copy = InFolder(Services().UserDataDirectory, "temp.out");
    const bool wasOpen = IsSet(log.SaveToDiskLog) && g_file;
    // The copy must see everything written so far.
    if (wasOpen) CloseHandle();
    // The copy is placed as every file the program writes: through a
    // scratch file, over a regular file only.
    std::string failed;
    try {
      std::ifstream in(log.DiskLogFileName, std::ios::binary);
      std::ostringstream text;
      if (in) text << in.rdbuf();
      if (!in) {
        failed = "Unable to copy " + log.DiskLogFileName + " to " + copy + " (" + SystemReason() +
                 ")";
      } else {
        ReplacingFileWriter out(copy, "IOViewLog");
        out.Write(text.str());
        out.Commit();
      }
    } catch (const OrvaneError& e) {
      failed = e.Text();
    }
    if (wasOpen) {
      std::string reason;
      if (!OpenHandle(log.DiskLogFileName, false, reason, "IOViewLog")) {
        log.SaveToDiskLog = kFalse;
        Fail("IOViewLog",
             "Unable to reopen disk log file " + log.DiskLogFileName + " (" + reason + ")");
      }
    }
    if (!failed.empty()) Fail("IOViewLog", failed);

    const std::string viewer = Services().FileViewer;
    std::string reason;
    if (!UI().StartProgram(viewer, {copy}, reason)) {
      Fail("IOViewLog", reason + "\nMake sure that the file viewer executable " + viewer +
                            ", is correctly specified.");
    }
  });
}

}  // namespace orvane
