// A stored flag is set whatever non-zero value it holds: every path that
// reads one takes the set branch for 1, -1 (True) and 2 alike, and the
// clear branch for 0. Each case is one path with one stored value, or,
// where a path compares the flags of two records, one pair of them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/curve.h"
#include "analysis/detection_limits.h"
#include "analysis/type_results.h"
#include "common/misc_search.h"
#include "line_fixture.h"
#include "query_db.h"
#include "readable_name.h"
#include "report_fixture.h"

namespace orvane::test {
namespace {

struct FlagCase {
  const char* path;
  int16_t stored;
};
void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.path << " stored " << c.stored; }
std::string Describe(const FlagCase& c) {
  return std::string(c.path) + " " + std::to_string(c.stored);
}

// --- Paths over a probe database ---------------------------------------------

// Ti metal (10000 cps), TiV (4800 cps) and an alloy at 7400 cps, which the
// straight calibration line through the two puts at 75 % Ti.
const char* const kCurveRun = R"(run 1 20
sample standard 22 1 "Ti metal"
conditions 40 15 20 1
channel Ti ka 3 PET 31432.0 31903.4 30960.5 off 22 0
line 1 good 2026-12-15 10:00:00 20 100000 10 0 10 0 10
sample standard 60 1 "TiV"
conditions 40 15 20 1
channel Ti ka 3 PET 31432.0 31903.4 30960.5 off 22 0
line 2 good 2026-12-15 10:05:00 20 48000 10 0 10 0 10
sample unknown 1 1 "Alloy"
conditions 40 15 20 1
channel Ti ka 3 PET 31432.0 31903.4 30960.5 off 22 0
line 3 good 2026-12-15 10:10:00 20 74000 10 0 10 0 10
)";

class StoredFlagsOnRuns : public LineRunTest, public ::testing::WithParamInterface<FlagCase> {
 protected:
  void TearDown() override {
    Curve() = CurveState{};
    LineRunTest::TearDown();
  }
  bool StandardSetsCorrectInterference(int16_t stored);
  bool CurveDisablesTheChannel(int16_t stored);
};

// UseInterfFlag: the standard sets have the interference taken off
// (1000 cps less the overlap) exactly when the unknown's lines would.
bool StoredFlagsOnRuns::StandardSetsCorrectInterference(int16_t stored) {
  StoredFlagsOnRuns& t = *this;
  t.MakeFixtureRun(kAlloyAndTiRun);
  SampleRecord s = t.Corrected(1);
  s.IntfElement(1, 2) = "Ti";
  s.IntfStd(1, 2) = 22;
  RunState().UseInterfFlag = stored;
  Startup().ForceReloadFlag = kTrue;
  UpdateBeginCommand();
  UpdateAnalyze(t.engine, t.analysis, s, t.stdsample);
  const float v = UpdateArrays().StdDriftCounts(1, 2);
  EXPECT_TRUE(v == 1000.0f || v < 995.0f) << v;
  return v < 995.0f;
}

// DisableQuantFlag under the calibration curve: a disabled channel is not
// quantified from its intensity (75 % otherwise).
bool StoredFlagsOnRuns::CurveDisablesTheChannel(int16_t stored) {
  StoredFlagsOnRuns& t = *this;
  RunState().CorrectionFlag = 4;
  Curve() = CurveState{};
  t.MakeFixtureRun(kCurveRun);
  SampleRecord sample = t.Corrected(SampleList().NumberOfSamples);
  CurveDrift drift;
  CurveCoefficients coeffs;
  CurveDeviations devs;
  CurveGetStandards(sample, t.stdsample);
  CurveGetStdPercents(t.analysis, sample, t.stdsample);
  CurveCalculateDrift(drift, 1, t.analysis, sample);
  CurveCalculateFit(drift, coeffs, devs, t.analysis, sample);
  AnalyzeInitAnalysis(t.analysis);
  ElementGetData(sample);
  sample.DisableQuantFlag[1] = stored;
  AnalyzeWeightCalculateCurve(t.engine, coeffs, devs, 1, t.analysis, sample, sample);
  const float w = t.analysis.LineWeights(1, 1);
  return std::fabs(w - 75.0f) > 0.01f;
}

TEST_P(StoredFlagsOnRuns, AnyNonZeroValueIsSet) {
  const FlagCase& c = GetParam();
  const std::string path = c.path;
  const bool set = path == "standard sets interference" ? StandardSetsCorrectInterference(c.stored)
                                                        : CurveDisablesTheChannel(c.stored);
  EXPECT_EQ(set, c.stored != 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, StoredFlagsOnRuns,
                         ::testing::Values(FlagCase{"standard sets interference", 0},
                                           FlagCase{"standard sets interference", 1},
                                           FlagCase{"standard sets interference", -1},
                                           FlagCase{"standard sets interference", 2},
                                           FlagCase{"calibration curve disabled channel", 0},
                                           FlagCase{"calibration curve disabled channel", 1},
                                           FlagCase{"calibration curve disabled channel", -1},
                                           FlagCase{"calibration curve disabled channel", 2}),
                         NameBy(Describe));

// --- Paths of the reports ------------------------------------------------------

class StoredFlagsInReports : public CountedReportTest,
                             public ::testing::WithParamInterface<FlagCase> {
 protected:
  bool WarningsNameTheDisabledChannel(int16_t stored);
  bool DetectionLimitTakesTheChannelsBeam(int16_t stored);
};

// DisableQuantFlag in the report's warnings.
bool StoredFlagsInReports::WarningsNameTheDisabledChannel(int16_t stored) {
  StoredFlagsInReports& t = *this;
  t.sample.DisableQuantFlag[2] = stored;
  TypeWarnings(t.sample);
  return t.LogText().find("WARNING- Quantitation is Disabled For Si ka") != std::string::npos;
}

// CombinedConditionsFlag in the detection limit: the channel's own beam
// reading of the line (half the line's) instead of the line's.
bool StoredFlagsInReports::DetectionLimitTakesTheChannelsBeam(int16_t stored) {
  StoredFlagsInReports& t = *this;
  t.sample.CombinedConditionsFlag = stored;
  t.sample.OnBeamCountsArray(1, 1) = 10;
  const float limit = ConvertDetectionLimits2(1, 1, t.zafcors, t.stdcounts, t.analysis, t.sample);
  // 0.2846 at the line's 20 nA, 0.4025 at the channel's 10 nA
  EXPECT_TRUE(std::fabs(limit - 0.2846050f) < 1e-5f || std::fabs(limit - 0.4024922f) < 1e-5f)
      << limit;
  return std::fabs(limit - 0.4024922f) < 1e-5f;
}

TEST_P(StoredFlagsInReports, AnyNonZeroValueIsSet) {
  const FlagCase& c = GetParam();
  const std::string path = c.path;
  const bool set = path == "report warnings" ? WarningsNameTheDisabledChannel(c.stored)
                                             : DetectionLimitTakesTheChannelsBeam(c.stored);
  EXPECT_EQ(set, c.stored != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, StoredFlagsInReports,
    ::testing::Values(FlagCase{"report warnings", 0}, FlagCase{"report warnings", 1},
                      FlagCase{"report warnings", -1}, FlagCase{"report warnings", 2},
                      FlagCase{"detection limit beam", 0}, FlagCase{"detection limit beam", 1},
                      FlagCase{"detection limit beam", -1}, FlagCase{"detection limit beam", 2}),
    NameBy(Describe));

// --- Paths comparing the flags of two records --------------------------------

// The standard arrays take a standard row's sets only when the row and the
// sample agree on integrated intensities, the whole sample's flag and each
// channel's: set against set, clear against clear, whatever non-zero values
// the two records hold.
struct FlagPairCase {
  const char* flag;  // the stored column: Sample or Element table
  int16_t sample, row;
};
void PrintTo(const FlagPairCase& c, std::ostream* os) {
  *os << c.flag << " sample " << c.sample << " row " << c.row;
}
std::string DescribePair(const FlagPairCase& c) {
  return std::string(c.flag) + " sample " + std::to_string(c.sample) + " row " +
         std::to_string(c.row);
}

class StoredFlagPairs : public LineRunTest, public ::testing::WithParamInterface<FlagPairCase> {};

TEST_P(StoredFlagPairs, RowsAreMatchedByWhetherTheFlagsAreSet) {
  const FlagPairCase& c = GetParam();
  const std::string path = folder.Path("run.MDB");
  MakeRun(ParseRunDescription(kCurveRun), path);
  // Written as another program might store them: the two standard rows one
  // value, the unknown (row 3, its Ti channel assigned to Ti metal) the
  // other.
  const std::string column = c.flag;
  const std::string update =
      column == "IntegratedIntensitiesUseFlags"
          ? "UPDATE Sample SET IntegratedIntensitiesUseFlags = CASE RowOrder WHEN 3 THEN " +
                std::to_string(c.sample) + " ELSE " + std::to_string(c.row) + " END"
          : "UPDATE Element SET IntegratedIntensitiesUseIntegratedFlag = CASE ElementToRow "
            "WHEN 3 THEN " +
                std::to_string(c.sample) + " ELSE " + std::to_string(c.row) + " END";
  ASSERT_EQ(ExecDirect(path, update.c_str()), 0);
  OpenRun(path);
  DataRun(1);
  const SampleRecord sample = Corrected(3);
  UpdateBeginCommand();
  const bool same = (c.sample != 0) == (c.row != 0);
  if (same) {
    UpdateGetStandards(sample);
    EXPECT_EQ(UpdateArrays().StdDriftSets[1], 1);
  } else {
    // The only standard row left out: no standard data for the channel.
    try {
      UpdateGetStandards(sample);
      ADD_FAILURE() << "the standard row was taken";
    } catch (const OrvaneError& e) {
      EXPECT_EQ(e.Procedure(), "UpdateGetStandards");
      EXPECT_EQ(e.Text().rfind("No standard data found for standard number  22 for Ti ka ", 0), 0u)
          << e.Text();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, StoredFlagPairs,
    ::testing::Values(FlagPairCase{"IntegratedIntensitiesUseFlags", -1, 1},
                      FlagPairCase{"IntegratedIntensitiesUseFlags", -1, -1},
                      FlagPairCase{"IntegratedIntensitiesUseFlags", -1, 2},
                      FlagPairCase{"IntegratedIntensitiesUseFlags", 1, 2},
                      FlagPairCase{"IntegratedIntensitiesUseFlags", 0, 0},
                      FlagPairCase{"IntegratedIntensitiesUseFlags", -1, 0},
                      FlagPairCase{"IntegratedIntensitiesUseFlags", 0, 2},
                      FlagPairCase{"IntegratedIntensitiesUseIntegratedFlag", -1, 1},
                      FlagPairCase{"IntegratedIntensitiesUseIntegratedFlag", -1, -1},
                      FlagPairCase{"IntegratedIntensitiesUseIntegratedFlag", -1, 2},
                      FlagPairCase{"IntegratedIntensitiesUseIntegratedFlag", 1, 2},
                      FlagPairCase{"IntegratedIntensitiesUseIntegratedFlag", 0, 0},
                      FlagPairCase{"IntegratedIntensitiesUseIntegratedFlag", -1, 0},
                      FlagPairCase{"IntegratedIntensitiesUseIntegratedFlag", 0, 2}),
    NameBy(DescribePair));

}  // namespace
}  // namespace orvane::test
