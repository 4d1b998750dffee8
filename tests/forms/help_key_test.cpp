// F1 in a window opens its help page through the desktop's opener, when
// the desktop has a program for HTML pages. The opener here is a script on
// the PATH that records the file it was given.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "common/service_settings.h"
#include "file_text.h"
#include "help_windows.h"
#include "forms/form_emp.h"
#include "forms/form_main.h"
#include "forms/qt_ui.h"
#include "qt_test_app.h"
#include "readable_name.h"
#include "stand_in_desktop.h"
#include "temp_folder.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

class HelpKey : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    fs::create_directories(folder / "help");
    test::WriteFile(folder / "help" / "index.html", "<html></html>");
    test::WriteFile(folder / "help" / "context-1.html", "<html></html>");
    desktop.emplace(folder);
    desktop->Program(kDesktopOpener);
    desktop->Program("stand-in-browser");
    desktop->Entry("stand-in-browser.desktop", "stand-in-browser %u");
    desktop->HtmlProgram("stand-in-browser.desktop");
    Services() = ServiceSettings{};
    Services().ProgramPath = temp.Folder();
  }
  void TearDown() override {
    desktop.reset();
    Services() = ServiceSettings{};
  }
  fs::path Record() const { return desktop->Record(kDesktopOpener); }
  // What the opener was given, once it has run.
  std::string Opened() const { return desktop->Given(kDesktopOpener); }

  test::TempFolder temp;
  const fs::path folder{temp.Folder()};
  std::optional<test::StandInDesktop> desktop;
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

// What the desktop offers for HTML pages, and what the help does with it:
// the opener is started only when the desktop names a program for them
// whose entry is installed and whose program is on the PATH; a browser the
// BROWSER variable names is started itself. Otherwise nothing is started
// and the reason is one line.
struct DesktopCase {
  const char* what;
  const char* htmlProgram;   // xdg-mime's answer
  const char* entryPath;     // "" for no entry
  const char* entryExec;
  const char* browser;       // the BROWSER variable, "" unset
  const char* started;       // the program given the page, "" for none
  const char* arguments;     // what it was given before the page
  const char* reason;        // a part of the reason when nothing started
};
void PrintTo(const DesktopCase& c, std::ostream* os) { *os << c.what; }

const DesktopCase kDesktops[] = {
    {"no program for HTML pages", "", "", "", "", "", "",
     "no program is set to show HTML pages (no web browser is installed); help needs a web "
     "browser"},
    {"the named entry not installed", "gone.desktop", "", "", "", "", "",
     "the program set to show HTML pages, gone.desktop, is not installed"},
    {"the entry's program not installed", "gone-browser.desktop", "gone-browser.desktop",
     "gone-browser %u", "", "", "", "runs gone-browser, which is not installed"},
    {"an installed browser", "stand-in-browser.desktop", "stand-in-browser.desktop",
     "stand-in-browser %u", "", "xdg-open", "", ""},
    {"an installed browser's entry in a subfolder", "stand-in-browser.desktop",
     "vendor/stand-in-browser.desktop", "\"stand-in-browser\" --new %u", "", "xdg-open", "", ""},
    {"BROWSER naming an installed browser after a missing one", "", "", "",
     "gone-browser:stand-in-browser --new-window %s", "stand-in-browser", "--new-window\n", ""},
    {"BROWSER naming no installed browser", "stand-in-browser.desktop",
     "stand-in-browser.desktop", "stand-in-browser %u", "gone-browser", "", "",
     "no browser the BROWSER environment variable names (gone-browser) is installed"},
};

class HelpDesktop : public HelpKey, public ::testing::WithParamInterface<DesktopCase> {};

TEST_P(HelpDesktop, StartsAProgramOnlyWhenOneCanShowThePage) {
  const DesktopCase& c = GetParam();
  const fs::path applications = folder / "share" / "applications";
  fs::remove_all(applications);
  fs::create_directories(applications);
  desktop->HtmlProgram(c.htmlProgram);
  if (*c.entryPath) desktop->Entry(c.entryPath, c.entryExec);
  if (*c.browser) ::setenv("BROWSER", c.browser, 1);
  QtUI ui;
  const std::string page = (folder / "help" / "index.html").string();
  std::string error;
  const bool opened = ui.OpenInBrowser(page, error);
  EXPECT_EQ(opened, *c.started != '\0') << error;
  if (*c.started) {
    EXPECT_EQ(desktop->Given(c.started), c.arguments + page + "\n");
  } else {
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  }
  for (const char* program : {kDesktopOpener, "stand-in-browser"}) {
    if (program != std::string(c.started)) {
      EXPECT_FALSE(desktop->Ran(program)) << program;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HelpDesktop, ::testing::ValuesIn(kDesktops),
                         test::NameBy([](const DesktopCase& c) { return c.what; }));

// The program of an entry is the Exec key of its [Desktop Entry] group: an
// entry that names none there runs nothing, though one of its actions
// names an installed browser, and nothing is started.
TEST_F(HelpKey, OnlyTheDesktopEntryGroupNamesTheEntrysProgram) {
  test::WriteFile(folder / "share" / "applications" / "stand-in-browser.desktop",
                  "[Desktop Entry]\nType=Application\nName=Stand-in\nMimeType=text/html;\n"
                  "Actions=new-window;\n\n[Desktop Action new-window]\nName=New Window\n"
                  "Exec=stand-in-browser --new-window %u\n");
  QtUI ui;
  std::string error;
  EXPECT_FALSE(ui.OpenInBrowser((folder / "help" / "index.html").string(), error));
  EXPECT_NE(error.find("stand-in-browser.desktop) runs nothing, which is not installed"),
            std::string::npos)
      << error;
  EXPECT_FALSE(desktop->Ran(kDesktopOpener));
}

}  // namespace
}  // namespace orvane
