// Student's t against the published two-sided table (for example Fisher
// and Yates, Statistical Tables, table III; the NIST/SEMATECH e-Handbook of
// Statistical Methods, table 1.3.6.7.2, whose one-sided 1 - a/2 columns are
// the two-sided levels here), to the table's decimals and the search's
// resolution of 0.0001.
#include "analysis/student.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "expect_error.h"
#include "recording_ui.h"

namespace orvane::test {
namespace {

struct TCase {
  float df, level;
  double t;          // published value
  double tolerance;  // the table's last place and the search's resolution
};

TEST(StudentGetT, MatchesThePublishedTable) {
  const TCase cases[] = {
      {5, 0.90f, 2.0150, 1e-4},   {10, 0.60f, 0.8791, 1e-4}, {10, 0.95f, 2.2281, 1e-4},
      {10, 0.80f, 1.3722, 1e-4},  {10, 0.90f, 1.8125, 1e-4}, {10, 0.99f, 3.1693, 1e-4},
      {1, 0.60f, 1.3764, 1e-4},   {1, 0.90f, 6.3138, 2e-4},  {1, 0.95f, 12.7062, 5e-4},
      {1, 0.99f, 63.657, 3e-3},   {2, 0.95f, 4.3027, 1e-4},  {2, 0.99f, 9.9248, 3e-4},
      {3, 0.90f, 2.3534, 1e-4},   {5, 0.95f, 2.5706, 1e-4},  {5, 0.99f, 4.0321, 1e-4},
      {20, 0.80f, 1.3253, 1e-4},  {20, 0.95f, 2.0860, 1e-4}, {30, 0.95f, 2.0423, 1e-4},
      {30, 0.99f, 2.7500, 1e-4},  {40, 0.95f, 2.0211, 1e-4}, {60, 0.90f, 1.6706, 1e-4},
      {120, 0.99f, 2.6174, 1e-4},
  };
  for (const TCase& c : cases) {
    float t = -1;
    StudentGetT(c.df, c.level, t);
    EXPECT_NEAR(t, c.t, c.tolerance) << "df " << c.df << " at " << c.level;
  }
}

TEST(StudentGetT, RefusesDegreesOfFreedomAndLevelsOutOfRange) {
  float t = 0;
  for (float df : {0.0f, -1.0f, 1001.0f}) {
    ExpectError([&] { StudentGetT(df, 0.95f, t); }, "StudentGetT",
                "Parameter 'df' is out of rangle", MsgKind::Warning);
  }
  for (float alpha : {0.0f, 1.0f, 1.5f}) {
    ExpectError([&] { StudentGetT(10, alpha, t); }, "StudentGetT",
                "Parameter 'alpha' is out of rangle", MsgKind::Warning);
  }
  StudentGetT(1000, 0.95f, t);
  EXPECT_NEAR(t, 1.962, 1e-3) << "1000 degrees of freedom is allowed";
}

TEST(StudentBetai, KnownValuesOfTheIncompleteBetaFunction) {
  // I_x(1, 1) = x; I_x(a, 1) = x^a; I_1/2(a, a) = 1/2; the ends are 0 and 1.
  EXPECT_NEAR(StudentBetai(1, 1, 0.3f), 0.3, 1e-6);
  EXPECT_NEAR(StudentBetai(3, 1, 0.5f), 0.125, 1e-6);
  EXPECT_NEAR(StudentBetai(2.5f, 2.5f, 0.5f), 0.5, 1e-6);
  EXPECT_EQ(StudentBetai(2, 3, 0.0f), 0.0f);
  EXPECT_NEAR(StudentBetai(2, 3, 1.0f), 1.0, 1e-7);
  ExpectError([] { StudentBetai(2, 3, 1.5f); }, "StudentBetai", "Parameter x is out of range",
              MsgKind::Warning);
  ExpectError([] { StudentBetai(2, 3, -0.1f); }, "StudentBetai", "Parameter x is out of range",
              MsgKind::Warning);
  ExpectError([] { StudentBetacf(1e6f, 1e6f, 0.5f); }, "StudentBetacf",
              "Either 'a' or 'b' large, or 'itmax' small", MsgKind::Warning);
}

TEST(StudentGammln, KnownLogGammas) {
  // ln 4! , ln sqrt(pi), ln 9!, ln Gamma(1) = 0
  EXPECT_NEAR(StudentGammln(5), std::log(24.0), 1e-5);
  EXPECT_NEAR(StudentGammln(0.5f), 0.5 * std::log(M_PI), 1e-5);
  EXPECT_NEAR(StudentGammln(10), std::log(362880.0), 1e-5);
  EXPECT_NEAR(StudentGammln(1), 0.0, 1e-5);
}

TEST(StudentCalculateTable, LaysOutFortyNineRowsOfFiveLevels) {
  std::string text;
  StudentCalculateTable(text);
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "   # pts    d.f.    0.60    0.80    0.90    0.95    0.99");
  int rows = 0;
  std::string row10;
  while (std::getline(in, line)) {
    ++rows;
    EXPECT_EQ(line.size(), 56u) << line;
    if (rows == 10) row10 = line;
  }
  EXPECT_EQ(rows, 49);
  // 10 degrees of freedom: 0.8791, 1.3722, 1.8125, 2.2281, 3.1693.
  EXPECT_EQ(row10, "      11      10   .8791  1.3722  1.8125  2.2281  3.1693");
}

}  // namespace
}  // namespace orvane::test
