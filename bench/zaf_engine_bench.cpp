// Timing of the matrix-correction engine on the program folder's data
// files: a standard's factors (ZAFStd, which includes its set-up and data
// reads), the iteration of one data line of an unknown already set up
// (ZAFSmp), under the default preset and the simplified Pouchou-Pichoir
// preset, and the k-ratios of Pouchou and Pichoir's 826 binaries (over and
// over, and once through with nothing kept from earlier rows).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../tests/physics/pap826.h"
#include "../tests/support/recording_ui.h"
#include "common/analysis_record.h"
#include "common/element_tables.h"
#include "common/misc_search.h"
#include "common/sample_record.h"
#include "physics/element_data.h"
#include "physics/empirical.h"
#include "physics/zaf_engine.h"
#include "physics/zaf_kratio.h"

namespace {

using namespace orvane;

struct Channel {
  const char* symbol;
  const char* xray;
  float percent;
};

struct Composition {
  const char* name;
  std::vector<Channel> channels;
  float e0;
  bool oxide;
};

const std::vector<Composition> kCompositions = {
    {"FeNi", {{"Fe", "ka", 50.0f}, {"Ni", "ka", 50.0f}}, 20, false},
    {"CuAu", {{"Cu", "la", 40.0f}, {"Au", "ma", 60.0f}}, 15, false},
    {"Forsterite", {{"Mg", "ka", 34.55f}, {"Si", "ka", 19.96f}}, 15, true},
    {"Anorthite",
     {{"Ca", "ka", 14.41f}, {"Si", "ka", 20.19f}, {"Al", "", 19.40f}, {"O", "", 46.01f}},
     15,
     false},
};

// An engine on the program folder's data, the preset's models and MAC30;
// notes go nowhere, as in a command-line run without a log.
std::unique_ptr<ZAFEngine> Prepare(int16_t preset) {
  static bool loaded = false;
  if (!loaded) {
    KRatioLoadProgramFolder(std::string(ORVANE_PROGRAM_DIR) + "/");
    EmpInit(Emp());
    loaded = true;
  }
  auto engine = std::make_unique<ZAFEngine>();
  ZAFApplyPreset(preset, engine->Models);
  engine->Run.ProgramPath = std::string(ORVANE_PROGRAM_DIR) + "/";
  engine->Run.DefaultTakeOff = 40;
  engine->Run.MACTypeFlag = 4;
  engine->Sink = &SilentLogSink();
  return engine;
}

SampleRecord Sample(const Composition& c, int16_t number) {
  SampleRecord s;
  InitSample(s);
  s.Number = number;
  s.Type = 1;
  s.OxideOrElemental = c.oxide ? 1 : 2;
  s.TakeOff = 40;
  s.KiloVolts = c.e0;
  int chan = 0;
  for (const Channel& ch : c.channels) {
    ++chan;
    s.Symbol[chan] = ch.symbol;
    s.Xray[chan] = ch.xray;
    s.ElmPercent[chan] = ch.percent;
    const int16_t z = IPOS1(MAXELM, ch.symbol, Tables().ElementSymbols);
    s.NumCat[chan] = Tables().NumberOfCations[z];
    s.NumOxd[chan] = Tables().NumberOfOxygens[z];
    if (*ch.xray != '\0') s.LastElm = static_cast<int16_t>(chan);
    s.StdAssign[chan] = 7;
  }
  s.LastChan = static_cast<int16_t>(chan);
  s.Datarows = 1;
  s.LineNumber[1] = 1;
  ElementGetData(s);
  return s;
}

void BM_ZAFStd(benchmark::State& state) {
  test::RecordingUI ui;
  const auto preset = static_cast<int16_t>(state.range(0));
  const Composition& c = kCompositions[static_cast<std::size_t>(state.range(1))];
  auto engine = Prepare(preset);
  const SampleRecord unknown = Sample(c, 1);
  const SampleRecord standard = Sample(c, 7);
  AnalysisRecord analysis;
  InitStandards(analysis);
  for (auto _ : state) {
    SampleRecord s = standard;
    ZAFStd(*engine, 1, analysis, unknown, s);
    benchmark::DoNotOptimize(analysis.StdKfacs[1]);
  }
  state.SetLabel(std::string(c.name) + " preset " + std::to_string(preset));
}

void BM_ZAFSmp(benchmark::State& state) {
  test::RecordingUI ui;
  const auto preset = static_cast<int16_t>(state.range(0));
  const Composition& c = kCompositions[static_cast<std::size_t>(state.range(1))];
  auto engine = Prepare(preset);
  SampleRecord unknown = Sample(c, 1);
  SampleRecord standard = Sample(c, 7);
  AnalysisRecord analysis;
  InitStandards(analysis);
  ZAFStd(*engine, 1, analysis, unknown, standard);
  Array1<float, MAXCHAN1> k;
  for (int i = 1; i <= unknown.LastElm; ++i) k[i] = analysis.StdKfacs[i];
  ZAFSetZAF(*engine, unknown);
  for (int i = 1; i <= unknown.LastElm; ++i) analysis.StdCounts[i] = analysis.StdKfacs[i] = 1;
  for (int i = unknown.LastElm + 1; i <= unknown.LastChan; ++i)
    analysis.WtPercents[i] = unknown.ElmPercent[i];
  float iterations = 0;
  for (auto _ : state) {
    Flag zerror = kFalse;
    ZAFSmp(*engine, 1, k, zerror, analysis, unknown);
    iterations = analysis.ZAFIter;
    benchmark::DoNotOptimize(analysis.WtPercents[1]);
  }
  state.counters["passes"] = iterations;
  state.SetLabel(std::string(c.name) + " preset " + std::to_string(preset));
}

// The rows counted and the seconds per k-ratio evaluation.
void Pap826Counters(benchmark::State& state, std::size_t rows, const std::string& label) {
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["per_row"] = benchmark::Counter(
      static_cast<double>(rows),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(label);
}

void BM_Pap826(benchmark::State& state) {
  test::RecordingUI ui;
  const auto preset = static_cast<int16_t>(state.range(0));
  auto engine = Prepare(preset);
  KRatioCalculator kratio(*engine);
  const auto rows = test::LoadPap826(std::string(ORVANE_TEST_DATA) + "/pap826.csv");
  for (auto _ : state) {
    double sum = 0;
    for (const test::MeasuredKRatio& r : rows) sum += kratio.KRatio(r.target);
    benchmark::DoNotOptimize(sum);
  }
  Pap826Counters(state, rows.size(), "826 binaries, preset " + std::to_string(preset));
}

// The same rows once through, as the command-line driver reads a file: an
// engine that has kept nothing from the earlier rows (the data files stay
// read, as in a run they are read once).
void BM_Pap826OnePass(benchmark::State& state) {
  test::RecordingUI ui;
  const auto preset = static_cast<int16_t>(state.range(0));
  auto engine = Prepare(preset);
  const auto rows = test::LoadPap826(std::string(ORVANE_TEST_DATA) + "/pap826.csv");
  for (auto _ : state) {
    engine->PureCache = std::make_shared<ZAFPureCache>();
    KRatioCalculator kratio(*engine);
    double sum = 0;
    for (const test::MeasuredKRatio& r : rows) sum += kratio.KRatio(r.target);
    benchmark::DoNotOptimize(sum);
  }
  Pap826Counters(state, rows.size(), "826 binaries once, preset " + std::to_string(preset));
}

void PresetsAndCompositions(benchmark::internal::Benchmark* b) {
  for (int preset : {1, 10})
    for (int c = 0; c < static_cast<int>(kCompositions.size()); ++c) b->Args({preset, c});
}

BENCHMARK(BM_ZAFStd)->Apply(PresetsAndCompositions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZAFSmp)->Apply(PresetsAndCompositions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pap826)->Arg(1)->Arg(9)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pap826OnePass)->Arg(1)->Arg(9)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
