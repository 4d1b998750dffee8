// Timing of the alpha factors: the full calculation of a sample's binaries
// (five matrix corrections each), the same sample again from the cache,
// and the Bence-Albee iteration of one data line.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "../tests/support/recording_ui.h"
#include "../tests/support/steel_sample.h"
#include "common/analysis_record.h"
#include "common/sample_record.h"
#include "physics/alpha_factors.h"
#include "physics/empirical.h"
#include "physics/zaf_engine.h"
#include "physics/zaf_kratio.h"
#include "startup/startup.h"

namespace {

using namespace orvane;
using test::Steel;

// Every benchmark here shares one static engine. The data files, run settings and log sink are set
// on the first call only, while the models are reset to their defaults on each call before the
// preset is applied, so nothing carries over from the preset used before. A later call changes the
// models behind references already handed out.
ZAFEngine& Engine(int16_t preset) {
  static ZAFEngine engine;
  static bool loaded = false;
  if (!loaded) {
    KRatioLoadProgramFolder(std::string(ORVANE_PROGRAM_DIR) + "/");
    EmpInit(Emp());
    engine.Run.ProgramPath = std::string(ORVANE_PROGRAM_DIR) + "/";
    engine.Run.DefaultTakeOff = 40;
    engine.Run.MACTypeFlag = 4;
    engine.Run.CorrectionFlag = 3;
    engine.Sink = &SilentLogSink();
    loaded = true;
  }
  engine.Models = ZAFSelections{};
  ZAFApplyPreset(preset, engine.Models);
  return engine;
}

void BM_AFactorFullCalculation(benchmark::State& state) {
  test::RecordingUI ui;
  ZAFEngine& engine = Engine(static_cast<int16_t>(state.range(0)));
  const SampleRecord s = Steel(static_cast<int>(state.range(1)));
  for (auto _ : state) {
    // Raised again on each pass to force a recalculation; otherwise the loop would time the cached
    // factors, as BM_AFactorFromCache does.
    Startup().UpdateAlphaFactorsFlag = kTrue;
    AFactorLoadFactors(engine, s);
    benchmark::DoNotOptimize(AlphaFactors().ChannelAlpha1(1, 2));
  }
  state.SetLabel(std::to_string(state.range(1)) + " elements, preset " +
                 std::to_string(state.range(0)));
}

void BM_AFactorFromCache(benchmark::State& state) {
  test::RecordingUI ui;
  ZAFEngine& engine = Engine(10);
  const SampleRecord s = Steel(6);
  // An untimed first load, so that the loop finds this sample's factors already kept.
  AFactorLoadFactors(engine, s);
  for (auto _ : state) {
    AFactorLoadFactors(engine, s);
    benchmark::DoNotOptimize(AlphaFactors().ChannelAlpha1(1, 2));
  }
}

void BM_AFactorSmp(benchmark::State& state) {
  test::RecordingUI ui;
  ZAFEngine& engine = Engine(10);
  SampleRecord s = Steel(6);
  AnalysisRecord analysis;
  InitStandards(analysis);
  AFactorLoadFactors(engine, s);
  // A standard of 100 percent with one count and a beta of 1 makes each intensity below a plain
  // k-ratio.
  for (int c = 1; c <= s.LastElm; ++c) {
    analysis.StdCounts[c] = 1;
    analysis.StdAssignPercents[c] = 100;
    analysis.StdAssignBetas[c] = 1;
    analysis.WtPercents[c] = s.ElmPercent[c];
  }
  analysis.TotalWeight = 100;
  // Must follow the weight percents and precede the intensities, which divide by UnkBetas.
  AFactorBeta(analysis, s);
  Array1<float, MAXCHAN> intensities;
  // Inverts concentration = k-ratio * beta: 20 percent with a beta of 1.25 gives 0.2 / 1.25 =
  // 0.16.
  for (int c = 1; c <= s.LastElm; ++c)
    intensities[c] = s.ElmPercent[c] / 100 / analysis.UnkBetas[c];
  for (auto _ : state) {
    InitLine(analysis);
    Flag bad = kFalse;
    AFactorSmp(engine, 1, 0, View1<const float>(intensities), bad, analysis, s);
    benchmark::DoNotOptimize(analysis.WtPercents[1]);
  }
  // The pass count of the last iteration, not a sum or a mean.
  state.counters["passes"] = analysis.ZAFIter;
}

// Each pair is the preset, then the number of elements.
BENCHMARK(BM_AFactorFullCalculation)
    ->Args({1, 2})
    ->Args({1, 6})
    ->Args({10, 2})
    ->Args({10, 6})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AFactorFromCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AFactorSmp)->Unit(benchmark::kMicrosecond);

}  // namespace
