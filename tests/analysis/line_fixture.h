// What the tests of the standard k-factors and the line analysis share: a
// probe database built from a run description the way orvane-make-run
// builds it, on the program folder's data files, with a standard database
// of a few hand-written compositions; a matrix-correction engine owned by
// the test; and the per-sample preparation the analysis of a standard
// sample needs before its lines.
//
// The standard intensities at a line's time come from the standard arrays
// (PrepareWithArrays, AnalyzeLinesAtTheirTimes); where a test wants them
// without the drift between sets they are the assigned standards' corrected
// counts averaged over every good line of every set (StandardIntensities).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/analyze_line.h"
#include "analysis/data_correct.h"
#include "analysis/math_average.h"
#include "analysis/update_arrays.h"
#include "analysis/update_drift.h"
#include "analysis/update_kfacs.h"
#include "common/analysis_record.h"
#include "common/element_tables.h"
#include "common/log.h"
#include "common/misc_search.h"
#include "common/sample_record.h"
#include "common/ui.h"
#include "fixture_run.h"
#include "physics/alpha_factors.h"
#include "physics/element_data.h"
#include "physics/zaf_engine.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "probedb/sample_reader.h"
#include "probedb/standard_db.h"
#include "run-description/run_description.h"
#include "startup/startup.h"

namespace orvane::test {

// The compositions of the fixtures' standard database (weight percent).
inline std::vector<StandardComposition> LineStandards() {
  return {
      {50,
       "Forsterite",
       "Fo90 olivine",
       kFalse,
       {{"Mg", 30.0f, 1, 1}, {"Fe", 7.8f, 1, 1}, {"Si", 19.2f, 1, 2}, {"O", 43.0f, 0, 0}}},
      {22, "Ti metal", "", kFalse, {{"Ti", 100.0f, 1, 2}}},
      {23, "V metal", "", kFalse, {{"V", 100.0f, 2, 5}}},
      {60, "TiV", "Ti-V alloy", kFalse, {{"Ti", 50.0f, 1, 2}, {"V", 50.0f, 2, 5}}},
      // Magnesium just below and at the least an assigned standard may hold.
      {70,
       "Trace Mg",
       "",
       kFalse,
       {{"Mg", 0.0099f, 1, 1}, {"Si", 46.7f, 1, 2}, {"O", 53.29f, 0, 0}}},
      {71, "Limit Mg", "", kFalse, {{"Mg", 0.01f, 1, 1}, {"Si", 46.7f, 1, 2}, {"O", 53.29f, 0, 0}}},
      // Sodium below and above the least that joins a standard sample as a
      // specified element.
      {80,
       "Minor Na",
       "",
       kFalse,
       {{"Si", 46.0f, 1, 2}, {"O", 53.8f, 0, 0}, {"Na", 0.05f, 2, 1}, {"K", 0.15f, 2, 1}}},
  };
}

// The Mg and Si channels of the forsterite runs, off-peak backgrounds and
// dead time 3 us.
constexpr const char* kMgChannel = "channel Mg ka 5 TAP 38392.9 38968.7 37817.0 off 50 3\n";
constexpr const char* kSiChannel = "channel Si ka 1 TAP 27667.9 28082.9 27252.9 off 50 3\n";

// The run description of Fo90 olivine (standard 50) measured for Mg, Fe
// and Si, assigned to itself, with `lines` identical lines a minute apart
// at the nominal beam of 20 nA.
inline std::string ForsteriteRun(int lines) {
  std::string text = R"(run 1 20
sample standard 50 1 "Forsterite"
conditions 40 15 20 1
channel Mg ka 5 TAP 38392.9 38968.7 37817.0 off 50 3
channel Fe ka 2 LIF 48071.6 48792.7 47350.5 off 50 3
channel Si ka 1 TAP 27667.9 28082.9 27252.9 off 50 3
)";
  for (int l = 1; l <= lines; ++l)
    text += "line " + std::to_string(l) + " good 2026-12-15 09:0" + std::to_string(l) +
            ":00 20 200000 20 2000 10 2200 10 60000 20 1500 10 1700 10 150000 20 1800 10 2000 10\n";
  return text;
}

// A Ti-V alloy (60, 50 % each) whose V channel suffers the Ti Kb overlap,
// and pure Ti (22) as its interference standard, which puts 40 cps on the
// V channel. No dead time, no background.
inline constexpr const char* kAlloyAndTiRun = R"(run 1 20
sample standard 60 1 "TiV"
conditions 40 15 20 1
channel Ti ka 3 PET 31432.0 31903.4 30960.5 off 60 0
channel V ka 2 LIF 62142.0 62600.0 61700.0 off 60 0
line 1 good 2026-12-15 09:00:00 20 16000 20 0 10 0 10 20000 20 0 10 0 10
sample standard 22 1 "Ti metal"
conditions 40 15 20 1
channel Ti ka 3 PET 31432.0 31903.4 30960.5 off 22 0
channel V ka 2 LIF 62142.0 62600.0 61700.0 off 22 0
line 2 good 2026-12-15 09:05:00 20 40000 20 0 10 0 10 800 20 0 10 0 10
)";

// Standard intensities by standard number and channel condition.
class StandardIntensities {
 public:
  // Loads, corrects and averages every standard row of the open run.
  void Load() {
    m_sums.clear();
    for (int16_t r = 1; r <= SampleList().NumberOfSamples; ++r) {
      if (SampleList().SampleTypes[r] != 1) continue;
      SampleRecord s;
      DataGetMDBSample(r, s);
      DataCorrectData(0, s);
      if (s.GoodDatarows == 0) continue;
      AverageRecord average;
      MathCountAverage(average, s);
      for (int c = 1; c <= s.LastElm; ++c) {
        Sum& sum = m_sums[KeyOf(s.Number, s, c)];
        sum.total += static_cast<double>(average.Averages[c]) * s.GoodDatarows;
        sum.lines += s.GoodDatarows;
      }
    }
  }
  // The mean of standard number's channel with the condition of channel c
  // of sample; 0 when the run has none.
  float Of(int16_t number, const SampleRecord& sample, int c) const {
    const auto found = m_sums.find(KeyOf(number, sample, c));
    return found == m_sums.end() ? 0.0f
                                 : static_cast<float>(found->second.total / found->second.lines);
  }
  // StdCounts of every analysed channel from its assigned standard.
  void Fill(AnalysisRecord& analysis, const SampleRecord& sample) const {
    for (int c = 1; c <= sample.LastElm; ++c)
      analysis.StdCounts[c] = Of(sample.StdAssign[c], sample, c);
  }

 private:
  using Key = std::tuple<int16_t, std::string, std::string, int16_t, std::string>;
  static Key KeyOf(int16_t number, const SampleRecord& s, int c) {
    return {number, s.Symbol[c], s.Xray[c], s.Motor[c], s.Crystal[c]};
  }
  struct Sum {
    double total = 0;
    int lines = 0;
  };
  std::map<Key, Sum> m_sums;
};

class LineRunTest : public ProbeDbTest {
 protected:
  void SetUp() override {
    ProbeDbTest::SetUp();
    m_log = Log();
    m_arrays = UpdateArrays();
    m_startup = Startup();
    UpdateArrays() = UpdateArraysState{};
    Log().DebugMode = kFalse;
    Analyze() = AnalyzeState{};
    AFactorInitFactors();
    program = std::string(ORVANE_PROGRAM_DIR) + "/";
    MakeRunLoadProgramFolder(program);
    const std::string standards = folder.Path("STANDARD.MDB");
    MakeStandardDatabase(standards, LineStandards());
    StandardDb().StandardDataFile = standards;
    StandardGetMDBIndex();  // the run builder checks standards against it
    InitStandards(analysis);
    // The program folder's settings of the run options the engine reads.
    RunState().MACTypeFlag = 1;
    RunState().DefaultTakeOff = 40;
    RunState().DefaultKiloVolts = 15;
    RunState().UseDeadtimeCorrectionFlag = kTrue;
    RunState().DeadtimeCorrectionType = 1;
    RunState().UseBeamDriftCorrectionFlag = kTrue;
  }
  void TearDown() override {
    Log() = m_log;
    UpdateArrays() = m_arrays;
    Startup() = m_startup;
    Analyze() = AnalyzeState{};
    AFactorInitFactors();
    Status() = StatusState{};
    ProbeDbTest::TearDown();
  }

  // Builds the described run with the run options in force and opens it.
  void MakeFixtureRun(const std::string& description) {
    const std::string path = folder.Path("run.MDB");
    MakeRun(ParseRunDescription(description), path);
    OpenRun(path);
    DataRun(1);
  }

  // Sample row r loaded and corrected for dead time, drift and background.
  static SampleRecord Corrected(int16_t row) {
    SampleRecord s;
    DataGetMDBSample(row, s);
    DataCorrectData(0, s);
    return s;
  }

  static bool Alpha() { return AFactorMethod(RunState().CorrectionFlag); }

  // The preparation of a sample before its lines: its standards' factors
  // for its channel set, the alpha factors of its own channels, its element
  // data and the engine's set-up; known gets its known composition.
  void Prepare(SampleRecord& sample) {
    AnalyzeInitAnalysis(analysis);
    UpdateStdElements(analysis, sample, stdsample);
    UpdateStdKfacs(engine, analysis, sample, stdsample);
    if (Alpha()) AFactorLoadFactors(engine, sample);
    ElementGetData(sample);
    if (Alpha())
      ZAFGetOxygenChannel(sample);
    else
      ZAFSetZAF(engine, sample);
    if (sample.Type == 1)
      StandardGetMDBStandard(sample.Number, known);
    else
      known = sample;
    Analyze().IgnoreInvalidFactorsFlag = kFalse;
  }

  // The program's own preparation of a sample: UpdateAnalyze, which also
  // builds the standard arrays; known as in Prepare.
  void PrepareWithArrays(SampleRecord& sample) {
    UpdateBeginCommand();
    UpdateAnalyze(engine, analysis, sample, stdsample);
    if (sample.Type == 1)
      StandardGetMDBStandard(sample.Number, known);
    else
      known = sample;
    Analyze().IgnoreInvalidFactorsFlag = kFalse;
  }

  // Analyses every good line of a sample prepared with its arrays at the
  // standard intensities of the line's time.
  void AnalyzeLinesAtTheirTimes(SampleRecord& sample) {
    Flag first = kTrue, bad = kFalse;
    for (int16_t l = 1; l <= sample.Datarows; ++l) {
      if (!IsSet(sample.LineStatus[l])) continue;
      InitLine(analysis);
      UpdateCalculateDrift(l, analysis, sample);
      for (int c = 1; c <= sample.LastElm; ++c)
        if (sample.BackgroundType[c] != 0) UpdateFitMAN(static_cast<int16_t>(c), analysis, sample);
      AnalyzeWeightCalculate(engine, l, first, bad, analysis, sample, known);
    }
  }

  // Analyses every good line of the prepared sample against the standard
  // intensities given.
  void AnalyzeLines(SampleRecord& sample, const StandardIntensities& intensities) {
    Flag first = kTrue, bad = kFalse;
    for (int16_t l = 1; l <= sample.Datarows; ++l) {
      if (!IsSet(sample.LineStatus[l])) continue;
      InitLine(analysis);
      intensities.Fill(analysis, sample);
      AnalyzeWeightCalculate(engine, l, first, bad, analysis, sample, known);
    }
  }

  std::string LogText() {
    IOLogFlush();
    return ui.log;
  }

  std::string program;
  std::unique_ptr<ZAFEngine> m_engine = std::make_unique<ZAFEngine>();
  ZAFEngine& engine = *m_engine;
  AnalysisRecord analysis;
  SampleRecord stdsample;
  SampleRecord known;

 private:
  LogState m_log;
  UpdateArraysState m_arrays;
  StartupState m_startup;
};

}  // namespace orvane::test
