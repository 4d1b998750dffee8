#include <exception>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "common/element_tables.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/numtext.h"
#include "common/sample_record.h"
#include "common/service_settings.h"
#include "common/ui.h"
#include "startup/element_files.h"
#include "startup/instrument.h"
#include "startup/program_files.h"
#include "startup/settings.h"
#include "startup/startup.h"

namespace orvane {

namespace {

InitDataHooks g_hooks;

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Opens a configuration file, hands it to its reader and lets the reader's
// failure pass. A file that cannot be opened is an error of InitData.
template <class Reader>
void ReadConfiguration(const std::string& path, Reader reader) {
  FreeFormatReader in = Trap("InitData", [&] { return FreeFormatReader::Open(path); });
  reader(in);
}

// Writes a default configuration file with writer, then reads it.
template <class Writer>
void CreateConfiguration(const std::string& path, const char* procedure, Writer writer) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) Fail(procedure, "Path/File access error: " + path);
  writer(out);
  out.close();
  if (!out) Fail(procedure, "Path/File access error: " + path);
}

// The Faraday cup must sit within the stage's travel on each of its axes.
void CheckFaradayPosition() {
  const SettingsState& s = Settings();
  const InstrumentState& t = Instrument();
  const int16_t motors[] = {s.XMotor, s.YMotor, s.ZMotor, s.WMotor};
  const char* axes[] = {"X", "Y", "Z", "W"};
  // Only the axes the stage has.
  for (int axis = 1; axis <= s.NumberOfStageMotors; ++axis) {
    const float position = s.FaradayStagePositions[axis];
    const int16_t m = motors[axis - 1];
    if (position < t.MotLoLimit[m] || position > t.MotHiLimit[m])
      Warn("InitData", std::string("Faraday Cup ") + axes[axis - 1] +
                           " Stage Position out of range in " + Files().SettingsFileName);
  }
}

void WriteGreeting() {
  StartupState& st = Startup();
  if (IsSet(st.GreetingWritten)) return;
  st.GreetingWritten = kTrue;
  if (IsSet(Log().DebugMode)) IOWriteLog("");
  IOWriteLog("Welcome to " + Files().ExecutableName +
             ", Zelvora NT/2000 (32 bit, Meridal Edition) v. " + NumText(ProgramVersionNumber));
  IOWriteLog("");
  IOWriteLog("");
  IOWriteLog("Press the F1 key in any window for context sensitive help");
  IOWriteLog("");
}

}  // namespace

StartupState& Startup() {
  static StartupState state;
  return state;
}

void SetInitDataHooks(const InitDataHooks& hooks) { g_hooks = hooks; }
const InitDataHooks& GetInitDataHooks() { return g_hooks; }

void InitData() {
  Trap("InitData", [&] {
    StartupState& st = Startup();
    const SettingsState& s = Settings();
    const FilesState& f = Files();

    LogState& log = Log();
    log.DebugMode = s.DebugModeSetting;
    log.VerboseDebugMode = s.DebugModeSetting;
    log.ExtendedFormat = s.ExtendedFormat;
    Services().ProbeDataFile.clear();
    log.DiskLogFileName.clear();
    if (IsSet(log.DebugMode))
      IOOpenDiskLog(Services().ProgramPath + f.ExecutableName + ".OUT", true, "InitData");

    st.MinSpecifiedStdPercent = 0.1f;
    if (g_hooks.resetRunLists) g_hooks.resetRunLists();
    if (g_hooks.resetMANDrift) g_hooks.resetMANDrift();

    InitFormatConstants();
    InitSymbolTables(Tables());
    InitCheckFiles();

    // Crystals before elements (the element defaults name crystals), motors
    // before scalers (peaking sizes), elements before the default charges,
    // scalers before detectors (labels).
    ReadConfiguration(f.CrystalsFileName, InitCrystals);
    ReadConfiguration(f.ElementsFileName, InitElements);
    ReadConfiguration(f.MotorsFileName, InitMotors);
    ReadConfiguration(f.ScalersFileName, InitScalers);
    if (!FileExists(f.ChargesFileName))
      CreateConfiguration(f.ChargesFileName, "InitChargesCreate", InitChargesCreate);
    ReadConfiguration(f.ChargesFileName, InitCharges);
    if (!FileExists(f.DetectorsFileName))
      CreateConfiguration(f.DetectorsFileName, "InitDetectorsCreate", InitDetectorsCreate);
    ReadConfiguration(f.DetectorsFileName, InitDetectors);
    for (int16_t xray = 0; xray <= 2; ++xray) InitCoefficients(xray);

    if (IsSet(s.FaradayStagePresent)) CheckFaradayPosition();

    if (g_hooks.resetRunOptions) g_hooks.resetRunOptions();
    st.ForceReloadFlag = kTrue;
    st.UpdateAlphaFactorsFlag = kTrue;
    WriteGreeting();
    SampleCountDefaults().DefaultMaxCount = 100000000;
  });
}

namespace {

// Whether the start-up failed on a value of the settings file that exists:
// the user's to correct, not a fault of the program folder.
bool FailedOnASetting(const bool* readingSettings) {
  return readingSettings && *readingSettings && FileExists(Files().SettingsFileName);
}

// The program folder's data files come from the build, which writes them
// into the "program" folder of the build folder; the hint names that build
// folder when the program runs from one. A value of the settings file that
// ends the start-up is the user's to correct instead.
void WriteFatal(std::ostream& out, const OrvaneError& e, bool setting) {
  std::string folder = Services().ProgramPath;
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  const std::filesystem::path build = std::filesystem::path(folder).parent_path();
  std::error_code ec;
  const bool inBuild = std::filesystem::is_regular_file(build / "CMakeCache.txt", ec);
  const std::string how = "cmake --build " + (inBuild ? build.string() : "<build folder>");
  out << Files().ExecutableName << ": start-up failed: " << e.Procedure() << ": " << e.Text()
      << "\n";
  if (setting)
    out << "Correct the setting in " << Files().SettingsFileName << " and start again.\n";
  else
    out << "The program folder " << folder << " is incomplete or damaged; rebuild it (" << how
        << ", or scripts/run) and start again.\n";
  out.flush();
}

// Runs steps of the start-up; a failure is shown and whatever the log holds
// reaches the window and the disk log before the caller ends the program.
// readingSettings, when given, is true while the steps read the settings.
template <class Steps>
bool ShowingFailure(Steps&& steps, std::ostream* fatal = nullptr,
                    const bool* readingSettings = nullptr) {
  // The stream first: a start from a terminal says why at once, while the
  // box waits for its OK.
  auto failed = [fatal, readingSettings](const OrvaneError& e) {
    if (fatal) WriteFatal(*fatal, e, FailedOnASetting(readingSettings));
    ShowError(e);
    IOLogFlush();
    return false;
  };
  try {
    steps();
    return true;
  } catch (const OrvaneError& e) {
    return failed(e);
  } catch (const std::exception& e) {
    // A failure of the library itself (memory, the file system).
    return failed(OrvaneError("InitData", e.what()));
  }
}

}  // namespace

bool StartUpProgram(const std::string& executablePath, std::ostream* fatal) {
  bool readingSettings = false;
  return ShowingFailure(
      [&] {
        InitFiles(executablePath);
        readingSettings = true;
        InitINI();
        readingSettings = false;
        InitData();
      },
      fatal, &readingSettings);
}

bool RestartAfterClose() {
  return ShowingFailure([] {
    InitINI();
    InitData();
  });
}

}  // namespace orvane
