// The calibration curve through standards of known composition: the
// coefficients of the straight line and the parabola against hand
// calculations, the line's composition from them, the choice of sets in
// time, and the refusals.
//
// The standards are measured without background (off-peak counts 0), dead
// time or beam drift, so each intensity is its on-peak counts per second:
// Ti metal (100 % Ti) 10000 cps, TiV (50 % Ti) 4800 cps.
#include "analysis/curve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_fixture.h"
#include "common/element_tables.h"
#include "expect_error.h"
#include "line_fixture.h"
#include "physics/element_data.h"
#include "readable_name.h"

namespace orvane::test {
namespace {

// The single channel that every Sample() text carries, so the standards and the unknown are all
// measured on the same line. It ends in a newline because Line() is appended straight after it.
constexpr const char* kTiChannel = "channel Ti ka 3 PET 31432.0 31903.4 30960.5 off 22 0\n";

// Builds a sample's heading, conditions and channel; the caller appends Line(), or first a further
// entry such as the oxide test's "specified Si 0". The last argument serves the test that measures
// a standard at a voltage other than the unknown's 15 kV.
std::string Sample(const std::string& kind, int number, int set, const std::string& name,
                   int kiloVolts = 15) {
  return "sample " + kind + " " + std::to_string(number) + " " + std::to_string(set) + " \"" +
         name + "\"\nconditions 40 " + std::to_string(kiloVolts) + " 20 1\n" + kTiChannel;
}

// onCounts is the total collected in the 10 s that follow it, not a rate: 100000 becomes 10000
// cps. Both off-peak counts are 0 over 10 s, so the background is nothing and the expected
// intensities are plain quotients.
std::string Line(int number, const std::string& time, int onCounts) {
  return "line " + std::to_string(number) + " good 2026-12-15 " + time + " 20 " +
         std::to_string(onCounts) + " 10 0 10 0 10\n";
}

// The line and set numbers are arguments so that a run can hold many sets of this one standard;
// all of them carry the same time and counts.
std::string TiMetal(int line = 1, int set = 1) {
  return Sample("standard", 22, set, "Ti metal") + Line(line, "10:00:00", 100000);
}
std::string TiV() { return Sample("standard", 60, 1, "TiV") + Line(2, "10:05:00", 48000); }
// The unknown at 7400 cps.
std::string Alloy(int line = 3) {
  return Sample("unknown", 1, 1, "Alloy") + Line(line, "10:10:00", 74000);
}

// The straight line through (10000, 100) and (4800, 50).
constexpr double kSlope = 50.0 / 5200.0;
// 10000 x 0.009615385 = 96.153846, which leaves 3.846154. The line therefore misses the origin,
// and adding the point (0, 0) must bend it into a parabola.
constexpr double kIntercept = 100.0 - 10000.0 * kSlope;

// Runs the curve correction from a run's text to its coefficients. A test calls MakeCurveRun(),
// then Fit() or its steps singly, and for a composition AnalyzeInitAnalysis, ElementGetData and
// AnalyzeWeightCalculateCurve in that order. The loaded sets live in the global Curve(), not in
// the fixture, so it is reset around every test.
class CurveTest : public LineRunTest {
 protected:
  // The flag is set after the base's SetUp so that nothing done there can override it, and the
  // fresh CurveState keeps sets loaded by an earlier test out of this one.
  void SetUp() override {
    LineRunTest::SetUp();
    RunState().CorrectionFlag = 4;
    Curve() = CurveState{};
  }
  void TearDown() override {
    Curve() = CurveState{};
    LineRunTest::TearDown();
  }

  // Builds the run, and loads and corrects its last row as the sample.
  void MakeCurveRun(const std::string& samples) {
    // The unknown has to come last in the text, since the row count is used as its index. The
    // standards are indexed in the order the text brings them in: V metal, number 23, is standard
    // 3 when it follows TiV, number 60.
    MakeFixtureRun("run 1 20\n" + samples);
    sample = Corrected(SampleList().NumberOfSamples);
  }
  // The curves of the sample's channels at its line 1.
  void Fit() {
    CurveGetStandards(sample, stdsample);
    CurveGetStdPercents(analysis, sample, stdsample);
    CurveCalculateDrift(drift, 1, analysis, sample);
    CurveCalculateFit(drift, coeffs, devs, analysis, sample);
  }

  SampleRecord sample;
  // The drift array is indexed by standard and channel, the coefficients by term (c1 to c3) and
  // channel, the deviations by channel alone.
  CurveDrift drift;
  CurveCoefficients coeffs;
  CurveDeviations devs;
};

TEST_F(CurveTest, TwoStandardsGiveTheStraightLineThroughThem) {
  MakeCurveRun(TiMetal() + TiV() + Alloy());
  Fit();
  EXPECT_NEAR(drift(1, 1), 10000.0, 1e-2);
  EXPECT_NEAR(drift(2, 1), 4800.0, 1e-2);
  ExpectRel(kIntercept, coeffs(1, 1), 1e-4, "c1");
  ExpectRel(kSlope, coeffs(2, 1), 1e-5, "c2");
  // Two points fix only a straight line, so the square term must be exactly 0 rather than merely
  // small.
  EXPECT_EQ(coeffs(3, 1), 0.0f);
  EXPECT_NEAR(devs[1], 0.0, 1e-3);
  EXPECT_NE(LogText().find("Calibration curve correction arrays updated"), std::string::npos);
}

TEST_F(CurveTest, TheLinesCompositionComesFromTheCurve) {
  MakeCurveRun(TiMetal() + TiV() + Alloy());
  Fit();
  AnalyzeInitAnalysis(analysis);
  ElementGetData(sample);
  AnalyzeWeightCalculateCurve(engine, coeffs, devs, 1, analysis, sample, sample);
  // 3.846154 + 7400 x 0.009615385 = 75
  EXPECT_NEAR(analysis.LineWeights(1, 1), 75.0, 1e-3);
  // The total sits in the column after the last channel, which is column 2 for this one-channel
  // sample.
  EXPECT_NEAR(analysis.LineWeights(1, 2), 75.0, 1e-3) << "the line total";
  EXPECT_NEAR(analysis.TotalWeight, 75.0, 1e-3);
  const AnalyzeState& st = Analyze();
  EXPECT_EQ(st.LineFitCoefficients2(1, 1), coeffs(2, 1));
  // The percent is read straight off the curve, so the k-ratio and the matrix factor are stored as
  // a neutral 1 and there is no standard count to report.
  EXPECT_EQ(st.LineKraws(1, 1), 1.0f);
  EXPECT_EQ(st.LineZAFCors(1, 1), 1.0f);
  EXPECT_EQ(st.LineStdCounts(1, 1), 0.0f);
  EXPECT_EQ(st.LinePeakToBackgrounds(1, 1), 0.0f) << "no background";
  // The mean atomic number does not shrink with the 75 % total: titanium is the only element, so
  // it stays 22.
  EXPECT_NEAR(st.LineZbars[1], 22.0, 1e-4) << "pure titanium";
}

// 3.846154 + 2720 x 0.009615385 = 30. TiO2 takes about 20.05 % oxygen with that, leaving about
// 49.95 % SiO2, of which about 23.35 % is silicon. Column 2 must hold the silicon, not the oxide.
TEST_F(CurveTest, ADifferenceElementOfAnOxideIsConvertedToTheElement) {
  // Ti at 2720 cps is 30 % on the line; the rest to 100 % of the oxides
  // is SiO2.
  MakeCurveRun(TiMetal() + TiV() + Sample("unknown", 1, 1, "Glass") + "specified Si 0\n" +
               Line(3, "10:10:00", 27200));
  Fit();
  // These are set on the loaded sample before the analysis is initialised. Silicon must already be
  // among its elements, which the "specified Si 0" entry in the run sees to.
  sample.OxideOrElemental = 1;
  sample.DifferenceElementFlag = kTrue;
  sample.DifferenceElement = "Si";
  AnalyzeInitAnalysis(analysis);
  ElementGetData(sample);
  AnalyzeWeightCalculateCurve(engine, coeffs, devs, 1, analysis, sample, sample);

  const double o = Tables().AtomicWeights[8], ti = Tables().AtomicWeights[22],
               si = Tables().AtomicWeights[14];
  const double tiOxygen = 30.0 * 2 * o / ti;  // TiO2
  const double silica = 100.0 - 30.0 - tiOxygen;
  const double silicon = silica * si / (si + 2 * o);  // SiO2
  ASSERT_EQ(sample.Symbol[2], "Si");
  EXPECT_NEAR(analysis.LineWeights(1, 1), 30.0, 1e-3);
  EXPECT_NEAR(analysis.LineWeights(1, 2), silicon, 1e-3);
  EXPECT_NEAR(analysis.TotalWeight, 100.0, 1e-3);
  // Oxygen counts from both oxides: about 20.05 with the titanium and 26.60 with the silicon.
  EXPECT_NEAR(analysis.TotalOxygen, tiOxygen + silica - silicon, 1e-3);
}

TEST_F(CurveTest, DebugModeListsTheArraysAndThePoints) {
  MakeCurveRun(TiMetal() + TiV() + Alloy());
  Log().DebugMode = kTrue;
  Fit();
  AnalyzeInitAnalysis(analysis);
  ElementGetData(sample);
  AnalyzeWeightCalculateCurve(engine, coeffs, devs, 1, analysis, sample, sample);
  const std::string log = LogText();
  for (const char* text :
       {"Entering CurveGetStandards...", "Standard curve drift array set numbers:",
        "Standard curve array percents:", "Entering CurveCalculateDrift...",
        "Standard curve array counts:", "Entering CurveCalculateFit...",
        "Channel  1 for Ti, npts  2", "Sample line number:  3",
        "Calibration curve coefficients  3:", "Calculated weights:", "ZAFCal weights:"})
    EXPECT_NE(log.find(text), std::string::npos) << text;
  // The standards' rows: number, then the percent and the intensity.
  EXPECT_NE(log.find("   60  50.000"), std::string::npos) << log;
  // These rows are matched with their exact spacing, so a change of column width in the listing
  // fails here even when the values are right.
  EXPECT_NE(log.find("   22 10000.0"), std::string::npos) << log;
}

TEST_F(CurveTest, AStandardWithoutTheElementIsLeftOutWhateverTheRecordHeld) {
  // V metal measured on the Ti line too; its column still holds the
  // percent of another sample's channel 1.
  MakeCurveRun(TiMetal() + TiV() + Sample("standard", 23, 1, "V metal") +
               Line(4, "10:07:00", 5000) + Alloy());
  // Plants a stale percent for the third standard. If it survived, the point (500 cps, 30 %) would
  // join the fit and turn the line into a parabola.
  analysis.StdPercents(3, 1) = 30;
  Fit();
  EXPECT_EQ(analysis.StdPercents(3, 1), NotAnalyzedValue);
  EXPECT_NEAR(drift(3, 1), 500.0, 1e-2) << "the standard has an intensity";
  ExpectRel(kIntercept, coeffs(1, 1), 1e-4, "c1");
  ExpectRel(kSlope, coeffs(2, 1), 1e-5, "c2");
  // An intensity alone does not make a point: without a percent the third standard drops out, and
  // two points give a straight line again.
  EXPECT_EQ(coeffs(3, 1), 0.0f);
}

TEST_F(CurveTest, ThreeStandardsGiveTheParabolaThroughThem) {
  // A third standard, 25 % Ti at 2000 cps. Through (2000, 25), (4800, 50)
  // and (10000, 100) by divided differences: d1 = 25 / 2800,
  // d2 = (50 / 5200 - d1) / 8000, so
  // y = 25 + d1 (x - 2000) + d2 (x - 2000)(x - 4800).
  std::vector<StandardComposition> standards = LineStandards();
  // The added standard needs its composition in a database of its own, indexed before the fit asks
  // for percents.
  standards.push_back({61, "Ti25", "", kFalse, {{"Ti", 25.0f, 1, 2}, {"V", 75.0f, 2, 5}}});
  const std::string path = folder.Path("STANDARD2.MDB");
  MakeStandardDatabase(path, standards);
  StandardDb().StandardDataFile = path;
  StandardGetMDBIndex();
  MakeCurveRun(TiMetal() + TiV() + Sample("standard", 61, 1, "Ti25") + Line(4, "10:07:00", 20000) +
               Alloy());
  Fit();
  const double d1 = 25.0 / 2800.0, d2 = (50.0 / 5200.0 - d1) / 8000.0;
  // Multiplying out the divided differences gives c1 = 25 - 17.857 + 0.824 = 7.967 and c2 =
  // 0.0089286 - 0.0005838 = 0.0083448. At 10000 cps that is 7.967 + 83.448 + 8.585 = 100.
  ExpectRel(25.0 - 2000.0 * d1 + 2000.0 * 4800.0 * d2, coeffs(1, 1), 1e-4, "c1");
  ExpectRel(d1 - 6800.0 * d2, coeffs(2, 1), 1e-4, "c2");
  ExpectRel(d2, coeffs(3, 1), 1e-3, "c3");
  EXPECT_NEAR(devs[1], 0.0, 1e-3) << "the curve passes through every standard";
}

TEST_F(CurveTest, TheZeroPointMakesAParabolaThroughTheOrigin) {
  // Through (0, 0), (4800, 50) and (10000, 100): c2 = 51.8461538 / 4800
  // and c3 = -4.1666667 / 5.2e7.
  RunState().UseZeroPointCalibrationCurveFlag = kTrue;
  MakeCurveRun(TiMetal() + TiV() + Alloy());
  Fit();
  // An absolute tolerance, because a relative one means nothing at 0. As a check of the other two
  // terms, 4800 cps gives 51.846 - 1.846 = 50.
  EXPECT_NEAR(coeffs(1, 1), 0.0, 1e-3);
  ExpectRel(51.8461538 / 4800.0, coeffs(2, 1), 1e-4, "c2");
  ExpectRel(-4.16666667 / 5.2e7, coeffs(3, 1), 1e-3, "c3");
}

TEST_F(CurveTest, AMANChannelNeverGetsTheZeroPoint) {
  RunState().UseZeroPointCalibrationCurveFlag = kTrue;
  MakeCurveRun(TiMetal() + TiV() + Alloy());
  // Changed after loading and correcting, so the intensities are the same as in the straight-line
  // test and only the choice of points can differ.
  sample.BackgroundType[1] = 1;
  Fit();
  ExpectRel(kIntercept, coeffs(1, 1), 1e-4, "c1");
  ExpectRel(kSlope, coeffs(2, 1), 1e-5, "c2");
  EXPECT_EQ(coeffs(3, 1), 0.0f);
}

TEST_F(CurveTest, OneStandardIsRefused) {
  MakeCurveRun(TiMetal() + Alloy());
  ExpectError([&] { Fit(); }, "CurveCalculateFit",
              "Only one standard for Ti on channel  1. Acquire additional standards that "
              "contain Ti in order to use the calibration curve correction.",
              MsgKind::Warning);
}

TEST_F(CurveTest, AStandardMeasuredAtOtherKilovoltsIsNoPoint) {
  // TiV holds Ti but was measured at 20 kV only: at the alloy's 15 kV it
  // has no intensity, and a point at 0 cps would make a second standard.
  MakeCurveRun(TiMetal() + Sample("standard", 60, 1, "TiV", 20) + Line(2, "10:05:00", 48000) +
               Alloy());
  // The steps of Fit() are called singly so that the arrays can be checked before the refusal: the
  // percent of 50 is there, but the intensity is 0, and both are needed for a point.
  CurveGetStandards(sample, stdsample);
  CurveGetStdPercents(analysis, sample, stdsample);
  CurveCalculateDrift(drift, 1, analysis, sample);
  EXPECT_EQ(analysis.StdPercents(2, 1), 50.0f);
  EXPECT_EQ(drift(2, 1), 0.0f);
  ExpectError([&] { CurveCalculateFit(drift, coeffs, devs, analysis, sample); },
              "CurveCalculateFit",
              "Only one standard for Ti on channel  1. Acquire additional standards that "
              "contain Ti in order to use the calibration curve correction.",
              MsgKind::Warning);
}

// The standard's text is written out because Sample() would give it the Ti channel. With no point
// at all the message differs from the one for a single standard.
TEST_F(CurveTest, NoStandardWithTheElementIsRefused) {
  // V metal is measured for V only: no Ti intensity.
  MakeCurveRun(
      "sample standard 23 1 \"V metal\"\nconditions 40 15 20 1\n"
      "channel V ka 2 LIF 62142.0 62600.0 61700.0 off 23 0\n"
      "line 1 good 2026-12-15 10:00:00 20 50000 10 0 10 0 10\n" +
      Alloy());
  ExpectError([&] { Fit(); }, "CurveCalculateFit",
              "No valid standard intensity data to fit for Ti on channel  1. Acquire "
              "additional standards that contain Ti in order to use the calibration curve "
              "correction.",
              MsgKind::Warning);
}

TEST_F(CurveTest, A31stSetOfAStandardIsRefused) {
  std::string sets;
  // The set number doubles as the line number, so the unknown takes the next free line, MAXSET +
  // 2.
  for (int set = 1; set <= MAXSET + 1; ++set) sets += TiMetal(set, set);
  MakeCurveRun(sets + Alloy(MAXSET + 2));
  // The refusal comes while the sets are loaded, before any percent or fit is worked out.
  ExpectError([&] { CurveGetStandards(sample, stdsample); }, "CurveGetStandards",
              "Too many standard data sets for standard number  22. Delete some standard sets "
              "for this standard number and try again.",
              MsgKind::Warning);
}

TEST_F(CurveTest, ThirtySetsAreTaken) {
  std::string sets;
  for (int set = 1; set <= MAXSET; ++set) sets += TiMetal(set, set);
  MakeCurveRun(sets + Alloy(MAXSET + 1));
  CurveGetStandards(sample, stdsample);
  // Looks at the last set slot, so a limit that stopped one set early would show.
  EXPECT_NEAR(Curve().CurveDriftCounts(1, MAXSET, 1), 10000.0, 1e-2);
}

TEST_F(CurveTest, CancelEndsTheLoading) {
  MakeCurveRun(TiMetal() + TiV() + Alloy());
  // Raises the cancel flag at the first yield, as a user would during loading. The error kind is
  // Silent, unlike the warnings of the refusals.
  ui.onYield = [] { Status().StatusAnalCancelFlag = kTrue; };
  ExpectError([&] { CurveGetStandards(sample, stdsample); }, "CurveGetStandards", "Cancelled",
              MsgKind::Silent);
  // Asserted rather than expected, because front() of an empty container is undefined.
  ASSERT_FALSE(ui.progress.empty());
  EXPECT_EQ(ui.progress.front().rfind("Loading Count Data for St   22 Set   1", 0), 0u)
      << ui.progress.front();
}

// A standard measured at 10:00 (1000 cps) and 12:00 (1200 cps), and the
// value a line gets at each time.
struct DriftCase {
  const char* name;
  double hours;
  bool drift;
  float expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DriftCase; without it a failing case is printed as raw bytes.
void PrintTo(const DriftCase& c, std::ostream* os) { *os << c.name; }

// Needs no run: the test writes the sets into Curve() by hand. It changes global state, so the
// sample list and run options are saved and put back, and Curve() is cleared on both sides.
class CurveDriftTimes : public ::testing::TestWithParam<DriftCase> {
 protected:
  void SetUp() override {
    m_list = SampleList();
    m_run = RunState();
    Curve() = CurveState{};
  }
  void TearDown() override {
    SampleList() = m_list;
    RunState() = m_run;
    Curve() = CurveState{};
  }

 private:
  SampleListState m_list;
  RunOptions m_run;
};

TEST_P(CurveDriftTimes, TakesTheSetsAroundTheLine) {
  const DriftCase& c = GetParam();
  // Times are in days with the hour as a fraction, so the same base day serves the sets and the
  // line.
  constexpr double kDay = 46371.0;
  CurveState& st = Curve();
  st.CurveDriftCounts(1, 1, 1) = 1000;
  st.CurveDriftDateTimes(1, 1, 1) = kDay + 10.0 / 24;
  st.CurveDriftCounts(1, 2, 1) = 1200;
  st.CurveDriftDateTimes(1, 2, 1) = kDay + 12.0 / 24;
  // One standard is declared to match the single one filled in above.
  SampleList().NumberOfStandards = 1;
  RunState().UseDriftFlag = c.drift ? kTrue : kFalse;

  SampleRecord s;
  InitSample(s);
  s.LastElm = s.LastChan = 1;
  s.DateTime[1] = kDay + c.hours / 24;
  AnalysisRecord analysis;
  CurveDrift drift;
  CurveCalculateDrift(drift, 1, analysis, s);
  // At 11:00 the line is halfway between the sets: 1000 + 200 x 1 / 2 = 1100. With drift off the
  // earlier set's 1000 is taken unchanged.
  EXPECT_NEAR(drift(1, 1), c.expected, 1e-2);
}

// Outside the two sets the nearest one is held, not extrapolated: 9:00 gives 1000 and not 900,
// 13:00 gives 1200 and not 1300.
INSTANTIATE_TEST_SUITE_P(Cases, CurveDriftTimes,
                         ::testing::Values(DriftCase{"before both", 9, true, 1000},
                                           DriftCase{"at the first", 10, true, 1000},
                                           DriftCase{"between", 11, true, 1100},
                                           DriftCase{"between without drift", 11, false, 1000},
                                           // A set measured at the line's time is its earlier set.
                                           DriftCase{"at the second", 12, true, 1200},
                                           DriftCase{"at the second without drift", 12, false,
                                                     1200},
                                           DriftCase{"after both", 13, true, 1200}),
                         NameBy([](const DriftCase& c) { return std::string(c.name); }));

TEST(CurveGetMaxSets, IsTheLargestCount) {
  CurveSetCounts counts;
  counts.Fill(0);
  EXPECT_EQ(CurveGetMaxSets(counts), 0);
  counts(3, 7) = 4;
  // The largest count is put in the last corner, so a search that stopped one standard or channel
  // short would still answer 4.
  counts(MAXSTD, MAXCHAN) = 9;
  EXPECT_EQ(CurveGetMaxSets(counts), 9);
}

}  // namespace
}  // namespace orvane::test
