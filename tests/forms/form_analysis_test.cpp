// The analysis options dialog driven as a user drives it.

#include "forms/form_analysis.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "probedb/run_options.h"
#include "qt_test_app.h"
#include "recording_ui.h"
#include "startup/startup.h"

namespace orvane {
namespace {

// Run options and the reload flag are process-wide, so each test starts from default options and a
// cleared flag; otherwise an OK in one test would show up as a stored change in the next. Message
// boxes go to the recorder instead of the screen, where a modal box would stall the run.
class FormANALYSISTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    RunState() = RunOptions{};
    Startup().ForceReloadFlag = kFalse;
  }
  void TearDown() override { RunState() = RunOptions{}; }

  test::RecordingUI ui;
};

TEST_F(FormANALYSISTest, ShowsTheRunOptionsInTheirFramesAndGreysFiveUnderTheCurve) {
  // The options have to be in place before AnalyzeAnalysisLoad, which takes them into the
  // presenter that the form then shows.
  RunState().CorrectionFlag = 4;
  RunState().UseAPFOption = 1;
  RunState().UseMACFlag = kTrue;
  RunState().UseDriftFlag = kFalse;
  AnalysisPresenter p;
  p.AnalyzeAnalysisLoad();
  FormANALYSIS form(p);
  form.show();
  EXPECT_EQ(form.windowTitle(), "Analysis Calculation Options");
  EXPECT_FALSE(form.windowIcon().isNull());
  EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
  const QRect area = form.screen()->availableGeometry();
  // Two pixels of tolerance absorb the rounding when a frame with an odd width is centred on the
  // screen.
  EXPECT_NEAR(form.frameGeometry().center().x(), area.center().x(), 2);
  EXPECT_TRUE(form.CommandOK()->isDefault());
  EXPECT_EQ(form.Frame(AnalysisFrame::Quantitative)->title(), "Quantitative Analysis Options");
  EXPECT_EQ(form.Control("CheckUseMANAbsFlag")->text(),
            "Use Absorption Corrected MAN Continuum Intensities");
  EXPECT_EQ(form.Control("CheckUseMANAbsFlag")->parentWidget(),
            form.Frame(AnalysisFrame::Quantitative));
  EXPECT_EQ(form.Control("CheckEmpiricalAPF")->parentWidget(),
            form.Frame(AnalysisFrame::MACAndAPF));
  EXPECT_EQ(form.Control("CheckUseAggregateIntensities")->parentWidget(),
            form.Frame(AnalysisFrame::CalculationAndOutput));

  EXPECT_TRUE(form.Control("OptionEmpiricalOrSpecifiedAPF", 1)->isChecked());
  EXPECT_EQ(form.Control("OptionEmpiricalOrSpecifiedAPF", 1)->text(),
            "Use Specified APF Factors (based on a fixed composition)");
  EXPECT_TRUE(form.Control("CheckEmpiricalMAC")->isChecked());
  // Ticked yet greyed: the stored value is shown but cannot be changed here, and OK must still
  // write it back as kTrue below.
  EXPECT_FALSE(form.Control("CheckEmpiricalMAC")->isEnabled());
  EXPECT_FALSE(form.Control("CheckUseInterfFlag")->isEnabled());
  EXPECT_TRUE(form.Control("CheckUseDriftFlag")->isEnabled());
  EXPECT_FALSE(form.Control("CheckUseDriftFlag")->isChecked());
  EXPECT_TRUE(form.Control("OptionDeadtimeCorrectionType", 0)->isChecked());

  // The drift box is still enabled under this correction, so its click goes through and turns
  // kFalse into kTrue.
  QTest::mouseClick(form.Control("CheckUseDriftFlag"), Qt::LeftButton);
  QTest::mouseClick(form.Control("OptionDeadtimeCorrectionType", 1), Qt::LeftButton);
  QTest::mouseClick(form.CommandOK(), Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(RunState().UseDriftFlag, kTrue);
  // The deadtime type is the button's index plus one, so button 1 stores 2. The APF option is the
  // index itself, so button 1 stores 1.
  EXPECT_EQ(RunState().DeadtimeCorrectionType, 2);
  EXPECT_EQ(RunState().UseAPFOption, 1);
  EXPECT_EQ(RunState().UseMACFlag, kTrue);
  EXPECT_EQ(Startup().ForceReloadFlag, kTrue);
}

// Both ways out must behave alike, so each pass changes a box and an option button first; without
// these clicks an unwanted store would go unnoticed.
TEST_F(FormANALYSISTest, CancelAndEscapeLeaveEveryRunOption) {
  for (const bool escape : {false, true}) {
    AnalysisPresenter p;
    p.AnalyzeAnalysisLoad();
    FormANALYSIS form(p);
    form.show();
    QTest::mouseClick(form.Control("CheckUseDetailedFlag"), Qt::LeftButton);
    QTest::mouseClick(form.Control("OptionUseAutomaticFormatForResultsType", 1), Qt::LeftButton);
    if (escape) {
      QTest::keyClick(&form, Qt::Key_Escape);
    } else {
      QTest::mouseClick(form.CommandCancel(), Qt::LeftButton);
    }
    EXPECT_FALSE(form.isVisible()) << escape;
    EXPECT_EQ(RunState(), RunOptions{}) << escape;
    EXPECT_EQ(Startup().ForceReloadFlag, kFalse) << escape;
  }
}

TEST_F(FormANALYSISTest, TheCommandShowsTheDialogAfterAFailedLoadAndOkThenStoresNothing) {
  // Type n belongs to button n - 1, so 3 asks for button 2, beyond the 0 and 1 used elsewhere.
  // That makes the load fail with the subscript message expected below.
  RunState().DeadtimeCorrectionType = 3;
  const RunOptions before = RunState();
  bool shown = false;
  // Queued before ShowAnalysisOptions because that call blocks until the dialog closes; the lambda
  // runs inside the dialog's own event loop and ends it with OK. An ASSERT in here leaves only the
  // lambda, which is why shown is checked afterwards.
  QTimer::singleShot(50, [&] {
    auto* form = qobject_cast<FormANALYSIS*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    shown = true;
    QTest::mouseClick(form->Control("CheckUseDetailedFlag"), Qt::LeftButton);
    QTest::mouseClick(form->CommandOK(), Qt::LeftButton);
  });
  ShowAnalysisOptions();
  EXPECT_TRUE(shown);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "AnalyzeAnalysisLoad");
  EXPECT_EQ(ui.boxes[0].text, "Subscript out of range");
  // The tick set in the dialog must not reach the run: after a failed load the controls do not
  // stand for its options.
  EXPECT_EQ(RunState(), before);
  EXPECT_EQ(Startup().ForceReloadFlag, kFalse);
}

// With ORVANE_LINGER_MS set the dialog stays up that long, for a look or a
// screenshot on a real display.
TEST_F(FormANALYSISTest, ShowsTheDialogForALook) {
  RunState().UseAPFFlag = kTrue;
  AnalysisPresenter p;
  p.AnalyzeAnalysisLoad();
  FormANALYSIS form(p);
  form.show();
  test::Linger();
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(FormANALYSISTest, TheDeadtimeButtonsFollowTheDeadtimeBox) {
  RunState().UseDeadtimeCorrectionFlag = kFalse;
  AnalysisPresenter p;
  p.AnalyzeAnalysisLoad();
  FormANALYSIS form(p);
  form.show();
  // The clicks below use positions inside the widgets, so the window must be up and laid out
  // first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QAbstractButton* box = form.Control("CheckUseDeadtimeCorrection");
  // On the box itself: its caption is shorter than the frame is wide.
  const QPoint onTheBox(8, box->height() / 2);
  for (int b : {0, 1}) EXPECT_FALSE(form.Control("OptionDeadtimeCorrectionType", b)->isEnabled());
  QTest::mouseClick(box, Qt::LeftButton, {}, onTheBox);
  ASSERT_TRUE(box->isChecked());
  for (int b : {0, 1}) EXPECT_TRUE(form.Control("OptionDeadtimeCorrectionType", b)->isEnabled());
  // Picks type 2 while the buttons are enabled, then the next click unticks the box and greys them
  // again.
  QTest::mouseClick(form.Control("OptionDeadtimeCorrectionType", 1), Qt::LeftButton, {}, onTheBox);
  QTest::mouseClick(box, Qt::LeftButton, {}, onTheBox);
  for (int b : {0, 1}) EXPECT_FALSE(form.Control("OptionDeadtimeCorrectionType", b)->isEnabled());
  test::Linger();
  QTest::mouseClick(form.CommandOK(), Qt::LeftButton);
  EXPECT_EQ(RunState().UseDeadtimeCorrectionFlag, kFalse);
  // The chosen type is stored even though the correction is off and its buttons are greyed.
  EXPECT_EQ(RunState().DeadtimeCorrectionType, 2);
}

}  // namespace
}  // namespace orvane
