/*
 * Covers the help and print commands and the guard against a second calculation.
 * IOGetHelpContextID turns a window's key into a number read from ZELVORAHLP.INI, and IOShowHelp
 * turns such a number into a page under the help folder and hands it to the browser. The print
 * commands go through the recorded dialogs, where a refusal becomes a silent error. ReentryGuard
 * ties a shared flag to a scope.
 */
#include "common/help_print.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/busy.h"
#include "common/error.h"
#include "common/service_settings.h"
#include "log_fixture.h"

namespace orvane {
namespace {

using Help = test::LogFixture;
using test::WriteFile;

TEST_F(Help, WithoutTheContextFileEveryWindowGetsContextOne) {
  for (const char* key : {"", "FormMAIN", "FormORVANE", "FormABOUT"}) {
    EXPECT_EQ(IOGetHelpContextID(key), 1) << key;
  }
}

TEST_F(Help, ContextComesFromTheProgramsOwnSection) {
  // The [other] section comes first with the same keys, so a lookup that ignored sections would
  // return 90 or 91. The section name differs in case from the one in the next test, and the
  // blanks around FormMAIN and 5 must be trimmed.
  WriteFile(Path("ZELVORAHLP.INI"),
            "[other]\r\nFormMAIN=90\r\nFormABOUT=91\r\n"
            "[Orvane]\r\n FormMAIN = 5 \r\nformabout=7\r\nFormABOUT=8\r\nFormBAD=text\r\n");
  struct Case {
    const char* key;
    int16_t context;
  };
  const Case cases[] = {
      {"FormABOUT", 7},   // keys in any case; the first one wins
      {"FormORVANE", 5},  // missing: the section's FormMAIN value
      {"", 5},
      {"FormBAD", 0},  // not a number
  };
  for (const Case& c : cases) EXPECT_EQ(IOGetHelpContextID(c.key), c.context) << c.key;
}

TEST_F(Help, SectionWithoutFormMainDefaultsToOne) {
  WriteFile(Path("ZELVORAHLP.INI"), "[orvane]\nFormANALYSIS=12\n");
  EXPECT_EQ(IOGetHelpContextID("FormANALYSIS"), 12);
  EXPECT_EQ(IOGetHelpContextID("FormABOUT"), 1);
}

TEST_F(Help, ContextTooLargeForSixteenBitsIsAnOverflow) {
  // 40000 is above 32767, the largest value of the int16_t result, and must be reported rather
  // than wrapped to a negative number.
  WriteFile(Path("ZELVORAHLP.INI"), "[orvane]\nFormABOUT=40000\n");
  try {
    IOGetHelpContextID("FormABOUT");
    FAIL() << "no error";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "IOGetHelpContextID");
    EXPECT_EQ(e.Text(), "Overflow");
  }
}

TEST_F(Help, MissingHelpFileIsAWarningNamingItsPath) {
  try {
    IOShowHelp(1);
    FAIL() << "no error";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "IOShowHelp");
    EXPECT_EQ(e.Kind(), MsgKind::Warning);
    EXPECT_NE(e.Text().find(Path("help/index.html")), std::string::npos);
  }
  EXPECT_TRUE(ui.browserPages.empty());
}

TEST_F(Help, ContextOpensItsOwnPageOrTheContents) {
  std::filesystem::create_directories(folder / "help");
  WriteFile(Path("help/index.html"), "<html></html>");
  WriteFile(Path("help/context-2.html"), "<html></html>");
  // Page 2 exists and is opened; 3 has no page and falls back to index.html, as does 0.
  IOShowHelp(2);
  IOShowHelp(3);
  IOShowHelp(0);
  EXPECT_EQ(ui.browserPages,
            (std::vector<std::string>{Path("help/context-2.html"), Path("help/index.html"),
                                      Path("help/index.html")}));
}

TEST_F(Help, BrowserThatFailsIsAnError) {
  std::filesystem::create_directories(folder / "help");
  WriteFile(Path("help/index.html"), "<html></html>");
  ui.startError = "no browser";
  try {
    IOShowHelp(0);
    FAIL() << "no error";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "IOShowHelp");
    EXPECT_NE(e.Text().find("no browser"), std::string::npos);
  }
}

TEST_F(Help, EmptyLogIsNotPrinted) {
  try {
    IOPrintLog();
    FAIL() << "no error";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "IOPrintLog");
    EXPECT_EQ(e.Text(), "No text in log window to print");
  }
  EXPECT_EQ(ui.printRequests, 0);
}

TEST_F(Help, CancelledPrintDialogsShowNothing) {
  ui.log = "something";
  ui.printAccepted = false;
  for (auto print : {&IOPrintLog, &IOPrintSetup}) {
    try {
      print();
      FAIL() << "no error";
    } catch (const OrvaneError& e) {
      EXPECT_EQ(e.Kind(), MsgKind::Silent);
    }
  }
  ui.printAccepted = true;
  IOPrintLog();
  // One cancelled and one accepted request for printing; the setup dialog was asked for once, in
  // the loop.
  EXPECT_EQ(ui.printRequests, 2);
  EXPECT_EQ(ui.printSetupRequests, 1);
}

TEST(ReentryGuard, RefusesASecondStartAndClearsTheFlagOnFailure) {
  Flag inProgress = kFalse;
  try {
    ReentryGuard outer(inProgress, "OrvaneSave");
    EXPECT_EQ(inProgress, kTrue);
    try {
      ReentryGuard inner(inProgress, "OrvaneSingle");
      FAIL() << "second start accepted";
    } catch (const OrvaneError& e) {
      EXPECT_EQ(e.Procedure(), "OrvaneSingle");
      EXPECT_EQ(e.Text(), "Analysis calculation is already in progress, please try again later");
      EXPECT_EQ(e.Kind(), MsgKind::Warning);
    }
    // The refused guard must leave the flag set, since it belongs to the outer one. Its
    // constructor threw, so its destructor does not run.
    EXPECT_EQ(inProgress, kTrue);
    // Throws out of the outer guard's scope; unwinding destroys the guard, which clears the flag
    // so that a later calculation can start.
    Fail("OrvaneSave", "failed inside");
  } catch (const OrvaneError&) {
  }
  EXPECT_EQ(inProgress, kFalse);
}

}  // namespace
}  // namespace orvane
