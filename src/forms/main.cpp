// Orvane: checks a run's calibration against its standards.
#include <QApplication>
#include <QFileInfo>

#include "common/log.h"
#include "common/numtext.h"
#include "common/service_settings.h"
#include "forms/form_main.h"
#include "forms/qt_ui.h"
#include "forms/window_helpers.h"

namespace {

// The start-up steps the log window needs. The start-up sequence
// (InitFiles, InitINI, InitData) takes them over when it is in place: the
// program's name and folder, the settings of the shared services, and the
// greeting, which InitData writes once per run.
void StartUp() {
  using namespace orvane;
  ServiceSettings& services = Services();
  const QFileInfo executable(QCoreApplication::applicationFilePath());
  QString name = executable.completeBaseName().toLower();
  if (!name.isEmpty()) name[0] = name[0].toUpper();
  services.ProgramName = name.toStdString();
  services.ProgramPath = executable.absolutePath().toStdString() + "/";
  services.UserDataDirectory = services.ProgramPath + "UserData";

  IOWriteLog("Welcome to " + services.ProgramName +
             ", Zelvora NT/2000 (32 bit, Meridal Edition) v. " +
             NumText(services.ProgramVersionNumber));
  IOWriteLog("");
  IOWriteLog("");
  IOWriteLog("Press the F1 key in any window for context sensitive help");
  IOWriteLog("");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Orvane");
  QApplication::setWindowIcon(orvane::ProgramIcon());
  orvane::QtUI ui;
  StartUp();
  ui.ShowLogWindow();
  orvane::IODumpLog();
  return app.exec();
}
