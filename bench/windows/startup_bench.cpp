// From nothing to the main window ready for "&Open": the log window, the
// main window, the start-up (settings, defaults, data files) and the first
// drawing, on the offscreen platform; and the same with the demo run
// opened from the command line, up to its element-condition list.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <filesystem>
#include <memory>
#include <string>

#include "analysis/update_arrays.h"
#include "common/service_settings.h"
#include "forms/form_orvane.h"
#include "forms/qt_ui.h"
#include "probedb/probedb_wiring.h"
#include "startup/settings.h"
#include "startup/startup.h"

namespace {

using namespace orvane;

const std::string kProgram = std::string(ORVANE_PROGRAM_DIR) + "/";

void StartWindow(benchmark::State& state, bool withRun) {
  QtUI ui;
  ProbeDbConnectStartUp();
  AnalysisConnectStartUp();
  for (auto _ : state) {
    Settings() = SettingsState{};
    Startup() = StartupState{};
    Services().ProbeDataFile.clear();
    ui.ShowLogWindow();
    auto form = std::make_unique<FormORVANE>(ui, kProgram + "orvane",
                                             withRun ? kProgram + "DEMO.MDB" : std::string());
    form->EndProgram = [&state](int) { state.SkipWithError("the start-up failed"); };
    form->show();
    while (!form->Started() || (withRun && form->ComboElement()->count() == 0))
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    form->repaint();
    benchmark::DoNotOptimize(form.get());
    state.PauseTiming();
    form.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_StartUpToTheMainWindow(benchmark::State& state) { StartWindow(state, false); }
void BM_StartUpWithTheDemoRun(benchmark::State& state) { StartWindow(state, true); }

BENCHMARK(BM_StartUpToTheMainWindow)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartUpWithTheDemoRun)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
