// The start-up sequence: InitFiles (program identity, file names, the user
// data folder), InitINI (the settings file), InitData (defaults, data-file
// check, configuration files), in this fixed order. Any failure ends the
// program; closing a probe database runs InitINI and InitData again, and a
// failure there abandons the close with the previous settings in force.
#pragma once

#include <iosfwd>
#include <string>

#include "common/constants.h"
#include "common/one_based.h"

namespace orvane {

// Working state the start-up resets.
struct StartupState {
  float MinSpecifiedStdPercent = 0.1f;  // weight percent
  // The next analysis reloads the standard arrays and the alpha-factor cache.
  Flag ForceReloadFlag = kTrue;
  Flag UpdateAlphaFactorsFlag = kTrue;
  Flag GreetingWritten = kFalse;  // the greeting is written once per run
};
StartupState& Startup();

// The resets of state that the layers above own (the run's sample and
// standard lists, the standard database index, the open-file names, the
// run options and correction selections), called by InitData at their
// place in the sequence. The application installs them; unset ones are
// skipped.
struct InitDataHooks {
  void (*resetRunLists)() = nullptr;    // sample list, run standards, index, file names
  void (*resetRunOptions)() = nullptr;  // correction selections and run options
  // The MAN drift arrays of the analysis (counts, date-times and sets of
  // every MAN standard and channel), emptied with the run lists.
  void (*resetMANDrift)() = nullptr;
};
void SetInitDataHooks(const InitDataHooks& hooks);
// The hooks installed, so that a layer can add its own to the others.
const InitDataHooks& GetInitDataHooks();

// Resets the working state, fills the symbol and format tables, checks the
// required data files, reads CRYSTALS.DAT, ELEMENTS.DAT, MOTORS.DAT,
// SCALERS.DAT, CHARGES.DAT and DETECTORS.DAT (writing the default CHARGES.DAT
// and DETECTORS.DAT when missing), the peak-calibration files, checks the
// Faraday cup's stage position, opens the debug log in debug mode and writes
// the greeting once. Throws at the first failure.
void InitData();

// The first start: InitFiles, InitINI and InitData. A failure is shown, the
// log buffer is flushed to the window and the disk log, and false tells the
// caller to end the program. When fatal is given, a failure is also written
// to it with a hint, so that a start from a terminal says why the program
// ended: to correct the setting when a value of the settings file ended it,
// else to rebuild the program folder.
bool StartUpProgram(const std::string& executablePath, std::ostream* fatal = nullptr);

// The real-time readings the family's acquisition programs keep per
// spectrometer, and four further values and flags. Nothing in this program
// reads them; InitRealTime resets them.
struct RealTimeState {
  Array1<float, MAXSPEC> RealTimeSpecReadings1;
  Array1<float, MAXSPEC> RealTimeSpecReadings2;
  Array1<Flag, MAXSPEC> RealTimeSpecFlags;
  Array1<float, 4> RealTimeValues;
  Array1<Flag, 4> RealTimeFlags;
};
RealTimeState& RealTime();

// Sets both readings of every spectrometer 1..MAXSPEC to 0 and its flag to
// True, the four values to 0 and the four flags to True, False, True, False.
void InitRealTime();

// After a probe database is closed: InitINI and InitData again. A failure is
// shown and false returned; a failed InitINI leaves the settings as they
// were.
bool RestartAfterClose();

}  // namespace orvane
