// Orvane: checks a run's calibration against its standards.
//   orvane [RUN.MDB]
// opens the probe database given, once the program has started.
#include <QApplication>

#include "analysis/update_arrays.h"
#include "forms/form_main.h"
#include "forms/form_orvane.h"
#include "forms/qt_ui.h"
#include "forms/window_helpers.h"
#include "probedb/probedb_wiring.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Orvane");
  QApplication::setWindowIcon(orvane::ProgramIcon());
  // The main window ends the program; the log window may stay open longer.
  QApplication::setQuitOnLastWindowClosed(false);
  orvane::QtUI ui;

  orvane::ProbeDbConnectStartUp();
  orvane::AnalysisConnectStartUp();
  // The log window comes first, so that the start-up's report and the
  // greeting have somewhere to go; the main window runs the start-up when
  // it is first shown.
  ui.ShowLogWindow();
  const QStringList args = QApplication::arguments();
  orvane::FormORVANE form(ui, QCoreApplication::applicationFilePath().toStdString(),
                          args.size() > 1 ? args[1].toStdString() : std::string());
  form.show();
  form.raise();
  form.activateWindow();
  return app.exec();
}
