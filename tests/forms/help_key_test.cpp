// F1 in a window opens its help page through the desktop's opener. The
// opener here is a script on the PATH that records the file it was given.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "common/service_settings.h"
#include "file_text.h"
#include "forms/form_emp.h"
#include "forms/form_main.h"
#include "forms/qt_ui.h"
#include "qt_test_app.h"
#include "temp_folder.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

class HelpKey : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    fs::create_directories(folder / "help");
    fs::create_directories(folder / "bin");
    test::WriteFile(folder / "help" / "index.html", "<html></html>");
    test::WriteFile(folder / "help" / "context-1.html", "<html></html>");
    const fs::path opener = folder / "bin" / kDesktopOpener;
    test::WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + Record().string() +
                                ".part\"\nmv \"" + Record().string() + ".part\" \"" +
                                Record().string() + "\"\n");
    fs::permissions(opener, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    oldPath = path ? path : "";
    ::setenv("PATH", ((folder / "bin").string() + ":" + oldPath).c_str(), 1);
    Services() = ServiceSettings{};
    Services().ProgramPath = temp.Folder();
  }
  void TearDown() override {
    ::setenv("PATH", oldPath.c_str(), 1);
    Services() = ServiceSettings{};
  }
  fs::path Record() const { return folder / "opened.txt"; }
  // What the opener was given, once it has run.
  std::string Opened() const {
    QElapsedTimer clock;
    clock.start();
    while (!fs::exists(Record()) && clock.elapsed() < 10000) QTest::qWait(20);
    return test::Contents(Record());
  }

  test::TempFolder temp;
  const fs::path folder{temp.Folder()};
  std::string oldPath;
};

TEST_F(HelpKey, F1InTheLogWindowOpensTheContentsPageWithTheDesktopOpener) {
  QtUI ui;
  FormMAIN* log = ui.ShowLogWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(log));
  QTest::keyClick(log->TextLog(), Qt::Key_F1);
  EXPECT_EQ(Opened(), (folder / "help" / "index.html").string() + "\n");
}

// The empirical-list dialog takes the context of the list it edits.
TEST_F(HelpKey, F1InTheEmpiricalDialogOpensThePageOfItsList) {
  test::WriteFile(folder / "ZELVORAHLP.INI", "[Orvane]\nFormMAIN=1\nFormEMPMAC=6\nFormEMPAPF=6\n");
  test::WriteFile(folder / "help" / "context-6.html", "<html></html>");
  Services().ProgramName = "Orvane";
  EmpDialog() = EmpDialogState{};
  EmpDialog().HelpContextKey = "FormEMPAPF";
  QtUI ui;
  Flag a = kFalse, b = kFalse, c = kFalse, d = kFalse;
  FormEMP form(EmpSaveFlags{a, b, c, d});
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_F1);
  EXPECT_EQ(Opened(), (folder / "help" / "context-6.html").string() + "\n");
  EmpDialog() = EmpDialogState{};
}

// An opener that runs on (a browser it started stays open) when the
// program ends is neither waited for nor killed: it finishes on its own.
TEST_F(HelpKey, AnOpenerStillRunningWhenTheProgramEndsIsLeftToFinish) {
  const fs::path finished = folder / "finished.txt";
  test::WriteFile(folder / "bin" / kDesktopOpener,
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + Record().string() + ".part\"\nmv \"" +
                      Record().string() + ".part\" \"" + Record().string() + "\"\nsleep 1\n" +
                      "touch \"" + finished.string() + "\"\n");
  {
    QtUI ui;
    std::string error;
    ASSERT_TRUE(ui.OpenInBrowser((folder / "help" / "index.html").string(), error)) << error;
    EXPECT_EQ(Opened(), (folder / "help" / "index.html").string() + "\n");
    EXPECT_FALSE(fs::exists(finished));
  }
  QElapsedTimer clock;
  clock.start();
  while (!fs::exists(finished) && clock.elapsed() < 10000) QTest::qWait(20);
  EXPECT_TRUE(fs::exists(finished)) << "the opener was stopped with its program";
}

TEST_F(HelpKey, AMissingOpenerIsReportedWithThePackageThatBringsIt) {
  ::setenv("PATH", (folder / "empty").string().c_str(), 1);
  QtUI ui;
  std::string error;
  EXPECT_FALSE(ui.OpenInBrowser((folder / "help" / "index.html").string(), error));
  EXPECT_NE(error.find("the desktop opener xdg-open could not be started"), std::string::npos)
      << error;
  EXPECT_NE(error.find("xdg-utils"), std::string::npos) << error;
}

}  // namespace
}  // namespace orvane
