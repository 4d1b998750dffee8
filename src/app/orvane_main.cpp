/*
 * Carries out the main window's commands on the caller's OrvaneState and on program-wide state
 * reached through Services(), Startup(), RunState() and Files(). A probe database counts as open
 * while Services().ProbeDataFile is not empty, and OrvaneUpdateForm derives the caption and the
 * mouse events from that. Changing selections or an empirical list takes one path: DataRun(1)
 * reads the run, a callback shows the dialog, DataRun(2) writes back. Opening a run, changing the
 * selections and choosing a standard database set ForceReloadFlag, so that arrays computed under
 * the old conditions are rebuilt before the next plot.
 */
#include "app/orvane_main.h"

#include "analysis/type_results.h"
#include "analysis/update_kfacs.h"
#include "app/emp_dialog.h"
#include "app/plot.h"
#include "common/error.h"
#include "common/file_dialogs.h"
#include "common/log.h"
#include "common/misc_path.h"
#include "common/service_settings.h"
#include "common/ui.h"
#include "physics/empirical.h"
#include "probedb/data_man.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/run_options.h"
#include "probedb/run_tables.h"
#include "probedb/sample_list.h"
#include "probedb/sample_reader.h"
#include "probedb/standard_db.h"
#include "startup/program_files.h"
#include "startup/startup.h"

namespace orvane {

namespace {

constexpr const char* kDatabaseControls[] = {
    "menuFileClose",
    "menuAnalyticalAnalysisOptions",
    "menuAnalyticalEmpiricalMACs",
    "menuAnalyticalEmpiricalAPFs",
    "menuAnalyticalZAFSelections",
    "OptionIntensityOrKraw(0)",
    "OptionIntensityOrKraw(1)",
    "CommandPlotData",
    "ComboElement",
    "CheckUseZeroZeroPoint",
    "CheckUseAverageOfSample",
    "CheckUseUncorrectedIntensities",
    "CheckDisplayBestFit",
    "CheckDisplay11Line",
    "CommandPrint",
    "CommandSaveData",
    "CommandZoomFull",
    "CommandZoomZeroZero",
};

bool DatabaseOpen() { return !Services().ProbeDataFile.empty(); }

// The standard k-factors of the run's last sample row, after a change of
// what they are computed from.
void UpdateLastSampleKfacs(OrvaneState& state) {
  // Rows are numbered from 1, so the count is also the number of the last row. With no rows there
  // is nothing to read, and both samples stay as they are.
  if (SampleList().NumberOfSamples <= 0) return;
  IOWriteLog("Reading Current Sample Data...");
  DataGetMDBSample(SampleList().NumberOfSamples, state.MeasuredSample);
  UpdateAllStdKfacs(*state.Engine, state.CurrentAnalysis, state.MeasuredSample, state.StdSample);
}

}  // namespace

std::span<const char* const> OrvaneDatabaseControls() { return kDatabaseControls; }

MainWindowView OrvaneUpdateForm(OrvaneState& state, Graph& graph) {
  return Trap("OrvaneUpdateForm", [&] {
    MainWindowView view;
    view.DatabaseOpen = DatabaseOpen();
    graph.SetMouseEvents(view.DatabaseOpen);
    if (view.DatabaseOpen) {
      view.Caption = "Orvane [" + Services().ProbeDataFile + "]";
    } else {
      view.Caption = "Orvane Standard Compositions";
      Plot().LabelXPos.clear();
      Plot().LabelYPos.clear();
      state.ComboElement.clear();
      state.ComboIndex = -1;
    }
    return view;
  });
}

bool OrvaneOpen(OrvaneState& state) {
  return Trap("OrvaneOpen", [&] {
    std::string path;
    try {
      IOGetMDBFileName(2, path);
    } catch (const OrvaneError& e) {
      // A cancelled dialog arrives as the silent error and becomes false here. Any other failure
      // goes on to the caller, so false never hides an error.
      if (e.Kind() == MsgKind::Silent) return false;
      throw;
    }
    OrvaneOpenFile(state, path);
    return true;
  });
}

void OrvaneOpenFile(OrvaneState& state, const std::string& path) {
  Trap("OrvaneOpen", [&] {
    // The run-level data come from one committed state of the run and of the
    // standard database.
    const db::ReadScope read;
    InitSample(state.StdSample);
    // The alpha-factor file lies beside the run: a path ending in RUN1.MDB gives one ending in
    // RUN1.AFA.
    Files().AlphaFactorFileName = MiscGetFileNameNoExtension(path) + ".AFA";
    DataOpenOldFile(path);
    DataGetMDBIndex(Services().ProbeDataFile);
    DataStandard(1);
    DataRun(1);
    if (SampleList().NumberOfSamples > 0)
      DataGetMDBSample(SampleList().NumberOfSamples, state.MeasuredSample);
    DataMAN(1, state.MeasuredSample);
    DataMACAPF(1, kEmpMAC);
    DataMACAPF(1, kEmpAPF);
    DataCurrent(1, state.StdSample);
    DataLoadStandards();
    // Arrays built for another run are never reused.
    Startup().ForceReloadFlag = kTrue;
  });
}

void OrvaneClose(OrvaneState& state, Graph& graph) {
  Trap("OrvaneClose", [&] {
    // With no database open the command ends quietly, without a question or an error.
    if (!DatabaseOpen()) return;
    const Answer answer = UI().Ask(
        "OrvaneClose",
        "Are you sure you want to close the current Zelvora file " + Services().ProbeDataFile + "?",
        Buttons::YesNo, MsgKind::Question);
    if (answer != Answer::Yes) Cancelled("OrvaneClose");
    IOCloseOUTFile();
    // A failure here has been shown; the database stays open.
    if (!RestartAfterClose()) Cancelled("OrvaneClose");
    // The log, the graph and the element list are emptied only now, after the restart has
    // succeeded. Answering No or a failed restart leaves them showing the run that is still open.
    UI().LogDeleteFront(UI().LogLength());
    OrvanePlotEmpty(graph);
    state.Conditions.clear();
    state.ComboElement.clear();
    state.ComboIndex = -1;
    state.Points = PlotPoints{};
  });
}

void OrvaneChangeZAF(OrvaneState& state, const std::function<void()>& showDialog) {
  Trap("OrvaneChangeZAF", [&] {
    InitSample(state.StdSample);
    InitSample(state.MeasuredSample);
    // The stored selections replace those in memory, so choices that an earlier failed write left
    // in force do not reach the dialog.
    if (DatabaseOpen()) DataRun(1);
    showDialog();
    UI().Yield();
    // Written back also after Cancel: the same values again.
    if (DatabaseOpen()) {
      try {
        DataRun(2);
      } catch (OrvaneError& e) {
        // The silent error passes unchanged. Other failures get the note appended and keep their
        // own procedure name if they have one. This path skips the rest of the command, which is
        // why the reload flag is also set here.
        if (e.Kind() == MsgKind::Silent) throw;
        // The dialog's choices are in force all the same, and the next
        // plot builds its arrays under them.
        Startup().ForceReloadFlag = kTrue;
        throw OrvaneError(e.Procedure().empty() ? "OrvaneChangeZAF" : e.Procedure(),
                          e.Text() + kSelectionsNotStored, e.Kind());
      }
    }
    TypeZAFSelections();
    // Runs after the dialog, because the k-factors have to be computed under the selections now in
    // force.
    UpdateLastSampleKfacs(state);
    Startup().ForceReloadFlag = kTrue;
  });
}

void OrvaneEmpirical(int16_t listType, const std::function<void()>& showDialog) {
  Trap("ORVANE", [&] {
    // The refusal comes before anything is read or written, so the run and its lists stay
    // untouched.
    if (RunState().CorrectionFlag == 4) {
      const std::string kind = listType == kEmpMAC ? "MAC" : "APF";
      Warn("ORVANE", "Empirical " + kind +
                         " procedures are not applicable when the calibration curve correction "
                         "is selected. To change the matrix correction method, select the ZAF "
                         "Selections item from the Analytical menu in Zelvora.");
    }
    DataRun(1);
    // EmpLoad and the dialog are not told which list they serve, so the type and the list must be
    // in place before both.
    Emp().EmpType = listType;
    DataMACAPF(1, listType);
    EmpLoad();
    showDialog();
    // If showDialog throws, control never gets here and the run keeps its stored options and list.
    DataRun(2);
    DataMACAPF(2, listType);
  });
}

void OrvaneSelectStandardDatabase(OrvaneState& state) {
  Trap("OrvaneSelectStandardDatabase", [&] {
    std::string path;
    IOGetMDBFileName(4, path);
    // The check and the k-factors read one committed state of each file.
    const db::ReadScope read;
    // The check comes before the assignment, so a file that is refused leaves the previous
    // standard database in force.
    FileInfoGetVersion(path, "STANDARD");
    StandardDb().StandardDataFile = path;
    // Set before the k-factors are computed: should that fail, the next comparison still rebuilds
    // its arrays for the new database.
    Startup().ForceReloadFlag = kTrue;
    if (DatabaseOpen())
      UpdateAllStdKfacs(*state.Engine, state.CurrentAnalysis, state.MeasuredSample,
                        state.StdSample);
  });
}

}  // namespace orvane
