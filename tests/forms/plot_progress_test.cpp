// The analysis progress window of a "Plot Data" on the main window: what
// it draws while the standards are analysed, and its Cancel.
#include <qcustomplot.h>

#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

// The line number of a step "Calculating Line  2001 (3 of 25)".
int LineOfStep(const QString& text) {
  return text.mid(QStringLiteral("Calculating Line ").size()).section('(', 0, 0).trimmed().toInt();
}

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

// What the screen shows of a label: its inside, within its frame.
QImage LabelOnScreen(const QLabel* label) {
  const QRect inside = label->contentsRect().translated(label->mapTo(label->window(), QPoint()));
  return label->window()
      ->screen()
      ->grabWindow(label->window()->winId(), inside.x(), inside.y(), inside.width(),
                   inside.height())
      .toImage();
}

// A picture of one colour throughout: no text drawn.
bool IsBlank(const QImage& image) {
  if (image.isNull()) return true;
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != first) return false;
  return true;
}

// On the clock on the wall, the loop yields every few milliseconds and
// holds each step's text back a tenth of a second: the screen, read every
// twentieth of a second through the plot of the large timing run, shows
// the window's step text, and a new one time and again.
TEST_F(PlotProgress, TheScreenShowsTheStepTextMoveThroughAPlot) {
  const std::string large = folder.Path("TIMING-8000.MDB");
  fs::copy_file(ORVANE_LARGE_RUN, large);
  run = large;
  Open();
  const int oxygen = form->ComboElement()->findText("O ka", Qt::MatchStartsWith);
  ASSERT_GE(oxygen, 0);
  form->ComboElement()->setCurrentIndex(oxygen);

  int grabs = 0;
  int blank = 0;
  std::vector<QImage> pictures;
  QTimer reader;
  QObject::connect(&reader, &QTimer::timeout, [&] {
    StatusWindow* window = ui.Progress(ProgressWindow::StatusAnal);
    if (window == nullptr || !window->isVisible()) return;
    const QImage picture = LabelOnScreen(window->Label1());
    // Before the first step the label is empty.
    if (pictures.empty() && IsBlank(picture)) return;
    ++grabs;
    if (IsBlank(picture)) {
      ++blank;
      return;
    }
    if (std::find(pictures.begin(), pictures.end(), picture) == pictures.end())
      pictures.push_back(picture);
  });
  reader.start(50);
  QTest::mouseClick(form->CommandPlotData(), Qt::LeftButton);
  reader.stop();
  EXPECT_GT(form->Graph1()->PointCount(), 1000);
  ASSERT_GE(grabs, 6) << "the plot ended too soon to be read";
  EXPECT_EQ(blank, 0) << "of " << grabs << " readings of the screen";
  // A new text ten times a second, read twenty times: about every other
  // reading a new picture, give or take a busy machine's timers.
  EXPECT_GE(pictures.size(), 3u) << "the step text stood still on the screen";
  EXPECT_GE(pictures.size() * 4, static_cast<std::size_t>(grabs))
      << pictures.size() << " different pictures in " << grabs << " readings of the screen";
  if (const char* report = std::getenv("ORVANE_GRAB_REPORT"); report && *report)
    std::printf("Step text on the screen: %d readings, %zu different pictures, %d blank\n", grabs,
                pictures.size(), blank);
}

// Cancel in the middle of the lines ends the plot at once, with nothing
// plotted and nothing said.
TEST_F(PlotProgress, CancelDuringTheLinesEndsThePlotAtOnce) {
  Open();
  // Each yield comes after the last has stood for its interval: every one
  // lets the events through, however fast the machine is.
  auto now = std::chrono::steady_clock::now();
  ui.SetProgressClock([&now] { return now += QtUI::kYieldInterval; });
  QElapsedTimer sinceCancel;
  int lineSteps = 0;
  const AtEveryYield yield(ui, [&](StatusWindow* window) {
    if (sinceCancel.isValid() || !IsLineStep(window->Label1()->text())) return;
    if (++lineSteps < 20) return;
    QTest::mouseClick(window->Command1(), Qt::LeftButton);
    sinceCancel.start();
  });
  PlotCondition("O ka 1 LDE1 15");
  ui.SetProgressClock({});
  ASSERT_TRUE(sinceCancel.isValid()) << "the plot ended before Cancel";
  EXPECT_LT(sinceCancel.elapsed(), 1000);
  EXPECT_EQ(form->Graph1()->Widget()->plottableCount(), 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a cancelled plot says nothing";
  EXPECT_FALSE(ui.Busy());
}

// The processor time the program has spent, all its threads, in seconds.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Cancel a quarter through the lines of the large timing run (8,000
// lines; its oxygen condition plots 5,200 points) ends the plot within a
// fifth of a second. What the program spends after the Cancel is counted
// in its processor time, which other programs on a busy machine do not
// lengthen; the clock on the wall only has to show that nothing after the
// Cancel waits (a wait costs no processor time), so its bound is loose.
TEST_F(PlotProgress, CancelEndsAPlotOfTheLargeRunWithinAFifthOfASecond) {
  // A copy: the build's run stays as it was made.
  const std::string large = folder.Path("TIMING-8000.MDB");
  fs::copy_file(ORVANE_LARGE_RUN, large);
  run = large;
  Open();
  ASSERT_EQ(Services().ProbeDataFile, large);
  const int oxygen = form->ComboElement()->findText("O ka", Qt::MatchStartsWith);
  ASSERT_GE(oxygen, 0);
  form->ComboElement()->setCurrentIndex(oxygen);

  // On the program's own clock, the loop lets events through every few
  // milliseconds: Cancel is pressed once the step shown has passed line
  // 2,000.
  QElapsedTimer sinceCancel;
  double cpuAtCancel = 0;
  int lineSteps = 0;
  const AtEveryYield yield(ui, [&](StatusWindow* window) {
    if (sinceCancel.isValid() || !IsLineStep(window->Label1()->text())) return;
    ++lineSteps;
    if (LineOfStep(window->Label1()->text()) < 2000) return;
    cpuAtCancel = ProcessCpuSeconds();
    sinceCancel.start();
    QTest::mouseClick(window->Command1(), Qt::LeftButton);
  });
  QTest::mouseClick(form->CommandPlotData(), Qt::LeftButton);
  ASSERT_TRUE(sinceCancel.isValid()) << "the plot ended before Cancel, after " << lineSteps
                                     << " lines";
  const double cpu = ProcessCpuSeconds() - cpuAtCancel;
  const qint64 wall = sinceCancel.elapsed();
  EXPECT_LT(cpu, 0.2) << "processor seconds from Cancel to the end of the plot (" << wall
                      << " ms on the wall)";
  EXPECT_LT(wall, 5000) << "ms on the wall from Cancel to the end of the plot";
  if (const char* report = std::getenv("ORVANE_CANCEL_REPORT"); report && *report)
    std::printf("Cancel to the end of the plot: %lld ms of processor time, %lld ms on the wall\n",
                static_cast<long long>(cpu * 1000 + 0.5), static_cast<long long>(wall));
  EXPECT_EQ(form->Graph1()->Widget()->plottableCount(), 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a cancelled plot says nothing";
  EXPECT_FALSE(ui.Busy());
}

}  // namespace
}  // namespace orvane::test
