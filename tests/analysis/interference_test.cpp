// Spectral interference in the line analysis: the Ti Kb line under V Ka.
// The overlap on the V channel of an unknown is the V-channel intensity of
// a pure Ti interference standard, scaled by the unknown's Ti content over
// the standard's and by the two matrices' correction factors for the V
// line; it is subtracted before the matrix correction, with the
// composition of the previous pass.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/misc_search.h"
#include "expect_error.h"
#include "line_fixture.h"
#include "number_in.h"
#include "readable_name.h"

namespace orvane::test {
namespace {

constexpr int kTi = 1, kV = 2;

class Interference : public LineRunTest {
 protected:
  void SetUp() override {
    LineRunTest::SetUp();
    MakeFixtureRun(kAlloyAndTiRun);
    RunState().UseInterfFlag = kTrue;
    s = Corrected(1);
    s.IntfElement(1, kV) = "Ti";
    s.IntfStd(1, kV) = 22;
  }
  int16_t IndexOf(int16_t number) {
    return IPOS2(SampleList().NumberOfStandards, number, SampleList().StandardNumbers);
  }
  // The matrix factor of the V line in the interference standard against
  // the alloy's, from the standards' factors just computed.
  double MatrixRatio() {
    const int16_t g = IndexOf(60), u = IndexOf(22);
    if (Alpha()) return analysis.StdBetas(u, kV) / analysis.StdBetas(g, kV);
    return analysis.StdZAFFactors(4, u, kV) / analysis.StdZAFFactors(4, g, kV);
  }
  SampleRecord s;
};

class InterferenceLine : public Interference, public ::testing::WithParamInterface<int16_t> {
 protected:
  // Prepares the alloy and gives its line the counts of its own V (1000
  // cps, as its standard gives) plus the overlap of its 50 % Ti:
  // 40 x 50 / 100 x the matrix ratio, which it returns.
  double OverlappedLine() {
    RunState().CorrectionFlag = GetParam();
    Prepare(s);
    const double r = MatrixRatio();
    EXPECT_GT(r, 0.5);
    EXPECT_LT(r, 2.0);
    const double overlap = 40.0 * 50.0 / 100.0 * r;
    s.CorData(1, kTi) = 800;
    s.CorData(1, kV) = static_cast<float>(1000 + overlap);
    InitLine(analysis);
    analysis.StdCounts[kTi] = 800;
    analysis.StdCounts[kV] = 1000;
    analysis.IntfStdCounts(1, kV) = 40;
    return overlap;
  }
  void AnalyzeTheLine() {
    int16_t line = 1;
    AnalyzeWeightCalculate(engine, line, first, bad, analysis, s, known);
  }
  Flag first = kTrue, bad = kFalse;
};

TEST_P(InterferenceLine, RemovesTheOverlapOfTiOnV) {
  const double overlap = OverlappedLine();
  AnalyzeTheLine();
  EXPECT_NEAR(analysis.LineWeights(1, kV), 50.0, 0.05);
  EXPECT_NEAR(analysis.LineWeights(1, kTi), 50.0, 0.05);
  EXPECT_NEAR(s.CorData(1, kV), 1000.0, 0.5) << "the overlap is gone from the plotted intensity";
  EXPECT_NEAR(Analyze().LineIntfPercents(1, kV), -100.0 * overlap / (1000 + overlap), 0.05);
  EXPECT_EQ(Analyze().LineIntfPercents(1, kTi), 0.0f);
  EXPECT_FALSE(IsSet(bad));
}

TEST_P(InterferenceLine, LeftInPlaceTheOverlapRaisesTheResult) {
  const double overlap = OverlappedLine();
  RunState().UseInterfFlag = kFalse;
  AnalyzeTheLine();
  EXPECT_GT(analysis.LineWeights(1, kV), 50.0 * (1 + 0.5 * overlap / 1000));
  EXPECT_NEAR(s.CorData(1, kV), 1000 + overlap, 0.01);
}

TEST_P(InterferenceLine, TheDebugListingsShowTheInterferenceSlots) {
  const double overlap = OverlappedLine();
  Log().DebugMode = kTrue;
  AnalyzeTheLine();
  const std::string log = LogText();
  const bool alpha = GetParam() != 0;
  std::size_t at = 0;
  // The Ti channel has no interference: blanks, and 0 where no standard is
  // found.
  for (const std::string& caption :
       {std::string("Interfering  1 Elements:\n              Ti"),
        std::string("Interfering Element  1 Standards:\n       0      22"),
        std::string("Interference Standard  1 Counts:\n      .0    40.0"),
        std::string("Interference Standard  1 Percents:\n    .000 100.000"),
        std::string(alpha ? "Interference Standard  1 Beta Corrections:\n    .000"
                          : "Interference Standard  1 Absorption Corrections:\n    .000"),
        std::string(alpha ? "Elements:" : "Interference Standard  1 Atomic Number Corrections:"),
        std::string("Entering AnalyzeWeightCorrect..."),
        std::string("Interfering  1 Counts on Unknown:\n      .0      .0"),
        std::string("Entering AnalyzeWeightCorrect..."),
        std::string("Interfering  1 Counts on Unknown:\n      .0"),
        std::string(alpha ? "Entering AFactorSmp..." : "Entering ZAFSmp...")}) {
    const std::size_t found = log.find(caption, at);
    ASSERT_NE(found, std::string::npos) << caption << " after position " << at;
    at = found;
  }
  EXPECT_NE(log.find(alpha ? "Element Standard Beta-Factors:" : "Element Standard K-Factors:"),
            std::string::npos);
  // The second pass subtracts the overlap found with the first composition.
  const std::string amount = test::FixedIn(overlap, 8, 1);
  EXPECT_NE(log.find(std::string("Interfering  1 Counts on Unknown:\n      .0") + amount),
            std::string::npos)
      << amount;
}

INSTANTIATE_TEST_SUITE_P(Methods, InterferenceLine, ::testing::Values(int16_t{0}, int16_t{1}),
                         NameBy([](int16_t flag) {
                           return std::string(flag == 0 ? "ZAF" : "constant_alpha");
                         }));

// One correction pass from a record set by hand.
struct PassCase {
  const char* name;
  int16_t correctionFlag;
  float own;       // the unknown's total factor (ZAF) or beta (alpha) of V
  float standard;  // the interference standard's
  float counts;    // the interference standard's V-channel counts
  float measured;  // the unknown's V intensity
  float expected;  // after the correction
  float percent;   // LineIntfPercents
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class InterferencePass : public Interference, public ::testing::WithParamInterface<PassCase> {};

TEST_P(InterferencePass, SubtractsTheScaledAmount) {
  const PassCase& p = GetParam();
  RunState().CorrectionFlag = p.correctionFlag;
  const int16_t u = IndexOf(22);
  analysis.StdPercents(u, kTi) = 100;
  analysis.WtPercents[kTi] = 40;
  analysis.UnkZAFFactors(4, kV) = p.correctionFlag == 0 ? p.own : 1.0f;
  analysis.UnkBetas[kV] = p.correctionFlag != 0 ? p.own : 1.0f;
  analysis.StdZAFFactors(4, u, kV) = p.correctionFlag == 0 ? p.standard : 1.0f;
  analysis.StdBetas(u, kV) = p.correctionFlag != 0 ? p.standard : 1.0f;
  analysis.IntfStdCounts(1, kV) = p.counts;
  s.CorData(1, kV) = p.measured;

  Array1<float, MAXCHAN> corrected, previous;
  Flag converged = kFalse, bad = kFalse;
  AnalyzeWeightCorrect(1, corrected, previous, converged, kFalse, bad, analysis, s);
  EXPECT_NEAR(corrected[kV], p.expected, 1e-3);
  EXPECT_NEAR(Analyze().LineIntfPercents(1, kV), p.percent, 1e-4);
  EXPECT_EQ(s.CorData(1, kV), p.measured) << "the line's counts change only when it is stored";
}

// amount = counts x 40 / 100 x standard / own
INSTANTIATE_TEST_SUITE_P(
    Cases, InterferencePass,
    ::testing::Values(
        // 50 x 0.4 x 1.10 / 1.25 = 17.6; -100 x 17.6 / 517.6
        PassCase{"ZAF factors", 0, 1.25f, 1.10f, 50, 517.6f, 500.0f, -3.400309f},
        // 50 x 0.4 x 1.02 / 0.85 = 24
        PassCase{"alpha betas", 1, 0.85f, 1.02f, 50, 524.0f, 500.0f, -4.580153f},
        // A negative amount is not subtracted.
        PassCase{"negative counts", 0, 1.0f, 1.0f, -1.5f, 500.0f, 500.0f, 0.0f},
        // Without a factor of the unknown the amount stands unscaled:
        // 50 x 0.4 = 20.
        PassCase{"zero own factor", 0, 0.0f, 1.10f, 50, 520.0f, 500.0f, -3.846154f}),
    NameBy([](const PassCase& c) { return std::string(c.name); }));

// The refusals of the interference correction, each from the alloy's
// record with one thing wrong.
struct Refusal {
  const char* name;
  void (*spoil)(SampleRecord&, AnalysisRecord&, int16_t u);
  const char* text;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class InterferenceRefusal : public Interference, public ::testing::WithParamInterface<Refusal> {};

TEST_P(InterferenceRefusal, StopsTheLine) {
  const int16_t u = IndexOf(22);
  analysis.StdPercents(u, kTi) = 100;
  analysis.IntfStdCounts(1, kV) = 40;
  GetParam().spoil(s, analysis, u);
  Array1<float, MAXCHAN> corrected, previous;
  Flag converged = kFalse, bad = kFalse;
  ExpectError(
      [&] { AnalyzeWeightCorrect(1, corrected, previous, converged, kTrue, bad, analysis, s); },
      "AnalyzeWeightCorrect", GetParam().text, MsgKind::Warning);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterferenceRefusal,
    ::testing::Values(
        Refusal{"assigned standard not in the run",
                [](SampleRecord& s, AnalysisRecord&, int16_t) { s.StdAssign[kV] = 999; },
                "Invalid assigned standard on V channel"},
        Refusal{"interfering element not analysed",
                [](SampleRecord& s, AnalysisRecord&, int16_t) { s.IntfElement(1, kV) = "Cr"; },
                "Invalid interfering element on V channel"},
        Refusal{"interference standard not in the run",
                [](SampleRecord& s, AnalysisRecord&, int16_t) { s.IntfStd(1, kV) = 999; },
                "Standard number  999 is an invalid interference standard on V channel"},
        Refusal{"interferer at the least percent",
                [](SampleRecord&, AnalysisRecord& a, int16_t u) { a.StdPercents(u, kTi) = 0.01f; },
                "Insufficient weight percent of Ti in interference standard  22 for V for sample  "
                "60 TiV.\r\n\r\nAlthough an interference of Ti on V was assigned, there is an "
                "insufficient concentration of the interfering element present. Please change the "
                "interference standard used for the interference correction, or disable the "
                "interference correction, using the Standard Assignments button in the ANALYZE! "
                "window."},
        Refusal{"no interference counts",
                [](SampleRecord&, AnalysisRecord& a, int16_t) { a.IntfStdCounts(1, kV) = 0; },
                "No interference counts on interference standard  22 for V for sample  60 TiV."}),
    NameBy([](const Refusal& r) { return std::string(r.name); }));

TEST_F(Interference, NegativeCountsOnTheStandardWarnOnTheFirstPassOnly) {
  const int16_t u = IndexOf(22);
  analysis.StdPercents(u, kTi) = 100;
  Array1<float, MAXCHAN> corrected, previous;
  Flag converged = kFalse, bad = kFalse;

  analysis.IntfStdCounts(1, kV) = -3;
  AnalyzeWeightCorrect(1, corrected, previous, converged, kTrue, bad, analysis, s);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "AnalyzeWeightCorrect");
  EXPECT_EQ(ui.boxes[0].text.rfind(
                "Standard  22 V interference counts for sample  60 TiV are very negative (-3)."
                "\r\n\r\nAlthough an interference of Ti on V was assigned, there does not appear",
                0),
            0u)
      << ui.boxes[0].text;
  AnalyzeWeightCorrect(1, corrected, previous, converged, kFalse, bad, analysis, s);
  EXPECT_EQ(ui.boxes.size(), 1u) << "later passes are quiet";

  analysis.IntfStdCounts(1, kV) = -1;
  AnalyzeWeightCorrect(1, corrected, previous, converged, kTrue, bad, analysis, s);
  EXPECT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(LogText().find("Warning- Zero or less interference counts for V on standard  22"),
            std::string::npos);
}

TEST_F(Interference, InvalidUnknownFactorsAskAndAbortIgnoreOrRetry) {
  const int16_t u = IndexOf(22);
  analysis.StdPercents(u, kTi) = 100;
  analysis.IntfStdCounts(1, kV) = 40;
  analysis.UnkZAFFactors(4, kV) = -0.5f;
  s.LineNumber[1] = 7;
  const std::string question = "Invalid unknown correction factors on line  7 V channel";
  Array1<float, MAXCHAN> corrected, previous;
  Flag converged = kFalse, bad = kFalse;

  ui.answers = {Answer::Abort};
  // Abort ends the line; the question was its message.
  ExpectError(
      [&] { AnalyzeWeightCorrect(1, corrected, previous, converged, kTrue, bad, analysis, s); },
      "AnalyzeWeightCorrect", question, MsgKind::Silent);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].text, question);
  EXPECT_EQ(ui.questionButtons[0], Buttons::AbortRetryIgnore);

  ui.answers = {Answer::Retry};
  AnalyzeWeightCorrect(1, corrected, previous, converged, kTrue, bad, analysis, s);
  EXPECT_FALSE(IsSet(bad));
  EXPECT_FALSE(IsSet(Analyze().IgnoreInvalidFactorsFlag));

  ui.answers = {Answer::Ignore};
  AnalyzeWeightCorrect(1, corrected, previous, converged, kTrue, bad, analysis, s);
  EXPECT_TRUE(IsSet(bad));
  EXPECT_TRUE(IsSet(Analyze().IgnoreInvalidFactorsFlag));
  AnalyzeWeightCorrect(1, corrected, previous, converged, kTrue, bad, analysis, s);
  EXPECT_EQ(ui.questions.size(), 3u) << "no question for the rest of the sample";
}

}  // namespace
}  // namespace orvane::test
