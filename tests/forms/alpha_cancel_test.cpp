// The status window's Cancel stops the alpha-factor calculation between
// two binaries: the click reaches the window at the loop's next yield.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPushButton>
#include <chrono>
#include <string>

#include "common/sample_record.h"
#include "common/ui.h"
#include "forms/form_status.h"
#include "forms/qt_ui.h"
#include "physics/alpha_factors.h"
#include "physics/zaf_kratio.h"
#include "qt_test_app.h"
#include "startup/startup.h"
#include "steel_sample.h"

namespace orvane {
namespace {

// Counts the binaries the calculation begins; after the second it queues a
// click on the status window's Cancel button.
class ClickingSink : public ZAFLogSink {
 public:
  explicit ClickingSink(QtUI& ui) : m_ui(ui) {}
  bool Wanted() const override { return true; }
  bool DebugMode() const override { return false; }
  bool VerboseDebugMode() const override { return false; }
  void Write(const std::string& line) override {
    if (line.rfind("Calculating alpha-factor binary ", 0) != 0) return;
    if (++binaries == clickAfter) {
      QPushButton* cancel = m_ui.Progress(ProgressWindow::Status)->Command1();
      const QPointF at = QPointF(cancel->rect().center());
      const QPointF global = QPointF(cancel->mapToGlobal(cancel->rect().center()));
      QCoreApplication::postEvent(
          cancel, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier));
      QCoreApplication::postEvent(
          cancel, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                  Qt::NoButton, Qt::NoModifier));
    }
  }
  int binaries = 0;
  int clickAfter = 2;

 private:
  QtUI& m_ui;
};

TEST(AlphaFactorCancel, TheStatusWindowsCancelStopsTheCalculationBetweenBinaries) {
  test::TestApp();
  Status() = StatusState{};
  QtUI ui;
  KRatioLoadProgramFolder(std::string(ORVANE_PROGRAM_DIR) + "/");
  ZAFEngine engine;
  engine.Run.ProgramPath = std::string(ORVANE_PROGRAM_DIR) + "/";
  engine.Run.DefaultTakeOff = 40;
  engine.Run.MACTypeFlag = 4;
  engine.Run.CorrectionFlag = 1;
  // Each yield of the loop comes after the last has stood for its interval,
  // so the click reaches the window at the very next one.
  auto now = std::chrono::steady_clock::now();
  ui.SetProgressClock([&now] { return now += QtUI::kYieldInterval; });
  ClickingSink sink(ui);
  engine.Sink = &sink;

  const SampleRecord s = test::Steel(4);

  Startup().UpdateAlphaFactorsFlag = kTrue;
  try {
    AFactorLoadFactors(engine, s);
    ADD_FAILURE() << "not cancelled";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "AFactorCalculateFactor");
    EXPECT_EQ(e.Kind(), MsgKind::Silent);
  }
  EXPECT_EQ(sink.binaries, 2);
  EXPECT_FALSE(ui.Progress(ProgressWindow::Status)->isVisible());
  EXPECT_FALSE(ui.Busy());

  // Shown again, the window starts uncancelled and the rest is calculated.
  sink.binaries = 0;
  sink.clickAfter = 0;
  AFactorLoadFactors(engine, s);
  EXPECT_EQ(sink.binaries, 4);
  EXPECT_EQ(Status().StatusCancelFlag, kFalse);
  ui.SetProgressClock({});
  Status() = StatusState{};
}

}  // namespace
}  // namespace orvane
