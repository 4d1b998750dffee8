// The standard intensity arrays, their drift interpolation to a line's
// time, the MAN background fit and the virtual standard intensity.
#include "analysis/update_arrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analysis/update_drift.h"
#include "analysis/virtual_standard.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "line_fixture.h"
#include "number_in.h"
#include "probedb/data_man.h"
#include "probedb/virtual_record.h"
#include "readable_name.h"
#include "startup/instrument.h"
#include "startup/startup.h"

namespace orvane::test {
namespace {

// Day numbers of 2026-12-15 at an hour.
double At(double hour) { return 46371.0 + hour / 24.0; }

// --- Drift selection on arrays filled by hand -----------------------------

struct DriftCase {
  const char* name;
  double hour;
  bool drift;
  float expected;
};
void PrintTo(const DriftCase& c, std::ostream* os) { *os << c.name; }

class DriftBetweenSets : public ::testing::TestWithParam<DriftCase> {
 protected:
  void SetUp() override {
    m_arrays = UpdateArrays();
    m_run = RunState();
    UpdateArrays() = UpdateArraysState{};
    // Sets at 10:00 (1000 cps, 20 s, 20 nA) and 12:00 (1100 cps, 30 s, 22 nA)
    // on channel 2; the interference slot 1 and MAN slot 3 of the channel
    // hold sets at the same times.
    UpdateArraysState& u = UpdateArrays();
    const float counts[] = {1000, 1100}, times[] = {20, 30}, beams[] = {20, 22};
    for (int n = 1; n <= 2; ++n) {
      u.StdDriftCounts(n, 2) = counts[n - 1];
      u.StdDriftCountTimes(n, 2) = times[n - 1];
      u.StdDriftBeams(n, 2) = beams[n - 1];
      u.StdDriftDateTimes(n, 2) = At(8 + 2 * n);
      u.StdDriftRows(n, 2) = static_cast<int16_t>(4 + n);
      u.IntfDriftCounts(n, 1, 2) = counts[n - 1] / 10;
      u.IntfDriftDateTimes(n, 1, 2) = At(8 + 2 * n);
      u.MANDriftCounts(n, 3, 2) = counts[n - 1] / 100;
      u.MANDriftDateTimes(n, 3, 2) = At(8 + 2 * n);
    }
    u.StdDriftSets[2] = 2;
    u.IntfDriftSets(1, 2) = 2;
    u.MANDriftSets(3, 2) = 2;
  }
  void TearDown() override {
    UpdateArrays() = m_arrays;
    RunState() = m_run;
  }

 private:
  UpdateArraysState m_arrays;
  RunOptions m_run;
};

TEST_P(DriftBetweenSets, GivesTheHandInterpolatedIntensity) {
  const DriftCase& c = GetParam();
  RunState().UseDriftFlag = ToFlag(c.drift);
  AnalysisRecord analysis;
  UpdateCalculateStdDrift(2, At(c.hour), analysis);
  UpdateCalculateMANDrift(2, At(c.hour), analysis);
  EXPECT_NEAR(analysis.StdCounts[2], c.expected, 1e-6 * c.expected);
  EXPECT_NEAR(analysis.IntfStdCounts(1, 2), c.expected / 10, 1e-6 * c.expected);
  EXPECT_NEAR(analysis.MANStdCounts(3, 2), c.expected / 100, 1e-6 * c.expected);
  // Count time and beam follow the same fraction; the row is the earlier set's.
  const double f = (c.expected - 1000) / 100;
  EXPECT_NEAR(analysis.StdCountTimes[2], 20 + 10 * f, 1e-5);
  EXPECT_NEAR(analysis.StdBeams[2], 20 + 2 * f, 1e-5);
  const bool afterSecond = c.hour >= 12;
  EXPECT_EQ(analysis.StdRows[2], afterSecond ? 6 : 5);
  EXPECT_EQ(analysis.MANStdCounts(1, 2), 0.0f) << "a slot without sets";
}

// 11:30 lies three quarters of the way: 1000 + 100 x 1.5 / 2.
INSTANTIATE_TEST_SUITE_P(Cases, DriftBetweenSets,
                         ::testing::Values(DriftCase{"between_sets_drift_on", 11.5, true, 1075},
                                           DriftCase{"between_sets_drift_off", 11.5, false, 1000},
                                           DriftCase{"before_first_set", 9, true, 1000},
                                           DriftCase{"after_last_set", 13, true, 1100},
                                           DriftCase{"at_first_set", 10, true, 1000},
                                           DriftCase{"at_second_set", 12, true, 1100},
                                           DriftCase{"at_second_set_drift_off", 12, false, 1100}),
                         NameBy([](const DriftCase& c) { return std::string(c.name); }));

// Sets 1 and MAXSET of the last channel in the last interference and MAN
// slots, the sets between them empty, and a neighbouring slot's sets at other
// times: each slot's times are its own, read up to the last set.
TEST(DriftSetSelection, TheLastSetOfTheLastSlotAndChannelIsReadAsItsOwn) {
  const UpdateArraysState kept = UpdateArrays();
  const RunOptions run = RunState();
  UpdateArrays() = UpdateArraysState{};
  RunState().UseDriftFlag = kTrue;
  UpdateArraysState& u = UpdateArrays();
  const int c = MAXCHAN;
  struct Set {
    int n;
    double hour;
    float counts;
  };
  for (const Set& set : {Set{1, 10.0, 1000.0f}, Set{MAXSET, 12.0, 1100.0f}}) {
    const int n = set.n;
    const double hour = set.hour;
    const float counts = set.counts;
    u.StdDriftCounts(n, c) = counts;
    u.StdDriftDateTimes(n, c) = At(hour);
    u.IntfDriftCounts(n, MAXINTF, c) = counts / 10;
    u.IntfDriftDateTimes(n, MAXINTF, c) = At(hour);
    u.MANDriftCounts(n, MAXMAN, c) = counts / 100;
    u.MANDriftDateTimes(n, MAXMAN, c) = At(hour);
    // The slots before them hold sets an hour later, at other intensities.
    u.IntfDriftCounts(n, MAXINTF - 1, c) = 7 * counts;
    u.IntfDriftDateTimes(n, MAXINTF - 1, c) = At(hour + 1);
    u.MANDriftCounts(n, MAXMAN - 1, c) = 7 * counts;
    u.MANDriftDateTimes(n, MAXMAN - 1, c) = At(hour + 1);
  }
  AnalysisRecord analysis;
  // 11:30 lies three quarters of the way from 10:00 to 12:00: 1000 + 75.
  UpdateCalculateStdDrift(c, At(11.5), analysis);
  UpdateCalculateMANDrift(c, At(11.5), analysis);
  EXPECT_NEAR(analysis.StdCounts[c], 1075, 1e-3);
  EXPECT_NEAR(analysis.IntfStdCounts(MAXINTF, c), 107.5, 1e-4);
  EXPECT_NEAR(analysis.MANStdCounts(MAXMAN, c), 10.75, 1e-5);
  // The neighbours' sets at 11:00 and 13:00: a quarter of the way.
  EXPECT_NEAR(analysis.IntfStdCounts(MAXINTF - 1, c), 7 * 1025.0, 1e-2);
  EXPECT_NEAR(analysis.MANStdCounts(MAXMAN - 1, c), 7 * 1025.0, 1e-2);
  UpdateArrays() = kept;
  RunState() = run;
}

TEST(DriftSetSelection, EqualTimesTakeTheHigherSetWithoutInterpolating) {
  SetTimes times;
  times[1] = At(10);
  times[2] = At(10);
  times[3] = At(12);
  int16_t e = 0, l = 0;
  UpdateSelectSets(At(10), times, e, l);
  EXPECT_EQ(e, 2);
  EXPECT_EQ(l, 3);
  UpdateSelectSets(At(9), times, e, l);
  EXPECT_EQ(e, 1) << "before every set";
  EXPECT_EQ(l, 0) << "no later set above the earlier one";
  EXPECT_EQ(UpdateInterpolate(3, At(11), At(10), At(10), 5.0f, 7.0f), 5.0f)
      << "equal times are not interpolated";
}

// --- MAN fit ----------------------------------------------------------------

struct FitCase {
  const char* name;
  int16_t order;
  float c1, c2, c3;
  bool clamped;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class MANFit : public ::testing::TestWithParam<FitCase> {
 protected:
  void SetUp() override {
    m_list = SampleList();
    m_run = RunState();
    m_log = Log();
    previous = SetUI(&ui);
    // Four MAN standards (numbers 11 to 14, run standards 1 to 4) of mean
    // atomic numbers 10, 12, 14, 16 with background intensities 100, 110,
    // 126, 130.
    SampleListState& list = SampleList();
    list.NumberOfStandards = 4;
    const float z[] = {10, 12, 14, 16}, y[] = {100, 110, 126, 130};
    analysis.StdZAFFactors.ReDim(6, MAXSTD, MAXCHAN);
    analysis.StdBetas.ReDim(MAXSTD, MAXCHAN);
    for (int k = 1; k <= 4; ++k) {
      list.StandardNumbers[k] = static_cast<int16_t>(10 + k);
      analysis.StdZbars[k] = z[k - 1];
      analysis.MANStdCounts(k, 1) = y[k - 1];
      sample.MANStdAssign(k, 1) = static_cast<int16_t>(10 + k);
    }
    sample.LastElm = sample.LastChan = 1;
    sample.Symbol[1] = "mg";
    sample.Xray[1] = "ka";
    sample.BackgroundType[1] = 1;
    RunState().UseMANAbsFlag = kFalse;
  }
  void TearDown() override {
    SampleList() = m_list;
    RunState() = m_run;
    Log() = m_log;
    SetUI(previous);
  }

  RecordingUI ui;
  UserInterface* previous = nullptr;
  AnalysisRecord analysis;
  SampleRecord sample;

 private:
  SampleListState m_list;
  RunOptions m_run;
  LogState m_log;
};

// Least squares by hand, with u = Z - 13 (so the odd sums vanish):
// sum y = 466, sum u y = 106, sum u^2 = 20, sum u^2 y = 2306, sum u^4 = 164.
// Order 0: the mean 116.5. Order 1: slope 106 / 20 = 5.3, intercept
// 116.5 - 5.3 x 13 = 47.6. Order 2: 4a + 20c = 466 and 20a + 164c = 2306
// give c = -0.375, a = 118.375, b = 5.3; in Z: c1 = a - 13b + 169c = -13.9,
// c2 = b - 26c = 15.05, c3 = -0.375. Order 3 would pass through all four
// points; clamped to 2 it gives the order-2 fit.
TEST_P(MANFit, GivesTheHandFit) {
  const FitCase& c = GetParam();
  sample.MANLinearFitOrder[1] = c.order;
  UpdateFitMAN(1, analysis, sample);
  EXPECT_NEAR(analysis.MANFitCoefficients(1, 1), c.c1, 2e-3);
  EXPECT_NEAR(analysis.MANFitCoefficients(2, 1), c.c2, 2e-4);
  EXPECT_NEAR(analysis.MANFitCoefficients(3, 1), c.c3, 1e-5);
  EXPECT_EQ(sample.MANLinearFitOrder[1], c.order) << "the sample's order is not changed";
  IOLogFlush();
  EXPECT_EQ(ui.log.find("fitted as order  2") != std::string::npos, c.clamped) << ui.log;
}

INSTANTIATE_TEST_SUITE_P(Orders, MANFit,
                         ::testing::Values(FitCase{"order_0", 0, 116.5f, 0, 0, false},
                                           FitCase{"order_1", 1, 47.6f, 5.3f, 0, false},
                                           FitCase{"order_2", 2, -13.9f, 15.05f, -0.375f, false},
                                           FitCase{"order_3_clamped", 3, -13.9f, 15.05f, -0.375f,
                                                   true}),
                         NameBy([](const FitCase& c) { return std::string(c.name); }));

TEST_F(MANFit, AbsorptionMultipliesThePointsAndMissingDataIsRefused) {
  // Every standard's absorption factor 2 under the ZAF path doubles the
  // points: order 1 doubles both coefficients.
  RunState().UseMANAbsFlag = kTrue;
  RunState().CorrectionFlag = 0;
  sample.MANAbsCorFlag[1] = kTrue;
  sample.MANLinearFitOrder[1] = 1;
  for (int s = 1; s <= 4; ++s) analysis.StdZAFFactors(1, s, 1) = 2;
  UpdateFitMAN(1, analysis, sample);
  EXPECT_NEAR(analysis.MANFitCoefficients(1, 1), 95.2f, 4e-3);
  EXPECT_NEAR(analysis.MANFitCoefficients(2, 1), 10.6f, 4e-4);

  // Two standards and order 2: a straight line through both.
  for (int k = 3; k <= 4; ++k) sample.MANStdAssign(k, 1) = 0;
  sample.MANLinearFitOrder[1] = 2;
  sample.MANAbsCorFlag[1] = kFalse;
  UpdateFitMAN(1, analysis, sample);
  EXPECT_NEAR(analysis.MANFitCoefficients(2, 1), 5.0f, 1e-4);
  EXPECT_NEAR(analysis.MANFitCoefficients(1, 1), 50.0f, 2e-3);
  EXPECT_EQ(analysis.MANFitCoefficients(3, 1), 0.0f);

  sample.MANStdAssign(1, 1) = 99;
  try {
    UpdateFitMAN(1, analysis, sample);
    FAIL() << "a MAN standard outside the run";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "UpdateFitMAN");
    EXPECT_EQ(std::string(e.what()), "MAN standard number  99 is not in run");
  }
  for (int k = 1; k <= 2; ++k) sample.MANStdAssign(k, 1) = 0;
  try {
    UpdateFitMAN(1, analysis, sample);
    FAIL() << "no MAN standard assigned";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("No MAN data to fit for mg ka in sample ", 0), 0u)
        << e.what();
  }
}

// --- Virtual standard intensity -------------------------------------------

TEST(VirtualIntensity, InterpolatesThePureIntensitiesInAtomicNumber) {
  // Fit elements 17 and 19 with pure intensities 100 and 140; element 18 at
  // a k-ratio of 0.5: (100 + 40 x 1 / 2) x 0.5 = 60.
  VirtualRecord v;
  v.VirElement = 18;
  v.VirFitElement1 = 17;
  v.VirFitElement2 = 19;
  v.VirFitIntensity1 = 50;
  v.VirFitKRatio1 = 0.5f;
  v.VirFitIntensity2 = 140;
  v.VirFitKRatio2 = 1;
  v.VirKRatio = 0.5f;
  VirtualCalculateIntensity(v);
  EXPECT_FLOAT_EQ(v.VirIntensity, 60.0f);

  v.VirFitElement2 = 17;
  try {
    VirtualCalculateIntensity(v);
    FAIL() << "equal fit elements";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "VirtualCalculateIntensity");
    EXPECT_EQ(std::string(e.what()), "Unable to calculate virtual intensity fit");
  }
}

// --- The arrays over a run ------------------------------------------------

// Fo90 olivine measured as set 1 at 10:00 (Mg 200000 counts in 20 s) and as
// set 2 at 12:00 (Mg 220000 counts), then three unknowns assigned to it: two
// measuring Mg alone, the third Mg and Si; their lines at 09:00, 11:00,
// 12:00 and 13:00.
std::string TwoSetRun() {
  const std::string channels = R"(conditions 40 15 20 1
channel Mg ka 5 TAP 38392.9 38968.7 37817.0 off 50 3
channel Si ka 1 TAP 27667.9 28082.9 27252.9 off 50 3
)";
  const std::string mgOnly = R"(conditions 40 15 20 1
channel Mg ka 5 TAP 38392.9 38968.7 37817.0 off 50 3
)";
  std::string text = "run 1 20\n";
  text +=
      "sample standard 50 1 \"Forsterite\"\n" + channels +
      "line 1 good 2026-12-15 10:00:00 20 200000 20 2000 10 2200 10 150000 20 1800 10 2000 10\n";
  text +=
      "sample standard 50 2 \"Forsterite\"\n" + channels +
      "line 2 good 2026-12-15 12:00:00 20 220000 20 2000 10 2200 10 150000 20 1800 10 2000 10\n";
  int number = 3;
  const auto unknown = [&](int id, const std::string& setup, bool si) {
    text += "sample unknown " + std::to_string(id) + " 1 \"Unknown " + std::to_string(id) + "\"\n" +
            setup;
    const char* hours[] = {"09", "11", "12", "13"};
    for (const char* h : hours)
      text += "line " + std::to_string(number++) + " good 2026-12-15 " + h +
              ":00:00 20 100000 20 2000 10 2200 10" + (si ? " 150000 20 1800 10 2000 10" : "") +
              "\n";
  };
  unknown(1, mgOnly, false);
  unknown(2, mgOnly, false);
  unknown(3, channels, true);
  return text;
}

// The net Mg intensity of a set by hand: the on-peak rate and the two
// off-peak rates corrected for the 3 us dead time, the background linear
// between the off-peak positions.
double NetMg(double onCounts) {
  const auto dt = [](double rate) { return rate / (1 - rate * 3e-6); };
  const double on = dt(onCounts / 20), hi = dt(200), lo = dt(220);
  const double f = (38392.9 - 37817.0) / (38968.7 - 37817.0);
  return on - (lo + (hi - lo) * f);
}

class StandardArrays : public LineRunTest {
 protected:
  void SetUp() override {
    LineRunTest::SetUp();
    m_arrays = UpdateArrays();
    m_startup = Startup();
    UpdateArrays() = UpdateArraysState{};
    MakeFixtureRun(TwoSetRun());
    RunState().UseDriftFlag = kTrue;
    Startup().ForceReloadFlag = kFalse;
    UpdateBeginCommand();
  }
  void TearDown() override {
    UpdateArrays() = m_arrays;
    Startup() = m_startup;
    LineRunTest::TearDown();
  }
  SampleRecord Unknown(int16_t row) {
    SampleRecord s = Corrected(row);
    EXPECT_EQ(s.Type, 2);
    return s;
  }
  int Loadings() const {
    return static_cast<int>(std::count_if(ui.progress.begin(), ui.progress.end(), [](auto& t) {
      return t.rfind("Loading Count Data for ", 0) == 0;
    }));
  }

 private:
  UpdateArraysState m_arrays;
  StartupState m_startup;
};

TEST_F(StandardArrays, InterpolateTheTwoSetsToEachLine) {
  SampleRecord s = Unknown(3);
  UpdateAnalyze(engine, analysis, s, stdsample);
  ASSERT_EQ(UpdateArrays().StdDriftSets[1], 2);
  const double n1 = NetMg(200000), n2 = NetMg(220000);
  EXPECT_NEAR(UpdateArrays().StdDriftCounts(1, 1), n1, 1e-6 * n1);
  EXPECT_NEAR(UpdateArrays().StdDriftCounts(2, 1), n2, 1e-6 * n2);
  const double expected[] = {n1, (n1 + n2) / 2, n2, n2};  // 09, 11, 12, 13 h
  for (int16_t l = 1; l <= 4; ++l) {
    UpdateCalculateDrift(l, analysis, s);
    EXPECT_NEAR(analysis.StdCounts[1], expected[l - 1], 2e-6 * expected[l - 1]) << "line " << l;
    EXPECT_EQ(analysis.StdRows[1], l >= 3 ? 2 : 1) << "line " << l;
  }
  RunState().UseDriftFlag = kFalse;
  UpdateCalculateDrift(2, analysis, s);
  EXPECT_NEAR(analysis.StdCounts[1], n1, 1e-6 * n1) << "drift off: the earlier set";
}

TEST_F(StandardArrays, TheIntensityListingShowsEverySet) {
  SampleRecord s = Unknown(5);
  UpdateTypeIntensities(engine, analysis, s, stdsample);
  EXPECT_GT(Loadings(), 0) << "the listing reloads the arrays";
  const std::string log = LogText();
  EXPECT_NE(log.find("Assigned average standard intensities for sample "), std::string::npos);
  EXPECT_NE(log.find("Drift array background intensities for standards:\nELMXRY:    Mg ka   Si "
                     "ka\nMOTCRS:  5   TAP 1   TAP\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("STDASS:       50      50\n"), std::string::npos);
  // The net Mg intensities of the two sets, "#####.00" in 8 characters.
  const auto field = [](double x) { return test::FixedIn(x, 8, 2); };
  const std::string header = "Drift array standard intensities (background corrected):";
  const std::size_t at = log.find(header);
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(log.find("        " + field(NetMg(200000)), at), std::string::npos) << log;
  EXPECT_NE(log.find("        " + field(NetMg(220000)), at), std::string::npos);
  EXPECT_NE(log.find("1st assigned interference elements"), std::string::npos);
  EXPECT_NE(log.find(" 4th assigned interference elements"), std::string::npos);
}

TEST_F(StandardArrays, RebuildOnlyWhenTheSetupOrAReloadAsks) {
  SampleRecord first = Unknown(3), same = Unknown(4), other = Unknown(5);
  UpdateAnalyze(engine, analysis, first, stdsample);
  EXPECT_EQ(Loadings(), 2) << "both standard sets loaded";
  EXPECT_EQ(analysis.ReloadPendingFlag, kFalse);
  const float built = UpdateArrays().StdDriftCounts(1, 1);
  // A marker the next preparation keeps unless it rebuilds.
  UpdateArrays().StdDriftCounts(1, 1) = 12345;

  ui.progress.clear();
  UpdateAnalyze(engine, analysis, same, stdsample);
  EXPECT_EQ(Loadings(), 0) << "the same channel setup keeps the arrays";
  EXPECT_EQ(UpdateArrays().StdDriftCounts(1, 1), 12345.0f);

  Startup().ForceReloadFlag = kTrue;  // e.g. after OK in the options dialog
  UpdateAnalyze(engine, analysis, same, stdsample);
  EXPECT_EQ(Loadings(), 2);
  EXPECT_EQ(UpdateArrays().StdDriftCounts(1, 1), built);
  EXPECT_EQ(Startup().ForceReloadFlag, kFalse);

  ui.progress.clear();
  UpdateArrays().StdDriftCounts(1, 1) = 12345;
  analysis.ReloadPendingFlag = kTrue;  // an earlier rebuild failed
  UpdateAnalyze(engine, analysis, same, stdsample);
  EXPECT_EQ(Loadings(), 2);
  EXPECT_EQ(UpdateArrays().StdDriftCounts(1, 1), built);

  ui.progress.clear();
  UpdateArrays().StdDriftCounts(1, 1) = 12345;
  UpdateAnalyze(engine, analysis, other, stdsample);
  EXPECT_EQ(Loadings(), 2) << "another channel set rebuilds";
  EXPECT_EQ(UpdateArrays().StdDriftCounts(1, 1), built);
  EXPECT_EQ(UpdateArrays().StdDriftSets[2], 2) << "the Si channel's sets";
}

TEST_F(StandardArrays, ACachedStandardRowGivesWhatAReloadGives) {
  SampleRecord s = Unknown(5);
  const auto snapshot = [] {
    const UpdateArraysState& u = UpdateArrays();
    return std::make_tuple(u.StdDriftCounts, u.StdDriftCountTimes, u.StdDriftBeams,
                           u.StdDriftDateTimes, u.StdDriftBgdTypes, u.StdDriftRows,
                           u.StdDriftBgdCounts, u.StdDriftSets);
  };
  UpdateGetStandards(s);
  const auto loaded = snapshot();
  const int reads = UpdateArrays().RowCache.Loads;
  EXPECT_EQ(reads, 2);

  UpdateGetStandards(s);
  EXPECT_EQ(UpdateArrays().RowCache.Loads, reads) << "the same command reads no row again";
  EXPECT_TRUE(snapshot() == loaded);

  UpdateBeginCommand();
  UpdateGetStandards(s);
  EXPECT_EQ(UpdateArrays().RowCache.Loads, 2) << "a new command reads the rows again";
  EXPECT_TRUE(snapshot() == loaded) << "reloading gives the cached result";

  // Within a command, a sample of another channel set rebuilds the arrays
  // from the rows already loaded, and gets what a fresh load gives.
  SampleRecord first = Unknown(3);
  UpdateBeginCommand();
  UpdateAnalyze(engine, analysis, first, stdsample);
  EXPECT_EQ(UpdateArrays().RowCache.Loads, 2);
  UpdateAnalyze(engine, analysis, s, stdsample);
  EXPECT_EQ(UpdateArrays().RowCache.Loads, 2) << "rebuilt from the cached rows";
  const auto cachedRebuild = snapshot();
  // Rows spoilt in the cache show whether a forced rebuild reuses them.
  for (auto& [key, row] : UpdateArrays().RowCache.Rows) row.Counts[1] *= 2;
  Startup().ForceReloadFlag = kTrue;
  UpdateAnalyze(engine, analysis, s, stdsample);
  EXPECT_EQ(UpdateArrays().RowCache.Loads, 2) << "a forced rebuild reads the rows afresh";
  EXPECT_TRUE(snapshot() == cachedRebuild);

  // Changed options drop the cache: without the dead-time correction the
  // intensities are lower.
  RunState().UseDeadtimeCorrectionFlag = kFalse;
  UpdateGetStandards(s);
  EXPECT_EQ(UpdateArrays().RowCache.Loads, 2) << "counted from the emptied cache";
  EXPECT_LT(UpdateArrays().StdDriftCounts(1, 1), std::get<0>(loaded)(1, 1));
}

// The standard sets follow the sample list within a command: a set the
// list no longer marks with good data leaves them, and comes back with its
// good data.
TEST_F(StandardArrays, TheSetsFollowTheSampleListWithinACommand) {
  SampleRecord s = Unknown(5);
  UpdateGetStandards(s);
  ASSERT_EQ(UpdateArrays().StdDriftSets[1], 2);
  ASSERT_EQ(UpdateArrays().StdDriftRows(1, 1), 1);
  SampleList().SampleNoGoodData[1] = kTrue;
  UpdateGetStandards(s);
  EXPECT_EQ(UpdateArrays().StdDriftSets[1], 1);
  EXPECT_EQ(UpdateArrays().StdDriftRows(1, 1), 2) << "the second set alone";
  SampleList().SampleNoGoodData[1] = kFalse;
  SampleList().SampleTypes[2] = 2;
  UpdateGetStandards(s);
  EXPECT_EQ(UpdateArrays().StdDriftSets[1], 1);
  EXPECT_EQ(UpdateArrays().StdDriftRows(1, 1), 1) << "the first set alone";
  SampleList().SampleTypes[2] = 1;
  UpdateGetStandards(s);
  EXPECT_EQ(UpdateArrays().StdDriftSets[1], 2);
}

// --- The standard rows by number, on a sample list filled by hand ---------

struct RowsCase {
  const char* what;
  std::vector<int16_t> numbers;
  std::vector<int16_t> rows;
};
void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.what; }

class StandardRows : public ::testing::TestWithParam<RowsCase> {
 protected:
  void SetUp() override {
    m_list = SampleList();
    m_arrays = UpdateArrays();
    UpdateArrays() = UpdateArraysState{};
    UpdateBeginCommand();
    // row: type, number, good data
    const struct {
      int16_t type, number;
      bool good;
    } rows[] = {{1, 50, true}, {1, 70, true}, {2, 50, true}, {1, 50, false},
                {1, 70, true}, {3, 70, true}, {1, 0, true},  {1, 50, true}};
    SampleListState& list = SampleList();
    list = SampleListState{};
    int16_t r = 0;
    for (const auto& row : rows) {
      ++r;
      list.SampleTypes[r] = row.type;
      list.SampleNumbers[r] = row.number;
      list.SampleNoGoodData[r] = row.good ? kFalse : kTrue;
    }
    list.NumberOfSamples = r;
  }
  void TearDown() override {
    SampleList() = m_list;
    UpdateArrays() = m_arrays;
  }

 private:
  SampleListState m_list;
  UpdateArraysState m_arrays;
};

TEST_P(StandardRows, AreTheStandardRowsWithGoodDataOfTheNumbersInRowOrder) {
  EXPECT_EQ(UpdateStandardRows(GetParam().numbers), GetParam().rows);
  // Asked again in the same command, from the index made the first time.
  EXPECT_EQ(UpdateStandardRows(GetParam().numbers), GetParam().rows);
}

const RowsCase kRowsCases[] = {
    {"one number", {50}, {1, 8}},
    {"two numbers merged in row order", {70, 50}, {1, 2, 5, 8}},
    {"a number asked for twice", {50, 50, 70, 50}, {1, 2, 5, 8}},
    {"a number of no standard", {60}, {}},
    {"none", {}, {}},
    {"an unassigned slot's zero", {0, 70}, {2, 5, 7}},
};
INSTANTIATE_TEST_SUITE_P(Cases, StandardRows, ::testing::ValuesIn(kRowsCases),
                         NameBy([](const RowsCase& c) { return c.what; }));

TEST_F(StandardArrays, AVirtualStandardStandsInForAMissingOne) {
  // Ar ka on spectrometer 2, PET, 15 kV, standard 12: nothing of it was
  // measured; the stored virtual intensity of 100 cps/nA at the nominal
  // 20 nA gives 2000.
  VirtualRecord v;
  v.VirElement = 18;
  v.VirXray = 1;
  v.VirMotor = 2;
  v.VirCrystal = MiscGetCrystalIndex(2, "PET");
  ASSERT_GT(v.VirCrystal, 0);
  v.VirKilovolts = 15;
  v.VirStandard = 12;
  v.VirIntensity = 100;
  DataVirtualSave(v);
  RunState().NominalBeam = 20;

  SampleRecord s;
  s.LastElm = s.LastChan = 1;
  s.Symbol[1] = Tables().ElementSymbols[18];
  s.Xray[1] = Tables().XraySymbols[1];
  s.Motor[1] = 2;
  s.Crystal[1] = "PET";
  s.KiloVoltsArray[1] = 15;
  s.StdAssign[1] = 12;
  s.StdAssignsFlag[1] = kTrue;
  s.Datarows = 1;
  s.DateTime[1] = At(11);
  analysis.StdCountTimes[1] = 99;  // a stale value of an earlier line
  UpdateCalculateDrift(1, analysis, s);
  EXPECT_FLOAT_EQ(analysis.StdCounts[1], 2000.0f);
  EXPECT_EQ(analysis.StdCountTimes[1], 0.0f) << "every per-line value is reset";

  s.Crystal[1] = "LDE9";
  try {
    UpdateCalculateDrift(1, analysis, s);
    FAIL() << "a crystal the spectrometer lacks";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "VirtualCalculate2");
    EXPECT_EQ(std::string(e.what()),
              "Invalid crystal or crystal not available for this spectrometer");
  }
  EXPECT_EQ(analysis.StdCounts[1], 0.0f);
}

}  // namespace
}  // namespace orvane::test

namespace orvane::test {
namespace {

TEST(MANDriftReset, TheStartUpEmptiesTheMANArraysThroughItsHook) {
  const InitDataHooks saved = GetInitDataHooks();
  const UpdateArraysState arrays = UpdateArrays();
  InitDataHooks others;
  others.resetRunOptions = saved.resetRunOptions;
  SetInitDataHooks(others);
  AnalysisConnectStartUp();
  EXPECT_EQ(GetInitDataHooks().resetRunOptions, saved.resetRunOptions) << "the others kept";
  ASSERT_NE(GetInitDataHooks().resetMANDrift, nullptr);

  UpdateArrays().MANDriftSets(3, 2) = 4;
  UpdateArrays().MANDriftCounts(4, 3, 2) = 55;
  UpdateArrays().MANDriftDateTimes(4, 3, 2) = 46371;
  GetInitDataHooks().resetMANDrift();
  EXPECT_EQ(UpdateArrays().MANDriftSets(3, 2), 0);
  EXPECT_EQ(UpdateArrays().MANDriftCounts(4, 3, 2), 0.0f);
  EXPECT_EQ(UpdateArrays().MANDriftDateTimes(4, 3, 2), 0.0);
  EXPECT_EQ(UpdateArrays().MANDriftCounts.Upper1(), MAXSET) << "dimensioned for use";

  SetInitDataHooks(saved);
  UpdateArrays() = arrays;
}

}  // namespace
}  // namespace orvane::test

namespace orvane::test {
namespace {

// Mg ka measured with a MAN background: Fo90 olivine (50) at 10:00 with
// 200000 counts in 20 s, the MAN standards Ti metal (22) and V metal (23)
// with 2400 and 2000 counts in 20 s, and an unknown at 11:00 assigned to 50
// with 22 and 23 as its MAN standards, fitted in order 1.
std::string MANRun() {
  const std::string mg = R"(conditions 40 15 20 1
channel Mg ka 5 TAP 38392.9 38968.7 37817.0 man 50 3
)";
  const auto line = [](int n, const char* time, int counts) {
    return "line " + std::to_string(n) + " good 2026-12-15 " + time + " 20 " +
           std::to_string(counts) + " 20 0 10 0 10\n";
  };
  return "run 1 20\nsample standard 50 1 \"Forsterite\"\n" + mg + "man 1 22 23\n" +
         line(1, "10:00:00", 200000) +
         "sample standard 22 1 \"Ti metal\"\n" + mg + line(2, "10:00:00", 2400) +
         "sample standard 23 1 \"V metal\"\n" + mg + line(3, "10:00:00", 2000) +
         "sample unknown 1 1 \"Unknown\"\n" + mg + line(4, "11:00:00", 50000);
}

TEST_F(StandardArrays, TheMANBackgroundComesOffTheStandardSets) {
  MakeFixtureRun(MANRun());
  RunState().UseMANAbsFlag = kFalse;
  SampleRecord s = Unknown(4);
  ASSERT_NE(s.BackgroundType[1], 0);
  s.MANStdAssign(1, 1) = 22;
  s.MANStdAssign(2, 1) = 23;
  s.MANLinearFitOrder[1] = 1;
  DataMAN(2, s);
  s.MANStdAssign(1, 1) = s.MANStdAssign(2, 1) = 0;  // read back by the preparation

  UpdateBeginCommand();
  UpdateAnalyze(engine, analysis, s, stdsample);
  ASSERT_EQ(s.MANStdAssign(2, 1), 23);
  ASSERT_EQ(UpdateArrays().MANDriftSets(1, 1), 1);
  ASSERT_EQ(UpdateArrays().MANDriftSets(2, 1), 1);

  // The dead-time corrected MAN rates 120 and 100 cps at Z 22 and 23 give
  // the line B(Z) = y22 + (y23 - y22) (Z - 22).
  const auto dt = [](double rate) { return rate / (1 - rate * 3e-6); };
  const double y22 = dt(120), y23 = dt(100), slope = y23 - y22;
  const SampleListState& list = SampleList();
  const int16_t fo = IPOS2(list.NumberOfStandards, 50, list.StandardNumbers);
  const double z = analysis.StdZbars[fo];
  ASSERT_GT(z, 10);
  ASSERT_LT(z, 12) << "Fo90's mean atomic number";
  const double background = y22 + slope * (z - 22);
  EXPECT_NEAR(UpdateArrays().StdDriftBgdCounts(1, 1), background, 1e-5 * background);
  EXPECT_NEAR(UpdateArrays().StdDriftCounts(1, 1), dt(10000) - background, 1e-5 * dt(10000));

  // At the unknown's line the fit over the two MAN standards is the same line.
  UpdateCalculateDrift(1, analysis, s);
  UpdateFitMAN(1, analysis, s);
  EXPECT_NEAR(analysis.MANFitCoefficients(2, 1), slope, 1e-4 * std::fabs(slope));
  EXPECT_NEAR(analysis.MANFitCoefficients(1, 1), y22 - 22 * slope, 1e-5 * (y22 - 22 * slope));
  EXPECT_NEAR(analysis.StdCounts[1], dt(10000) - background, 1e-5 * dt(10000));
}

TEST_F(StandardArrays, AMANStandardWithoutDataWarnsAndCountsZero) {
  // The alloy (60) is a standard of the run, measured only at 20 kV.
  MakeFixtureRun(MANRun() + R"(sample standard 60 1 "TiV"
conditions 40 20 20 1
channel Mg ka 5 TAP 38392.9 38968.7 37817.0 man 50 3
line 9 good 2026-12-15 10:30:00 20 2200 20 0 10 0 10
)");
  RunState().UseMANAbsFlag = kFalse;
  SampleRecord s = Unknown(4);
  s.MANStdAssign(1, 1) = 22;
  s.MANStdAssign(2, 1) = 23;
  s.MANStdAssign(3, 1) = 60;
  s.MANLinearFitOrder[1] = 1;
  DataMAN(2, s);
  UpdateAnalyze(engine, analysis, s, stdsample);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes.back().title, "UpdateGetMANStandards");
  EXPECT_EQ(ui.boxes.back().text.rfind("WARNING- No MAN standard data found for standard number "
                                       " 60 for Mg ka on spectrometer  5 crystal TAP at  15 KeV",
                                       0),
            0u)
      << ui.boxes.back().text;
  EXPECT_EQ(analysis.ReloadPendingFlag, kFalse) << "the preparation went on";
  UpdateCalculateDrift(1, analysis, s);
  EXPECT_EQ(analysis.MANStdCounts(3, 1), 0.0f);
  EXPECT_GT(analysis.MANStdCounts(1, 1), 0.0f);
}

}  // namespace
}  // namespace orvane::test

namespace orvane::test {
namespace {

TEST_F(StandardArrays, TheInterferenceComesOffThePrimaryStandardSets) {
  MakeFixtureRun(kAlloyAndTiRun);
  SampleRecord s = Corrected(1);
  s.IntfElement(1, 2) = "Ti";
  s.IntfStd(1, 2) = 22;
  const auto prepare = [&] {
    Startup().ForceReloadFlag = kTrue;
    UpdateAnalyze(engine, analysis, s, stdsample);
  };
  RunState().UseInterfFlag = kFalse;
  prepare();
  EXPECT_FLOAT_EQ(UpdateArrays().StdDriftCounts(1, 2), 1000.0f) << "interferences off";
  EXPECT_FLOAT_EQ(UpdateArrays().IntfDriftCounts(1, 1, 2), 40.0f);

  RunState().UseInterfFlag = kTrue;
  Log().DebugMode = kTrue;
  prepare();
  // The debug tables: one 8-character column per channel (Ti, V).
  const std::string log = LogText();
  for (const char* heading : {"Standard drift array set numbers:", "Standard Drift Arrays Counts:",
                              "Interference Standard Drift Array Set Numbers:",
                              "Set  1 Interference Standard Drift Arrays Counts:",
                              "1st Calculated interference counts from interference drift arrays:",
                              "Standards Drift Array Counts (corrected for MAN/Interference):"})
    EXPECT_NE(log.find(heading), std::string::npos) << heading;
  EXPECT_NE(log.find("Standard drift array set numbers:\n      60      60\n       1       1\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("  800.00 1000.00\n"), std::string::npos) << "the sets' counts";
  Log().DebugMode = kFalse;
  // 1000 - 40 x (50 % Ti in the alloy / 100 % in Ti metal) x the V line's
  // total factor in Ti metal over that in the alloy.
  const SampleListState& list = SampleList();
  const int16_t g = IPOS2(list.NumberOfStandards, 60, list.StandardNumbers);
  const int16_t u = IPOS2(list.NumberOfStandards, 22, list.StandardNumbers);
  const double ratio = analysis.StdZAFFactors(4, u, 2) / analysis.StdZAFFactors(4, g, 2);
  EXPECT_GT(ratio, 0.5);
  EXPECT_LT(ratio, 2.0);
  EXPECT_NEAR(UpdateArrays().StdDriftCounts(1, 2), 1000 - 40 * 0.5 * ratio, 1e-3);
  EXPECT_FLOAT_EQ(UpdateArrays().StdDriftCounts(1, 1), 800.0f) << "the Ti channel untouched";

  // An interfering element the sample does not measure.
  s.IntfElement(1, 2) = "Cr";
  try {
    prepare();
    FAIL() << "Cr is not analysed";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "UpdateStdInterferences");
    EXPECT_EQ(std::string(e.what()), "Invalid interfering element on V channel");
  }
  EXPECT_EQ(analysis.ReloadPendingFlag, kTrue) << "the next analysis rebuilds";
}

}  // namespace
}  // namespace orvane::test

namespace orvane::test {
namespace {

// Standard 50 measured `sets` times for Mg at kilovolts kv, then an
// unknown at 15 kV.
std::string SetsRun(int sets, int kv) {
  std::string text = "run 1 20\n";
  for (int n = 1; n <= sets; ++n)
    text += "sample standard 50 " + std::to_string(n) + " \"Forsterite\"\nconditions 40 " +
            std::to_string(kv) +
            " 20 1\nchannel Mg ka 5 TAP 38392.9 38968.7 37817.0 off 50 3\nline " +
            std::to_string(n) + " good 2026-12-15 10:00:00 20 200000 20 2000 10 2200 10\n";
  text +=
      "sample unknown 1 1 \"Unknown\"\nconditions 40 15 20 1\n"
      "channel Mg ka 5 TAP 38392.9 38968.7 37817.0 off 50 3\n"
      "line 99 good 2026-12-15 11:00:00 20 100000 20 2000 10 2200 10\n";
  return text;
}

std::string RefusalOf(const SampleRecord& s) {
  try {
    UpdateGetStandards(s);
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "UpdateGetStandards");
    return e.what();
  }
  return "";
}

TEST_F(StandardArrays, ThirtySetsAreTheMostAndOtherConditionsGiveNone) {
  MakeFixtureRun(SetsRun(30, 15));
  SampleRecord s = Unknown(SampleList().NumberOfSamples);
  EXPECT_EQ(RefusalOf(s), "");
  EXPECT_EQ(UpdateArrays().StdDriftSets[1], 30);

  MakeFixtureRun(SetsRun(31, 15));
  s = Unknown(SampleList().NumberOfSamples);
  EXPECT_EQ(RefusalOf(s),
            "Too many assigned standard data sets for standard number  50. Delete some standard "
            "sets for this standard number and try again.");

  // Measured at 20 kV only: no set for a 15 kV sample.
  MakeFixtureRun(SetsRun(1, 20));
  s = Unknown(SampleList().NumberOfSamples);
  const std::string missing =
      "No standard data found for standard number  50 for Mg ka on spectrometer  5 crystal TAP "
      "at  15 KeV for standard assignments.";
  const std::string refusal = RefusalOf(s);
  EXPECT_EQ(refusal.rfind(missing, 0), 0u);
  EXPECT_NE(refusal.find("Acquisition Options window"), std::string::npos) << refusal;
  // A console shows no window: it says what is missing without the advice.
  ui.showsWindows = false;
  EXPECT_EQ(RefusalOf(s), missing);
}

// Standard 50 in one good set at 15 kV and a second set at `kv` whose two
// lines cannot be averaged: net intensities of +3e38 and -3e38 counts per
// second (no dead time) have a standard deviation beyond a 32-bit number.
std::string UnaveragedSetRun(int kv) {
  const std::string channel = "channel Mg ka 5 TAP 38392.9 38968.7 37817.0 off 50 0\n";
  return "run 1 20\n"
         "sample standard 50 1 \"Forsterite\"\nconditions 40 15 20 1\n" +
         channel + "line 1 good 2026-12-15 10:00:00 20 200000 20 2000 10 2200 10\n" +
         "sample standard 50 2 \"Forsterite\"\nconditions 40 " + std::to_string(kv) +
         " 20 1\n" + channel +
         "line 2 good 2026-12-15 10:30:00 20 3e38 1 0 1 0 1\n"
         "line 3 good 2026-12-15 10:40:00 20 0 1 3e38 1 3e38 1\n"
         "sample unknown 1 1 \"Unknown\"\nconditions 40 15 20 1\n" +
         channel + "line 99 good 2026-12-15 11:00:00 20 100000 20 2000 10 2200 10\n";
}

TEST_F(StandardArrays, ASetThatCannotBeAveragedStopsTheArraysOnlyWhenItIsUsed) {
  // At other conditions the set is no set of the sample's: its means are
  // never asked for.
  MakeFixtureRun(UnaveragedSetRun(20));
  SampleRecord s = Unknown(SampleList().NumberOfSamples);
  EXPECT_EQ(RefusalOf(s), "");
  EXPECT_EQ(UpdateArrays().StdDriftSets[1], 1);
  const double f = (38392.9 - 37817.0) / (38968.7 - 37817.0);
  EXPECT_FLOAT_EQ(UpdateArrays().StdDriftCounts(1, 1), 200000.0 / 20 - (220 + (200 - 220) * f));

  // At the sample's conditions it is one of its sets.
  MakeFixtureRun(UnaveragedSetRun(15));
  s = Unknown(SampleList().NumberOfSamples);
  UpdateBeginCommand();
  try {
    UpdateGetStandards(s);
    ADD_FAILURE() << "the set's means were taken";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "MathCountAverage");
    EXPECT_EQ(e.Text(), kOverflow);
  }
}

}  // namespace
}  // namespace orvane::test

namespace orvane::test {
namespace {

// The Virtual Standards dialog's logic over a run of the fixtures.
class VirtualDialog : public StandardArrays {
 protected:
  void SetUp() override {
    StandardArrays::SetUp();
    m_virtual = Virtual().CurrentVirtual;
    Virtual().CurrentVirtual = VirtualRecord{};
    // The program folder's five tunable spectrometers.
    RunState().NumberOfFixedSpecs = 0;
    RunState().NumberOfTunableSpecs = 5;
    controls.Element = "Ti";
    controls.XRay = "ka";
    controls.Motor = "2";
    controls.Crystal = "PET";
    controls.Kilovolts = "15";
    controls.FitElement1 = "Mg";
    controls.FitElement2 = "V";
    controls.FitIntensity1 = "80";
    controls.FitIntensity2 = "120";
    controls.Standard = 22;
    controls.FitStandard1 = 50;
    controls.FitStandard2 = 23;
  }
  void TearDown() override {
    Virtual().CurrentVirtual = m_virtual;
    StandardArrays::TearDown();
  }
  static std::string Refusal(const std::function<void()>& f) {
    try {
      f();
    } catch (const OrvaneError& e) {
      return e.Procedure() + ": " + e.what();
    }
    return "";
  }
  VirtualControls controls;

 private:
  VirtualRecord m_virtual;
};

TEST_F(VirtualDialog, SaveChecksTheControls) {
  EXPECT_EQ(Refusal([&] { VirtualSave(controls); }), "");
  const VirtualRecord& v = Virtual().CurrentVirtual;
  EXPECT_EQ(v.VirElement, 22);
  EXPECT_EQ(v.VirXray, 1);
  EXPECT_EQ(v.VirMotor, 2);
  EXPECT_EQ(v.VirCrystal, MiscGetCrystalIndex(2, "PET"));
  EXPECT_EQ(v.VirFitIntensity2, 120.0f);

  struct Case {
    std::string VirtualControls::*field;
    const char* value;
    const char* refusal;
  };
  const Case cases[] = {
      {&VirtualControls::Kilovolts, "60", "VirtualSave: Invalid kilovolts"},
      {&VirtualControls::Kilovolts, "1", ""},
      {&VirtualControls::Element, "Xx", "VirtualSave: Invalid vitual element"},
      {&VirtualControls::XRay, "qq", "VirtualSave: Invalid virtual xray"},
      {&VirtualControls::Motor, "9", "VirtualSave: Invalid spectrometer number"},
      {&VirtualControls::Crystal, "TAP",
       "VirtualSave: Invalid crystal or crystal not available for this spectrometer"},
      {&VirtualControls::FitElement2, "", "VirtualSave: Invalid fit element"},
  };
  for (const Case& c : cases) {
    VirtualControls changed = controls;
    changed.*c.field = c.value;
    EXPECT_EQ(Refusal([&] { VirtualSave(changed); }), c.refusal) << c.value;
  }
}

TEST_F(VirtualDialog, CreateStoresARowThatTheListParsesBack) {
  VirtualSave(controls);
  std::vector<std::string> list;
  VirtualCreate(engine, list);
  const VirtualRecord created = Virtual().CurrentVirtual;
  EXPECT_FLOAT_EQ(created.VirKRatio, 1.0f) << "pure Ti against pure Ti";
  EXPECT_FLOAT_EQ(created.VirFitKRatio2, 1.0f) << "pure V";
  // Mg at 12 and V at 23 around Ti at 22: pure1 + (pure2 - pure1) x 10 / 11.
  const double pure1 = 80 / created.VirFitKRatio1, pure2 = 120;
  EXPECT_NEAR(created.VirIntensity, pure1 + (pure2 - pure1) * 10 / 11, 1e-4 * pure1);
  ASSERT_EQ(list.size(), 1u);

  VirtualRecord parsed;
  VirtualParse(list[0], parsed);
  EXPECT_EQ(parsed.VirElement, 22);
  EXPECT_EQ(parsed.VirXray, 1);
  EXPECT_EQ(parsed.VirMotor, 2);
  EXPECT_EQ(parsed.VirCrystal, created.VirCrystal);
  EXPECT_EQ(parsed.VirStandard, 22);
  EXPECT_EQ(parsed.VirKilovolts, 15.0f);
  EXPECT_EQ(parsed.VirFitElement1, 12);
  EXPECT_EQ(parsed.VirFitStandard1, 50);
  EXPECT_EQ(parsed.VirFitIntensity1, 80.0f);
  EXPECT_EQ(parsed.VirFitElement2, 23);
  EXPECT_EQ(parsed.VirFitStandard2, 23);
  EXPECT_EQ(parsed.VirFitIntensity2, 120.0f);
  EXPECT_EQ(parsed.VirIntensity, 0.0f) << "the rest of the line is not read";

  // The stored intensity serves a channel of that condition.
  SampleRecord s;
  s.LastElm = s.LastChan = 1;
  s.Symbol[1] = "Ti";
  s.Xray[1] = "ka";
  s.Motor[1] = 2;
  s.Crystal[1] = "PET";
  s.KiloVoltsArray[1] = 15;
  s.StdAssign[1] = 22;
  float intensity = -1;
  VirtualCalculate2(1, s, intensity);
  EXPECT_FLOAT_EQ(intensity, created.VirIntensity * RunState().NominalBeam);

  ui.answers.push_back(Answer::OK);
  VirtualDelete(list[0]);
  DataVirtualLoad(list);
  EXPECT_TRUE(list.empty());
}

TEST_F(VirtualDialog, AListLineFillsTheControls) {
  VirtualSave(controls);
  std::vector<std::string> list;
  VirtualCreate(engine, list);
  ASSERT_EQ(list.size(), 1u);

  Virtual().CurrentVirtual = VirtualRecord{};
  VirtualControls shown;
  std::vector<std::string> crystals;
  VirtualGet(list[0], shown, crystals);
  EXPECT_EQ(shown.Element, "Ti");
  EXPECT_EQ(shown.XRay, "ka") << "the element's default line in an empty box";
  EXPECT_EQ(shown.Motor, " 2");
  EXPECT_EQ(shown.FitElement1, "Mg");
  EXPECT_EQ(shown.FitElement2, "V");
  EXPECT_EQ(ParseNumber(shown.Kilovolts), 15.0);
  EXPECT_EQ(ParseNumber(shown.FitIntensity1), 80.0);
  EXPECT_EQ(shown.Standard, 22);
  EXPECT_EQ(shown.FitStandard1, 50);
  EXPECT_EQ(crystals, (std::vector<std::string>{"LIF", "PET"})) << "spectrometer 2's crystals";
  EXPECT_EQ(shown.Crystal, "PET") << "Ti's default crystal";

  // Another element takes its default line; a spectrometer without the
  // element's default crystal leaves the crystal box alone.
  shown.Element = "Fe";
  shown.XRay = "la";
  VirtualElementUpdate(shown);
  EXPECT_EQ(shown.XRay, "ka");
  shown.Motor = "1";
  shown.Crystal = "";
  VirtualMotorUpdate(shown, crystals);
  EXPECT_EQ(crystals.size(), 3u);
  EXPECT_EQ(shown.Crystal, "");

  VirtualGet("", shown, crystals);  // nothing selected
  EXPECT_EQ(Virtual().CurrentVirtual.VirElement, 22);
}

TEST_F(VirtualDialog, CreateRefusesAnInconsistentRecord) {
  VirtualSave(controls);
  const VirtualRecord good = Virtual().CurrentVirtual;
  struct Case {
    void (*change)(VirtualRecord&);
    const char* refusal;
  };
  const Case cases[] = {
      {[](VirtualRecord& v) { v.VirFitElement1 = 22; },
       "Virtual element is same as one of the fit elements"},
      {[](VirtualRecord& v) { v.VirFitElement2 = 12; }, "Fit elements are the same"},
      {[](VirtualRecord& v) { v.VirFitIntensity1 = 0; }, "Invalid fit intensity"},
      {[](VirtualRecord& v) { v.VirCrystal = 3; }, "Invalid spectrometer crystal"},
      {[](VirtualRecord& v) { v.VirStandard = 23; }, "Element Ti was not found in standard  23"},
  };
  for (const Case& c : cases) {
    Virtual().CurrentVirtual = good;
    c.change(Virtual().CurrentVirtual);
    std::vector<std::string> list;
    EXPECT_EQ(Refusal([&] { VirtualCreate(engine, list); }),
              std::string("VirtualCreate: ") + c.refusal);
  }
}

}  // namespace
}  // namespace orvane::test
