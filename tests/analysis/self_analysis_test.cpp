// A standard analysed as an unknown against itself: every line measures
// what the standard's own average does, so the analysis must give back the
// standard's composition, whichever matrix correction turns intensities
// into concentrations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "line_fixture.h"
#include "readable_name.h"

namespace orvane::test {
namespace {

// Fo90 olivine measured for Mg, Fe and Si against itself, three identical
// lines at the nominal beam; its oxygen joins it as a specified element.
const char* const kForsterite = R"(run 1 20
sample standard 50 1 "Forsterite"
conditions 40 15 20 1
channel Mg ka 5 TAP 38392.9 38968.7 37817.0 off 50 3
channel Fe ka 2 LIF 48071.6 48792.7 47350.5 off 50 3
channel Si ka 1 TAP 27667.9 28082.9 27252.9 off 50 3
line 1 good 2026-12-15 09:00:00 20 200000 20 2000 10 2200 10 60000 20 1500 10 1700 10 150000 20 1800 10 2000 10
line 2 good 2026-12-15 09:01:00 20 200000 20 2000 10 2200 10 60000 20 1500 10 1700 10 150000 20 1800 10 2000 10
line 3 good 2026-12-15 09:02:00 20 200000 20 2000 10 2200 10 60000 20 1500 10 1700 10 150000 20 1800 10 2000 10
)";

struct Method {
  int16_t correctionFlag;
  const char* name;
};

void PrintTo(const Method& m, std::ostream* os) { *os << m.name; }

class SelfAnalysis : public LineRunTest, public ::testing::WithParamInterface<Method> {};

TEST_P(SelfAnalysis, ReturnsTheStandardsOwnCompositionWithinATenthOfAPercent) {
  MakeFixtureRun(kForsterite);
  RunState().CorrectionFlag = GetParam().correctionFlag;
  StandardIntensities intensities;
  intensities.Load();

  SampleRecord s = Corrected(1);
  Prepare(s);
  ASSERT_EQ(s.LastElm, 3);
  ASSERT_EQ(s.LastChan, 4) << "oxygen of the composition added as a specified element";
  EXPECT_EQ(s.Symbol[4], "O");
  AnalyzeLines(s, intensities);

  const AnalyzeState& st = Analyze();
  const float expected[] = {30.0f, 7.8f, 19.2f, 43.0f};
  double worst = 0;
  for (int16_t l = 1; l <= 3; ++l) {
    double total = 0;
    for (int c = 1; c <= 4; ++c) {
      const double wt = analysis.LineWeights(l, c);
      EXPECT_NEAR(wt, expected[c - 1], 1e-3 * expected[c - 1])
          << GetParam().name << " line " << l << " " << s.Symbol[c];
      worst = std::max(worst, std::fabs(wt / expected[c - 1] - 1));
      total += wt;
    }
    EXPECT_NEAR(analysis.LineWeights(l, 5), total, 1e-3 * total)
        << "the line total after the last channel";
    EXPECT_EQ(st.LineMANIters[l], 2.0f)
        << "no intensity correction: the second pass repeats the first";
    for (int c = 1; c <= 3; ++c)
      EXPECT_NEAR(st.LineKraws(l, c), 1.0f, 1e-6) << "each line measures the standard's average";
  }
  RecordProperty("worst_relative_error", std::to_string(worst));
  // The corrected intensities the comparison plots are the net peak rates:
  // Mg (200000 / 20) - (2000 / 10 + 2200 / 10) / 2 after the dead time.
  const double on = 10000 / (1 - 10000 * 3e-6), hi = 200 / (1 - 200 * 3e-6),
               lo = 220 / (1 - 220 * 3e-6);
  EXPECT_NEAR(s.CorData(1, 1), on - (hi + lo) / 2, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Methods, SelfAnalysis,
                         ::testing::Values(Method{0, "ZAF"}, Method{5, "ZAF_code_5"},
                                           Method{1, "constant_alpha"}, Method{2, "linear_alpha"},
                                           Method{3, "polynomial_alpha"}),
                         NameBy([](const Method& m) { return std::string(m.name); }));

}  // namespace
}  // namespace orvane::test
