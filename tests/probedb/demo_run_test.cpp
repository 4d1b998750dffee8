// The program folder's demo run, as the build writes it: it opens through
// the reader, lists its standards and conditions, and its standards'
// intensities lie on straight lines through the origin against the matrix-
// correction engine's k-ratios.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "common/misc_search.h"
#include "fixture_run.h"
#include "physics/zaf_kratio.h"
#include "probedb/run_engine.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "probedb/sample_reader.h"
#include "probedb/standard_db.h"
#include "run-description/run_description.h"
#include "startup/settings.h"

namespace orvane::test {
namespace {

class DemoRun : public ProbeDbTest {
 protected:
  void SetUp() override {
    ProbeDbTest::SetUp();
    const std::string program = std::string(ORVANE_PROGRAM_DIR) + "/";
    const std::string demo = program + "DEMO.MDB";
    ASSERT_TRUE(std::filesystem::exists(demo)) << demo << " is written by the build";
    MakeRunLoadProgramFolder(program);
    StandardDb().StandardDataFile = program + kStandardDatabaseName;
    path = folder.Path("DEMO.MDB");
    std::filesystem::copy_file(demo, path);
    OpenRun(path);
    DataRun(1);
  }
  std::string path;
};

TEST_F(DemoRun, ListsItsStandardsInThreeSets) {
  const SampleListState& s = SampleList();
  EXPECT_EQ(s.NumberOfSamples, 66);
  EXPECT_EQ(s.NumberOfStandards, 22);
  std::set<int16_t> numbers, sets;
  for (int r = 1; r <= s.NumberOfSamples; ++r) {
    EXPECT_EQ(s.SampleTypes[r], 1) << r;
    EXPECT_EQ(s.SampleNoGoodData[r], kFalse) << r;
    sets.insert(s.SampleSets[r]);
  }
  for (int i = 1; i <= s.NumberOfStandards; ++i) numbers.insert(s.StandardNumbers[i]);
  EXPECT_EQ(sets, (std::set<int16_t>{1, 2, 3}));
  // Pure metals, oxides and silicates.
  for (int16_t n : {14, 26, 101, 106, 308, 333}) EXPECT_TRUE(numbers.contains(n)) << n;
  DataLoadStandards();  // every run standard is in STANDARD.MDB
  EXPECT_EQ(s.StandardNames[3], "Si");
}

TEST_F(DemoRun, EveryConditionIsAtFifteenKilovoltsAndFortyDegreesOnAMountedCrystal) {
  using Condition = std::tuple<std::string, std::string, int16_t, std::string>;
  std::set<Condition> conditions;
  const InstrumentState& ins = Instrument();
  for (int r = 1; r <= SampleList().NumberOfSamples; ++r) {
    SampleRecord s;
    DataGetMDBSample(static_cast<int16_t>(r), s);
    EXPECT_EQ(s.TakeOff, 40.0f);
    EXPECT_EQ(s.KiloVolts, 15.0f);
    EXPECT_EQ(s.Datarows, 3);
    for (int c = 1; c <= s.LastElm; ++c) {
      EXPECT_EQ(s.KiloVoltsArray[c], 15.0f);
      EXPECT_EQ(s.BackgroundType[c], 0) << "off-peak backgrounds";
      EXPECT_FLOAT_EQ(s.DeadTime[c], ins.ScalDeadTimes[s.Motor[c]]);
      bool mounted = false;
      for (int k = 1; k <= ins.ScalNumberOfCrystals[s.Motor[c]]; ++k) {
        mounted = mounted || ins.ScalCrystalNames(k, s.Motor[c]) == s.Crystal[c];
      }
      EXPECT_TRUE(mounted) << s.Crystal[c] << " on " << s.Motor[c];
      conditions.insert({s.Symbol[c], s.Xray[c], s.Motor[c], s.Crystal[c]});
    }
  }
  EXPECT_EQ(conditions.size(), 11u);
  std::set<int16_t> spectrometers;
  for (const auto& c : conditions) spectrometers.insert(std::get<2>(c));
  EXPECT_EQ(spectrometers.size(), 5u);
  EXPECT_TRUE(conditions.contains({"Si", "ka", 1, "TAP"}));
  EXPECT_TRUE(conditions.contains({"Fe", "ka", 2, "LIF"}));
}

// The net peak rate per nA of each standard, with dead time and off-peak
// background removed, divided by the engine's k-ratio of its composition,
// is the pure element's rate: one value for every standard of a condition.
TEST_F(DemoRun, CorrectedIntensitiesLieOnLinesThroughTheOrigin) {
  std::map<std::string, std::vector<double>> perCondition;
  const ElementTables& t = Tables();
  ZAFEngine engine;
  ZAFLoadRunSelections(engine);
  for (int r = 1; r <= SampleList().NumberOfSamples; ++r) {
    SampleRecord s, known;
    DataGetMDBSample(static_cast<int16_t>(r), s);
    StandardGetMDBStandard(s.Number, known);
    KRatioTarget target;
    target.kilovolts = 15;
    target.takeoff_deg = 40;
    for (int c = 1; c <= known.LastChan; ++c) {
      target.composition.push_back(
          {IPOS1(MAXELM, known.Symbol[c], t.ElementSymbols), known.ElmPercent[c] / 100.0f});
    }
    for (int c = 1; c <= s.LastElm; ++c) {
      target.emitter = IPOS1(MAXELM, s.Symbol[c], t.ElementSymbols);
      target.line = IPOS1(MAXRAY, s.Xray[c], t.XraySymbols);
      const double k = ZAFTargetKRatio(engine, target);
      const double tau = s.DeadTime[c];
      for (int l = 1; l <= s.Datarows; ++l) {
        const auto live = [tau](double rate) { return rate / (1 - tau * rate); };
        const double net =
            live(s.OnCount(l, c)) - 0.5 * (live(s.HiCount(l, c)) + live(s.LoCount(l, c)));
        perCondition[s.Symbol[c] + " " + s.Xray[c]].push_back(net / s.OnBeamCount[l] / k);
      }
    }
  }
  ASSERT_EQ(perCondition.size(), 11u);
  for (const auto& [condition, pure] : perCondition) {
    double mean = 0;
    for (double v : pure) mean += v / static_cast<double>(pure.size());
    // Counting noise of a minor element (about 1 wt%) is a few percent.
    for (double v : pure) EXPECT_NEAR(v / mean, 1.0, 0.06) << condition;
    EXPECT_GE(pure.size(), 9u) << condition;
  }
}

}  // namespace
}  // namespace orvane::test
