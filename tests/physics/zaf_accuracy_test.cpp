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
  std::vector<std::string> failed;  // rows the engine refused
};

Accuracy Measure(int16_t preset, int16_t macTable) {
  ZAF().Models = ZAFSelections{};
  ZAFApplyPreset(preset, ZAF().Models);
  ZAFRun().MACTypeFlag = macTable;
  const auto rows = test::LoadPap826(std::string(ORVANE_TEST_DATA) + "/pap826.csv");
  std::vector<double> ratios;
  Accuracy a;
  for (const test::MeasuredKRatio& r : rows) {
    try {
      ratios.push_back(ZAFTargetKRatio(r.target) / static_cast<double>(r.measured));
    } catch (const OrvaneError& e) {
      a.failed.push_back(r.text + ": " + e.Procedure() + ": " + e.Text());
    }
  }
  const double n = static_cast<double>(ratios.size());
  for (double x : ratios) a.mean += x / n;
  for (double x : ratios) {
    a.sd += (x - a.mean) * (x - a.mean) / (n - 1);
    a.within2 += std::fabs(x - 1) <= 0.02 ? 1 / n : 0;
    a.within5 += std::fabs(x - 1) <= 0.05 ? 1 / n : 0;
  }
  a.sd = std::sqrt(a.sd);
  std::cout << "preset " << preset << " MAC table " << macTable << ": " << ratios.size()
            << " rows, mean " << std::fixed << std::setprecision(4) << a.mean << ", sd "
            << std::setprecision(2) << 100 * a.sd << " %, within 2 % " << 100 * a.within2
            << " %, within 5 % " << 100 * a.within5 << " %, refused " << a.failed.size() << "\n";
  return a;
}

struct Bound {
  int16_t preset;
  double meanLow, meanHigh, sdMax;
};
void PrintTo(const Bound& b, std::ostream* os) {
  *os << "preset " << b.preset << ": mean " << b.meanLow << " to " << b.meanHigh << ", sd at most "
      << b.sdMax;
}

class ZAFAccuracy : public test::EngineFixture, public ::testing::WithParamInterface<Bound> {};

TEST_P(ZAFAccuracy, ComputedOverMeasuredKRatiosWithMac30StayWithinTheBounds) {
  const Bound& b = GetParam();
  const Accuracy a = Measure(b.preset, 4);
  for (const std::string& row : a.failed) ADD_FAILURE() << row;
  EXPECT_GE(a.mean, b.meanLow);
  EXPECT_LE(a.mean, b.meanHigh);
  EXPECT_LE(a.sd, b.sdMax);
}

INSTANTIATE_TEST_SUITE_P(Pap826, ZAFAccuracy,
                         ::testing::Values(Bound{1, 0.97, 1.03, 0.06},  // Armstrong phi(rho-z)
                                           Bound{9, 0.99, 1.01, 0.03},  // full Pouchou-Pichoir
                                           Bound{10, 0.99, 1.01, 0.03}  // simplified
                                           ),
                         [](const ::testing::TestParamInfo<Bound>& info) {
                           return "Preset" + std::to_string(info.param.preset);
                         });

}  // namespace
}  // namespace orvane
