// The main window's first "Plot Data" of a large run against the
// command-line driver on the same condition, on the offscreen platform:
// each iteration starts the window with the run of 8,000 lines (sixteen
// sets of the timing run) on its command line, waits for its condition
// list and plots the oxygen condition, then runs orvane-plot --condition
// on the same run in a process of its own. The processor time of each is
// counted (the window's by the process's own accounting, the driver's by
// the one of its ended child), alternately, so that the ratio holds on a
// busy machine:
//   window_cpu_s  the window, from its creation to the plot drawn
//   driver_cpu_s  orvane-plot, the whole process
//   ratio         the window's over the driver's
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "analysis/update_arrays.h"
#include "common/heap.h"
#include "common/service_settings.h"
#include "forms/form_orvane.h"
#include "forms/qt_ui.h"
#include "probedb/probedb_wiring.h"
#include "startup/settings.h"
#include "startup/startup.h"

namespace {

using namespace orvane;

const std::string kProgram = std::string(ORVANE_PROGRAM_DIR) + "/";
const std::string kRun = ORVANE_LARGE_RUN;
const std::string kDriver = ORVANE_PLOT_DRIVER;
constexpr int kCondition = 2;  // O ka 1 LDE1 15: 5,200 points of 8,000 lines

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; }

double OwnCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// The driver's processor time, or a negative value when it failed.
double DriverCpuSeconds(const std::string& out) {
  const std::string condition = std::to_string(kCondition);
  const pid_t child = fork();
  if (child == 0) {
    // Its read-out is not the benchmark's.
    if (std::FILE* quiet = std::freopen("/dev/null", "w", stdout); quiet == nullptr) _exit(127);
    execl(kDriver.c_str(), kDriver.c_str(), "--program", kProgram.c_str(), kRun.c_str(),
          "--condition", condition.c_str(), "--out", out.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child < 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

void BM_FirstPlotDataAgainstTheDriver(benchmark::State& state) {
  QtUI ui;
  ProbeDbConnectStartUp();
  AnalysisConnectStartUp();
  const std::string out =
      (std::filesystem::temp_directory_path() / ("orvane-first-plot-" + std::to_string(getpid())))
          .string();
  double window = 0, driver = 0;
  for (auto _ : state) {
    Settings() = SettingsState{};
    Startup() = StartupState{};
    Services().ProbeDataFile.clear();
    const double start = OwnCpuSeconds();
    ui.ShowLogWindow();
    auto form = std::make_unique<FormORVANE>(ui, kProgram + "orvane", kRun);
    form->EndProgram = [&state](int) { state.SkipWithError("the start-up failed"); };
    form->show();
    while (!form->Started() || form->ComboElement()->count() < kCondition)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    form->ComboElement()->setCurrentIndex(kCondition - 1);
    form->PlotData();
    form->repaint();
    const double windowCpu = OwnCpuSeconds() - start;
    state.PauseTiming();
    form.reset();
    QApplication::processEvents();
    const double driverCpu = DriverCpuSeconds(out);
    if (driverCpu < 0) state.SkipWithError("orvane-plot failed");
    window += windowCpu;
    driver += driverCpu;
    state.ResumeTiming();
  }
  std::filesystem::remove_all(out);
  const auto n = static_cast<double>(state.iterations());
  state.counters["window_cpu_s"] = window / n;
  state.counters["driver_cpu_s"] = driver / n;
  if (driver > 0) state.counters["ratio"] = window / driver;
}

}  // namespace

int main(int argc, char** argv) {
  // The heap as the program's own start-up sets it.
  KeepFreedMemory();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // ORVANE_FIRST_PLOT_ITERATIONS=1 for a single pass, under callgrind for one.
  const int iterations = std::max(1, qEnvironmentVariableIntValue("ORVANE_FIRST_PLOT_ITERATIONS"));
  benchmark::RegisterBenchmark("BM_FirstPlotDataAgainstTheDriver", BM_FirstPlotDataAgainstTheDriver)
      ->Unit(benchmark::kMillisecond)
      ->MeasureProcessCPUTime()
      ->Iterations(qEnvironmentVariableIsSet("ORVANE_FIRST_PLOT_ITERATIONS") ? iterations : 3);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
