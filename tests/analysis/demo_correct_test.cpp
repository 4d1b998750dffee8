// The program folder's demo run corrected line by line: every standard's
// net peak rates and backgrounds recover the true rates the generator put
// in (DEMO-RATES.txt, written beside DEMO.MDB) before the counter's dead
// time, the beam's drift and the off-peak background, within the counting
// noise of each line.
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
#include "fixture_run.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "probedb/sample_reader.h"
#include "run-description/run_description.h"

namespace orvane::test {
namespace {

// standard number, set, line, channel
using Key = std::tuple<int, int, int, int>;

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
    int number = 0, set = 0, order = 0, chan = 0;
    TrueRates r;
    fields >> number >> set >> order >> chan >> r.element >> r.xray >> r.peak >> r.background;
    rates[{number, set, order, chan}] = r;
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
    const std::string path = folder.Path("DEMO.MDB");
    std::filesystem::copy_file(program + "DEMO.MDB", path);
    OpenRun(path);
    DataRun(1);
  }
  std::map<Key, TrueRates> rates;
};

// The standard deviation of a corrected rate from counting statistics: the
// measured rate N over t seconds holds N t counts, and the corrections
// scale its deviation by d/dN of N / (1 - N tau) = 1 / (1 - N tau)^2 and by
// the beam factor.
double Spread(double rate, double seconds, double tau, double beamFactor) {
  const double slope = 1.0 / ((1.0 - rate * tau) * (1.0 - rate * tau));
  return beamFactor * slope * std::sqrt(std::max(rate * seconds, 1.0)) / seconds;
}

TEST_F(DemoCorrection, EveryStandardLineRecoversTheRatesPutInWithinItsCountingNoise) {
  const RunOptions& run = RunState();
  ASSERT_TRUE(IsSet(run.UseDeadtimeCorrectionFlag));
  ASSERT_EQ(run.DeadtimeCorrectionType, 1);
  ASSERT_TRUE(IsSet(run.UseBeamDriftCorrectionFlag));
  ASSERT_EQ(run.NominalBeam, 20.0f);

  std::vector<double> peakScores, backgroundScores;
  double worstPeak = 0, worstMean = 0;
  for (int r = 1; r <= SampleList().NumberOfSamples; ++r) {
    SampleRecord s;
    DataGetMDBSample(static_cast<int16_t>(r), s);
    const SampleRecord measured = s;
    DataCorrectData(0, s);
    AverageRecord average;
    MathCountAverage(average, s);
    for (int c = 1; c <= s.LastElm; ++c) {
      const std::string what = s.Name + " set " + std::to_string(s.Set) + " " + s.Symbol[c];
      double meanTruth = 0, meanVariance = 0;
      for (int l = 1; l <= s.Datarows; ++l) {
        const auto found = rates.find({s.Number, s.Set, l, c});
        ASSERT_NE(found, rates.end()) << what << " line " << l;
        const TrueRates& truth = found->second;
        EXPECT_EQ(truth.element, s.Symbol[c]) << what;
        EXPECT_EQ(truth.xray, s.Xray[c]) << what;

        const double f = 20.0 / measured.OnBeamCount[l];
        const double tau = measured.DeadTime[c];
        const double on = Spread(measured.OnCount(l, c), measured.OnCountTime(l, c), tau, f);
        const double hi = Spread(measured.HiCount(l, c), measured.HiCountTime(l, c), tau, f);
        const double lo = Spread(measured.LoCount(l, c), measured.LoCountTime(l, c), tau, f);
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
        peakScores.push_back(peakScore);
        backgroundScores.push_back(bgdScore);
        worstPeak = std::max(worstPeak, std::fabs(s.CorData(l, c) / truth.peak - 1.0));
        meanTruth += truth.peak / s.Datarows;
        meanVariance += netSigma * netSigma / (s.Datarows * s.Datarows);
      }
      // The standard's average over its lines, as the standard arrays take it.
      const double meanScore = (average.Averages[c] - meanTruth) / std::sqrt(meanVariance);
      EXPECT_LT(std::fabs(meanScore), 4.5) << what << ": mean " << average.Averages[c];
      worstMean = std::max(worstMean, std::fabs(average.Averages[c] / meanTruth - 1.0));
    }
  }
  EXPECT_EQ(peakScores.size(), rates.size()) << "every line and channel of the run";

  // Unbiased and as noisy as counting statistics say: the scores have mean
  // 0 and standard deviation 1.
  for (const auto* scores : {&peakScores, &backgroundScores}) {
    double sum = 0, squares = 0, largest = 0;
    for (double z : *scores) {
      sum += z;
      squares += z * z;
      largest = std::max(largest, std::fabs(z));
    }
    const double n = static_cast<double>(scores->size());
    const double mean = sum / n, rms = std::sqrt(squares / n);
    EXPECT_LT(std::fabs(mean), 5.0 / std::sqrt(n)) << (scores == &peakScores ? "net" : "bgd");
    EXPECT_NEAR(rms, 1.0, 0.15) << (scores == &peakScores ? "net" : "bgd");
    RecordProperty(scores == &peakScores ? "net_score_mean" : "bgd_score_mean",
                   std::to_string(mean));
    RecordProperty(scores == &peakScores ? "net_score_rms" : "bgd_score_rms", std::to_string(rms));
    RecordProperty(scores == &peakScores ? "net_score_max" : "bgd_score_max",
                   std::to_string(largest));
  }
  RecordProperty("worst_line_relative", std::to_string(worstPeak));
  RecordProperty("worst_mean_relative", std::to_string(worstMean));
}

}  // namespace
}  // namespace orvane::test
