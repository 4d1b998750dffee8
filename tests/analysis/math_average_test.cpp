// Statistics of known series: three lines of 100, 110 and 120, and the
// classic eight-value series 2, 4, 4, 4, 5, 5, 7, 9 (mean 5, sum of squared
// deviations 32, so the sample deviation is sqrt(32 / 7) = 2.138090).
#include "analysis/math_average.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis_fixture.h"
#include "common/constants.h"

namespace orvane::test {
namespace {

// The expected figures for one averaged channel. sqrtMean is the root of the mean's magnitude, so
// a series averaging -110 still expects 10.488088.
struct Expected {
  double mean, sdev, serr, rsd, minimum, maximum, sqrtMean;
};

// Checks slot j of the record. The three statistics that rest on the deviation are held to a
// relative 2e-6, the others to kRel32.
void ExpectStats(const AverageRecord& a, int j, const Expected& e, const std::string& what) {
  ExpectRel(e.mean, a.Averages[j], kRel32, what + " mean");
  ExpectRel(e.sdev, a.Sdevs[j], 2e-6, what + " sdev");
  ExpectRel(e.serr, a.Serrs[j], 2e-6, what + " serr");
  ExpectRel(e.rsd, a.Rsds[j], 2e-6, what + " rsd");
  ExpectRel(e.minimum, a.Minimums[j], kRel32, what + " minimum");
  ExpectRel(e.maximum, a.Maximums[j], kRel32, what + " maximum");
  ExpectRel(e.sqrtMean, a.SqrtAverages[j], kRel32, what + " sqrt mean");
}

// 110 +- 10 over three lines: serr 10 / sqrt 3, rsd 10 / 110, sqrt 110.
const Expected kThree = {110, 10, 5.773503, 0.09090909, 100, 120, 10.488088};
// 2, 4, 4, 4, 5, 5, 7, 9: serr 2.138090 / sqrt 8, rsd 2.138090 / 5, sqrt 5.
const Expected kEight = {5, 2.138090, 0.7559289, 0.4276180, 2, 9, 2.236068};

// A sample whose CorData holds the series in channel 1 and the series
// negated in channel 2, with a deleted line of 1000 after the second line.
SampleRecord Series(const std::vector<float>& values) {
  const int n = static_cast<int>(values.size());
  SampleRecord s = MakeSample(n + 1, 2, 0, 0, 0);
  s.CorData.ReDim(MAXROW, MAXCHAN1);
  int line = 0;
  for (int i = 0; i < n; ++i) {
    if (i == 2) {
      ++line;
      s.LineStatus[line] = kFalse;
      // Far enough out to show if it is counted: 100, 110, 1000 and 120 would average 332.5
      // instead of 110.
      s.CorData(line, 1) = s.CorData(line, 2) = 1000.0f;
      s.OnBeamCount[line] = 1000.0f;
      s.DateTime[line] = 1000.0;
    }
    ++line;
    s.CorData(line, 1) = values[static_cast<std::size_t>(i)];
    s.CorData(line, 2) = -values[static_cast<std::size_t>(i)];
    s.OnBeamCount[line] = 19.0f + static_cast<float>(i % 3);  // 19, 20, 21, ...
    s.DateTime[line] = 46000.0 + 0.25 * (i + 1);
  }
  // Datarows includes the deleted line and GoodDatarows does not: 4 and 3 for a series of three.
  s.Datarows = static_cast<int16_t>(line);
  s.GoodDatarows = static_cast<int16_t>(n);
  return s;
}

TEST(MathCountAverage, GivesTheStatisticsOfTheGoodLines) {
  AverageRecord a;
  MathCountAverage(a, Series({100, 110, 120}));
  ExpectStats(a, 1, kThree, "100, 110, 120");
  // The relative deviation carries the sign of the mean, and negation swaps the extremes: -120 is
  // now the minimum.
  ExpectStats(a, 2, {-110, 10, 5.773503, -0.09090909, -120, -100, 10.488088}, "negated");
  // The good lines lie at 46000.25, 46000.5 and 46000.75; the deleted line's 1000.0 must not enter
  // the mean.
  EXPECT_DOUBLE_EQ(a.AverageDateTime, 46000.5);
  EXPECT_FLOAT_EQ(a.AverageBeam, 20.0f);
  // Channels above LastElm, the beam slot included, are not averaged.
  for (int j = 3; j <= MAXCHAN1; ++j) {
    EXPECT_EQ(a.Averages[j], 0.0f) << j;
    // An unaveraged channel keeps a minimum above its maximum.
    EXPECT_EQ(a.Minimums[j], 1e10f) << j;
    EXPECT_EQ(a.Maximums[j], -1e10f) << j;
  }

  // The record is reused, so results of the earlier series must not leak into this one.
  MathCountAverage(a, Series({2, 4, 4, 4, 5, 5, 7, 9}));
  ExpectStats(a, 1, kEight, "eight values");
}

TEST(MathCountAverage, OneGoodLineHasNoDeviationAndNoGoodLinesAZeroRecord) {
  AverageRecord a;
  MathCountAverage(a, Series({42}));
  ExpectStats(a, 1, {42, 0, 0, 0, 42, 42, std::sqrt(42.0)}, "one line");

  SampleRecord none = Series({1, 2, 3});
  for (int l = 1; l <= none.Datarows; ++l) none.LineStatus[l] = kFalse;
  none.GoodDatarows = 0;
  // A stale value that the call has to wipe even though there is nothing to average.
  a.Averages[1] = 5.0f;
  MathCountAverage(a, none);
  EXPECT_EQ(a, AverageRecord{});
}

TEST(MathArrayAverage, AveragesAnyArrayAndLeavesTheDateAndBeamAlone) {
  SampleRecord s = Series({100, 110, 120});
  AverageRecord a;
  a.AverageDateTime = 7.0;
  a.AverageBeam = 8.0f;
  a.Averages[MAXCHAN1] = 9.0f;
  a.Sdevs[MAXCHAN1] = 9.0f;
  MathArrayAverage(a, s.CorData, s.Datarows, 1, s);
  ExpectStats(a, 1, kThree, "array");
  EXPECT_EQ(a.AverageDateTime, 7.0);
  EXPECT_EQ(a.AverageBeam, 8.0f);
  EXPECT_EQ(a.Averages[MAXCHAN1], 0.0f) << "every slot is cleared";
  EXPECT_EQ(a.Sdevs[MAXCHAN1], 0.0f);
  // Column 2 holds the negated series, so reading past the one column requested would give -110
  // here.
  EXPECT_EQ(a.Averages[2], 0.0f) << "only the columns asked for";
}

TEST(MathAverage, TakesTheGoodLinesOfAListAndMathSimpleAverageEveryValue) {
  SampleRecord s = Series({2, 4, 4, 4, 5, 5, 7, 9});
  Array1<float, MAXROW> list;
  // The list keeps the deleted line's 1000 at index 3; only the line status in s tells MathAverage
  // to pass over it.
  for (int l = 1; l <= s.Datarows; ++l) list[l] = s.CorData(l, 1);
  AverageRecord a;
  MathAverage(a, list, s.Datarows, s);
  ExpectStats(a, 1, kEight, "good lines of the list");

  Array1<float, 8> values;
  const float eight[] = {2, 4, 4, 4, 5, 5, 7, 9};
  for (int i = 1; i <= 8; ++i) values[i] = eight[i - 1];
  MathSimpleAverage(a, values, 8);
  ExpectStats(a, 1, kEight, "every value");
  MathSimpleAverage(a, values, 1);
  ExpectStats(a, 1, {2, 0, 0, 0, 2, 2, std::sqrt(2.0)}, "one value");
  // With a count of zero the extremes are 0 too, not the 1e10 and -1e10 that MathCountAverage
  // leaves in unused channels.
  MathSimpleAverage(a, values, 0);
  ExpectStats(a, 1, {0, 0, 0, 0, 0, 0, 0}, "no values");
}

}  // namespace
}  // namespace orvane::test
