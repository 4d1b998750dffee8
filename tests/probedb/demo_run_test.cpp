// The program folder's demo run, as the build writes it: it opens through
// the reader, lists its standards, unknowns and wavescan with their times,
// holds one element set-up (crystals, oxides, pulse-height analysers), and
// its standards' intensities lie on straight lines through the origin
// against the matrix-correction engine's k-ratios.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "common/log.h"
#include "common/misc_search.h"
#include "fixture_run.h"
#include "physics/zaf_kratio.h"
#include "probedb/file_info.h"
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
    path = OpenDemoRun();
  }
  std::string path;
};

// Twenty-three standards in three sets, five unknowns and one wavescan.
TEST_F(DemoRun, ListsItsStandardsInThreeSetsItsUnknownsAndAWavescan) {
  const SampleListState& s = SampleList();
  EXPECT_EQ(s.NumberOfSamples, 23 * 3 + 5 + 1);
  EXPECT_EQ(s.NumberOfStandards, 23);
  EXPECT_EQ(s.NumberOfUnknowns, 5);
  EXPECT_EQ(s.NumberOfWavescans, 1);
  std::map<int16_t, std::set<int16_t>> setsByType;
  std::set<int16_t> numbers;
  for (int r = 1; r <= s.NumberOfSamples; ++r) {
    EXPECT_EQ(s.SampleNoGoodData[r], kFalse) << r;
    setsByType[s.SampleTypes[r]].insert(s.SampleSets[r]);
  }
  EXPECT_EQ(setsByType[1], (std::set<int16_t>{1, 2, 3}));
  EXPECT_EQ(setsByType[2], (std::set<int16_t>{1}));
  EXPECT_EQ(setsByType[3], (std::set<int16_t>{1}));
  for (int i = 1; i <= s.NumberOfStandards; ++i) numbers.insert(s.StandardNumbers[i]);
  // Pure metals, oxides and silicates, and two potassium feldspars.
  for (int16_t n : {14, 26, 101, 106, 308, 333, 332, 133}) EXPECT_TRUE(numbers.contains(n)) << n;
  DataLoadStandards();  // every run standard is in STANDARD.MDB
  EXPECT_EQ(s.StandardNames[3], "Si");
}

// The run says what session it is: its File row's title, user and
// description, and the user and title in the log when it is opened.
TEST_F(DemoRun, OpensWithTheSessionsTitleUserAndDescription) {
  EXPECT_EQ(FileInfo().Title, "Silicate and oxide calibration, 15 kV 40 deg");
  EXPECT_EQ(FileInfo().UserName, "Demo Analyst");
  for (const char* named : {"23 standards", "olivine", "augite", "plagioclase", "garnet",
                            "basaltic glass", "wavescan"}) {
    EXPECT_NE(FileInfo().Description.find(named), std::string::npos) << named;
  }
  IOLogFlush();
  EXPECT_NE(ui.log.find("\nDemo Analyst\nSilicate and oxide calibration, 15 kV 40 deg\n"),
            std::string::npos)
      << ui.log;
}

// The hours of a row's lines, from the day's midnight.
std::pair<double, double> Hours(const SampleRecord& s) {
  const double day = std::floor(s.DateTime[1]);
  return {(s.DateTime[1] - day) * 24, (s.DateTime[s.Datarows] - day) * 24};
}

// The standard sets begin three hours apart and each is over before the
// next; the unknowns and the wavescan come between them.
TEST_F(DemoRun, TheUnknownsAndTheWavescanAreMeasuredBetweenTheStandardSets) {
  std::map<int16_t, std::pair<double, double>> sets;  // first and last hour of each set
  std::vector<std::pair<double, double>> others;
  for (int r = 1; r <= SampleList().NumberOfSamples; ++r) {
    SampleRecord s;
    DataGetMDBSample(static_cast<int16_t>(r), s);
    const auto [first, last] = Hours(s);
    if (s.Type != 1) {
      others.emplace_back(first, last);
      EXPECT_EQ(s.Datarows, s.Type == 2 ? 4 : 41) << s.Name;
      continue;
    }
    EXPECT_EQ(s.Datarows, 3) << s.Name;
    auto [it, fresh] = sets.try_emplace(s.Set, first, last);
    it->second.first = std::min(it->second.first, first);
    it->second.second = std::max(it->second.second, last);
  }
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_NEAR(sets[1].first, 9.0, 1e-6);
  EXPECT_NEAR(sets[2].first, 12.0, 1e-6);
  EXPECT_NEAR(sets[3].first, 15.0, 1e-6);
  ASSERT_EQ(others.size(), 6u);
  for (const auto& [first, last] : others) {
    const bool afterFirst = first > sets[1].second && last < sets[2].first;
    const bool afterSecond = first > sets[2].second && last < sets[3].first;
    EXPECT_TRUE(afterFirst || afterSecond) << first << " to " << last << " hours";
  }
}

TEST_F(DemoRun, EveryConditionIsAtFifteenKilovoltsAndFortyDegreesOnAMountedCrystal) {
  using Condition = std::tuple<std::string, std::string, int16_t, std::string>;
  std::set<Condition> conditions, unknownConditions;
  const InstrumentState& ins = Instrument();
  for (int r = 1; r <= SampleList().NumberOfSamples; ++r) {
    SampleRecord s;
    DataGetMDBSample(static_cast<int16_t>(r), s);
    EXPECT_EQ(s.TakeOff, 40.0f);
    EXPECT_EQ(s.KiloVolts, 15.0f);
    for (int c = 1; c <= s.LastElm; ++c) {
      EXPECT_EQ(s.KiloVoltsArray[c], 15.0f);
      EXPECT_EQ(s.TakeOffArray[c], 40.0f);
      EXPECT_EQ(s.BackgroundType[c], 0) << "off-peak backgrounds";
      EXPECT_FLOAT_EQ(s.DeadTime[c], ins.ScalDeadTimes[s.Motor[c]]);
      bool mounted = false;
      for (int k = 1; k <= ins.ScalNumberOfCrystals[s.Motor[c]]; ++k) {
        mounted = mounted || ins.ScalCrystalNames(k, s.Motor[c]) == s.Crystal[c];
      }
      EXPECT_TRUE(mounted) << s.Crystal[c] << " on " << s.Motor[c];
      if (s.Type == 1) conditions.insert({s.Symbol[c], s.Xray[c], s.Motor[c], s.Crystal[c]});
      if (s.Type == 2) unknownConditions.insert({s.Symbol[c], s.Xray[c], s.Motor[c], s.Crystal[c]});
    }
  }
  EXPECT_EQ(conditions.size(), 11u);
  EXPECT_EQ(unknownConditions, conditions) << "the unknowns are measured on the whole set-up";
  std::set<int16_t> spectrometers;
  for (const auto& c : conditions) spectrometers.insert(std::get<2>(c));
  EXPECT_EQ(spectrometers.size(), 5u);
  EXPECT_TRUE(conditions.contains({"Si", "ka", 1, "TAP"}));
  EXPECT_TRUE(conditions.contains({"Fe", "ka", 2, "LIF"}));
  // The run's own defaults, which the run replaces the settings' with.
  EXPECT_EQ(RunState().DefaultTakeOff, 40.0f);
  EXPECT_EQ(RunState().DefaultKiloVolts, 15.0f);
}

// The element set-up as the session holds it on every sample: each
// channel's spectrometer and crystal with the crystal's 2d (LiF(200)
// 4.0267, PET(002) 8.742, TAP(1010) 25.757 angstrom, the W/Si multilayer
// 60) and K (0), the cations and oxygens of the element's oxide (SiO2,
// FeO, NiO, CaO, K2O, TiO2, MnO, Cr2O3, Al2O3, MgO; oxygen none), and the
// pulse-height analyser of its counter: gas-flow counters near 1.3 to
// 1.7 kV on spectrometers 1, 3 and 5, sealed xenon near 1.8 kV behind the
// LIF of 2 and 4, oxygen in differential mode.
TEST_F(DemoRun, EveryChannelHoldsItsCrystalOxideAndPulseHeightAnalyser) {
  struct Channel {
    const char* symbol;
    int16_t spectrometer;
    const char* crystal;
    float twoD;
    int16_t cations, oxygens;
    float biasLo, biasHi;
    int16_t mode;  // 0 integral, 1 differential
  };
  const Channel expected[] = {
      {"Si", 1, "TAP", 25.757f, 1, 2, 1200, 1700, 0},
      {"O", 1, "LDE1", 60.0f, 1, 0, 1200, 1700, 1},
      {"Fe", 2, "LIF", 4.0267f, 1, 1, 1700, 1900, 0},
      {"Ni", 2, "LIF", 4.0267f, 1, 1, 1700, 1900, 0},
      {"Ca", 3, "PET", 8.742f, 1, 1, 1200, 1700, 0},
      {"K", 3, "PET", 8.742f, 2, 1, 1200, 1700, 0},
      {"Ti", 3, "PET", 8.742f, 1, 2, 1200, 1700, 0},
      {"Mn", 4, "LIF", 4.0267f, 1, 1, 1700, 1900, 0},
      {"Cr", 4, "LIF", 4.0267f, 2, 3, 1700, 1900, 0},
      {"Al", 5, "TAP", 25.757f, 2, 3, 1200, 1700, 0},
      {"Mg", 5, "TAP", 25.757f, 1, 1, 1200, 1700, 0},
  };
  // Each condition's analyser settings, the same on every sample.
  std::map<std::string, std::tuple<float, float, float, float, int16_t>> analysers;
  std::set<std::string> seen;
  for (int r = 1; r <= SampleList().NumberOfSamples; ++r) {
    SampleRecord s;
    DataGetMDBSample(static_cast<int16_t>(r), s);
    EXPECT_EQ(s.OxideOrElemental, 2) << s.Name << ": the settings file's basis";
    if (s.Type == 3) continue;
    for (int c = 1; c <= s.LastElm; ++c) {
      const Channel* e = nullptr;
      for (const Channel& x : expected)
        if (s.Symbol[c] == x.symbol) e = &x;
      ASSERT_NE(e, nullptr) << s.Symbol[c];
      SCOPED_TRACE(s.Name + " " + s.Symbol[c]);
      seen.insert(e->symbol);
      EXPECT_EQ(s.Motor[c], e->spectrometer);
      EXPECT_EQ(s.Crystal[c], e->crystal);
      EXPECT_NEAR(s.Crystal2d[c], e->twoD, 1e-6 * e->twoD);
      EXPECT_EQ(s.CrystalK[c], 0.0f);
      EXPECT_EQ(s.NumCat[c], e->cations);
      EXPECT_EQ(s.NumOxd[c], e->oxygens);
      EXPECT_GT(s.Bias[c], e->biasLo);
      EXPECT_LT(s.Bias[c], e->biasHi);
      EXPECT_GT(s.Gain[c], 0.0f);
      EXPECT_GT(s.BaseLine[c], 0.0f);
      EXPECT_GT(s.Window[c], 0.0f);
      EXPECT_LE(s.BaseLine[c] + s.Window[c], 10.0f) << "within the analyser's 10 V";
      EXPECT_EQ(s.InteDiffMode[c], e->mode);
      const auto analyser =
          std::tuple{s.BaseLine[c], s.Window[c], s.Gain[c], s.Bias[c], s.InteDiffMode[c]};
      const auto [it, fresh] = analysers.try_emplace(s.Symbol[c], analyser);
      EXPECT_EQ(it->second, analyser) << "one set-up for the session";
    }
  }
  EXPECT_EQ(seen.size(), std::size(expected));
}

// The wavescan crosses a line on each spectrometer over the garnet: its
// points hold the position and the wavelength there, 2d sin(theta) with
// sin(theta) = position / 100000, and the count rate peaks within a step
// of the line's published wavelength (Si Ka 7.1254, Fe Ka 1.9373, Ca Ka
// 3.3584, Mn Ka 2.1031, Mg Ka 9.8900 angstrom).
TEST_F(DemoRun, TheWavescanPeaksAtThePublishedWavelengthOfEachLine) {
  SampleRecord s;
  for (int16_t r = 1; r <= SampleList().NumberOfSamples; ++r)
    if (SampleList().SampleTypes[r] == 3) DataGetMDBSample(r, s);
  ASSERT_EQ(s.Type, 3);
  EXPECT_EQ(s.Name, "Garnet");
  struct Line {
    const char* symbol;
    int16_t spectrometer;
    const char* crystal;
    float twoD;
    double wavelength;
  };
  const Line lines[] = {{"Si", 1, "TAP", 25.757f, 7.1254},
                        {"Fe", 2, "LIF", 4.0267f, 1.9373},
                        {"Ca", 3, "LIF", 4.0267f, 3.3584},
                        {"Mn", 4, "LIF", 4.0267f, 2.1031},
                        {"Mg", 5, "TAP", 25.757f, 9.8900}};
  ASSERT_EQ(s.LastElm, static_cast<int>(std::size(lines)));
  for (int c = 1; c <= s.LastElm; ++c) {
    const Line& e = lines[c - 1];
    SCOPED_TRACE(e.symbol);
    EXPECT_EQ(s.Symbol[c], e.symbol);
    EXPECT_EQ(s.Motor[c], e.spectrometer);
    EXPECT_EQ(s.Crystal[c], e.crystal);
    int peak = 1;
    for (int l = 1; l <= s.Datarows; ++l) {
      EXPECT_NEAR(s.LoCount(l, c), e.twoD * s.HiCount(l, c) / 100000.0, 1e-5 * s.LoCount(l, c));
      if (s.OnCount(l, c) > s.OnCount(peak, c)) peak = l;
    }
    const double step = s.LoCount(2, c) - s.LoCount(1, c);
    EXPECT_GT(step, 0.0);
    EXPECT_LT(std::fabs(s.LoCount(peak, c) - e.wavelength), 1.5 * step)
        << "peak at " << s.LoCount(peak, c) << " angstrom";
    // The peak stands well above the ends of the scan.
    EXPECT_GT(s.OnCount(peak, c), 2 * std::max(s.OnCount(1, c), s.OnCount(s.Datarows, c)));
  }
}

// The net peak rate per nA of each standard, with dead time and off-peak
// background removed, divided by the engine's k-ratio of its composition,
// is the pure element's rate: one value for every standard of a condition,
// within each line's counting noise (N t counts in t seconds, scaled by
// the dead-time slope 1 / (1 - N tau)^2).
TEST_F(DemoRun, CorrectedIntensitiesLieOnLinesThroughTheOrigin) {
  struct Pure {
    double value, sigma;
  };
  std::map<std::string, std::vector<Pure>> perCondition;
  const ElementTables& t = Tables();
  ZAFEngine engine;
  ZAFLoadRunSelections(engine);
  for (int r = 1; r <= SampleList().NumberOfSamples; ++r) {
    if (SampleList().SampleTypes[r] != 1) continue;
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
        const auto spread = [tau](double rate, double seconds) {
          return std::sqrt(rate * seconds) / seconds / ((1 - tau * rate) * (1 - tau * rate));
        };
        const double net =
            live(s.OnCount(l, c)) - 0.5 * (live(s.HiCount(l, c)) + live(s.LoCount(l, c)));
        const double sigma =
            std::hypot(spread(s.OnCount(l, c), s.OnCountTime(l, c)),
                       0.5 * std::hypot(spread(s.HiCount(l, c), s.HiCountTime(l, c)),
                                        spread(s.LoCount(l, c), s.LoCountTime(l, c))));
        const double perNanoampK = s.OnBeamCount[l] * k;
        perCondition[s.Symbol[c] + " " + s.Xray[c]].push_back(
            {net / perNanoampK, sigma / perNanoampK});
      }
    }
  }
  ASSERT_EQ(perCondition.size(), 11u);
  for (const auto& [condition, pure] : perCondition) {
    double mean = 0;
    for (const Pure& p : pure) mean += p.value / static_cast<double>(pure.size());
    // Counting noise of a minor element (about 1 wt%) is a few percent, of
    // a major one a few tenths.
    for (const Pure& p : pure) EXPECT_NEAR(p.value, mean, 5 * p.sigma) << condition;
    EXPECT_GE(pure.size(), 18u) << condition << ": at least two standards in three sets";
  }
}

}  // namespace
}  // namespace orvane::test
