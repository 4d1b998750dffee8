// The program folder's demo run analysed standard by standard: each
// standard sample, its counts corrected and its lines analysed against the
// run's assigned standards, returns the composition STANDARD.MDB publishes
// for it within the counting noise of its line and of the standard it is
// measured against.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "common/misc_search.h"
#include "counting_spread.h"
#include "line_fixture.h"

namespace orvane::test {
namespace {

// The standard deviation of a corrected net rate from counting statistics;
// the background is the mean of the two off-peak rates.
double NetSigma(const SampleRecord& measured, int l, int c) {
  const double f = RunState().NominalBeam / measured.OnBeamCount[l];
  const double tau = measured.DeadTime[c];
  const double on = CountingSpread(measured.OnCount(l, c), measured.OnCountTime(l, c), tau, f);
  const double hi = CountingSpread(measured.HiCount(l, c), measured.HiCountTime(l, c), tau, f);
  const double lo = CountingSpread(measured.LoCount(l, c), measured.LoCountTime(l, c), tau, f);
  return std::hypot(on, 0.5 * std::hypot(hi, lo));
}

class DemoAnalysis : public LineRunTest {
 protected:
  void SetUp() override {
    LineRunTest::SetUp();
    ASSERT_TRUE(std::filesystem::exists(program + "DEMO.MDB")) << "written by the build";
    StandardDb().StandardDataFile = program + kStandardDatabaseName;
    OpenDemoRun();
  }
};

TEST_F(DemoAnalysis, EveryStandardReturnsItsPublishedCompositionWithinTheCountingNoise) {
  StandardIntensities intensities;
  intensities.Load();

  // The relative variance of each assigned standard's mean intensity, by
  // standard number and channel condition: the sum of its lines' variances
  // over the square of their number.
  using Key = std::tuple<int16_t, std::string, std::string, int16_t>;
  std::map<Key, std::pair<double, int>> standardVariance;
  for (int16_t r = 1; r <= SampleList().NumberOfSamples; ++r) {
    if (SampleList().SampleTypes[r] != 1) continue;
    SampleRecord measured;
    DataGetMDBSample(r, measured);
    for (int c = 1; c <= measured.LastElm; ++c)
      for (int l = 1; l <= measured.Datarows; ++l) {
        auto& v = standardVariance[{measured.Number, measured.Symbol[c], measured.Xray[c],
                                    measured.Motor[c]}];
        v.first += std::pow(NetSigma(measured, l, c), 2);
        v.second += 1;
      }
  }

  std::string worstElement, worstScoreElement, worstMeanElement;
  double worstMean = 0;
  double worstRelative = 0, worstScore = 0;
  double squares = 0;
  int checked = 0;
  for (int16_t r = 1; r <= SampleList().NumberOfSamples; ++r) {
    if (SampleList().SampleTypes[r] != 1) continue;
    SampleRecord measured;
    DataGetMDBSample(r, measured);
    SampleRecord s = Corrected(r);
    Prepare(s);
    AnalyzeLines(s, intensities);
    for (int c = 1; c <= s.LastElm; ++c) {
      const int16_t k = IPOS1(known.LastChan, s.Symbol[c], known.Symbol);
      ASSERT_GT(k, 0);
      const double published = known.ElmPercent[k];
      const float standardMean = intensities.Of(s.StdAssign[c], s, c);
      const auto& v = standardVariance[{s.StdAssign[c], s.Symbol[c], s.Xray[c], s.Motor[c]}];
      const double standardRelative = std::sqrt(v.first) / v.second / standardMean;
      double meanWeight = 0, meanVariance = 0;
      for (int l = 1; l <= s.Datarows; ++l) {
        const double lineRelative = NetSigma(measured, l, c) / s.CorData(l, c);
        const double sigma = std::hypot(lineRelative, standardRelative);
        const double relative = analysis.LineWeights(l, c) / published - 1;
        const std::string what = s.Name + " set " + std::to_string(s.Set) + " line " +
                                 std::to_string(l) + " " + s.Symbol[c];
        EXPECT_LT(std::fabs(relative / sigma), 5.0)
            << what << ": " << analysis.LineWeights(l, c) << " wt% against " << published << " +- "
            << 100 * sigma << " %";
        meanWeight += analysis.LineWeights(l, c) / s.Datarows;
        meanVariance += lineRelative * lineRelative / (s.Datarows * s.Datarows);
        if (std::fabs(relative) > worstRelative) {
          worstRelative = std::fabs(relative);
          worstElement = what;
        }
        if (std::fabs(relative / sigma) > worstScore) {
          worstScore = std::fabs(relative / sigma);
          worstScoreElement = what;
        }
        squares += relative * relative / (sigma * sigma);
        ++checked;
      }
      // The mean of the sample's lines, where the line noise averages down.
      const double sigma = std::hypot(std::sqrt(meanVariance), standardRelative);
      if (std::fabs(meanWeight / published - 1) > worstMean) {
        worstMean = std::fabs(meanWeight / published - 1);
        worstMeanElement = s.Name + " set " + std::to_string(s.Set) + " " + s.Symbol[c];
      }
      EXPECT_LT(std::fabs(meanWeight / published - 1) / sigma, 5.0)
          << s.Name << " set " << s.Set << " " << s.Symbol[c] << ": mean " << meanWeight
          << " wt% against " << published;
    }
  }
  EXPECT_GT(checked, 300) << "every line and channel of the demo's standards";
  RecordProperty("worst_element", worstElement);
  RecordProperty("worst_relative", std::to_string(worstRelative));
  RecordProperty("worst_score", std::to_string(worstScore));
  RecordProperty("worst_score_element", worstScoreElement);
  RecordProperty("worst_mean_element", worstMeanElement);
  RecordProperty("worst_mean", std::to_string(worstMean));
  // Lines measured against their own sample's sets share its noise, so the
  // scores spread less than counting alone says, never more.
  const double rms = std::sqrt(squares / checked);
  EXPECT_LT(rms, 1.2);
  RecordProperty("score_rms", std::to_string(rms));
  RecordProperty("lines_checked", checked);
}

}  // namespace
}  // namespace orvane::test

namespace orvane::test {
namespace {

// What "Plot Data" does for each standard: its preparation builds the
// standard arrays (rebuilt only when the channel setup changes), each line
// takes its standards' intensities at its own time.
TEST_F(DemoAnalysis, EveryStandardReturnsItsPublishedCompositionAtItsLinesTimes) {
  UpdateBeginCommand();
  double worstMean = 0;
  std::string worstMeanElement;
  int checked = 0;
  for (int16_t r = 1; r <= SampleList().NumberOfSamples; ++r) {
    if (SampleList().SampleTypes[r] != 1) continue;
    SampleRecord s = Corrected(r);
    PrepareWithArrays(s);
    AnalyzeLinesAtTheirTimes(s);
    for (int c = 1; c <= s.LastElm; ++c) {
      const int16_t k = IPOS1(known.LastChan, s.Symbol[c], known.Symbol);
      ASSERT_GT(k, 0);
      const double published = known.ElmPercent[k];
      double meanWeight = 0;
      for (int l = 1; l <= s.Datarows; ++l) meanWeight += analysis.LineWeights(l, c) / s.Datarows;
      const double relative = std::fabs(meanWeight / published - 1);
      if (relative > worstMean) {
        worstMean = relative;
        worstMeanElement = s.Name + " set " + std::to_string(s.Set) + " " + s.Symbol[c];
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
  // A few percent is the counting noise of a minor element's mean against
  // one or two standard sets; a wrong set or a stale array is far more.
  EXPECT_LT(worstMean, 0.05) << worstMeanElement;
  int standardRows = 0;
  for (int16_t r = 1; r <= SampleList().NumberOfSamples; ++r)
    standardRows += SampleList().SampleTypes[r] == 1 ? 1 : 0;
  EXPECT_LE(UpdateArrays().RowCache.Loads, standardRows)
      << "each standard row read and corrected at most once in the command";
  RecordProperty("standard_rows", standardRows);
  RecordProperty("rows_loaded", UpdateArrays().RowCache.Loads);
  // Each rebuild asks for its rows; without the command's cache every ask
  // would read and correct one.
  RecordProperty("rows_asked",
                 static_cast<int>(std::count_if(ui.progress.begin(), ui.progress.end(),
                                                [](const std::string& t) {
                                                  return t.rfind("Loading Count Data for", 0) == 0;
                                                })));
  RecordProperty("worst_mean", std::to_string(worstMean));
  RecordProperty("worst_mean_element", worstMeanElement);
}

}  // namespace
}  // namespace orvane::test

namespace orvane::test {
namespace {

// The unknowns without sodium (which the set-up does not measure), analysed
// as "Plot Data" analyses a sample, at their lines' times against the
// standards of the sets either side, return the compositions the session
// put in: the typical analyses' oxide percents as elements by hand, with
// the IUPAC atomic weights (SiO2 40.85 % holds 40.85 x 28.085 / 60.083 =
// 19.095 % Si) and oxygen the rest of the oxides.
TEST_F(DemoAnalysis, TheUnknownsReturnTheCompositionsPutIn) {
  struct Expected {
    const char* name;
    std::map<std::string, double> percents;
  };
  const Expected unknowns[] = {
      {"Olivine",
       {{"Si", 19.095},
        {"Fe", 7.423},
        {"Mn", 0.108},
        {"Mg", 29.670},
        {"Ni", 0.291},
        {"O", 43.543}}},
      {"Augite",
       {{"Si", 24.213},
        {"Ti", 0.300},
        {"Al", 2.064},
        {"Cr", 0.547},
        {"Fe", 3.109},
        {"Mn", 0.077},
        {"Mg", 10.252},
        {"Ca", 15.580},
        {"O", 43.757}}},
      {"Garnet",
       {{"Si", 19.165},
        {"Ti", 0.120},
        {"Al", 12.173},
        {"Cr", 0.342},
        {"Fe", 9.328},
        {"Mn", 0.310},
        {"Mg", 11.156},
        {"Ca", 3.216},
        {"O", 44.290}}},
  };
  UpdateBeginCommand();
  int found = 0;
  double worst = 0;
  std::string worstElement;
  for (int16_t r = 1; r <= SampleList().NumberOfSamples; ++r) {
    if (SampleList().SampleTypes[r] != 2) continue;
    const Expected* e = nullptr;
    for (const Expected& u : unknowns)
      if (SampleList().SampleNames[r] == u.name) e = &u;
    if (e == nullptr) continue;
    ++found;
    SampleRecord s = Corrected(r);
    PrepareWithArrays(s);
    AnalyzeLinesAtTheirTimes(s);
    for (int c = 1; c <= s.LastElm; ++c) {
      const auto want = e->percents.find(s.Symbol[c]);
      double mean = 0;
      for (int l = 1; l <= s.Datarows; ++l) mean += analysis.LineWeights(l, c) / s.Datarows;
      const std::string what = std::string(e->name) + " " + s.Symbol[c];
      if (want == e->percents.end()) {
        // Absent (K) or a trace below any useful check (Ca in olivine).
        EXPECT_LT(std::fabs(mean), 0.15) << what;
        continue;
      }
      // The counting noise of the unknown's four lines and of the
      // standards: a few tenths of a percent of a major element, some
      // percent of a minor one, up to some hundredths of a weight percent
      // in all.
      const double tolerance = 0.03 * want->second + 0.03;
      EXPECT_NEAR(mean, want->second, tolerance) << what;
      if (std::fabs(mean - want->second) / tolerance > worst) {
        worst = std::fabs(mean - want->second) / tolerance;
        worstElement =
            what + " " + std::to_string(mean) + " against " + std::to_string(want->second);
      }
    }
  }
  EXPECT_EQ(found, 3);
  RecordProperty("worst_of_tolerance", std::to_string(worst));
  RecordProperty("worst_element", worstElement);
}

}  // namespace
}  // namespace orvane::test
