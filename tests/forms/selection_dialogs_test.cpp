// The correction selection dialogs driven as a user drives them: the
// method dialog with its "Options" and "MACs" buttons, the model dialog
// and the coefficient table dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/service_settings.h"
#include "common/ui.h"
#include "forms/form_getzaf.h"
#include "forms/form_getzafall.h"
#include "forms/form_mac.h"
#include "forms/option_frame.h"
#include "probedb/run_options.h"
#include "qt_test_app.h"
#include "recording_ui.h"
#include "startup/program_files.h"
#include "startup/startup.h"
#include "temp_folder.h"
#include "when_modal.h"

namespace orvane {
namespace {

using test::WhenModal;

// Sends a press and a release to the button as the mouse would, so a disabled button does not
// react to it.
void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// The dialogs read and write state shared by the whole process: the run options, the startup
// flags, the program path and the cancel flag. SetUp therefore gives each test the same starting
// values, and points the program path at a temporary folder, so that the only coefficient files
// found there are those a test writes itself.
class SelectionForms : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    RunState() = RunOptions{};
    Startup().ForceReloadFlag = kFalse;
    Startup().UpdateAlphaFactorsFlag = kFalse;
    savedProgramPath = Services().ProgramPath;
    Services().ProgramPath = folder.Folder();
    // Starts out set, so that a test which finds it clear after opening a dialog knows that the
    // dialog's loading or showing cleared it.
    DialogCancelFlag() = kTrue;
  }
  void TearDown() override {
    RunState() = RunOptions{};
    // The temporary folder belongs to this fixture, so the path must not go on pointing there
    // after the test.
    Services().ProgramPath = savedProgramPath;
  }
  // Each dialog takes the program's icon and stands in the middle of its
  // screen, with a fixed size and no control box.
  static void ExpectDialogLook(QDialog& form) {
    EXPECT_FALSE(form.windowIcon().isNull()) << form.objectName().toStdString();
    const QRect area = form.screen()->availableGeometry();
    // Two pixels of play allow for the rounding when a window of odd or even size is centred.
    EXPECT_NEAR(form.frameGeometry().center().x(), area.center().x(), 2);
    EXPECT_NEAR(form.frameGeometry().center().y(), area.center().y(), 2);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
  }

  test::TempFolder folder;
  test::RecordingUI ui;
  std::string savedProgramPath;
};

TEST_F(SelectionForms, TheMethodDialogShowsTheStoredMethodAndItsEnables) {
  RunState().CorrectionFlag = 4;
  // The flag is 2 for a ticked box and 1 for a clear one, not 1 and 0.
  RunState().EmpiricalAlphaFlag = 2;
  GetZAFAllPresenter p;
  p.GetZAFAllLoad();
  FormGETZAFALL form(p);
  form.show();
  EXPECT_EQ(DialogCancelFlag(), kFalse);
  EXPECT_EQ(form.windowTitle(), "Matrix Correction Methods");
  ExpectDialogLook(form);
  ASSERT_EQ(form.Option6()->Count(), 5);
  EXPECT_EQ(form.Option6()->title(), "Correction Method");
  EXPECT_EQ(form.Option6()->Button(1)->text(), "Constant Alpha Factors (single coefficient)");
  EXPECT_TRUE(form.Option6()->Button(4)->isChecked());
  EXPECT_TRUE(form.CheckEmpiricalAlphaFlag()->isChecked());
  // The box keeps its tick while method 4 disables it: the stored choice is shown but cannot be
  // changed.
  EXPECT_FALSE(form.CheckEmpiricalAlphaFlag()->isEnabled());
  EXPECT_FALSE(form.CommandOptions()->isEnabled());
  EXPECT_TRUE(form.Command3()->isEnabled());
  EXPECT_TRUE(form.Command1()->isDefault());

  // Method 2 allows both the empirical box and the options, method 0 only the options, and method
  // 4 above neither.
  Click(form.Option6()->Button(2));
  EXPECT_TRUE(form.CheckEmpiricalAlphaFlag()->isEnabled());
  EXPECT_TRUE(form.CommandOptions()->isEnabled());
  Click(form.Option6()->Button(0));
  EXPECT_FALSE(form.CheckEmpiricalAlphaFlag()->isEnabled());
  EXPECT_TRUE(form.CommandOptions()->isEnabled());
}

TEST_F(SelectionForms, MethodOkStoresAndCancelOrEscapeLeavesWithTheCancelFlag) {
  // 0 leaves by OK, 1 by Cancel and 2 by Escape. The last two must end alike: rejected, nothing
  // stored, cancel flag set.
  for (const int way : {0, 1, 2}) {
    // Needed on each pass, because the pass that ends with OK stores its choices in the shared run
    // options.
    RunState() = RunOptions{};
    GetZAFAllPresenter p;
    p.GetZAFAllLoad();
    FormGETZAFALL form(p);
    form.show();
    Click(form.Option6()->Button(3));
    Click(form.CheckEmpiricalAlphaFlag());
    if (way == 0) Click(form.Command1());
    if (way == 1) Click(form.Command2());
    if (way == 2) QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible()) << way;
    const bool ok = way == 0;
    EXPECT_EQ(form.result(), ok ? QDialog::Accepted : QDialog::Rejected) << way;
    // The fresh options hold method 0 and empirical flag 1. The two clicks choose method 3 and
    // tick the box, so OK leaves 3 and 2 while the other ways leave 0 and 1.
    EXPECT_EQ(RunState().CorrectionFlag, ok ? 3 : 0) << way;
    EXPECT_EQ(RunState().EmpiricalAlphaFlag, ok ? 2 : 1) << way;
    EXPECT_EQ(DialogCancelFlag(), ToFlag(!ok)) << way;
  }
}

TEST_F(SelectionForms, OptionsOpensTheModelDialogWhoseOkStoresEvenWhenTheMethodIsCancelled) {
  GetZAFAllPresenter p;
  p.GetZAFAllLoad();
  FormGETZAFALL form(p);
  form.show();
  bool opened = false;
  // Set up before the Options button is clicked, because that click does not return until the
  // model dialog has closed.
  WhenModal<FormGETZAF>(&form, [&](FormGETZAF* models) {
    opened = true;
    EXPECT_TRUE(models->OptionZaf()->Button(1)->isChecked());
    // The model dialog is wider than the test platform's screen, which
    // delivers no mouse event outside itself to a modal window: the
    // buttons are pressed directly.
    models->OptionZaf()->Button(9)->click();
    EXPECT_FALSE(models->OptionPhi()->Button(0)->isEnabled());
    models->Command1()->click();
  });
  Click(form.CommandOptions());
  EXPECT_TRUE(opened);
  // Cancelling the method dialog does not take back what the model dialog's own OK has stored:
  // preset 9 and its absorption correction 12 stay in the run options, and the reload flag stays
  // set.
  Click(form.Command2());
  EXPECT_EQ(RunState().IZAF, 9);
  EXPECT_EQ(RunState().IABS, 12);
  EXPECT_EQ(Startup().ForceReloadFlag, kTrue);
  EXPECT_EQ(DialogCancelFlag(), kTrue);
}

TEST_F(SelectionForms, TheModelDialogFollowsThePresetAndTheAbsorptionCorrection) {
  RunState().IZAF = 1;
  RunState().IELC = 1;
  GetZAFPresenter p;
  p.GetZAFLoad();
  FormGETZAF form(p);
  form.show();
  EXPECT_EQ(form.windowTitle(), "ZAF, Phi (pz) and Characteristic Fluorescence Selections");
  ExpectDialogLook(form);
  EXPECT_EQ(form.OptionAbs()->Count(), 15);
  EXPECT_EQ(form.OptionBks()->title(), "BackScatter Corrections");
  // A preset checks its own choices in the other frames and disables them. For preset 1 that is
  // the absorption button with index 8, while the fluorescence buttons stay open to choice.
  EXPECT_TRUE(form.OptionAbs()->Button(8)->isChecked());
  EXPECT_FALSE(form.OptionAbs()->Button(8)->isEnabled());
  EXPECT_FALSE(form.OptionMip()->Button(0)->isEnabled());
  EXPECT_TRUE(form.OptionFlu()->Button(0)->isEnabled());
  // The frames' captions stay readable while their buttons are disabled.
  EXPECT_TRUE(form.OptionAbs()->isEnabled());
  EXPECT_TRUE(form.CheckUseElectronFractions()->isChecked());

  // Preset 0 stands for individual choices and enables the frames' buttons again.
  Click(form.OptionZaf()->Button(0));
  EXPECT_TRUE(form.OptionAbs()->Button(0)->isEnabled());
  EXPECT_TRUE(form.OptionPhi()->Button(0)->isEnabled());
  // Absorption buttons count from zero but IABS from one, so index 11 is stored as 12; backscatter
  // indexes are stored as they are, 8 as 8. Absorption 12 also disables the phi choices.
  Click(form.OptionAbs()->Button(11));  // IABS 12
  EXPECT_FALSE(form.OptionPhi()->Button(0)->isEnabled());
  Click(form.OptionBks()->Button(0));  // no backscatter correction
  EXPECT_FALSE(form.CheckUseElectronFractions()->isEnabled());
  Click(form.OptionBks()->Button(8));
  EXPECT_TRUE(form.CheckUseElectronFractions()->isEnabled());
  // The box was ticked from IELC 1, so this click clears it and OK stores 0.
  Click(form.CheckUseElectronFractions());
  Click(form.Command1());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(RunState().IZAF, 0);
  EXPECT_EQ(RunState().IABS, 12);
  EXPECT_EQ(RunState().IBKS, 8);
  EXPECT_EQ(RunState().IELC, 0);
}

TEST_F(SelectionForms, AModelOkThatIsRefusedWarnsAndKeepsTheDialogOpen) {
  RunState().IZAF = 0;
  GetZAFPresenter p;
  p.GetZAFLoad();
  FormGETZAF form(p);
  form.show();
  Click(form.OptionStp()->Button(2));  // numerical integration
  Click(form.Command1());
  // Stops the test here when no box came up, since the next lines read the first one.
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "GetZAFSave");
  EXPECT_EQ(ui.boxes[0].kind, MsgKind::Warning);
  EXPECT_TRUE(form.isVisible());
  // The refused OK must not have altered the run: IZED is 4 here and still 4 after the Cancel.
  EXPECT_EQ(RunState().IZED, 4);
  Click(form.Command2());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(RunState().IZED, 4);
}

TEST_F(SelectionForms, TheTableDialogWarnsOfAMissingFileAndStaysOpen) {
  GetZAFAllPresenter p;
  p.GetZAFAllLoad();
  FormGETZAFALL method(p);
  method.show();
  // An empty file is enough for the OK on button 2 to be accepted. The file for button 4 is left
  // out on purpose, to bring up the warning.
  std::ofstream(folder.Path("MCMASTER.DAT")) << "";
  WhenModal<FormMAC>(&method, [&](FormMAC* table) {
    EXPECT_EQ(table->windowTitle(), "Mass Absorption Coefficients");
    EXPECT_EQ(table->Option6()->title(), "Mass Absorption Coefficients File Source");
    EXPECT_EQ(table->Option6()->Button(3)->text(), "MAC30    Heinrich (1987)");
    EXPECT_TRUE(table->Option6()->Button(0)->isChecked());
    ExpectDialogLook(*table);
    Click(table->Option6()->Button(4));
    Click(table->Command1());
    EXPECT_TRUE(table->isVisible());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "File " + folder.Path("MACJTA.DAT") +
                                    " was not found, please choose another MAC file");
    // MACTypeFlag is the button's index plus one: 1 is the first button, still stored after the
    // refusal, and the accepted button 2 gives 3.
    EXPECT_EQ(RunState().MACTypeFlag, 1);
    Click(table->Option6()->Button(2));
    Click(table->Command1());
    EXPECT_FALSE(table->isVisible());
  });
  Click(method.Command3());
  EXPECT_EQ(RunState().MACTypeFlag, 3);
  Click(method.Command1());
}

TEST_F(SelectionForms, AStoredMethodWithoutAButtonShowsNoneChecked) {
  // The buttons cover methods 0 to 4, so 7 matches none. An OK without a choice must keep the
  // stored 7 and not replace it with some button's index.
  RunState().CorrectionFlag = 7;
  GetZAFAllPresenter p;
  p.GetZAFAllLoad();
  FormGETZAFALL form(p);
  form.show();
  for (int i = 0; i < form.Option6()->Count(); ++i)
    EXPECT_FALSE(form.Option6()->Button(i)->isChecked()) << i;
  EXPECT_FALSE(form.CommandOptions()->isEnabled());
  Click(form.Command1());
  EXPECT_EQ(RunState().CorrectionFlag, 7);
}

TEST_F(SelectionForms, TheCommandLoadsTheMethodDialogAndTellsOkFromCancel) {
  RunState().CorrectionFlag = 2;
  for (const bool ok : {true, false}) {
    // Registered on each pass, before ShowGetZAFAll blocks in its dialog. There is no parent form
    // here, so null is passed. Method 2 is checked both times, as neither pass chooses another.
    WhenModal<FormGETZAFALL>(nullptr, [&](FormGETZAFALL* form) {
      EXPECT_TRUE(form->Option6()->Button(2)->isChecked());
      Click(ok ? form->Command1() : form->Command2());
    });
    EXPECT_EQ(ShowGetZAFAll(), ok);
    EXPECT_EQ(DialogCancelFlag(), ToFlag(!ok));
  }
}

// With ORVANE_LINGER_MS set the dialogs stay up that long, for a look or a
// screenshot on a real display.
TEST_F(SelectionForms, ShowsTheDialogsForALook) {
  GetZAFAllPresenter method;
  method.GetZAFAllLoad();
  FormGETZAFALL all(method);
  all.show();
  test::Linger();
  all.hide();
  // The individual choices, then the stored preset with its arrays
  // disabled.
  for (const bool individual : {true, false}) {
    GetZAFPresenter models;
    models.GetZAFLoad();
    // Done before the form is built, so that it opens with its choices enabled. Nothing is stored,
    // so the second pass loads the run's own preset again.
    if (individual) models.SelectPreset(0);
    FormGETZAF zaf(models);
    zaf.show();
    test::Linger();
  }
  MACPresenter table;
  table.GetZAFAllLoadMAC();
  FormMAC mac(table);
  mac.show();
  test::Linger();
  // Loading and showing the dialogs must not raise a message by itself.
  EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
}  // namespace orvane
