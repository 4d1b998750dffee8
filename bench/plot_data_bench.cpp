// Timing of "Plot Data": every condition of the demo run in turn, the
// magnesium condition of a generated run of 2,000 sample rows (240 rows of
// 48 standards, five sets each, and 1,760 unknowns), each row with three
// lines of Mg and Si, the build's timing run and its run of 1,200 standard
// samples.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/graph.h"
#include "app/orvane.h"
#include "app/points_graph.h"
#include "common/service_settings.h"
#include "probedb/run_options.h"
#include "probedb/run_tables.h"
#include "probedb/sample_list.h"
#include "probedb/standard_db.h"
#include "run-description/run_description.h"
#include "startup/startup.h"
#include "temp_folder.h"

namespace {

using namespace orvane;

constexpr int kStandards = 48;
constexpr int kSets = 5;
constexpr int kRows = 2000;
constexpr int kLines = 3;

// The benchmark's databases, removed at exit.
std::filesystem::path Folder() {
  static const test::TempFolder folder;
  return folder.Folder();
}

std::string Time(int minute) {
  const int h = 6 + minute / 60 % 18, m = minute % 60;
  return std::string(h < 10 ? "0" : "") + std::to_string(h) + ":" + (m < 10 ? "0" : "") +
         std::to_string(m) + ":00";
}

std::string GeneratedRun() {
  std::string text = "run 1 20\n";
  int line = 0, minute = 0;
  const auto sample = [&](const std::string& head, double mg) {
    text += head +
            "conditions 40 15 20 1\n"
            "channel Mg ka 5 TAP 38392.9 38968.7 37817.0 off 1001 3\n"
            "channel Si ka 1 TAP 27667.9 28082.9 27252.9 off 1001 3\n";
    const std::string on = std::to_string(static_cast<long>(4200 + 6667 * mg));
    for (int l = 0; l < kLines; ++l, ++minute)
      text += "line " + std::to_string(++line) + " good 2026-12-" +
              std::to_string(10 + minute / 1080) + " " + Time(minute) + " 20 " + on +
              " 20 2000 10 2200 10 150000 20 1800 10 2000 10\n";
  };
  int rows = 0;
  for (int set = 1; set <= kSets; ++set)
    for (int s = 1; s <= kStandards; ++s, ++rows)
      sample("sample standard " + std::to_string(1000 + s) + " " + std::to_string(set) +
                 " \"MgSi " + std::to_string(s) + "\"\n",
             s);
  for (int u = 1; rows < kRows; ++u, ++rows)
    sample("sample unknown " + std::to_string(u) + " 1 \"Grain " + std::to_string(u) + "\"\n", 20);
  return text;
}

// Opens the run and builds its condition list.
void Open(const std::string& run, OrvaneState& state) {
  DataOpenOldFile(run);
  DataGetMDBIndex(run);
  DataStandard(1);
  DataRun(1);
  OrvaneLoad(state);
}

void BM_PlotDataDemo(benchmark::State& bench) {
  const std::string program = std::string(ORVANE_PROGRAM_DIR) + "/";
  MakeRunLoadProgramFolder(program);
  const std::string run = (Folder() / "DEMO.MDB").string();
  std::filesystem::copy_file(program + "DEMO.MDB", run,
                             std::filesystem::copy_options::overwrite_existing);
  OrvaneState state;
  Open(run, state);
  int points = 0;
  for (auto _ : bench) {
    points = 0;
    for (std::size_t k = 0; k < state.ComboElement.size(); ++k) {
      state.ComboIndex = static_cast<int>(k);
      PointsGraph graph;
      OrvaneSave(state, graph, {});
      points += graph.PointCount();
    }
  }
  bench.counters["conditions"] = static_cast<double>(state.ComboElement.size());
  bench.counters["points"] = points;
}
BENCHMARK(BM_PlotDataDemo)->Unit(benchmark::kMillisecond);

// The generated run and its standard database, written once.
const std::string& GeneratedRunFile() {
  static const std::string run = [] {
    const std::string program = std::string(ORVANE_PROGRAM_DIR) + "/";
    MakeRunLoadProgramFolder(program);
    std::vector<StandardComposition> standards;
    for (int s = 1; s <= kStandards; ++s)
      standards.push_back(
          {static_cast<int16_t>(1000 + s),
           "MgSi " + std::to_string(s),
           "",
           kFalse,
           {{"Mg", static_cast<float>(s), 1, 1}, {"Si", static_cast<float>(100 - s), 1, 2}}});
    const std::string db = (Folder() / "STANDARD.MDB").string();
    StandardOpenNewFile(db);
    StandardAddCompositions(db, standards);
    StandardDb().StandardDataFile = db;
    StandardGetMDBIndex();
    const std::string run = (Folder() / "generated.MDB").string();
    MakeRun(ParseRunDescription(GeneratedRun()), run);
    return run;
  }();
  StandardDb().StandardDataFile = (Folder() / "STANDARD.MDB").string();
  StandardGetMDBIndex();
  return run;
}

void BM_PlotDataGenerated(benchmark::State& bench) {
  const std::string run = GeneratedRunFile();
  OrvaneState state;
  Open(run, state);
  state.ComboIndex = 0;  // Mg ka 5 TAP 15
  int points = 0;
  for (auto _ : bench) {
    PointsGraph graph;
    OrvaneSave(state, graph, {});
    points = graph.PointCount();
  }
  bench.counters["rows"] = SampleList().NumberOfSamples;
  bench.counters["standards"] = SampleList().NumberOfStandards;
  bench.counters["points"] = points;
}
BENCHMARK(BM_PlotDataGenerated)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same, each time as the first plot after opening the run: nothing
// kept from the plot before.
void BM_PlotDataGeneratedFirst(benchmark::State& bench) {
  const std::string run = GeneratedRunFile();
  OrvaneState state;
  Open(run, state);
  state.ComboIndex = 0;
  for (auto _ : bench) {
    Startup().ForceReloadFlag = kTrue;
    PointsGraph graph;
    OrvaneSave(state, graph, {});
  }
  bench.counters["rows"] = SampleList().NumberOfSamples;
}
BENCHMARK(BM_PlotDataGeneratedFirst)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same under the alpha-factor methods 1 to 3 of the run.
void BM_PlotDataGeneratedFirstByMethod(benchmark::State& bench) {
  const std::string run = GeneratedRunFile();
  OrvaneState state;
  Open(run, state);
  const int16_t method = RunState().CorrectionFlag;
  RunState().CorrectionFlag = static_cast<int16_t>(bench.range(0));
  state.ComboIndex = 0;
  for (auto _ : bench) {
    Startup().ForceReloadFlag = kTrue;
    PointsGraph graph;
    OrvaneSave(state, graph, {});
  }
  RunState().CorrectionFlag = method;
  bench.counters["rows"] = SampleList().NumberOfSamples;
}
BENCHMARK(BM_PlotDataGeneratedFirstByMethod)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The timing run the build writes (80 standard samples of 25 lines on 10
// channels, standards of the program folder's STANDARD.MDB): "Plot Data"
// of its first condition as the first plot after opening, and "Plot Data"
// of every condition in turn from the open run, as orvane-plot --all does.
void OpenTimingRun(OrvaneState& state) {
  const std::string program = std::string(ORVANE_PROGRAM_DIR) + "/";
  MakeRunLoadProgramFolder(program);
  StandardDb().StandardDataFile = program + kStandardDatabaseName;
  StandardGetMDBIndex();
  Open(ORVANE_TIMING_RUN, state);
}

void BM_PlotDataTimingRunFirst(benchmark::State& bench) {
  OrvaneState state;
  OpenTimingRun(state);
  state.ComboIndex = 0;  // Si ka 1 TAP 15
  int points = 0;
  for (auto _ : bench) {
    Startup().ForceReloadFlag = kTrue;
    PointsGraph graph;
    OrvaneSave(state, graph, {});
    points = graph.PointCount();
  }
  bench.counters["rows"] = SampleList().NumberOfSamples;
  bench.counters["points"] = points;
}
BENCHMARK(BM_PlotDataTimingRunFirst)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// "Plot Data" of every condition of the open run in turn, as orvane-plot
// --all does, at every iteration.
void PlotEveryCondition(benchmark::State& bench, OrvaneState& state) {
  for (auto _ : bench) {
    Startup().ForceReloadFlag = kTrue;
    for (std::size_t k = 0; k < state.ComboElement.size(); ++k) {
      state.ComboIndex = static_cast<int>(k);
      PointsGraph graph;
      OrvaneSave(state, graph, {});
    }
  }
  bench.counters["conditions"] = static_cast<double>(state.ComboElement.size());
}

void BM_PlotDataTimingRunAll(benchmark::State& bench) {
  OrvaneState state;
  OpenTimingRun(state);
  PlotEveryCondition(bench, state);
}
BENCHMARK(BM_PlotDataTimingRunAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The run of 1,200 standard samples the build writes (forty standards of
// the program folder's STANDARD.MDB in thirty sets, five lines each, on the
// timing run's ten channels): "Plot Data" of every condition in turn, each
// analysing some hundreds of standard rows against the arrays of standard
// rows found among the 1,200.
void BM_PlotDataManyStandardsAll(benchmark::State& bench) {
  OrvaneState state;
  const std::string program = std::string(ORVANE_PROGRAM_DIR) + "/";
  MakeRunLoadProgramFolder(program);
  StandardDb().StandardDataFile = program + kStandardDatabaseName;
  StandardGetMDBIndex();
  Open(ORVANE_STANDARDS_RUN, state);
  PlotEveryCondition(bench, state);
  bench.counters["rows"] = SampleList().NumberOfSamples;
}
BENCHMARK(BM_PlotDataManyStandardsAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
