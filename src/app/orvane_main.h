// The main window's commands: opening and closing a probe database, the
// correction selections, the empirical MAC and APF lists and the choice of
// standard database, and which of the window's commands a state allows.
// The window binds its controls and dialogs to these; each command throws
// OrvaneError titled with the procedure that failed, a cancelled dialog
// the silent one.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "app/graph.h"
#include "app/orvane.h"

namespace orvane {

// What OrvaneUpdateForm gives the window: whether the commands that need a
// probe database are enabled ("&Open" the reverse) and the caption.
struct MainWindowView {
  bool DatabaseOpen = false;
  std::string Caption;
};

// The window's controls that work only while a probe database is open, by
// control name; "&Open" ("menuFileOpen") is enabled exactly when they are
// not. Every other command is always enabled.
std::span<const char* const> OrvaneDatabaseControls();
inline constexpr const char* kOpenControl = "menuFileOpen";

// The window's state for the probe database in force: the caption
// "Orvane [" path "]" or "Orvane Standard Compositions", the graph's press
// and move events on or off; without a database the cursor read-out and
// the element-condition list are emptied.
MainWindowView OrvaneUpdateForm(OrvaneState& state, Graph& graph);

// "&Open": asks for an existing probe database and reads its run-level
// data (OrvaneOpenFile); false when the dialog was cancelled.
bool OrvaneOpen(OrvaneState& state);
// Reads the run-level data of the probe database at path: its sample list
// and standards, run options and correction selections, the last sample
// row, its MAN assignments, the empirical lists, the current-condition
// table and the run standards' names. The alpha-factor file is the run's
// path with the extension ".AFA".
void OrvaneOpenFile(OrvaneState& state, const std::string& path);

// "&Close": after the question, closes the disk log's output file, reads
// the settings and defaults again (so the run options, selections and
// standard database return to their start-up values), and empties the
// log window, the graph, the fit read-out and the element-condition list;
// the window then shows its state without a database (OrvaneUpdateForm).
// No closes nothing and throws the silent error.
void OrvaneClose(OrvaneState& state, Graph& graph);

// "&ZAF Selections": the run's stored selections, the method dialog
// (showDialog, which throws when it cannot be loaded), the selections
// written back to the run (also after Cancel), listed in the log, and the
// standard k-factors of the last sample row again. A run that cannot be
// written (read-only, locked) keeps its stored selections while the ones
// chosen stay in force in memory, as the analysis options do, until the
// run's selections are read again: the failure says so
// (kSelectionsNotStored) and the next plot rebuilds its arrays.
inline constexpr const char* kSelectionsNotStored =
    "\n\nThe new selections were not stored in the run: they hold for this session only, "
    "until the run's stored selections are read again (by \"ZAF Selections\", \"Empirical "
    "MACs\", \"Empirical APFs\" or opening the run).";
void OrvaneChangeZAF(OrvaneState& state, const std::function<void()>& showDialog);

// "Empirical &MACs" (listType 1) and "Empirical &APFs" (2): refused under
// the calibration curve; otherwise the run's list is loaded into the
// dialog (EmpLoad), the dialog shown (showDialog) and the run options and
// the list are written back, after Cancel unchanged.
void OrvaneEmpirical(int16_t listType, const std::function<void()>& showDialog);

// "Select Standard Database": asks for an existing standard database,
// checks its kind and version and makes it the standard database; with a
// probe database open the standard k-factors follow it. The next
// comparison rebuilds the standard arrays.
void OrvaneSelectStandardDatabase(OrvaneState& state);

}  // namespace orvane
