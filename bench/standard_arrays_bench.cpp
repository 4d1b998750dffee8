// Timing of the standard arrays' rebuild for a sample of three channels
// over a run of 20 sets of one standard (10 lines each): each row read from
// the probe database and corrected, against the same rebuild from the rows
// already loaded by the command; and the standard intensities at one line's
// time drawn from the arrays built (the drift lookup every analysed line
// makes).
#include <benchmark/benchmark.h>

#include <string>

#include "analysis/update_arrays.h"
#include "analysis/update_drift.h"
#include "common/analysis_record.h"
#include "common/sample_record.h"
#include "common/service_settings.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "probedb/sample_reader.h"
#include "probedb/standard_db.h"
#include "run-description/run_description.h"
#include "temp_folder.h"

namespace {

using namespace orvane;

std::string RunText(int sets, int lines) {
  const std::string channels = R"(conditions 40 15 20 1
channel Mg ka 5 TAP 38392.9 38968.7 37817.0 off 50 3
channel Fe ka 2 LIF 48071.6 48792.7 47350.5 off 50 3
channel Si ka 1 TAP 27667.9 28082.9 27252.9 off 50 3
)";
  std::string text = "run 1 20\n";
  int number = 1;
  const auto addLines = [&](int hour) {
    for (int l = 0; l < lines; ++l)
      text += "line " + std::to_string(number++) + " good 2026-12-15 " + (hour < 10 ? "0" : "") +
              std::to_string(hour) + ":" + (l < 10 ? "0" : "") + std::to_string(l) +
              ":00 20 200000 20 2000 10 2200 10 60000 20 1500 10 1700 10 150000 20 1800 10 "
              "2000 10\n";
  };
  for (int n = 1; n <= sets; ++n) {
    text += "sample standard 50 " + std::to_string(n) + " \"Forsterite\"\n" + channels;
    addLines(n % 24);
  }
  text += "sample unknown 1 1 \"Unknown\"\n" + channels;
  addLines(23);
  return text;
}

// Builds and opens the run once for the whole program.
SampleRecord OpenedRun() {
  static SampleRecord unknown = [] {
    const std::string program = std::string(ORVANE_PROGRAM_DIR) + "/";
    MakeRunLoadProgramFolder(program);
    static const test::TempFolder folder;
    const std::string standards = folder.Path("STANDARD.MDB");
    StandardOpenNewFile(standards);
    StandardAddCompositions(
        standards,
        {{50,
          "Forsterite",
          "",
          kFalse,
          {{"Mg", 30.0f, 1, 1}, {"Fe", 7.8f, 1, 1}, {"Si", 19.2f, 1, 2}, {"O", 43.0f, 0, 0}}}});
    StandardDb().StandardDataFile = standards;
    StandardGetMDBIndex();
    const std::string run = folder.Path("run.MDB");
    MakeRun(ParseRunDescription(RunText(20, 10)), run);
    DataOpenOldFile(run);
    DataGetMDBIndex(run);
    DataRun(1);
    SampleRecord s;
    DataGetMDBSample(SampleList().NumberOfSamples, s);
    return s;
  }();
  return unknown;
}

void BM_UpdateGetStandards(benchmark::State& state) {
  const SampleRecord s = OpenedRun();
  const bool cached = state.range(0) != 0;
  UpdateBeginCommand();
  UpdateGetStandards(s);
  for (auto _ : state) {
    if (!cached) UpdateBeginCommand();
    UpdateGetStandards(s);
    benchmark::DoNotOptimize(UpdateArrays().StdDriftCounts(1, 1));
  }
  state.SetLabel(cached ? "rows from this command's cache" : "rows read and corrected");
}
BENCHMARK(BM_UpdateGetStandards)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The standard intensities of every channel at each of the unknown's lines,
// from the 20 sets of the arrays.
void BM_UpdateCalculateDrift(benchmark::State& state) {
  const SampleRecord s = OpenedRun();
  UpdateBeginCommand();
  UpdateGetStandards(s);
  AnalysisRecord analysis;
  for (auto _ : state) {
    for (int16_t line = 1; line <= s.Datarows; ++line) UpdateCalculateDrift(line, analysis, s);
    benchmark::DoNotOptimize(analysis.StdCounts[1]);
  }
  state.SetItemsProcessed(state.iterations() * s.Datarows);
}
BENCHMARK(BM_UpdateCalculateDrift)->Unit(benchmark::kMicrosecond);

}  // namespace
