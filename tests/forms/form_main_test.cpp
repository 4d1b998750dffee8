/*
 * Drives the real log window through the Qt user interface and compares what it shows with what
 * the log service wrote. Lines pass from IOWriteLog into a waiting buffer, and from there to the
 * window and an open disk log when the timer ticks or IODumpLog is called. Log state and settings
 * are process-wide, so the fixture resets them around each test, and settings read at opening must
 * be set before ShowLogWindow. Message boxes here are real and modal, so a test that expects a
 * dialog queues a timer to close it before making the blocking call.
 */
#include "forms/form_main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <filesystem>

#include "common/error.h"
#include "common/file_dialogs.h"
#include "common/log.h"
#include "common/service_settings.h"
#include "failing_writes.h"
#include "file_text.h"
#include "forms/qt_ui.h"
#include "qt_test_app.h"

namespace orvane {
namespace {

using test::Contents;

class LogWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    // A disk log left open is closed before the state that describes it is replaced.
    IOCloseOUTFile();
    Log() = LogState{};
    Services() = ServiceSettings{};
    // Test name and process number keep runs going on side by side out of each other's files;
    // remove_all clears what an earlier process with the same number may have left.
    folder = std::filesystem::temp_directory_path() /
             ("orvane-forms-" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
              std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Services().UserDataDirectory = folder.string();
  }
  void TearDown() override {
    // The disk log lies in the folder, so it is closed before the folder is removed.
    IOCloseOUTFile();
    Log() = LogState{};
    Services() = ServiceSettings{};
    std::filesystem::remove_all(folder);
  }

  // Needs an open log window, since it goes straight through the pointer.
  QString Text() const { return ui.LogWindow()->TextLog()->toPlainText(); }

  QtUI ui;
  std::filesystem::path folder;
};

TEST_F(LogWindow, OpensWithItsCaptionMenusAndTimer) {
  // The setting is in seconds and the timer in milliseconds: 0.25 becomes 250.
  Services().LogWindowInterval = 0.25f;
  FormMAIN* form = ui.ShowLogWindow();
  EXPECT_EQ(form->windowTitle(), "Log Window");
  EXPECT_EQ(form->TimerLogWindow()->interval(), 250);
  EXPECT_TRUE(form->TimerLogWindow()->isActive());
  QStringList items;
  // The search also finds actions without a name, such as separators, which are skipped.
  for (QAction* a : form->findChildren<QAction*>()) {
    if (!a->objectName().isEmpty()) items << a->objectName();
  }
  for (const char* name : {"menuEditCut", "menuEditCopy", "menuEditPaste", "menuEditSelectAll",
                           "menuEditClearAll", "menuOutputDebugMode", "menuOutputExtendedFormat",
                           "menuOutputSaveToDiskLog", "menuOutputViewDiskLog"}) {
    EXPECT_TRUE(items.contains(name)) << name;
  }
}

// A line wider than the window wraps instead of running past its edge; a
// table row of the log's usual width stays on one line.
TEST_F(LogWindow, ALongLineWrapsAndATableRowDoesNot) {
  FormMAIN* form = ui.ShowLogWindow();
  // The row has 6 + 8 x 8 = 70 characters; the warning below has 34 + 10 x 13 + 2 x 14 = 192.
  std::string table = "ELEM: ";
  for (int c = 0; c < 8; ++c) table += "   .1234";
  std::string warning = "Warning- Sample files not found in";
  for (int i = 0; i < 12; ++i) warning += " SAMPLE" + std::to_string(i) + ".DAT,";
  IOWriteLog(table);
  IOWriteLog(warning);
  IODumpLog();
  // Lets the window finish its layout, on which the line counts depend. A block is one written
  // line, and lineCount tells how many screen lines it takes.
  QApplication::processEvents();
  QTextDocument* doc = form->TextLog()->document();
  EXPECT_EQ(doc->findBlockByNumber(0).layout()->lineCount(), 1);
  EXPECT_GT(doc->findBlockByNumber(1).layout()->lineCount(), 1);
}

TEST_F(LogWindow, DumpLogFontPutsTheCaretAtTheEndInTheLogFont) {
  FormMAIN* form = ui.ShowLogWindow();
  form->AppendLog("first\nsecond\n");
  QTextCursor some = form->TextLog()->textCursor();
  // Leaves a selection in the middle of the text, so that the caret has to be moved and the
  // selection dropped. The text is 6 + 7 = 13 characters long, which is where the caret must end.
  some.setPosition(1);
  some.setPosition(4, QTextCursor::KeepAnchor);
  form->TextLog()->setTextCursor(some);
  // Changed after opening, so the new font can only come from IODumpLogFont.
  Services().LogWindowFontSize = 14;
  Services().LogWindowFontItalic = kTrue;
  form->IODumpLogFont();
  const QTextCursor caret = form->TextLog()->textCursor();
  EXPECT_FALSE(caret.hasSelection());
  EXPECT_EQ(caret.position(), static_cast<int>(form->LogLength()));
  EXPECT_EQ(form->TextLog()->currentCharFormat().font().pointSize(), 14);
  EXPECT_TRUE(form->TextLog()->currentCharFormat().font().italic());
}

TEST_F(LogWindow, TimerTickShowsTheWaitingLines) {
  ui.ShowLogWindow();
  IOWriteLog("first line");
  IOWriteLog("second line");
  // Nothing is shown yet: the timer cannot tick until the event loop runs, which the next line
  // does while it polls.
  EXPECT_EQ(Text(), "");
  QTRY_COMPARE_WITH_TIMEOUT(Text(), QString("first line\nsecond line\n"), 5000);
}

TEST_F(LogWindow, WindowPastItsSizeLosesItsFirstFourThousandCharacters) {
  Services().LogWindowBufferSize = 5000;
  ui.ShowLogWindow();
  // One character over the limit of 5000. The window drops 4000, keeps 1001, and adds "new" with
  // its line end: 1001 + 4 = 1005.
  const QString old = QString(5001, 'o');
  ui.LogAppend(old.toStdString());
  IOWriteLog("new");
  IODumpLog();
  EXPECT_EQ(Text(), old.mid(4000) + "new\n");
  EXPECT_EQ(ui.LogLength(), 1005u);
}

TEST_F(LogWindow, ClosedWindowKeepsNothingButTheServiceKeepsLaterText) {
  ui.ShowLogWindow();
  IOWriteLog("before closing");
  IODumpLog();
  ui.LogWindow()->close();
  EXPECT_FALSE(ui.LogWindowOpen());
  IOWriteLog("while closed");
  IODumpLog();
  // Outside an event loop a deleteLater stays pending, so deferred deletions are carried out here,
  // before another window is opened.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ui.ShowLogWindow();
  EXPECT_EQ(Text(), "while closed\n");
}

TEST_F(LogWindow, MenuChecksFollowTheFlagsAndToggleThem) {
  Log().DebugMode = kTrue;
  FormMAIN* form = ui.ShowLogWindow();
  EXPECT_TRUE(form->menuOutputDebugMode()->isChecked());
  EXPECT_FALSE(form->menuOutputExtendedFormat()->isChecked());
  // Switching debug mode off must leave the verbose mode off as well.
  form->menuOutputDebugMode()->trigger();
  EXPECT_EQ(Log().DebugMode, kFalse);
  EXPECT_EQ(Log().VerboseDebugMode, kFalse);
  form->menuOutputExtendedFormat()->trigger();
  EXPECT_EQ(Log().ExtendedFormat, kTrue);
}

// A disk write that fails closes the disk log; the menu's tick goes with it.
TEST_F(LogWindow, FailedDiskWriteClearsTheSaveToDiskLogTick) {
  FormMAIN* form = ui.ShowLogWindow();
  IOOpenDiskLog((folder / "full.out").string(), false);
  // The tick is brought up to date by this call, so it is needed both after opening the disk log
  // and after the failure.
  form->SyncMenuChecks();
  EXPECT_TRUE(form->menuOutputSaveToDiskLog()->isChecked());
  const test::FailingWrites full;  // every write fails, as on a full disk
  // The failure box is closed as soon as it is up.
  QTimer::singleShot(0, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  IOWriteLog("text");
  IODumpLog();
  form->SyncMenuChecks();
  EXPECT_FALSE(form->menuOutputSaveToDiskLog()->isChecked());
  // The window still receives the line whose disk write failed.
  EXPECT_EQ(Text(), "text\n");
}

TEST_F(LogWindow, TypedKeysReachTheDiskLog) {
  FormMAIN* form = ui.ShowLogWindow();
  const std::filesystem::path disk = folder / "typed.out";
  IOOpenDiskLog(disk.string(), true);
  QTest::keyClicks(form->TextLog(), "ab");
  QTest::keyClick(form->TextLog(), Qt::Key_Return);
  QTest::keyClick(form->TextLog(), Qt::Key_C, Qt::ControlModifier);
  // Return is written as CR LF and Ctrl+C leaves nothing. The file is read while still open, so
  // each key must already have been written out.
  EXPECT_EQ(Contents(disk), "ab\r\n");
}

// The disk log is UTF-8 like the rest of the log: a typed character is its
// UTF-8 bytes whatever its script, not one Latin-1 byte or nothing.
TEST_F(LogWindow, TypedCharactersOfAnyScriptReachTheDiskLogInUtf8) {
  FormMAIN* form = ui.ShowLogWindow();
  const std::filesystem::path disk = folder / "typed-utf8.out";
  IOOpenDiskLog(disk.string(), true);
  // A key press carrying each text as a keyboard or an input method
  // delivers it: e acute (U+00E9), the euro sign (U+20AC), omega (U+03A9)
  // and a character beyond 16 bits, U+1F600, whose one event holds both
  // UTF-16 halves.
  QTest::keyClick(form->TextLog(), Qt::Key_A);
  for (const char32_t code : {U'\u00E9', U'\u20AC', U'\u03A9', U'\U0001F600'}) {
    // The key code says nothing here, so the echo has to come from the event's text.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(&code, 1));
    QApplication::sendEvent(form->TextLog(), &press);
  }
  // A control character such as escape is not echoed.
  QTest::keyClick(form->TextLog(), Qt::Key_Escape);
  QTest::keyClick(form->TextLog(), Qt::Key_Return);
  EXPECT_EQ(Contents(disk), "a\xC3\xA9\xE2\x82\xAC\xCE\xA9\xF0\x9F\x98\x80\r\n");
}

TEST_F(LogWindow, PrintsTheLogToPdf) {
  FormMAIN* form = ui.ShowLogWindow();
  for (int i = 0; i < 200; ++i) IOWriteLog("Standard number " + std::to_string(i));
  IODumpLog();
  const std::filesystem::path all = folder / "all.pdf";
  const std::filesystem::path selection = folder / "selection.pdf";
  for (const auto& [path, selectionOnly] : {std::pair{all, false}, std::pair{selection, true}}) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path.string()));
    if (selectionOnly) {
      // The first ten characters are "Standard 0", so the second file needs only a single page.
      QTextCursor cursor = form->TextLog()->textCursor();
      cursor.setPosition(0);
      cursor.setPosition(10, QTextCursor::KeepAnchor);
      form->TextLog()->setTextCursor(cursor);
    }
    form->PrintTo(&printer, selectionOnly);
  }
  EXPECT_EQ(Contents(all).substr(0, 4), "%PDF");
  EXPECT_EQ(Contents(selection).substr(0, 4), "%PDF");
  // 200 lines fill several pages, ten characters one.
  EXPECT_GT(std::filesystem::file_size(all), std::filesystem::file_size(selection));
}

TEST_F(LogWindow, CancelledFileDialogShowsNothing) {
  ui.ShowLogWindow();
  int boxes = 0;
  // IOGetFileName blocks in the file dialog, so the rejection is queued beforehand and runs from
  // inside it.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
        dialog->reject();
      } else if (w->isVisible() && w->inherits("QMessageBox")) {
        ++boxes;
      }
    }
  });
  std::string path = "kept.out";
  try {
    IOGetFileName(0, "OUT", path);
    FAIL() << "no error";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Kind(), MsgKind::Silent);
    // An error of the silent kind must pass through ShowError without a box; events are then
    // processed so that a late one would be counted too.
    ShowError(e);
  }
  EXPECT_EQ(path, "kept.out");
  QCoreApplication::processEvents();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->inherits("QMessageBox")) ++boxes;
  }
  EXPECT_EQ(boxes, 0);
}

TEST_F(LogWindow, EditMenuCopiesAndClears) {
  FormMAIN* form = ui.ShowLogWindow();
  IOWriteLog("Standard 12 copied");
  IODumpLog();
  QTextCursor cursor = form->TextLog()->textCursor();
  // Positions 0 to 11 cover "Standard 12" and leave out " copied".
  cursor.setPosition(0);
  cursor.setPosition(11, QTextCursor::KeepAnchor);
  form->TextLog()->setTextCursor(cursor);
  form->findChild<QAction*>("menuEditCopy")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "Standard 12");

  IOWriteLog("waiting");
  // Clears the window only; the line written just before it is still waiting in the buffer.
  form->findChild<QAction*>("menuEditClearAll")->trigger();
  EXPECT_EQ(Text(), "");
  IODumpLog();  // text still in the buffer follows at the next flush
  EXPECT_EQ(Text(), "waiting\n");
}

}  // namespace
}  // namespace orvane
