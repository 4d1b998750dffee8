// A long window session on the offscreen platform: the main window opens a
// run and plots it 200 times, over its conditions, the comparison's choices
// (0,0 point weighting, the average of each sample, raw intensities, k-raw
// values) and the correction presets 1, 4 and 10 in turn (each pass through
// the conditions under another set; the preset as the selections dialog
// leaves it in force, not written to the run), as an analyst goes through a
// run. The resident set is read after each plot:
//   rss_20_mb    after the 20th plot
//   rss_max_mb   the largest after that
//   growth_mb    rss_max_mb - rss_20_mb: what the session goes on keeping
//   boxes        message boxes the plots raised (closed at once)
// One benchmark on the demo run, one on the run of 8,000 lines.
// ORVANE_SESSION_CURVE=FILE appends each plot's number and resident set
// (MB) to FILE, a line for each, after a line naming the run.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "analysis/update_arrays.h"
#include "common/heap.h"
#include "common/service_settings.h"
#include "forms/form_orvane.h"
#include "forms/qt_ui.h"
#include "probedb/probedb_wiring.h"
#include "probedb/run_engine.h"
#include "startup/settings.h"
#include "startup/startup.h"

namespace {

using namespace orvane;

const std::string kProgram = std::string(ORVANE_PROGRAM_DIR) + "/";
constexpr int kPlots = 200;
constexpr int kSettled = 20;

// The resident set in MB, from /proc/self/status.
double ResidentMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return -1;
}

void SetChecked(FormORVANE& form, const char* name, bool on) {
  if (auto* box = qobject_cast<QAbstractButton*>(form.Control(name))) box->setChecked(on);
}

void BM_WindowSessionResidentSet(benchmark::State& state, const std::string& run) {
  QtUI ui;
  ProbeDbConnectStartUp();
  AnalysisConnectStartUp();
  int boxes = 0;
  // A plot's message box would wait for a click: it is counted and closed.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&boxes] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      ++boxes;
      box->done(QMessageBox::Ok);
    }
  });
  closer.start(20);
  const char* curvePath = std::getenv("ORVANE_SESSION_CURVE");
  std::ofstream curve;
  if (curvePath != nullptr) {
    curve.open(curvePath, std::ios::app);
    curve << "# " << run << "\n";
  }
  double settled = 0, largest = 0;
  for (auto _ : state) {
    Settings() = SettingsState{};
    Startup() = StartupState{};
    Services().ProbeDataFile.clear();
    ui.ShowLogWindow();
    auto form = std::make_unique<FormORVANE>(ui, kProgram + "orvane", run);
    form->EndProgram = [&state](int) { state.SkipWithError("the start-up failed"); };
    form->show();
    while (!form->Started() || form->ComboElement()->count() == 0)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    const int conditions = form->ComboElement()->count();
    for (int plot = 1; plot <= kPlots; ++plot) {
      // Every condition under one set of choices, then the next set.
      const int pass = (plot - 1) / conditions;
      if ((plot - 1) % conditions == 0) {
        const int16_t presets[] = {1, 4, 10};
        RunApplyPreset(presets[pass % 3]);
        Startup().ForceReloadFlag = kTrue;
      }
      SetChecked(*form, "CheckUseZeroZeroPoint", (pass & 1) != 0);
      SetChecked(*form, "CheckUseAverageOfSample", (pass & 2) != 0);
      SetChecked(*form, "CheckUseUncorrectedIntensities", (pass & 4) != 0);
      SetChecked(*form, pass & 8 ? "OptionIntensityOrKraw(1)" : "OptionIntensityOrKraw(0)", true);
      form->ComboElement()->setCurrentIndex((plot - 1) % conditions);
      form->PlotData();
      form->repaint();
      QApplication::processEvents();
      const double rss = ResidentMB();
      if (plot == kSettled) settled = rss;
      if (plot >= kSettled) largest = std::max(largest, rss);
      if (curve.is_open()) curve << plot << " " << rss << "\n";
    }
    state.PauseTiming();
    form.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["rss_20_mb"] = settled;
  state.counters["rss_max_mb"] = largest;
  state.counters["growth_mb"] = largest - settled;
  state.counters["boxes"] = boxes;
}

}  // namespace

int main(int argc, char** argv) {
  // The heap as the program's own start-up sets it.
  KeepFreedMemory();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::RegisterBenchmark("BM_WindowSessionResidentSet/demo", BM_WindowSessionResidentSet,
                               kProgram + "DEMO.MDB")
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("BM_WindowSessionResidentSet/large", BM_WindowSessionResidentSet,
                               std::string(ORVANE_LARGE_RUN))
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
