// F1 in a window opens its help page through the desktop's opener. The
// opener here is a script on the PATH that records the file it was given.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "common/service_settings.h"
#include "file_text.h"
#include "help_windows.h"
#include "forms/form_emp.h"
#include "forms/form_main.h"
#include "forms/qt_ui.h"
#include "qt_test_app.h"
#include "readable_name.h"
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

TEST_F(HelpKey, F1InTheLogWindowOpensThePageOfItsContextWithTheDesktopOpener) {
  test::WriteFile(folder / "ZELVORAHLP.INI", "[Orvane]\nFormMAIN=1\n");
  QtUI ui;
  FormMAIN* log = ui.ShowLogWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(log));
  QTest::keyClick(log->TextLog(), Qt::Key_F1);
  EXPECT_EQ(Opened(), (folder / "help" / "context-1.html").string() + "\n");
}

// The program shows the log window before its start-up has found the
// program folder; F1 there afterwards opens the page the folder's
// help-context file gives it.
TEST_F(HelpKey, TheLogWindowShownBeforeTheStartUpOpensThePageOfTheProgramFolder) {
  test::WriteFile(folder / "ZELVORAHLP.INI", "[Orvane]\nFormMAIN=1\n");
  Services().ProgramPath.clear();
  QtUI ui;
  FormMAIN* log = ui.ShowLogWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(log));
  Services().ProgramPath = temp.Folder();
  QTest::keyClick(log->TextLog(), Qt::Key_F1);
  EXPECT_EQ(Opened(), (folder / "help" / "context-1.html").string() + "\n");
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

// F1 in each window opens its page among the program folder's own.
class WindowHelpKey : public HelpKey, public ::testing::WithParamInterface<test::HelpWindowCase> {
};

TEST_P(WindowHelpKey, F1OpensTheWindowsOwnPage) {
  const std::map<std::string, std::string> pages = {
      {"LogWindow", "context-1.html"},       {"About", "context-3.html"},
      {"AnalysisOptions", "context-4.html"}, {"MatrixCorrectionMethods", "context-5.html"},
      {"ModelSelections", "context-5.html"}, {"MACTables", "context-5.html"},
      {"EmpiricalMACs", "context-6.html"},   {"EmpiricalAPFs", "context-6.html"},
      {"VirtualStandards", "context-7.html"}, {"Status", "context-8.html"},
      {"AnalysisStatus", "context-8.html"},
  };
  const fs::path program = ORVANE_PROGRAM_DIR;
  Services().ProgramPath = program.string() + "/";
  Services().ProgramName = "Orvane";
  QtUI ui;
  const test::HelpWindow window = GetParam().make();
  window.form->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.form.get()));
  QTest::keyClick(window.form.get(), Qt::Key_F1);
  ASSERT_EQ(pages.count(GetParam().name), 1u) << "a page for every window";
  EXPECT_EQ(Opened(), (program / "help" / pages.at(GetParam().name)).string() + "\n");
  EmpInit(Emp());
  EmpDialog() = EmpDialogState{};
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowHelpKey, ::testing::ValuesIn(test::DialogHelpWindows()),
                         test::NameBy([](const test::HelpWindowCase& c) { return c.name; }));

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
