// The engine's k-ratios against Pouchou and Pichoir's 826 measured k-ratios
// of binary compounds. Published implementations reach on this set about
// 1.001 +- 2.1 % (the simplified Pouchou-Pichoir model), 1.000 +- 2.2 %
// (the full model) and 1.005 +- 4.1 % (a ZAF with Armstrong's
// corrections); each preset must come as close as its bounds say.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <iostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "pap826.h"
#include "physics/zaf_engine.h"
#include "physics/zaf_kratio.h"

namespace orvane {
namespace {

struct Accuracy {
  double mean = 0;
  double sd = 0;       // sample standard deviation of computed / measured
  double within2 = 0;  // share of rows within 2 %
  double within5 = 0;
  std::vector<std::string> failed;      // rows the engine refused
  std::vector<std::string> outOfRange;  // k-ratios not finite or outside (0, 1.2)
};

// With empirical set, the program folder's EMPMAC.DAT and EMPAPF.DAT serve
// as the run's empirical lists, as an analyst would use them.
Accuracy Measure(ZAFEngine& engine, int16_t preset, int16_t macTable, bool empirical = false) {
  engine.Models = ZAFSelections{};
  ZAFApplyPreset(preset, engine.Models);
  engine.Run.MACTypeFlag = macTable;
  engine.Run.UseMACFlag = empirical ? kTrue : kFalse;
  const KRatioEmpiricalValues values = empirical ? KRatioLoadEmpirical() : KRatioEmpiricalValues{};
  const auto rows = test::LoadPap826(std::string(ORVANE_TEST_DATA) + "/pap826.csv");
  std::vector<double> ratios, light;
  Accuracy a;
  KRatioCalculator kratio(engine);
  for (const test::MeasuredKRatio& r : rows) {
    try {
      const float apf = empirical ? KRatioApplyEmpirical(engine, values, r.target) : 1.0f;
      const float k = kratio.KRatio(r.target) / apf;
      if (!std::isfinite(k) || !(k > 0) || !(k < 1.2f))
        a.outOfRange.push_back(r.text + ": k " + std::to_string(k));
      ratios.push_back(k / static_cast<double>(r.measured));
      if (r.target.emitter <= 9) light.push_back(ratios.back());
    } catch (const OrvaneError& e) {
      a.failed.push_back(r.text + ": " + e.Procedure() + ": " + e.Text());
    }
  }
  std::tie(a.mean, a.sd) = test::MeanAndSd(ratios);
  const double n = static_cast<double>(ratios.size());
  for (double x : ratios) {
    a.within2 += std::fabs(x - 1) <= 0.02 ? 1 / n : 0;
    a.within5 += std::fabs(x - 1) <= 0.05 ? 1 / n : 0;
  }
  const auto [lightMean, lightSd] = test::MeanAndSd(light);
  std::cout << "preset " << preset << " MAC table " << macTable
            << (empirical ? " with empirical MACs and APFs" : "") << ": " << ratios.size()
            << " rows, mean " << std::fixed << std::setprecision(4) << a.mean << ", sd "
            << std::setprecision(2) << 100 * a.sd << " %, within 2 % " << 100 * a.within2
            << " %, within 5 % " << 100 * a.within5 << " %, refused " << a.failed.size()
            << "; B to F (" << light.size() << " rows): mean " << std::setprecision(4) << lightMean
            << ", sd " << std::setprecision(2) << 100 * lightSd << " %\n";
  return a;
}

struct Bound {
  int16_t preset;
  double meanLow, meanHigh, sdMax;
  bool empirical = false;
};
void PrintTo(const Bound& b, std::ostream* os) {
  *os << "preset " << b.preset << ": mean " << b.meanLow << " to " << b.meanHigh << ", sd at most "
      << b.sdMax;
}

class ZAFAccuracy : public test::EngineFixture, public ::testing::WithParamInterface<Bound> {};

TEST_P(ZAFAccuracy, ComputedOverMeasuredKRatiosWithMac30StayWithinTheBounds) {
  const Bound& b = GetParam();
  const Accuracy a = Measure(engine, b.preset, 4, b.empirical);
  for (const std::string& row : a.failed) ADD_FAILURE() << row;
  for (const std::string& row : a.outOfRange) ADD_FAILURE() << row;
  EXPECT_GE(a.mean, b.meanLow);
  EXPECT_LE(a.mean, b.meanHigh);
  EXPECT_LE(a.sd, b.sdMax);
}

// The bounds of presets 2 to 8 hold their figures on this set (mean within
// about 0.005, sd within about 0.25 %), so that a change of a model shows.
INSTANTIATE_TEST_SUITE_P(
    Pap826, ZAFAccuracy,
    ::testing::Values(Bound{1, 0.97, 1.03, 0.06},      // Armstrong phi(rho-z): 1.0074, 4.32 %
                      Bound{2, 1.009, 1.020, 0.059},   // Philibert / Duncumb-Reed: 1.0143, 5.67 %
                      Bound{3, 1.004, 1.015, 0.039},   // Heinrich / Duncumb-Reed: 1.0095, 3.69 %
                      Bound{4, 1.007, 1.018, 0.028},   // Love-Scott I: 1.0125, 2.54 %
                      Bound{5, 1.001, 1.012, 0.030},   // Love-Scott II: 1.0062, 2.81 %
                      Bound{6, 0.993, 1.003, 0.038},   // Packwood: 0.9980, 3.60 %
                      Bound{7, 0.963, 0.974, 0.053},   // Bastin original: 0.9681, 5.05 %
                      Bound{8, 0.987, 0.998, 0.038},   // PROZA: 0.9924, 3.55 %
                      Bound{9, 0.995, 1.005, 0.025},   // full Pouchou-Pichoir: 0.9977, 2.33 %
                      Bound{10, 0.995, 1.005, 0.025},  // simplified: 0.9991, 2.18 %
                      Bound{9, 0.995, 1.005, 0.025, true}, Bound{10, 0.995, 1.005, 0.025, true}),
    [](const ::testing::TestParamInfo<Bound>& info) {
      return "Preset" + std::to_string(info.param.preset) +
             (info.param.empirical ? "WithEmpiricalMACs" : "");
    });

}  // namespace
}  // namespace orvane
