// The library's self-closing message on the windows: the timed message of
// the user interface is the timed box, and the analysis's report of a line
// with too few atoms closes itself when nobody answers it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "analysis/detection_limits.h"
#include "common/ui.h"
#include "forms/form_msgboxtim.h"
#include "forms/qt_ui.h"
#include "qt_test_app.h"
#include "report_fixture.h"

namespace orvane {
namespace {

// The timed box the next modal window is, or nullptr with a failure.
FormMSGBOXTIM* TimedBox() {
  QWidget* modal = QApplication::activeModalWidget();
  auto* box = qobject_cast<FormMSGBOXTIM*>(modal);
  EXPECT_NE(box, nullptr) << (modal ? modal->objectName().toStdString() : "no modal window");
  return box;
}

TEST(TimedMessage, IsTheTimedBoxWithItsCaptionTextAndTime) {
  test::TestApp();
  QtUI ui;
  int interval = 0;
  QString caption, text;
  QTimer::singleShot(0, [&] {
    if (FormMSGBOXTIM* box = TimedBox()) {
      interval = box->Timer1()->interval();
      caption = box->windowTitle();
      text = box->Label1()->text();
      box->Command1()->click();
    }
  });
  UI().TimedMsgBox("ConvertWeight", "Line 12 has too few atoms", 30);
  EXPECT_EQ(interval, 30000);
  EXPECT_EQ(caption, "ConvertWeight");
  EXPECT_EQ(text, "Line 12 has too few atoms");

  // Unanswered, it closes itself when its time has passed.
  QElapsedTimer clock;
  clock.start();
  UI().TimedMsgBox("Stage", "Moving", 0.2);
  EXPECT_GE(clock.elapsed(), 150);
  EXPECT_LT(clock.elapsed(), 10000);
}

class ConvertWeightOnTheWindows : public test::ReportTest {};

// Atomic percents of a line with too few atoms: the box comes up, nobody
// answers it, it closes itself and the line is flagged.
TEST_F(ConvertWeightOnTheWindows, TooFewAtomsShowABoxThatClosesItself) {
  test::TestApp();
  QtUI qt;
  sample.AtomicWeights[1] = 24.305f;
  sample.AtomicWeights[2] = 28.086f;
  sample.AtomicWeights[3] = 15.999f;
  for (int c = 1; c <= 3; ++c) analysis.LineWeights(2, c) = 0.0001f;
  int interval = 0;
  QString text;
  QTimer::singleShot(0, [&] {
    if (FormMSGBOXTIM* box = TimedBox()) {
      interval = box->Timer1()->interval();
      text = box->Label1()->text();
      // Its own time, shortened: the box closes without a click.
      box->Timer1()->start(100);
    }
  });
  ConvertWeight(3, 0, analysis, sample);
  EXPECT_EQ(interval, 30000);
  EXPECT_TRUE(text.startsWith("There is an insufficient total number of atoms"))
      << text.toStdString();
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(sample.LineStatus[2], 0);
  EXPECT_EQ(sample.GoodDatarows, 1);
}

}  // namespace
}  // namespace orvane
