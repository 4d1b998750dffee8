#include "common/log.h"

#include <gtest/gtest.h>

#include <string>

#include "common/service_settings.h"
#include "log_fixture.h"

namespace orvane {
namespace {

using LogBuffer = test::LogFixture;

TEST_F(LogBuffer, ShortLinesWaitForTheTimerTick) {
  for (int i = 1; i <= 10; ++i) IOWriteLog("line " + std::to_string(i));
  EXPECT_EQ(ui.log, "");
  IODumpLog();  // the tick
  std::string expected;
  for (int i = 1; i <= 10; ++i) expected += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(ui.log, expected);
  EXPECT_EQ(Log().LogBuffer, "");
}

// The buffer is flushed once it holds more than 500 characters; each line
// ends in carriage return and line feed, which count.
TEST_F(LogBuffer, FlushesAtOnceWhenMoreThanFiveHundredCharactersWait) {
  struct Case {
    std::size_t length;  // characters of the line, without its line end
    bool shownAtOnce;
  };
  const Case cases[] = {
      {498, false},  // 500 in the buffer
      {499, true},   // 501
      {501, true},
      {10, false},
  };
  for (const Case& c : cases) {
    ui.log.clear();
    Log().LogBuffer.clear();
    IOWriteLog(std::string(c.length, 'x'));
    EXPECT_EQ(!ui.log.empty(), c.shownAtOnce) << c.length;
  }
}

TEST_F(LogBuffer, ManyShortLinesFlushWhenTheirSumPassesFiveHundred) {
  // 48 characters and the two of the line end: ten lines hold exactly 500.
  const std::string line(48, 'a');
  for (int i = 0; i < 10; ++i) IOWriteLog(line);
  EXPECT_EQ(ui.log, "");
  IOWriteLog(line);
  EXPECT_EQ(ui.log.size(), 11u * 49u);  // the window's line end is one character
}

TEST_F(LogBuffer, WindowGetsLineFeedsAndBareLineBreaksInTextAreKept) {
  IOWriteLog("first\nsecond");
  IOWriteLogRichText("no end ");
  IOWriteLog("third");
  EXPECT_EQ(Log().LogBuffer, "first\r\nsecond\r\nno end third\r\n");
  IODumpLog();
  EXPECT_EQ(ui.log, "first\nsecond\nno end third\n");
}

TEST_F(LogBuffer, WindowPastItsSizeLosesExactlyItsFirstFourThousandCharacters) {
  Services().LogWindowBufferSize = 5000;
  std::string old;
  for (int i = 0; old.size() < 5001; ++i) old += "row " + std::to_string(i) + "\n";
  old.resize(5001);  // ends in the middle of a line
  ui.log = old;
  IOWriteLog("new");
  IODumpLog();
  EXPECT_EQ(ui.log, old.substr(4000) + "new\n");
}

TEST_F(LogBuffer, WindowAtItsSizeIsNotTrimmed) {
  Services().LogWindowBufferSize = 5000;
  ui.log = std::string(5000, 'o');
  IOWriteLog("new");
  IODumpLog();
  EXPECT_EQ(ui.log.size(), 5004u);
}

TEST_F(LogBuffer, FlushWithNothingWaitingTouchesNothing) {
  Services().LogWindowBufferSize = 1000;
  ui.log = std::string(2000, 'o');
  IODumpLog();
  EXPECT_EQ(ui.log.size(), 2000u);
}

TEST_F(LogBuffer, TextWrittenWhileTheWindowIsClosedAppearsWhenItIsCreated) {
  ui.logWindowOpen = false;
  IOWriteLog("while closed");
  IODumpLog();
  EXPECT_EQ(ui.log, "");
  EXPECT_EQ(Log().WindowHeld, "while closed\n");
  ui.logWindowOpen = true;
  IOLogWindowCreated();
  EXPECT_EQ(ui.log, "while closed\n");
  IOWriteLog("after");
  IODumpLog();
  EXPECT_EQ(ui.log, "while closed\nafter\n");
}

TEST_F(LogBuffer, HeldTextShedsItsOldestPartLikeTheWindow) {
  Services().LogWindowBufferSize = 5000;
  ui.logWindowOpen = false;
  IOWriteLog(std::string(6000, 'h'));
  EXPECT_EQ(Log().WindowHeld.size(), 2001u);
}

}  // namespace
}  // namespace orvane
