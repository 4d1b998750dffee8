/*
 * Runs the disk log against a user interface that records instead of showing: text enters through
 * IOWriteLog or IOSendLog, IODumpLog passes the queued blocks to the window text (ui.log) and to
 * the file, and the tests compare the two. The window keeps plain line feeds, the file carriage
 * return and line feed. SaveToDiskLog tells whether the file is open, while DiskLogFileName
 * outlives a close. Answers for dialogs are queued in ui.files and ui.answers before the call that
 * asks. The parameterized tests at the end meet names that are no regular file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/error.h"
#include "common/log.h"
#include "common/service_settings.h"
#include "expect_error.h"
#include "failing_writes.h"
#include "file_kinds.h"
#include "log_fixture.h"
#include "readable_name.h"
#include "temp_folder.h"

namespace orvane {
namespace {

using DiskLog = test::LogFixture;
using test::Contents;
using test::WriteFile;

// A flush that kept its buffer would show here as a repeated "one\r\ntwo\r\n", and a long block
// that overtook the queue would change the order.
TEST_F(DiskLog, ReceivesEachFlushedBlockOnceWithCarriageReturns) {
  const std::string path = Path("run.out");
  IOOpenDiskLog(path, true);
  IOWriteLog("one");
  IOWriteLog("two");
  IODumpLog();
  IODumpLog();                        // nothing new: nothing written
  IOWriteLog(std::string(600, 'z'));  // flushed at once
  IOWriteLog("three");
  IODumpLog();
  EXPECT_EQ(Contents(path), "one\r\ntwo\r\n" + std::string(600, 'z') + "\r\nthree\r\n");
  EXPECT_EQ(ui.log, "one\ntwo\n" + std::string(600, 'z') + "\nthree\n");
}

TEST_F(DiskLog, TypedCharactersAreEchoedWithALineFeedAfterEnter) {
  const std::string path = Path("typed.out");
  IOOpenDiskLog(path, true);
  IOSendLog('a');
  IOSendLog('b');
  // Enter arrives as the single code 13 and becomes two bytes in the file. IODumpLog is not
  // called: typed characters reach the file without a flush.
  IOSendLog(13);
  EXPECT_EQ(Contents(path), "ab\r\n");
}

// Each code point in UTF-8, one to four bytes; a UTF-16 half or a value
// beyond U+10FFFF is no character and writes nothing.
TEST_F(DiskLog, TypedCharactersAreWrittenInUtf8) {
  const std::string path = Path("typed-utf8.out");
  IOOpenDiskLog(path, true);
  // U+00E9 has the bits 00011 101001, which give the two bytes C3 A9; U+20AC takes three bytes and
  // U+1F600 four. The last two values add nothing, so the expected text ends with F0 9F 98 80.
  for (const char32_t code : {U'\u00E9', U'\u00FF', U'\u0100', U'\u20AC', U'\U0001F600',
                              char32_t{0xD800}, char32_t{0x110000}})
    IOSendLog(code);
  EXPECT_EQ(Contents(path), "\xC3\xA9\xC3\xBF\xC4\x80\xE2\x82\xAC\xF0\x9F\x98\x80");
  // The edges of the encoded lengths: U+07FF is the last code point in two bytes, U+0800 the first
  // in three, and U+10FFFF the last one there is.
  EXPECT_EQ(Utf8Of(U'\u07FF'), "\xDF\xBF");
  EXPECT_EQ(Utf8Of(U'\u0800'), "\xE0\xA0\x80");
  EXPECT_EQ(Utf8Of(U'\U0010FFFF'), "\xF4\x8F\xBF\xBF");
}

TEST_F(DiskLog, NothingIsWrittenWhileItIsClosed) {
  const std::string path = Path("closed.out");
  IOOpenDiskLog(path, true);
  IOCloseOUTFile();
  EXPECT_EQ(Log().SaveToDiskLog, kFalse);
  // The name is kept after the close because IOViewLog can still show a closed log by it.
  EXPECT_EQ(Log().DiskLogFileName, path);
  IOWriteLog("not in the file");
  IODumpLog();
  IOSendLog('x');
  EXPECT_EQ(Contents(path), "");
}

// A disk log that accepts the open and fails every write (a full disk):
// the failure is shown once, the disk log is closed and the window keeps
// the text once.
TEST_F(DiskLog, FailingWriteIsReportedOnceAndTheTextIsNeverDuplicated) {
  const std::string path = Path("full.out");
  IOOpenDiskLog(path, false);
  // Set up after the open, so that the open succeeds and the failure falls on the first flush.
  const test::FailingWrites full;
  IOWriteLog("first");
  IODumpLog();
  // ASSERT, not EXPECT: the next lines index boxes[0], which must exist.
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "IODumpLog");
  EXPECT_EQ(ui.boxes[0].text, "Unable to write to the disk log " + path +
                                  " (File too large); the disk log is closed");
  EXPECT_EQ(Log().SaveToDiskLog, kFalse);

  // With the disk log closed by the failure, later text goes to the window alone and has no write
  // left to fail, so the count of boxes stays at one. Had the failed flush kept its text, the
  // window would show "first" twice.
  IOWriteLog("second");
  IODumpLog();
  IOSendLog('k');
  EXPECT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.log, "first\nsecond\n");
}

// While the failure box is up the event loop still runs the log timer and
// other writers; the flush must not start again inside itself.
TEST_F(DiskLog, FlushIsNotReenteredWhileItShowsTheFailure) {
  // Stands in for the event loop: the nested write and flush run inside MsgBox, while the outer
  // IODumpLog is still waiting for it to return. Constructing the object is enough for the log
  // calls to reach it in place of the fixture's ui.
  struct TickingUI : test::RecordingUI {
    void MsgBox(const std::string& title, const std::string& text, MsgKind kind) override {
      RecordingUI::MsgBox(title, text, kind);
      IOWriteLog("during the box");
      IODumpLog();
    }
  } ticking;
  IOOpenDiskLog(Path("full.out"), false);
  const test::FailingWrites full;
  IOWriteLog("first");
  IODumpLog();
  EXPECT_EQ(ticking.boxes.size(), 1u);
  // The nested flush returned without doing anything, so "during the box" is still queued and not
  // lost; the next IODumpLog delivers it.
  EXPECT_EQ(ticking.log, "first\n");
  IODumpLog();
  EXPECT_EQ(ticking.log, "first\nduring the box\n");
  EXPECT_EQ(ticking.boxes.size(), 1u);
}

TEST_F(DiskLog, OpeningAMissingFolderFailsTitledWithTheCaller) {
  try {
    // The third argument names the caller, and the error carries it as its procedure, so the user
    // sees which step failed.
    IOOpenDiskLog(Path("no/such/folder/x.out"), true, "InitData");
    FAIL() << "no error";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "InitData");
    EXPECT_EQ(Log().SaveToDiskLog, kFalse);
  }
}

// "&Save To Disk Log" on an existing file: Yes replaces it, No appends,
// Cancel leaves the disk log as it was.
TEST_F(DiskLog, ExistingFileIsReplacedAfterYesAndAppendedAfterNo) {
  struct Case {
    Answer answer;
    std::string expected;
  };
  const Case cases[] = {{Answer::Yes, "new\r\n"}, {Answer::No, "old\r\nnew\r\n"}};
  for (const Case& c : cases) {
    const std::string path = Path("existing.out");
    // Written again on each pass; otherwise the No case would append to the "new" left by the Yes
    // case and not to "old".
    WriteFile(path, "old\r\n");
    ui.files.push_back(path);
    ui.answers.push_back(c.answer);
    IOOpenOUTFile();
    EXPECT_EQ(Log().SaveToDiskLog, kTrue);
    EXPECT_EQ(Log().DiskLogFileName, path);
    IOWriteLog("new");
    IODumpLog();
    EXPECT_EQ(Contents(path), c.expected);
    // Ends the pass with the disk log closed, so that the next one starts from the same state and
    // can rewrite the file.
    IOCloseOUTFile();
  }
  ASSERT_EQ(ui.questions.size(), 2u);
  EXPECT_EQ(ui.questions[0].title, "IOOpenOUTFile");
  EXPECT_EQ(ui.questions[0].kind, MsgKind::Question);
  EXPECT_EQ(ui.questionButtons[0], Buttons::YesNoCancel);
  EXPECT_EQ(ui.questions[0].text, "Output File: \n" + Path("existing.out") +
                                      "\n already exists, are you sure you want to overwrite it "
                                      "(click No to append)?");
  // No is the default button because appending keeps the old text, so an answer given without
  // reading destroys nothing.
  EXPECT_EQ(ui.defaultButtons[0], Answer::No);
}

TEST_F(DiskLog, CancelOnTheOverwriteQuestionLeavesTheDiskLogAsItWas) {
  const std::string path = Path("existing.out");
  WriteFile(path, "old\r\n");
  // A name other than the chosen one, so that the test notices if IOOpenOUTFile stores the new
  // name before the question is answered.
  Log().DiskLogFileName = Path("earlier.out");
  ui.files.push_back(path);
  ui.answers.push_back(Answer::Cancel);
  try {
    IOOpenOUTFile();
    FAIL() << "no error";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Kind(), MsgKind::Silent);
  }
  EXPECT_EQ(Log().SaveToDiskLog, kFalse);
  EXPECT_EQ(Log().DiskLogFileName, Path("earlier.out"));
  EXPECT_EQ(Contents(path), "old\r\n");
}

TEST_F(DiskLog, NewFileIsCreatedWithoutAQuestion) {
  const std::string path = Path("fresh.out");
  ui.files.push_back(path);
  IOOpenOUTFile();
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_TRUE(std::filesystem::exists(path));
  ASSERT_EQ(ui.fileRequests.size(), 1u);
  EXPECT_EQ(ui.fileRequests[0].title, "Open File To Output Probe Data To");
  EXPECT_EQ(ui.fileRequests[0].fileName, "untitled.out");
  // The dialog must not ask about overwriting, as IOOpenOUTFile asks its own question, which also
  // offers to append.
  EXPECT_FALSE(ui.fileRequests[0].overwritePrompt);
}

TEST_F(DiskLog, CancelledDialogShowsNothing) {
  try {
    // Nothing is queued in ui.files, which the recording dialog treats as Cancel. ShowError then
    // has to drop the silent error without a box.
    IOOpenOUTFile();
    FAIL() << "no error";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Kind(), MsgKind::Silent);
    ShowError(e);
  }
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(Log().SaveToDiskLog, kFalse);
}

TEST_F(DiskLog, ViewingWithoutADiskLogIsRefused) {
  try {
    // Neither an open log nor a name is set. A name alone would be enough, as
    // ClosedDiskLogCanStillBeViewed shows.
    IOViewLog();
    FAIL() << "no error";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "IOViewLog");
    EXPECT_EQ(e.Text(), "There is no current disk log file");
    EXPECT_EQ(e.Kind(), MsgKind::Warning);
  }
  EXPECT_TRUE(ui.started.empty());
}

TEST_F(DiskLog, ViewerGetsACopyAsItsOneArgumentAndTheLogStaysOpen) {
  const std::string path = Path("view.out");
  IOOpenDiskLog(path, true);
  IOWriteLog("before");
  IODumpLog();
  IOViewLog();
  const std::string copy = Services().UserDataDirectory + "/temp.out";
  ASSERT_EQ(ui.started.size(), 1u);
  EXPECT_EQ(ui.started[0].program, "xdg-open");
  // The path is one element of the argument list, so a folder name with blanks in it is not split.
  EXPECT_EQ(ui.started[0].arguments, std::vector<std::string>{copy});
  EXPECT_EQ(Contents(copy), "before\r\n");

  EXPECT_EQ(Log().SaveToDiskLog, kTrue);
  IOWriteLog("after");
  IODumpLog();
  // Both lines are there, so viewing left the log in a state that appends; a reopen that replaced
  // the file would have lost "before".
  EXPECT_EQ(Contents(path), "before\r\nafter\r\n");
}

TEST_F(DiskLog, ViewerThatCannotStartNamesTheSetting) {
  Services().FileViewer = "no-such-viewer";
  IOOpenDiskLog(Path("view.out"), true);
  // Makes the recorded start of the viewer fail; IOViewLog puts this text in front of its own
  // advice.
  ui.startError = "No such file or directory";
  try {
    IOViewLog();
    FAIL() << "no error";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "IOViewLog");
    EXPECT_EQ(e.Text(),
              "No such file or directory\nMake sure that the file viewer executable "
              "no-such-viewer, is correctly specified.");
  }
  EXPECT_EQ(Log().SaveToDiskLog, kTrue);
}

TEST_F(DiskLog, FailedCopyStillReopensTheDiskLog) {
  const std::string path = Path("view.out");
  IOOpenDiskLog(path, true);
  // The folder does not exist, so the copy fails before a viewer is started. The error must leave
  // the log open and writable all the same.
  Services().UserDataDirectory = Path("missing-folder");
  EXPECT_THROW(IOViewLog(), OrvaneError);
  EXPECT_TRUE(ui.started.empty());
  EXPECT_EQ(Log().SaveToDiskLog, kTrue);
  IOWriteLog("still logging");
  IODumpLog();
  EXPECT_EQ(Contents(path), "still logging\r\n");
}

TEST_F(DiskLog, ClosedDiskLogCanStillBeViewed) {
  const std::string path = Path("closed.out");
  WriteFile(path, "kept\r\n");
  // Only the name is set and nothing is opened: IOViewLog works from the name, and must not open a
  // log that was closed.
  Log().DiskLogFileName = path;
  IOViewLog();
  EXPECT_EQ(ui.started.size(), 1u);
  EXPECT_EQ(Log().SaveToDiskLog, kFalse);
}

// The disk log is written only to a regular file: each other kind of file
// of the chosen name is refused by what it is (a FIFO is not waited on, a
// device not written) and stays as it was, whether the debug log at start,
// "Save To Disk Log" (before it asks whether to overwrite) or the viewing
// copy of "ViewDiskLog" meets it.
class DiskLogOverAName : public test::LogFixture,
                         public ::testing::WithParamInterface<test::FileKind> {
 protected:
  std::string Refusal(const std::string& path) const {
    return "Unable to write " + path + " (it is " + GetParam().said + ")";
  }
  test::TempFolder names;  // short paths, as a socket needs
};

TEST_P(DiskLogOverAName, IsRefusedWhenOpenedAndLeftAsItWas) {
  const std::string path = names.Path("debug.OUT");
  std::string why;
  // Not each system or account can create each kind, so make reports the reason and the test is
  // skipped rather than failed.
  if (!GetParam().make(path, why)) GTEST_SKIP() << "not made here: " << why;
  // Taken after the entry is made, so the comparison at the end covers the entry itself as well as
  // anything added to the folder.
  const std::string before = test::Identity(names.Folder());
  // Replacing and appending are both tried, since either could otherwise reach the entry.
  for (const bool replace : {true, false}) {
    test::ExpectError([&] { IOOpenDiskLog(path, replace, "InitData"); }, "InitData",
                      Refusal(path), MsgKind::Error);
    EXPECT_EQ(Log().SaveToDiskLog, kFalse);
  }
  EXPECT_EQ(test::Identity(names.Folder()), before);
}

TEST_P(DiskLogOverAName, SaveToDiskLogRefusesItBeforeAsking) {
  const std::string path = names.Path("run.out");
  std::string why;
  if (!GetParam().make(path, why)) GTEST_SKIP() << "not made here: " << why;
  const std::string before = test::Identity(names.Folder());
  ui.files.push_back(path);
  test::ExpectError([] { IOOpenOUTFile(); }, "IOOpenOUTFile", Refusal(path), MsgKind::Error);
  // The refusal has to come before the question: no answer to it could make this name usable.
  EXPECT_TRUE(ui.questions.empty()) << "no question to overwrite or append";
  EXPECT_EQ(Log().SaveToDiskLog, kFalse);
  EXPECT_EQ(test::Identity(names.Folder()), before);
}

TEST_P(DiskLogOverAName, TheViewingCopyRefusesItAndTheLogStaysOpen) {
  const std::string path = Path("view.out");
  IOOpenDiskLog(path, true);
  IOWriteLog("before");
  IODumpLog();
  // The log itself stays in the fixture's folder; only the target of the copy, temp.out, moves to
  // where the special entry is made.
  Services().UserDataDirectory = names.Folder();
  const std::string copy = names.Path("temp.out");
  std::string why;
  if (!GetParam().make(copy, why)) GTEST_SKIP() << "not made here: " << why;
  const std::string before = test::Identity(names.Folder());
  test::ExpectError([] { IOViewLog(); }, "IOViewLog", Refusal(copy), MsgKind::Error);
  EXPECT_TRUE(ui.started.empty());
  EXPECT_EQ(test::Identity(names.Folder()), before);
  // A refused copy must not leave a temporary file behind either.
  EXPECT_EQ(test::ScratchLeft(names.Folder()), "");
  EXPECT_EQ(Log().SaveToDiskLog, kTrue);
  IOWriteLog("after");
  IODumpLog();
  EXPECT_EQ(Contents(path), "before\r\nafter\r\n");
}

// Names each instance after its kind, so a failure tells which kind was not refused.
INSTANTIATE_TEST_SUITE_P(Kinds, DiskLogOverAName, ::testing::ValuesIn(test::NotRegularFileKinds()),
                         test::NameBy([](const test::FileKind& k) { return k.name; }));

}  // namespace
}  // namespace orvane
