// Orvane: checks a run's calibration against its standards.
//   orvane [RUN.MDB]
// opens the probe database given, once the program has started.
#include <QApplication>
#include <cstring>
#include <iostream>

#include "analysis/update_arrays.h"
#include "common/heap.h"
#include "forms/display_check.h"
#include "forms/form_main.h"
#include "forms/form_orvane.h"
#include "forms/numeric_locale.h"
#include "forms/qt_ui.h"
#include "forms/window_helpers.h"
#include "probedb/probedb_wiring.h"

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << "Usage: orvane [RUN.MDB]\n"
                 "Checks a run's calibration against its standards: opens the probe database\n"
                 "given (or none: File, Open opens one), lists the element conditions\n"
                 "measured on its standards and plots each condition's standards, known weight\n"
                 "percent against corrected intensity, with a least-squares fit and a 1:1 line.\n"
                 "Everything it reads lives in the folder of the executable. It needs a\n"
                 "graphical display (an X11 or Wayland session, or xvfb-run).\n";
    return 0;
  }
  orvane::KeepFreedMemory();
  // Without a display Qt would abort in the constructor; say so in one line.
  orvane::DisplayGuard display("orvane", argc, argv);
  if (!display.Available()) return 1;
  QApplication app(argc, argv);
  display.Release();
  // The application object has just adopted the environment's locale.
  orvane::KeepNumbersInTheCLocale();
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
