// The program folder's demo run corrected line by line: every standard's
// and unknown's net peak rates and backgrounds recover the true rates the
// generator put in (DEMO-RATES.txt, written beside DEMO.MDB) before the
// counter's dead time, the beam's drift and the off-peak background, within
// the counting noise of each line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/data_correct.h"
#include "analysis/math_average.h"
#include "counting_spread.h"
#include "fixture_run.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "probedb/sample_reader.h"
#include "run-description/run_description.h"

namespace orvane::test {
namespace {

// sample type (1 standard, 2 unknown), sample number, set, line, channel
using Key = std::tuple<int, int, int, int, int>;

struct TrueRates {
  std::string element, xray;
  double peak = 0, background = 0;  // counts per second at the nominal beam
};

std::map<Key, TrueRates> ReadTrueRates(const std::string& path) {
  std::ifstream in(path);
  std::map<Key, TrueRates> rates;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string type;
    int number = 0, set = 0, order = 0, chan = 0;
    TrueRates r;
    fields >> type >> number >> set >> order >> chan >> r.element >> r.xray >> r.peak >>
        r.background;
    rates[{type == "standard" ? 1 : type == "unknown" ? 2 : 0, number, set, order, chan}] = r;
  }
  return rates;
}

class DemoCorrection : public ProbeDbTest {
 protected:
  void SetUp() override {
    ProbeDbTest::SetUp();
    const std::string program = std::string(ORVANE_PROGRAM_DIR) + "/";
    ASSERT_TRUE(std::filesystem::exists(program + "DEMO.MDB")) << "written by the build";
    rates = ReadTrueRates(program + "DEMO-RATES.txt");
    ASSERT_FALSE(rates.empty()) << program << "DEMO-RATES.txt is written by the build";
    MakeRunLoadProgramFolder(program);
    OpenDemoRun();
  }
  std::map<Key, TrueRates> rates;
};

TEST_F(DemoCorrection, EveryStandardAndUnknownLineRecoversTheRatesPutInWithinItsCountingNoise) {
  const RunOptions& run = RunState();
  ASSERT_TRUE(IsSet(run.UseDeadtimeCorrectionFlag));
  ASSERT_EQ(run.DeadtimeCorrectionType, 1);
  ASSERT_TRUE(IsSet(run.UseBeamDriftCorrectionFlag));
  ASSERT_EQ(run.NominalBeam, 20.0f);

  // The scores of the net and background rates, by sample type.
  std::map<std::string, std::vector<double>> peakScores, backgroundScores;
  std::map<std::string, double> worstPeak, worstMean;
  std::size_t checked = 0;
  for (int r = 1; r <= SampleList().NumberOfSamples; ++r) {
    if (SampleList().SampleTypes[r] == 3) continue;  // a wavescan holds no analysed lines
    SampleRecord s;
    DataGetMDBSample(static_cast<int16_t>(r), s);
    const std::string type = s.Type == 1 ? "standard" : "unknown";
    const SampleRecord measured = s;
    DataCorrectData(0, s);
    AverageRecord average;
    MathCountAverage(average, s);
    for (int c = 1; c <= s.LastElm; ++c) {
      const std::string what = s.Name + " set " + std::to_string(s.Set) + " " + s.Symbol[c];
      double meanTruth = 0, meanVariance = 0;
      for (int l = 1; l <= s.Datarows; ++l) {
        const auto found = rates.find({s.Type, s.Number, s.Set, l, c});
        ASSERT_NE(found, rates.end()) << what << " line " << l;
        const TrueRates& truth = found->second;
        EXPECT_EQ(truth.element, s.Symbol[c]) << what;
        EXPECT_EQ(truth.xray, s.Xray[c]) << what;

        const double f = 20.0 / measured.OnBeamCount[l];
        const double tau = measured.DeadTime[c];
        const double on =
            CountingSpread(measured.OnCount(l, c), measured.OnCountTime(l, c), tau, f);
        const double hi =
            CountingSpread(measured.HiCount(l, c), measured.HiCountTime(l, c), tau, f);
        const double lo =
            CountingSpread(measured.LoCount(l, c), measured.LoCountTime(l, c), tau, f);
        // The on-peak position lies midway, so the background is the mean
        // of the two off-peak rates.
        const double bgdSigma = 0.5 * std::hypot(hi, lo);
        const double netSigma = std::hypot(on, bgdSigma);

        const double peakScore = (s.CorData(l, c) - truth.peak) / netSigma;
        const double bgdScore = (s.BgdData(l, c) - truth.background) / bgdSigma;
        EXPECT_LT(std::fabs(peakScore), 4.5) << what << " line " << l << ": net " << s.CorData(l, c)
                                             << " against " << truth.peak << " +- " << netSigma;
        EXPECT_LT(std::fabs(bgdScore), 4.5) << what << " line " << l << ": background "
                                            << s.BgdData(l, c) << " against " << truth.background;
        peakScores[type].push_back(peakScore);
        backgroundScores[type].push_back(bgdScore);
        ++checked;
        // An unknown's absent element has no peak to compare with.
        if (truth.peak > 0)
          worstPeak[type] = std::max(worstPeak[type], std::fabs(s.CorData(l, c) / truth.peak - 1));
        meanTruth += truth.peak / s.Datarows;
        meanVariance += netSigma * netSigma / (s.Datarows * s.Datarows);
      }
      // The standard's average over its lines, as the standard arrays take it.
      const double meanScore = (average.Averages[c] - meanTruth) / std::sqrt(meanVariance);
      EXPECT_LT(std::fabs(meanScore), 4.5) << what << ": mean " << average.Averages[c];
      if (meanTruth > 0)
        worstMean[type] =
            std::max(worstMean[type], std::fabs(average.Averages[c] / meanTruth - 1.0));
    }
  }
  EXPECT_EQ(checked, rates.size()) << "every line and channel of the run";
  // Five unknowns, four points each on the eleven channels.
  EXPECT_EQ(peakScores["unknown"].size(), 220u);

  // Unbiased and as noisy as counting statistics say: for the standards and
  // for the unknowns the scores have mean 0 and standard deviation 1.
  for (const std::string type : {"standard", "unknown"}) {
    for (const bool net : {true, false}) {
      const std::vector<double>& scores = (net ? peakScores : backgroundScores)[type];
      const std::string what = type + (net ? "_net" : "_bgd");
      ASSERT_FALSE(scores.empty()) << what;
      double sum = 0, squares = 0, largest = 0;
      for (double z : scores) {
        sum += z;
        squares += z * z;
        largest = std::max(largest, std::fabs(z));
      }
      const double n = static_cast<double>(scores.size());
      const double mean = sum / n, rms = std::sqrt(squares / n);
      EXPECT_LT(std::fabs(mean), 5.0 / std::sqrt(n)) << what;
      EXPECT_NEAR(rms, 1.0, 0.15) << what;
      RecordProperty(what + "_score_mean", std::to_string(mean));
      RecordProperty(what + "_score_rms", std::to_string(rms));
      RecordProperty(what + "_score_max", std::to_string(largest));
      RecordProperty(what + "_scores", std::to_string(scores.size()));
    }
    RecordProperty(type + "_worst_line_relative", std::to_string(worstPeak[type]));
    RecordProperty(type + "_worst_mean_relative", std::to_string(worstMean[type]));
  }
}

}  // namespace
}  // namespace orvane::test
