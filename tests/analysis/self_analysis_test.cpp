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

struct Method {
  int16_t correctionFlag;
  const char* name;
};

void PrintTo(const Method& m, std::ostream* os) { *os << m.name; }

class SelfAnalysis : public LineRunTest, public ::testing::WithParamInterface<Method> {};

TEST_P(SelfAnalysis, ReturnsTheStandardsOwnCompositionWithinATenthOfAPercent) {
  // Three identical lines: each measures what their average does; the
  // oxygen of the composition joins the sample as a specified element.
  MakeFixtureRun(ForsteriteRun(3));
  RunState().CorrectionFlag = GetParam().correctionFlag;
  SampleRecord s = Corrected(1);
  PrepareWithArrays(s);
  ASSERT_EQ(s.LastElm, 3);
  ASSERT_EQ(s.LastChan, 4) << "oxygen of the composition added as a specified element";
  EXPECT_EQ(s.Symbol[4], "O");
  AnalyzeLinesAtTheirTimes(s);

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
