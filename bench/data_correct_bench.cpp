// Timing of the intensity corrections of one sample row of the largest
// size a record holds (50 lines, 40 off-peak channels): dead time, beam
// drift and a linear background everywhere, and the same with every
// channel integrated, whose background area takes 10000 steps per line and
// channel.
#include <benchmark/benchmark.h>

#include "analysis/data_correct.h"
#include "common/sample_record.h"
#include "probedb/run_options.h"

namespace {

using namespace orvane;

SampleRecord FullRecord(bool integrated) {
  SampleRecord s;
  InitSample(s);
  s.Type = 1;
  s.Datarows = s.GoodDatarows = MAXROW;
  s.LastElm = s.LastChan = MAXCHAN;
  if (integrated) {
    s.IntegratedIntensitiesUseFlag = kTrue;
    s.InteNumberofPoints.ReDim(MAXROW, MAXCHAN);
    s.IntePositions.ReDim(MAXROW, MAXCHAN);
    s.InteIntensities.ReDim(MAXROW, MAXCHAN);
  }
  for (int c = 1; c <= MAXCHAN; ++c) {
    s.Symbol[c] = "Si";
    s.Xray[c] = "ka";
    s.Motor[c] = 1;
    s.DeadTime[c] = 3e-6f;
    s.OnPeak[c] = 30000.0f;
    s.HiPeak[c] = 30450.0f;
    s.LoPeak[c] = 29550.0f;
    s.IntegratedIntensitiesUseIntegratedFlag[c] = integrated ? kTrue : kFalse;
    for (int l = 1; l <= MAXROW; ++l) {
      s.LineStatus[l] = kTrue;
      s.OnBeamCount[l] = 19.8f;
      s.OnCount(l, c) = 5000.0f;
      s.HiCount(l, c) = 20.0f;
      s.LoCount(l, c) = 25.0f;
      if (!integrated) continue;
      s.InteNumberofPoints(l, c) = 21;
      s.IntePositions(l, c).ReDim(1, 21);
      s.InteIntensities(l, c).ReDim(1, 21);
      for (int k = 1; k <= 21; ++k) {
        s.IntePositions(l, c)[k] = 29900.0f + 10.0f * static_cast<float>(k - 1);
        s.InteIntensities(l, c)[k] = 5000.0f;
      }
    }
  }
  return s;
}

void BM_DataCorrectData(benchmark::State& state) {
  RunState().NominalBeam = 20.0f;
  const SampleRecord measured = FullRecord(state.range(0) != 0);
  for (auto _ : state) {
    SampleRecord s = measured;
    DataCorrectData(0, s);
    benchmark::DoNotOptimize(s.CorData(MAXROW, MAXCHAN));
  }
}
BENCHMARK(BM_DataCorrectData)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
