// The empirical MAC and APF dialog driven as a user drives it: select,
// "Add To Run >>", "Delete From Run", OK and Cancel.

#include "forms/form_emp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "common/ui.h"
#include "file_text.h"
#include "physics/empirical.h"
#include "physics/zaf_kratio.h"
#include "qt_test_app.h"
#include "recording_ui.h"
#include "startup/program_files.h"
#include "temp_folder.h"

namespace orvane {
namespace {

// Runs the dialog on two small value files in a temporary folder, so the tests know which row
// holds which value. The run's lists, the dialog state and the cancel flag are process-wide and
// are reset before each test.
class FormEMPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    KRatioLoadProgramFolder(std::string(ORVANE_PROGRAM_DIR) + "/");
    // Set after the program folder is loaded, because that load puts the program's own file names
    // back. In the other order the dialog would list the program's values instead of these few.
    Files().EmpMACFileName = folder.Path("EMPMAC.DAT");
    Files().EmpAPFFileName = folder.Path("EMPAPF.DAT");
    // Tests pick by position, so the order counts: row 0 is O in Fe, row 1 B in Si, row 2 C in W.
    test::WriteFile(Files().EmpMACFileName,
                    "\"O\", \"ka\", \"Fe\", 4001, \"Henke1974\"\n"
                    "\"B\", \"ka\", \"Si\", 8790, \"Bastin1997\"\n"
                    "\"C\", \"ka\", \"W\", 18660, \"Bastin1990\"\n");
    test::WriteFile(Files().EmpAPFFileName, "\"B\", \"ka\", \"Fe\", 2.0, \"B in Fe2B\"\n");
    EmpInit(Emp());
    Emp().ReNormalizeFactor = 0;
    EmpDialog() = EmpDialogState{};
    // Starts at kTrue so that finding kFalse after opening proves that the load cleared it.
    DialogCancelFlag() = kTrue;
  }
  void TearDown() override { EmpInit(Emp()); }
  // Opens the dialog for the list type as the main window does.
  std::unique_ptr<FormEMP> Open(int16_t type) {
    // The type is set before EmpLoad, which depends on it to choose between the MAC and the APF
    // lists; the form is then built over what was loaded.
    Emp().EmpType = type;
    EmpLoad();
    auto form = std::make_unique<FormEMP>(flags);
    form->show();
    return form;
  }
  // Makes the row both current and selected, whatever the list's selection mode does with a
  // current row. The row must exist, since item() gives null past the end.
  static void Pick(QListWidget* list, int row) {
    list->setCurrentRow(row);
    list->item(row)->setSelected(true);
  }
  static QStringList Lines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
  }

  test::TempFolder folder;
  test::RecordingUI ui;
  Flag useMAC = kFalse, useAPF = kFalse, updateAlpha = kFalse, forceReload = kFalse;
  // Ties the four flags above to the form, so a test can read after OK what was raised. They are
  // declared first because members are initialised in order of declaration.
  EmpSaveFlags flags{useMAC, useAPF, updateAlpha, forceReload};
};

TEST_F(FormEMPTest, LoadsWithTheCaptionsTheListsAndACleanCancelFlag) {
  auto form = Open(kEmpMAC);
  EXPECT_EQ(DialogCancelFlag(), kFalse);
  EXPECT_EQ(form->windowTitle(), "Add Empirical MACs (mass absorption coefficients) to Run");
  EXPECT_EQ(form->LabelAvailable()->text().toStdString(),
            "Available Empirical MACs from " + Files().EmpMACFileName);
  EXPECT_EQ(form->LabelCurrent()->text(), "Current Empirical MACs in Run");
  EXPECT_EQ(Lines(form->ListAvailableEmp()).size(), 3);
  // Symbols are right-aligned in two characters, hence the blank before O; W as an absorber reads
  // "in  W" with two blanks.
  EXPECT_TRUE(form->ListAvailableEmp()->item(0)->text().startsWith(" O ka in Fe"));
  // The item data counts from 1 while rows count from 0, so row 2 carries 3.
  EXPECT_EQ(form->ListAvailableEmp()->item(2)->data(Qt::UserRole).toInt(), 3);
  EXPECT_EQ(form->ListCurrentEmp()->count(), 0);
  EXPECT_TRUE(form->TextReNormalizeFactor()->isHidden());
  EXPECT_TRUE(form->LabelReNormalize()->isHidden());
  EXPECT_TRUE(form->Command2()->isDefault());
  // No control box: the dialog closes by its buttons.
  EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(FormEMPTest, AddDeleteAndOkStoreTheListInTheRun) {
  auto form = Open(kEmpMAC);
  // Row 2 goes in before row 0, which shows that the run's list keeps the order of adding and not
  // that of the file.
  Pick(form->ListAvailableEmp(), 2);
  QTest::mouseClick(form->Command3(), Qt::LeftButton);
  Pick(form->ListAvailableEmp(), 0);
  QTest::mouseClick(form->Command3(), Qt::LeftButton);
  ASSERT_EQ(form->ListCurrentEmp()->count(), 2);
  EXPECT_TRUE(form->ListCurrentEmp()->item(0)->text().startsWith(" C ka in  W"));

  // The same combination again is refused with a warning.
  Pick(form->ListAvailableEmp(), 0);
  QTest::mouseClick(form->Command3(), Qt::LeftButton);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "EmpCheckEmp");
  EXPECT_EQ(ui.boxes[0].text, "Element, xray and absorber combination is already loaded");
  EXPECT_EQ(form->ListCurrentEmp()->count(), 2);

  // Delete the first (C in W); OK keeps O in Fe only, from slot 1.
  Pick(form->ListCurrentEmp(), 0);
  QTest::mouseClick(form->Command4(), Qt::LeftButton);
  ASSERT_EQ(form->ListCurrentEmp()->count(), 1);
  EXPECT_TRUE(form->ListCurrentEmp()->item(0)->text().startsWith(" O ka in Fe"));
  QTest::mouseClick(form->Command2(), Qt::LeftButton);
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_FALSE(form->isVisible());
  // Slots count from 1. Deleting C in W moves O in Fe up to slot 1 (emitter 8, absorber 26), and
  // emitter 0 in slot 2 marks the end of the list.
  EXPECT_EQ(Emp().EmpMACs.EmpEmitter[1], 8);
  EXPECT_EQ(Emp().EmpMACs.EmpAbsorber[1], 26);
  EXPECT_FLOAT_EQ(Emp().EmpMACs.EmpValue[1], 4001);
  EXPECT_EQ(Emp().EmpMACs.EmpEmitter[2], 0);
  EXPECT_EQ(useMAC, kTrue);
  EXPECT_EQ(updateAlpha, kTrue);
  EXPECT_EQ(DialogCancelFlag(), kFalse);
}

TEST_F(FormEMPTest, CancelAndEscapeLeaveTheRunsListAndSetTheCancelFlag) {
  // Puts B ka in Si into the run by hand. It is set once for both passes, so the second pass also
  // depends on the first having left it alone.
  Emp().EmpMACs.EmpEmitter[1] = 5;
  Emp().EmpMACs.EmpXray[1] = 1;
  Emp().EmpMACs.EmpAbsorber[1] = 14;
  Emp().EmpMACs.EmpValue[1] = 8790;
  for (const bool escape : {false, true}) {
    auto form = Open(kEmpMAC);
    ASSERT_EQ(form->ListCurrentEmp()->count(), 1);
    // Swaps the only entry for another, so that a Cancel which stored the edited list would leave
    // emitter 6 instead of 5 in slot 1.
    Pick(form->ListCurrentEmp(), 0);
    QTest::mouseClick(form->Command4(), Qt::LeftButton);
    Pick(form->ListAvailableEmp(), 2);
    QTest::mouseClick(form->Command3(), Qt::LeftButton);
    if (escape) {
      QTest::keyClick(form.get(), Qt::Key_Escape);
    } else {
      QTest::mouseClick(form->Command1(), Qt::LeftButton);
    }
    EXPECT_EQ(form->result(), QDialog::Rejected) << escape;
    EXPECT_EQ(DialogCancelFlag(), kTrue) << escape;
    EXPECT_EQ(Emp().EmpMACs.EmpEmitter[1], 5) << escape;
    EXPECT_EQ(Emp().EmpMACs.EmpEmitter[2], 0) << escape;
    EXPECT_EQ(useMAC, kFalse) << escape;
  }
}

TEST_F(FormEMPTest, TheApfDialogShowsTheFactorBoxWhichSelectsItsTextOnFocus) {
  auto form = Open(kEmpAPF);
  EXPECT_EQ(form->windowTitle(), "Add Empirical APFs (area peak factors) to Run");
  EXPECT_FALSE(form->TextReNormalizeFactor()->isHidden());
  EXPECT_FALSE(form->LabelReNormalizeFactor()->isHidden());
  EXPECT_EQ(form->LabelReNormalizeFactor()->text(), "Re-Normalization Factor");
  EXPECT_FALSE(form->LabelReNormalize()->isHidden());
  QLineEdit* factor = form->TextReNormalizeFactor();
  // SetUp left the factor at 0, which the dialog refuses as a divisor; the load offers 1 in its
  // place.
  EXPECT_EQ(factor->text().toDouble(), 1.0);
  form->activateWindow();
  // Only an active window gives its children focus, and the selection under test is triggered by
  // focus arriving.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  // Focus is parked on a button and the text deselected, so that the click is a real entry into
  // the box and any selection comes from it.
  form->Command1()->setFocus();
  factor->setText("4");
  factor->deselect();
  QTest::mouseClick(factor, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(factor->hasFocus());
  EXPECT_EQ(factor->selectedText(), "4");

  // 2.0 with a factor of 4 is stored as .5; a factor of 0 is refused.
  Pick(form->ListAvailableEmp(), 0);
  QTest::mouseClick(form->Command3(), Qt::LeftButton);
  // Adding divides the file's value by the factor, 2.0 / 4 = 0.5, and writes it to the work list.
  // The run's own list receives it only with OK, as the last line of the test checks.
  EXPECT_FLOAT_EQ(Emp().EmpWork.EmpValue[1], 0.5f);
  factor->setText("0");
  QTest::mouseClick(form->Command4(), Qt::LeftButton);  // nothing selected: nothing happens
  QTest::mouseClick(form->Command3(), Qt::LeftButton);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes.back().text,
            "Re-Normalization factor must be greater than zero (default= 1.000)");
  // OK does not look at the factor still standing at 0; it stores the entry that was added before.
  QTest::mouseClick(form->Command2(), Qt::LeftButton);
  EXPECT_EQ(useAPF, kTrue);
  EXPECT_FLOAT_EQ(Emp().EmpAPFs.EmpValue[1], 0.5f);
}

// A file without values says so in the list it would fill, naming the
// file; a file with values shows only them.
TEST_F(FormEMPTest, AnEmptyFileSaysSoInItsList) {
  // The blank-lines case must count as empty too, and the last case checks that the note stays
  // away when there is a value.
  const struct {
    int16_t type;
    const char* text;
    bool none;
  } cases[] = {
      {kEmpAPF, "", true},
      {kEmpAPF, "\n  \n", true},
      {kEmpMAC, "", true},
      {kEmpAPF, "\"B\", \"ka\", \"Fe\", 2.0, \"B in Fe2B\"\n", false},
  };
  for (const auto& c : cases) {
    const std::string& path = c.type == kEmpMAC ? Files().EmpMACFileName : Files().EmpAPFFileName;
    test::WriteFile(path, c.text);
    auto form = Open(c.type);
    QLabel* none = form->LabelAvailableNone();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->isVisible(), c.none) << path << ": " << c.text;
    EXPECT_EQ(form->ListAvailableEmp()->count(), c.none ? 0 : 1);
    if (c.none) {
      const std::string text = none->text().toStdString();
      EXPECT_NE(text.find("The file " + path + " holds no empirical " +
                          (c.type == kEmpMAC ? "MAC" : "APF") + " values"),
                std::string::npos)
          << text;
      // Inside the list, where the values would be.
      EXPECT_TRUE(form->ListAvailableEmp()->isAncestorOf(none));
      EXPECT_TRUE(form->ListAvailableEmp()->viewport()->rect().contains(none->geometry()));
      test::Linger();
    }
  }
}

// With ORVANE_LINGER_MS set the dialog stays up that long, for a look or a
// screenshot on a real display.
TEST_F(FormEMPTest, ShowsTheProgramFoldersListsForALook) {
  // Loading the program folder again replaces the names SetUp chose, so the dialog opens on the
  // program's own file; hence more than ten rows where the temporary file has three.
  KRatioLoadProgramFolder(std::string(ORVANE_PROGRAM_DIR) + "/");
  Emp().EmpMACs.EmpEmitter[1] = 5;
  Emp().EmpMACs.EmpXray[1] = 1;
  Emp().EmpMACs.EmpAbsorber[1] = 26;
  Emp().EmpMACs.EmpValue[1] = 3950;
  Emp().EmpMACs.EmpString[1] = "Bastin1997";
  auto form = Open(kEmpMAC);
  EXPECT_GT(form->ListAvailableEmp()->count(), 10);
  Pick(form->ListAvailableEmp(), 4);
  test::Linger();
  EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
}  // namespace orvane
