// Detection limits, analytical sensitivities and homogeneity statistics of
// a fixture with known counts, against values worked out by hand:
//   single line, off-peak background B (cps) counted tB seconds at the
//   nominal beam: sigma = sqrt(B tB) / tB, standard at 100 % = Istd / k,
//   limit = 3 sigma / I100 x 100 x ZAF;
//   sensitivity = 100 sqrt(Np / tP^2 + Nb / tB^2) / (Np / tP - Nb / tB);
//   whole sample of n lines with Student's t at n - 1 degrees of freedom
//   from the published table.
#include "analysis/detection_limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/type_results.h"
#include "expect_error.h"
#include "readable_name.h"
#include "report_fixture.h"

namespace orvane::test {
namespace {

using DetectionLimitTest = CountedReportTest;

struct LimitCase {
  const char* name;
  void (*set)(RunOptions&, SampleRecord&, AnalysisRecord&);
  double expected;
};

TEST_F(DetectionLimitTest, SingleLineDetectionLimit) {
  const LimitCase cases[] = {
      // 1000 background counts: sigma 1.58114 cps, 2000 cps at 100 %.
      {"linear off-peak", [](RunOptions&, SampleRecord&, AnalysisRecord&) {}, 0.2846050},
      // Half the beam: 500 raw counts, sigma 2.23607 cps at the nominal beam.
      {"half beam", [](RunOptions&, SampleRecord& s, AnalysisRecord&) { s.OnBeamCount[1] = 10; },
       0.4024922},
      // High only: 10 s of background, 500 counts.
      {"high only",
       [](RunOptions&, SampleRecord& s, AnalysisRecord&) { s.ElmOffPeakCorrectionType[1] = 2; },
       0.4024922},
      // A MAN channel counts its background for the on-peak time.
      {"MAN", [](RunOptions&, SampleRecord& s, AnalysisRecord&) { s.BackgroundType[1] = 1; },
       0.2846050},
      // The same with 5 s on each side off peak: still 50 cps x 20 s = 1000
      // counts, sigma sqrt(1000) / 20 = 1.58114 cps, and
      // 3 x 1.58114 / 2000 x 100 x 1.2 = 0.284605 (the off-peak 10 s would
      // give 3 x sqrt(500) / 10 / 2000 x 100 x 1.2 = 0.402492).
      {"MAN, shorter off-peak times",
       [](RunOptions&, SampleRecord& s, AnalysisRecord&) {
         s.BackgroundType[1] = 1;
         s.HiCountTime(1, 1) = 5;
         s.LoCountTime(1, 1) = 5;
       },
       0.2846050},
      {"zero background",
       [](RunOptions&, SampleRecord& s, AnalysisRecord&) { s.BgdData(1, 1) = 0; }, 0.0},
      {"zero k-factor", [](RunOptions&, SampleRecord&, AnalysisRecord& a) { a.StdKfacs[1] = 0; },
       0.0},
      // Alpha factors: 100 % = 1000 / (50 / 100 / 1.1) = 2200 cps.
      {"alpha factors",
       [](RunOptions& r, SampleRecord&, AnalysisRecord& a) {
         r.CorrectionFlag = 1;
         a.StdAssignPercents[1] = 50;
         a.StdAssignBetas[1] = 1.1f;
       },
       0.2587318},
      {"alpha factors, beta 0",
       [](RunOptions& r, SampleRecord&, AnalysisRecord& a) {
         r.CorrectionFlag = 1;
         a.StdAssignPercents[1] = 50;
         a.StdAssignBetas[1] = 0;
       },
       0.0},
  };
  for (const LimitCase& c : cases) {
    const RunOptions saved = RunState();
    SampleRecord s = sample;
    AnalysisRecord a = analysis;
    c.set(RunState(), s, a);
    const float limit = ConvertDetectionLimits2(1, 1, zafcors, stdcounts, a, s);
    EXPECT_NEAR(limit, c.expected, 1e-6 * std::max(1.0, c.expected * 10)) << c.name;
    RunState() = saved;
  }
}

TEST_F(DetectionLimitTest, SingleLineSensitivity) {
  // 21000 on-peak and 1000 background counts in 20 s each.
  EXPECT_NEAR(ConvertAnalyticalSensitivity2(1, 1, sample), 0.7416198, 1e-6);
  // Half the beam: 10500 and 500 counts.
  sample.OnBeamCount[1] = 10;
  EXPECT_NEAR(ConvertAnalyticalSensitivity2(1, 1, sample), 1.0488088, 2e-6);
  sample.BgdData(1, 1) = 0;
  EXPECT_EQ(ConvertAnalyticalSensitivity2(1, 1, sample), 0.0f);
}

// Three lines of Mg at 1000, 1010 and 1020 cps (mean 1010, deviation 10)
// and 10.0, 10.1, 10.2 %; Si with no concentration.
class SampleStatisticsTest : public DetectionLimitTest {
 protected:
  void SetUp() override {
    DetectionLimitTest::SetUp();
    sample.Datarows = 3;
    sample.GoodDatarows = 3;
    sample.LineNumber[3] = 13;
    sample.LineStatus[3] = kTrue;
    for (int l = 1; l <= 3; ++l) {
      sample.OnCount(l, 1) = 990.0f + 10 * l;
      analysis.LineWeights(l, 1) = 9.9f + 0.1f * l;
      analysis.LineWeights(l, 2) = 0;
      stdcounts(l, 1) = 2000;
    }
    analysis.StdPercents(1, 1) = 50;
    analysis.StdCounts[1] = 2000;
  }
  // Two-sided t for 2 degrees of freedom, published table.
  static constexpr double kT[5] = {1.0607, 1.8856, 2.9200, 4.3027, 9.9248};
};

TEST_F(SampleStatisticsTest, HomogeneityAndLimitsOfTheAverage) {
  const double rootN = std::sqrt(3.0);
  struct ModeCase {
    int16_t mode;
    double perT;  // the value divided by t
  };
  const ModeCase cases[] = {
      {1, 10.0 / 1010 * 10.1 / rootN},
      {3, 10.0 * 100 / (rootN * 1010)},
      {4, 50.0 / 2000 * std::sqrt(2.0) * 10 / rootN},
      {5, std::sqrt(2.0) * 10.1 * 10 / (rootN * 1010)},
  };
  for (const ModeCase& c : cases) {
    ConvertDetectionLimits(c.mode, zafcors, stdcounts, analysis, sample);
    for (int k = 1; k <= 5; ++k)
      EXPECT_NEAR(analysis.LineConverted(k, 1), c.perT * kT[k - 1], 3e-4 * c.perT * kT[k - 1])
          << "mode " << c.mode << " level " << k;
  }
}

TEST_F(SampleStatisticsTest, RangeOfHomogeneityTable) {
  ConvertDetectionLimits(1, zafcors, stdcounts, analysis, sample);
  TypeDetectionLimits(1, analysis, sample);
  // 0.0577350 t for Mg; Si has no concentration.
  EXPECT_EQ(LogText(),
            "\nRange of Homogeneity in +/- Elemental Weight Percent (Average of Sample):\n"
            "\n"
            "ELEM:       Mg      Si\n"
            "  60ci    .061     ---\n"
            "  80ci    .109     ---\n"
            "  90ci    .169     ---\n"
            "  95ci    .248     ---\n"
            "  99ci    .573     ---\n");
}

TEST_F(SampleStatisticsTest, TestOfHomogeneityReadsTheRange) {
  ConvertDetectionLimits(1, zafcors, stdcounts, analysis, sample);
  ConvertDetectionLimits(2, zafcors, stdcounts, analysis, sample);
  // The range t x 0.0577 against 0.101: within at 60 % only.
  const float expected[5] = {1, 0, 0, 0, 0};
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(analysis.LineConverted(k, 1), expected[k - 1]) << k;
    EXPECT_EQ(analysis.LineConverted(k, 2), 2.0f) << k;  // no concentration
  }
  TypeDetectionLimits(2, analysis, sample);
  EXPECT_EQ(LogText(),
            "\nTest of Homogeneity at 1.0 % Precision (Average of Sample):\n"
            "\n"
            "ELEM:       Mg      Si\n"
            "  60ci     yes     ---\n"
            "  80ci      no     ---\n"
            "  90ci      no     ---\n"
            "  95ci      no     ---\n"
            "  99ci      no     ---\n");
}

TEST_F(SampleStatisticsTest, OneGoodLineGivesNoSampleStatistics) {
  sample.LineStatus[2] = sample.LineStatus[3] = 0;
  sample.GoodDatarows = 1;
  analysis.LineConverted(1, 1) = 7;
  for (int16_t mode : {1, 3, 4, 5}) {
    ConvertDetectionLimits(mode, zafcors, stdcounts, analysis, sample);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(analysis.LineConverted(k, 1), 0.0f) << mode;
  }
}

TEST_F(SampleStatisticsTest, SingleLineTableAndItsStatistics) {
  ConvertDetectionLimits(0, zafcors, stdcounts, analysis, sample);
  // Mg: 3 x 1.58114 / 4000 x 120 = 0.14230 on every line; Si 0.28461.
  for (int l = 1; l <= 3; ++l) {
    EXPECT_NEAR(analysis.LineConverted(l, 1), 0.1423025, 1e-6);
    EXPECT_NEAR(analysis.LineConverted(l, 2), 0.2846050, 1e-6);
  }
  TypeDetectionLimits(0, analysis, sample);
  EXPECT_EQ(LogText(),
            "\nDetection limit at 99 % Confidence in Elemental Weight Percent (Single Line):\n"
            "\n"
            "ELEM:       Mg      Si\n"
            "    11    .142    .285\n"
            "    12    .142    .285\n"
            "    13    .142    .285\n"
            "\nAVER:     .142    .285\n"
            "SDEV:     .000    .000\n"
            "SERR:     .000    .000\n");
}

TEST_F(DetectionLimitTest, KratioErrorsNeedTheMatrixCorrection) {
  RunState().CorrectionFlag = 2;
  LineChanArray a, b, c;
  ExpectError([&] { ConvertSigmaIntensityKratio(a, b, c, analysis, sample); },
              "ConvertSigmaIntensityKratio",
              "K-ratio error calculations require ZAF or Phi-Rho-z methods", MsgKind::Silent);
}

// The k-ratio errors of the whole sample need the ZAF or phi-rho-z path,
// which a stored 5 is run by; the alpha factors and the calibration curve
// are refused. Accepted: 1050 cps for 20 s at the nominal beam, no dead
// time, gives sqrt(21000) / 20 cps; the net 20000 counts against the
// standard's 2000 cps x 10 s x 1.1 = 22000 counts give a k-ratio sigma of
// sqrt(20000) / 22000, times the line's factor 1.2 for the concentration.
struct KratioErrorCase {
  const char* name;
  int16_t stored;
  bool refused;
};
void PrintTo(const KratioErrorCase& c, std::ostream* os) {
  *os << c.name << " (stored " << c.stored << ")";
}

class KratioErrorMethods : public DetectionLimitTest,
                           public ::testing::WithParamInterface<KratioErrorCase> {};

TEST_P(KratioErrorMethods, AreRefusedUnlessTheMethodRunIsZAF) {
  const KratioErrorCase& c = GetParam();
  RunState().CorrectionFlag = c.stored;
  RunState().UseDeadtimeCorrectionFlag = kFalse;
  Analyze().LineZAFCors(1, 1) = 1.2f;
  analysis.StdCounts[1] = 2000;
  analysis.StdCountTimes[1] = 10;
  analysis.StdAssignZAFFactors(4, 1) = 1.1f;
  LineChanArray si, sk, sc;
  if (c.refused) {
    ExpectError([&] { ConvertSigmaIntensityKratio(si, sk, sc, analysis, sample); },
                "ConvertSigmaIntensityKratio",
                "K-ratio error calculations require ZAF or Phi-Rho-z methods", MsgKind::Silent);
    return;
  }
  ConvertSigmaIntensityKratio(si, sk, sc, analysis, sample);
  EXPECT_NEAR(si(1, 1), std::sqrt(21000.0) / 20, 1e-5);
  EXPECT_NEAR(sk(1, 1), std::sqrt(20000.0) / 22000, 1e-8);
  EXPECT_NEAR(sc(1, 1), std::sqrt(20000.0) / 22000 * 1.2, 1e-8);
}

INSTANTIATE_TEST_SUITE_P(Methods, KratioErrorMethods,
                         ::testing::Values(KratioErrorCase{"ZAF or phi-rho-z", 0, false},
                                           KratioErrorCase{"constant alpha factors", 1, true},
                                           KratioErrorCase{"linear alpha factors", 2, true},
                                           KratioErrorCase{"polynomial alpha factors", 3, true},
                                           KratioErrorCase{"calibration curve", 4, true},
                                           KratioErrorCase{"unknown method 5 run as ZAF", 5,
                                                           false}),
                         NameBy([](const KratioErrorCase& c) { return std::string(c.name); }));

TEST_F(DetectionLimitTest, OneSigmaOfTheIntensity) {
  // 1050 cps for 20 s at the nominal beam, no dead time: sqrt(21000) / 20.
  RunState().UseDeadtimeCorrectionFlag = kFalse;
  Analyze().LineZAFCors(1, 1) = 1.2f;
  analysis.StdCounts[1] = 2000;
  analysis.StdCountTimes[1] = 10;
  analysis.StdAssignZAFFactors(4, 1) = 1.1f;
  float si = 0, sk = 0, sc = 0;
  ConvertSigmaIntensityKratio2(si, sk, sc, 1, 1, analysis, sample);
  EXPECT_NEAR(si, std::sqrt(21000.0) / 20, 1e-5);
  // Net 20000 counts against 2000 x 10 x 1.1 / 0.5 = 44000.
  EXPECT_NEAR(sk, std::sqrt(20000.0) / 44000, 1e-8);
  EXPECT_NEAR(sc, std::sqrt(20000.0) / 44000 * 1.2 / 1.1, 1e-8);
}

TEST_F(SampleStatisticsTest, DetectionLimitOfTheAverageWithProjections) {
  for (int l = 1; l <= 3; ++l) analysis.LineWeights(l, 1) = 0.5f;
  ConvertDetectionLimits(4, zafcors, stdcounts, analysis, sample);
  TypeDetectionLimits(4, analysis, sample);
  const std::string text = LogText();
  // 50 / 2000 x sqrt 2 x t x 10 / sqrt 3 = 0.2041241 t; Si's counts do not
  // vary.
  EXPECT_EQ(text.substr(0, text.find("\nProjected")),
            "\nDetection Limit in Elemental Weight Percent (Average of Sample):\n"
            "\n"
            "ELEM:       Mg      Si\n"
            "  60ci    .217    .000\n"
            "  80ci    .385    .000\n"
            "  90ci    .596    .000\n"
            "  95ci    .878    .000\n"
            "  99ci   2.026    .000\n");
  // The 99 % limit divided by the square root of the time factor.
  EXPECT_NE(text.find("\nProjected Detection Limits (99% CI) in Elemental Weight Percent (Average "
                      "of Sample):\n\nELEM:       Mg      Si\n"
                      "TIME:      .31     .31\n"
                      "PROJ:   16.207    .000\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("TIME:    20.00   20.00\nPROJ:    2.026    .000\n"), std::string::npos);
  EXPECT_NE(text.find("TIME:  1280.00 1280.00\nPROJ:     .253    .000\n"), std::string::npos);
  // Above 1 % the limit of the average is not shown.
  for (int l = 1; l <= 3; ++l) analysis.LineWeights(l, 1) = 1.5f;
  TypeDetectionLimits(4, analysis, sample);
  EXPECT_NE(LogText().find("  99ci     ---    .000\n"), std::string::npos);
}

TEST_F(SampleStatisticsTest, SensitivityTable) {
  ConvertAnalyticalSensitivity(analysis, sample);
  for (int l = 1; l <= 3; ++l) EXPECT_NEAR(analysis.LineConverted(l, 2), 0.7416198, 1e-6);
  TypeAnalyticalSensitivity(analysis, sample);
  const std::string text = LogText();
  EXPECT_EQ(text.substr(0, text.find("    11")),
            "\nPercent Analytical Error (Single Line):\n\nELEM:       Mg      Si\n");
  EXPECT_NE(text.find("\nAVER: "), std::string::npos);
}

TEST_F(DetectionLimitTest, AutomaticResultFormat) {
  RunState().UseAutomaticFormatForResultsFlag = kTrue;
  RunState().UseAutomaticFormatForResultsType = 0;
  EXPECT_EQ(AnalyzeFormatAnalysisResult(1, 1, 5.5f, analysis, sample), " 5.50000");
  RunState().UseAutomaticFormatForResultsType = 1;
  // Averages and totals keep the fixed picture.
  EXPECT_EQ(AnalyzeFormatAnalysisResult(0, 0, 5.5f, analysis, sample), "   5.500");
  // Below its detection limit (0.2846 %) a value is not detected.
  Analyze().LineZAFCors = zafcors;
  Analyze().LineStdCounts = stdcounts;
  EXPECT_EQ(AnalyzeFormatAnalysisResult(1, 1, 0.1f, analysis, sample), "    n.d.");
}

TEST_F(DetectionLimitTest, DebugTableOfTheIntermediates) {
  Log().DebugMode = kTrue;
  ConvertDetectionLimits(0, zafcors, stdcounts, analysis, sample);
  const std::string text = LogText();
  EXPECT_EQ(text.substr(0, text.find("\n\nLine:  12")),
            "\nLine:  11 Intermediate Detection Limits Calculations (nominal beam =  20):\n"
            "Element/Xray     Mg ka   Si ka\n"
            "Bgd Count/Sec     50.0    50.0\n"
            "Bgd CountTime    20.00   20.00\n"
            "Bgd Beam Curr    20.00   20.00\n"
            "Bgd Raw Count    1000.   1000.\n"
            "Bgd Dev Raw       31.6    31.6\n"
            "Bgd Dev Cps       1.58    1.58\n"
            "Std Count/Sec   1000.0  1000.0\n"
            "Std K-ratio      .5000   .5000\n"
            "Std Cps @100%   2000.0  2000.0\n"
            "Unk ZAF Corr    1.2000  1.2000");
}

}  // namespace
}  // namespace orvane::test
