// One QApplication for the widget tests, on the offscreen platform unless
// the environment names another.
#pragma once

#include <QApplication>
#include <QtGlobal>

namespace orvane::test {

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "test_forms";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace orvane::test
