// Orvane: checks a run's calibration against its standards.
#include <QApplication>
#include <iostream>

#include "analysis/update_arrays.h"
#include "common/log.h"
#include "forms/form_main.h"
#include "forms/qt_ui.h"
#include "forms/window_helpers.h"
#include "probedb/probedb_wiring.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Orvane");
  QApplication::setWindowIcon(orvane::ProgramIcon());
  orvane::QtUI ui;

  // The log window comes first, so that the start-up's report and the
  // greeting have somewhere to go. The main window will run the start-up on
  // its first activation; until it exists the program starts here.
  orvane::ProbeDbConnectStartUp();
  orvane::AnalysisConnectStartUp();
  orvane::FormMAIN* log = ui.ShowLogWindow();
  // A fatal start-up error is shown in its box and also written to standard
  // error, where a start from a terminal sees it after the window is gone.
  if (!orvane::StartUpProgram(QCoreApplication::applicationFilePath().toStdString(), &std::cerr))
    return 1;
  log->ApplySettings();
  log->SyncMenuChecks();
  orvane::IODumpLog();
  return app.exec();
}
