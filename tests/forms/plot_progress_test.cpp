// The analysis progress window of a "Plot Data" on the main window: what
// it draws while the standards are analysed, and its Cancel.
#include <qcustomplot.h>

#include <QElapsedTimer>
#include <chrono>
#include <set>

#include "drawn_texts.h"
#include "main_window_fixture.h"

namespace orvane::test {
namespace {

using namespace std::chrono_literals;

// Runs at every yield of the loop while the analysis progress window is
// up: a zero-time timer fires once each time the event loop runs.
class AtEveryYield {
 public:
  AtEveryYield(QtUI& ui, std::function<void(StatusWindow*)> act) {
    QObject::connect(&m_timer, &QTimer::timeout, [&ui, act] {
      StatusWindow* window = ui.Progress(ProgressWindow::StatusAnal);
      if (window && window->isVisible()) act(window);
    });
    m_timer.start(0);
  }

 private:
  QTimer m_timer;
};

bool IsLineStep(const QString& text) { return text.startsWith("Calculating Line "); }

using PlotProgress = MainWindow;

// The window is drawn through the analysis of each line, but not at every
// step: a step's text is drawn when the one before has stood for the
// interval. The clock here moves 10 ms at every reading, so the interval
// passes every ten steps or so, however fast the machine is.
TEST_F(PlotProgress, TheStepsAreDrawnSeveralTimesASecondButNotEach) {
  Open();
  auto now = std::chrono::steady_clock::now();
  ui.SetProgressClock([&now] { return now += 10ms; });
  DrawnTexts drawn;
  std::set<QString> lines;
  int steps = 0;
  QString last;
  const AtEveryYield yield(ui, [&](StatusWindow* window) {
    drawn.Watch(window->Label1());
    const QString text = window->Label1()->text();
    if (text == last) return;
    last = text;
    ++steps;
    if (IsLineStep(text)) lines.insert(text);
  });
  PlotCondition("O ka 1 LDE1 15");
  ui.SetProgressClock({});
  EXPECT_GT(form->Graph1()->PointCount(), 100);
  std::set<QString> drawnSteps;
  for (const QString& text : drawn.texts)
    if (IsLineStep(text)) drawnSteps.insert(text);
  // About one step in ten drawn, give or take the interval's timer.
  EXPECT_GT(lines.size(), 100u);
  EXPECT_GE(drawnSteps.size(), 4u) << "the progress window stood still";
  EXPECT_LT(drawn.texts.size() * 3, static_cast<std::size_t>(steps)) << "every step was drawn";
}

// Cancel in the middle of the lines ends the plot at once, with nothing
// plotted and nothing said.
TEST_F(PlotProgress, CancelDuringTheLinesEndsThePlotAtOnce) {
  Open();
  QElapsedTimer sinceCancel;
  int lineSteps = 0;
  const AtEveryYield yield(ui, [&](StatusWindow* window) {
    if (sinceCancel.isValid() || !IsLineStep(window->Label1()->text())) return;
    if (++lineSteps < 20) return;
    QTest::mouseClick(window->Command1(), Qt::LeftButton);
    sinceCancel.start();
  });
  PlotCondition("O ka 1 LDE1 15");
  ASSERT_TRUE(sinceCancel.isValid()) << "the plot ended before Cancel";
  EXPECT_LT(sinceCancel.elapsed(), 1000);
  EXPECT_EQ(form->Graph1()->Widget()->plottableCount(), 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a cancelled plot says nothing";
  EXPECT_FALSE(ui.Busy());
}

}  // namespace
}  // namespace orvane::test
