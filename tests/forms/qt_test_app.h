// One QApplication for the widget tests, on the offscreen platform unless
// the environment names another, and without the machine's printers.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QtGlobal>

namespace orvane::test {

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "test_forms";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The print tests print to PDF files and to queues of their own
    // (SetPrintQueue): the printers of the machine's print service, a
    // default one above all, would answer the print dialogs in their
    // place. A socket where no server listens hides them.
    qputenv("CUPS_SERVER", "/nonexistent/orvane-tests/cups.sock");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Keeps the windows up for ORVANE_LINGER_MS milliseconds (nothing when it
// is not set), so that a test's window can be looked at on a real display.
inline void Linger() {
  const int ms = qEnvironmentVariableIntValue("ORVANE_LINGER_MS");
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
}

}  // namespace orvane::test
