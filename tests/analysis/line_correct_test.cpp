// The intensity corrections of a line's passes (convergence, disabled
// channels, MAN background, area-peak factors, volatile loss), what a line
// stores, the matrix correction's refusals as the line meets them, and the
// debug listings; on the forsterite standard analysed against itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/element_tables.h"
#include "common/misc_search.h"
#include "expect_error.h"
#include "line_fixture.h"
#include "physics/empirical.h"
#include "readable_name.h"

namespace orvane::test {
namespace {

// Channel numbers count from 1. Mg, Fe and Si are the analysed channels, so LastElm is 3; oxygen
// is a specified element and takes number 4 only as a composition channel. In the intensity arrays
// slot LastElm + 1, also number 4, holds the beam, so CorData must not be read with kO.
constexpr int kMg = 1, kFe = 2, kSi = 3, kO = 4;

// Works at two levels: AnalyzeLineOne runs a whole line through its iterations with the matrix
// correction, while Pass runs the intensity corrections once, on whatever composition and mean
// atomic number the test has left in the analysis record.
class LineCorrect : public LineRunTest {
 protected:
  void SetUp() override {
    LineRunTest::SetUp();
    MakeFixtureRun(ForsteriteRun(2));
    intensities.Load();
    s = Corrected(1);
  }
  // Prepares the sample, gives its lines their standard intensities and
  // analyses line 1.
  void AnalyzeLineOne(bool prepare = true) {
    // A test that overrides something Prepare sets up, or wants the log without it, calls Prepare
    // itself and passes false here.
    if (prepare) Prepare(s);
    InitLine(analysis);
    // The standard intensities go in after InitLine, in the same order as in the alpha refusals
    // below.
    intensities.Fill(analysis, s);
    int16_t line = 1;
    AnalyzeWeightCalculate(engine, line, first, bad, analysis, s, known);
  }
  // One pass over line 1 with the record as it stands.
  void Pass(Flag firstPass = kFalse) {
    // The result goes to corrected, and s.CorData keeps the counts the pass started from, so tests
    // can compare the two.
    AnalyzeWeightCorrect(1, corrected, previous, converged, firstPass, bad, analysis, s);
  }

  StandardIntensities intensities;
  SampleRecord s;
  // These flags and the arrays below carry over from one Pass to the next within a test, as they
  // do between the passes of a real line.
  Flag first = kTrue, bad = kFalse, converged = kFalse;
  Array1<float, MAXCHAN> corrected, previous;
};

// A pass converges when no intensity changes by more than 0.001 counts and
// a thousandth of itself.
struct ConvergenceCase {
  // The intensity this pass yields for Mg; the change is how far it lies above that of the
  // previous pass.
  float intensity;
  float change;
  bool converges;
};

// GoogleTest finds this by argument type and uses it to show the parameter in failure messages.
void PrintTo(const ConvergenceCase& c, std::ostream* os) {
  *os << c.intensity << " by " << c.change;
}

class Convergence : public LineCorrect, public ::testing::WithParamInterface<ConvergenceCase> {};

TEST_P(Convergence, ComparesTheChangeWithBothLimits) {
  const ConvergenceCase& c = GetParam();
  s.CorData(1, kMg) = c.intensity;
  // The other channels start at their own intensities, so their change is zero and Mg alone
  // decides the outcome.
  for (int k = 1; k <= s.LastElm; ++k) previous[k] = s.CorData(1, k);
  previous[kMg] = c.intensity - c.change;
  Pass();
  EXPECT_EQ(IsSet(converged), c.converges);
  // The tolerance is relative because the previous intensity was formed in float: near 1.0 a float
  // steps by about 1e-7, which is small against 0.0009 but not zero.
  EXPECT_NEAR(Analyze().ConvergenceDifferences[kMg], c.change, 1e-3 * c.change);
  EXPECT_EQ(previous[kMg], c.intensity) << "the previous intensities become this pass's";
}

// Only a change beyond both limits prevents convergence. 5 in 10000 is far over 0.001 counts but
// is 0.0005 of the intensity, so it passes; 15 in 10000 is 0.0015 and fails. 0.002 in 0.5 is over
// the count limit and, at 0.004, over the relative one too.
INSTANTIATE_TEST_SUITE_P(Cases, Convergence,
                         ::testing::Values(ConvergenceCase{1.0009f, 0.0009f, true},
                                           ConvergenceCase{0.5f, 0.002f, false},
                                           ConvergenceCase{10000.0f, 5.0f, true},
                                           ConvergenceCase{10000.0f, 15.0f, false}),
                         NameBy([](const ConvergenceCase& c) {
                           // Both numbers are needed in the name, since two cases share the
                           // intensity 10000 and GoogleTest requires distinct names.
                           return std::to_string(c.intensity) + " by " + std::to_string(c.change);
                         }));

TEST_F(LineCorrect, ALineStoresItsCorrectedIntensitiesAndRatios) {
  // Saved beforehand because LastChan grows to 4 once oxygen is added, and a store running to
  // LastChan instead of LastElm would overwrite this slot.
  const float beam = s.CorData(1, s.LastElm + 1);
  const float bgdBeam = s.BgdData(1, s.LastElm + 1);
  const float mg = s.CorData(1, kMg), mgBgd = s.BgdData(1, kMg);
  AnalyzeLineOne();
  const AnalyzeState& st = Analyze();
  ASSERT_EQ(s.LastChan, 4);
  EXPECT_EQ(s.CorData(1, s.LastElm + 1), beam) << "the beam slot after the analysed channels";
  EXPECT_EQ(s.BgdData(1, s.LastElm + 1), bgdBeam);
  EXPECT_EQ(s.CorData(1, kMg), mg) << "nothing to correct";
  // CorData is net of background, so the peak is the sum of the two.
  EXPECT_FLOAT_EQ(st.LinePeakToBackgrounds(1, kMg), (mg + mgBgd) / mgBgd);
  EXPECT_FLOAT_EQ(st.LineStdCounts(1, kMg), analysis.StdCounts[kMg]);
  EXPECT_FLOAT_EQ(st.LineKraws(1, kFe), s.CorData(1, kFe) / analysis.StdCounts[kFe]);
  EXPECT_EQ(st.LinePeakToBackgrounds(1, kO), 0.0f) << "a specified element has no background";
  EXPECT_FLOAT_EQ(st.LineZAFCors(1, kSi), analysis.UnkZAFFactors(4, kSi));
  EXPECT_FLOAT_EQ(st.LineTotalWeights[1], analysis.TotalWeight);
  EXPECT_FLOAT_EQ(st.LineZbars[1], analysis.Zbar);
  // Slot LastChan + 1, here 5, holds the line's total after its element weights.
  EXPECT_FLOAT_EQ(analysis.LineWeights(1, 5), analysis.TotalWeight);
  EXPECT_GT(analysis.Zbar, 10.0f);
  EXPECT_LT(analysis.Zbar, 12.0f) << "olivine's mean atomic number";
  EXPECT_FALSE(IsSet(first)) << "the next line is not the first";

  // A new sample clears the line results but not the factors, and the
  // analysis progress window's cancel.
  Status().StatusAnalCancelFlag = kTrue;
  AnalyzeInitAnalysis(analysis);
  EXPECT_FALSE(IsSet(Status().StatusAnalCancelFlag));
  EXPECT_EQ(st.LineKraws(1, kFe), 0.0f);
  EXPECT_EQ(st.LineTotalWeights[1], 0.0f);
  EXPECT_EQ(analysis.LineWeights(1, kMg), 0.0f);
  EXPECT_NE(st.LineAbsorptionFactors(1, kMg), 0.0f);
  EXPECT_NE(st.LineStdCounts(1, kMg), 0.0f);
}

TEST_F(LineCorrect, ADisabledChannelEndsWithoutIntensity) {
  s.DisableQuantFlag[kFe] = 1;
  AnalyzeLineOne();
  EXPECT_EQ(s.CorData(1, kFe), 0.0f);
  EXPECT_EQ(s.BgdData(1, kFe), 0.0f);
  EXPECT_EQ(analysis.LineWeights(1, kFe), 0.0f);
  // The others are analysed, in a matrix without the iron's absorption.
  EXPECT_GT(analysis.LineWeights(1, kMg), 25.0f);
  EXPECT_LT(analysis.LineWeights(1, kMg), 30.0f);
}

TEST_F(LineCorrect, TheMANBackgroundFollowsTheLinesMeanAtomicNumber) {
  // Kept because the analysis replaces CorData with the intensity less the background.
  const float net = s.CorData(1, kMg);
  s.BackgroundType[kMg] = 1;
  RunState().UseMANAbsFlag = kTrue;
  s.MANAbsCorFlag[kMg] = kTrue;
  Prepare(s);
  // B = 50 + 10 Z + 0.5 Z^2
  analysis.MANFitCoefficients(1, kMg) = 50;
  analysis.MANFitCoefficients(2, kMg) = 10;
  analysis.MANFitCoefficients(3, kMg) = 0.5f;
  // False keeps a second Prepare from running over the coefficients just set.
  AnalyzeLineOne(false);
  const double z = analysis.Zbar;
  const double absorption = Analyze().LineAbsorptionFactors(1, kMg);
  // The fit is divided by the line's absorption factor. At a Z of 10.8 the fit alone would give 50
  // + 108 + 58.32 = 216.32.
  const double b = (50 + 10 * z + 0.5 * z * z) / absorption;
  EXPECT_NEAR(s.BgdData(1, kMg), b, 1e-3 * b) << "at the converged mean atomic number";
  // The background comes off once, although several passes each computed one: every pass starts
  // from the measured counts, and only the last result is stored.
  EXPECT_NEAR(s.CorData(1, kMg), net - s.BgdData(1, kMg), 0.01);
  EXPECT_NEAR(Analyze().LineMANAbsPercents(1, kMg), 100 * (1 / absorption - 1), 0.01);
  // The weight must drop by at least half the share the background has of the net counts, which
  // leaves room for matrix effects. A background of a tenth of the counts would need a result
  // below 30 x 0.95 = 28.5.
  EXPECT_LT(analysis.LineWeights(1, kMg), 30.0f * (1 - 0.5 * b / net));
  EXPECT_GT(analysis.MANIter, 2.0f) << "the background changes with the composition";
}

TEST_F(LineCorrect, ABadMeanAtomicNumberIsShownOncePerLine) {
  s.BackgroundType[kMg] = 1;
  // Differs from the row index 1, so the message is seen to name the recorded line number.
  s.LineNumber[1] = 41;
  analysis.Zbar = 0;
  Pass();
  EXPECT_TRUE(IsSet(bad));
  EXPECT_FALSE(IsSet(converged));
  Pass();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "AnalyzeWeightCorrect");
  EXPECT_EQ(ui.boxes[0].text, "MAN Z-bar is bad on line  41");
  EXPECT_EQ(ui.boxes[0].kind, MsgKind::Warning);
  EXPECT_NE(LogText().find("MAN Z-bar is bad on line  41"), std::string::npos) << "the repeat";
}

TEST_F(LineCorrect, EmpiricalAreaPeakFactorsAreTheCompositionWeightedMean) {
  RunState().UseAPFFlag = kTrue;
  // Option 0 computes the factor from the table of emitter and absorber pairs; option 1, tested
  // below, takes the value specified for the channel.
  RunState().UseAPFOption = 0;
  s.LastChan = 4;  // the specified oxygen, as the preparation adds it
  s.Symbol[kO] = "O";
  ElementGetData(s);
  EmpList& apfs = Emp().EmpAPFs;
  // Leaves Mg in Si as the only entry, so every other pair falls back to 1.
  apfs.Clear();
  apfs.EmpEmitter[1] = 12;  // Mg ka in Si
  apfs.EmpXray[1] = 1;
  apfs.EmpAbsorber[1] = 14;
  apfs.EmpValue[1] = 1.2f;
  const float wt[] = {30.0f, 7.8f, 19.2f, 43.0f};
  for (int c = 1; c <= 4; ++c) analysis.WtPercents[c] = wt[c - 1];
  Pass();
  // Mg: (7.8 + 1.2 x 19.2 + 43.0) / (7.8 + 19.2 + 43.0)
  const double mg = (7.8 + 1.2 * 19.2 + 43.0) / 70.0;
  // The emitter's own 30 percent is left out of both sums: 73.84 / 70 = 1.0549.
  EXPECT_NEAR(Analyze().LineAPFs(1, kMg), mg, 1e-6);
  EXPECT_NEAR(corrected[kMg], s.CorData(1, kMg) * mg, 1e-6 * corrected[kMg]);
  EXPECT_EQ(Analyze().LineAPFs(1, kFe), 1.0f) << "no entry: factor 1 for every matrix element";
  EXPECT_EQ(corrected[kFe], s.CorData(1, kFe));

  for (int c = 1; c <= 4; ++c) analysis.WtPercents[c] = 0;
  Pass();
  EXPECT_EQ(Analyze().LineAPFs(1, kMg), 0.0f) << "no composition yet: nothing applied";
  EXPECT_EQ(corrected[kMg], s.CorData(1, kMg));
}

TEST_F(LineCorrect, ASpecifiedAreaPeakFactorAppliesExceptOnTheAssignedStandardItself) {
  RunState().UseAPFFlag = kTrue;
  RunState().UseAPFOption = 1;
  s.SpecifiedAreaPeakFactor[kSi] = 1.1f;
  Pass();
  EXPECT_EQ(corrected[kSi], s.CorData(1, kSi)) << "standard 50 against standard 50";
  // The sample is still standard 50, but its Si is now measured against another standard, so the
  // factor no longer cancels.
  s.StdAssign[kSi] = 70;
  Pass();
  EXPECT_FLOAT_EQ(corrected[kSi], s.CorData(1, kSi) * 1.1f) << "against another standard";
  s.StdAssign[kSi] = 50;
  // With the assignment back at 50, the sample type alone makes the difference.
  s.Type = 2;
  Pass();
  EXPECT_FLOAT_EQ(corrected[kSi], s.CorData(1, kSi) * 1.1f) << "an unknown";
}

TEST_F(LineCorrect, AVolatileChannelIsExtrapolatedToTheStartOfItsCount) {
  RunState().UseVolElFlag = kTrue;
  s.VolatileCorrectionUnks[kMg] = 50;
  s.VolatileSlopes[kMg] = -0.005f;  // ln(counts) per second
  s.VolatileDeviations[kMg] = 2.5f;
  // The expected values below rest on this counting time.
  ASSERT_EQ(s.OnCountTime(1, kMg), 20.0f);
  Pass();
  // I exp(0.005 x 20)
  EXPECT_NEAR(corrected[kMg], s.CorData(1, kMg) * std::exp(0.1), 1e-5 * corrected[kMg]);
  // A falling count has a negative slope, so the correction raises the intensity: exp(0.1) =
  // 1.10517, or 10.517 percent.
  EXPECT_NEAR(Analyze().LineVolPercents(1, kMg), 100 * (std::exp(0.1) - 1), 1e-4);
  EXPECT_EQ(Analyze().LineVolDeviations(1, kMg), 2.5f);
  EXPECT_EQ(corrected[kFe], s.CorData(1, kFe));
}

// The alpha-factor correction refuses a standard it cannot use; the line
// is left as it was.
struct AlphaRefusal {
  const char* name;
  void (*spoil)(AnalysisRecord&);
  const char* text;
};

void PrintTo(const AlphaRefusal& r, std::ostream* os) { *os << r.name; }

class AlphaLineRefusal : public LineCorrect, public ::testing::WithParamInterface<AlphaRefusal> {};

TEST_P(AlphaLineRefusal, StopsTheLine) {
  // Chosen before Prepare, so that the standards' factors are computed for the same method as the
  // line.
  RunState().CorrectionFlag = 1;
  Prepare(s);
  InitLine(analysis);
  intensities.Fill(analysis, s);
  // Spoiled last, so that neither Prepare, InitLine nor Fill can restore the value.
  GetParam().spoil(analysis);
  const SampleRecord before = s;
  int16_t line = 1;
  ExpectError([&] { AnalyzeWeightCalculate(engine, line, first, bad, analysis, s, known); },
              "AFactorSmp", GetParam().text, MsgKind::Warning);
  // The refusal comes from the matrix correction, after a pass of intensity corrections, yet
  // nothing of that pass has reached the record.
  for (int c = 1; c <= s.LastElm; ++c) EXPECT_EQ(s.CorData(1, c), before.CorData(1, c));
  EXPECT_EQ(analysis.LineWeights(1, kMg), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlphaLineRefusal,
    ::testing::Values(
        AlphaRefusal{"no standard counts", [](AnalysisRecord& a) { a.StdCounts[kFe] = 0; },
                     "Insufficient standard counts on Fe channel"},
        AlphaRefusal{"no standard percent", [](AnalysisRecord& a) { a.StdAssignPercents[kMg] = 0; },
                     "Insufficient standard percents on Mg channel"},
        AlphaRefusal{"bad standard beta", [](AnalysisRecord& a) { a.StdAssignBetas[kSi] = 0; },
                     "Bad standard beta factor on Si channel"}),
    NameBy([](const AlphaRefusal& r) { return std::string(r.name); }));

TEST_F(LineCorrect, TheDebugListingsShowTheLineAndEachPass) {
  Prepare(s);
  // Switched on after Prepare, so the log starts with the line's own listings and not those of the
  // standards.
  Log().DebugMode = kTrue;
  AnalyzeLineOne(false);
  const std::string log = LogText();
  std::size_t at = 0;
  // The captions must appear in this order. Each is matched as a leading piece of text, so "43"
  // accepts whatever decimals follow.
  for (const char* caption :
       {"Sample Line Number:  1",
        "Elements:\n      Mg      Fe      Si",
        "Element Standards:\n      50      50      50",
        "Element Standard K-Factors:",
        "Element Standard Counts (MAN/Interference corrected):",
        "Element Standard Percents:\n  30.000   7.800  19.200",
        "MAN Assignments:",
        "BackgroundTypes:\n       0       0       0",
        "MAN Fit Coefficients:",
        "Entering AnalyzeWeightCorrect...",
        "Uncorrected Unknown Counts:",
        "MAN Background Counts on Unknown (based on unknown Z-bar:  10.8)",
        "Continuum Absorption Correction Factors on Unknown:\n  1.0000  1.0000  1.0000",
        "ZAF Correction Factors on Unknown:",
        "Corrected Unknown Counts:",
        "Convergence Difference Counts:",
        "MAN Absorption Correction Percents:",
        "Nominal excess oxygen weight percent:  43",
        "Entering ZAFSmp...",
        "Entering AnalyzeWeightCorrect..."}) {
    // The search resumes at the start of the previous match, not past it, so two equal captions in
    // a row would both match one place. The repeated pass caption works because others stand
    // between.
    const std::size_t found = log.find(caption, at);
    ASSERT_NE(found, std::string::npos) << caption << " after position " << at;
    at = found;
  }
}

}  // namespace
}  // namespace orvane::test
