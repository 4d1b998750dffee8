// The alpha-factor cache: which binaries are calculated and when, the
// progress window and its Cancel, the empirical alphas of EMPFAC.DAT, and
// every refusal of the alpha-factor operations with its message.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "alpha_fixture.h"
#include "expect_error.h"
#include "physics/alpha_factors.h"
#include "startup/program_files.h"
#include "temp_folder.h"

namespace orvane {
namespace {

using test::Channel;
using test::ExpectError;

// Load empties the log before it calls AFactorLoadFactors, so that the count it returns, and
// whatever a test then looks up with sink.Has, belong to this one call.
class AlphaCacheTest : public test::AlphaFixture {
 protected:
  // Loads the sample's alphas and returns the binaries calculated for it.
  int Load(const SampleRecord& s) {
    sink.lines.clear();
    AFactorLoadFactors(engine, s);
    return Binaries();
  }
};

// The order of the entries fixes the channel numbers, from 1: with kFeNi, ChannelAlpha1(1, 2) is
// Fe Ka in nickel and (2, 1) is Ni Ka in iron. kFeNiCr begins with the same pair, so after kFeNi
// under equal conditions it adds just Fe-Cr and Ni-Cr.
const std::vector<Channel> kFeNi = {{"Fe", "ka", 50}, {"Ni", "ka", 50}};
const std::vector<Channel> kCrCo = {{"Cr", "ka", 50}, {"Co", "ka", 50}};
const std::vector<Channel> kFeNiCr = {{"Fe", "ka", 40}, {"Ni", "ka", 40}, {"Cr", "ka", 20}};

// The steps share one cache and must run in this order, since a count depends on what the earlier
// steps left. In the seventh, Fe-Ni is still held for 15 kV and 52.5 degrees, so 3 - 1 = 2 pairs
// are calculated; the eighth goes back to 20 kV and 40 degrees, for which no pair is held any
// more, and calculates all 3.
TEST_F(AlphaCacheTest, ABinaryIsCalculatedAgainOnlyWhenItsKilovoltsOrTakeOffChange) {
  const struct {
    const char* what;
    const std::vector<Channel>* channels;
    float e0, toa;
    int binaries;
  } steps[] = {
      {"first sample", &kFeNi, 20, 40, 1},
      {"the same again", &kFeNi, 20, 40, 0},
      {"other elements under other conditions", &kCrCo, 15, 40, 1},
      {"the first again: its entries are still current", &kFeNi, 20, 40, 0},
      {"other kilovolts", &kFeNi, 15, 40, 1},
      {"other take-off", &kFeNi, 15, 52.5f, 1},
      {"a third element: only its pairs", &kFeNiCr, 15, 52.5f, 2},
      {"back to the first conditions, which the others replaced", &kFeNiCr, 20, 40, 3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // The counter runs on through all the steps, so its value before the load is subtracted. A
    // step that expects 0 binaries thereby also requires that no window was shown and hidden.
    const int windows = ui.progressHidden;
    EXPECT_EQ(Load(SampleAt(*step.channels, step.e0, step.toa)), step.binaries);
    // The progress window comes up only for binaries to calculate under
    // new conditions.
    EXPECT_LE(ui.progressHidden - windows, step.binaries);
  }
}

TEST_F(AlphaCacheTest, TheAlphasFollowTheConditionsTheyWereCalculatedFor) {
  const SampleRecord at20 = SampleAt(kFeNi, 20, 40);
  Load(at20);
  // The alpha is taken as a number before the next load, because the entry for Fe Ka in Ni is
  // overwritten when the same pair is calculated at 10 kV.
  const float alpha20 = AlphaFactors().ChannelAlpha1(1, 2);
  Load(SampleAt(kFeNi, 10, 40));
  const float alpha10 = AlphaFactors().ChannelAlpha1(1, 2);
  EXPECT_NE(alpha20, alpha10);
  Load(SampleAt(kCrCo, 15, 40));
  // The pair was last calculated at 10 kV, so a return to 20 kV costs one calculation. The result
  // must equal the first exactly, which shows that nothing of the 10 or 15 kV loads enters it.
  EXPECT_EQ(Load(at20), 1);
  EXPECT_EQ(AlphaFactors().ChannelAlpha1(1, 2), alpha20);
}

// The sample stays the same throughout, so a count of 1 can come only from the change made just
// before that load. The last load follows no change and must find its binary in the cache.
TEST_F(AlphaCacheTest, OtherSelectionsOrTheUpdateFlagStartTheCacheAfresh) {
  const SampleRecord s = SampleAt(kFeNi, 20, 40);
  Load(s);
  const float alpha = AlphaFactors().ChannelAlpha1(1, 2);

  Startup().UpdateAlphaFactorsFlag = kTrue;
  EXPECT_EQ(Load(s), 1);
  EXPECT_TRUE(sink.Has("Initializing alpha-factors..."));
  // The load itself clears the flag; left set, it would make the next load start afresh too. The
  // alpha comes out unchanged because the models are still the same.
  EXPECT_EQ(Startup().UpdateAlphaFactorsFlag, kFalse);
  EXPECT_EQ(AlphaFactors().ChannelAlpha1(1, 2), alpha);

  ZAFApplyPreset(10, engine.Models);
  EXPECT_EQ(Load(s), 1) << "other models";
  EXPECT_NE(AlphaFactors().ChannelAlpha1(1, 2), alpha);
  engine.Run.CorrectionFlag = 2;
  EXPECT_EQ(Load(s), 1) << "another fit";
  engine.Run.MACTypeFlag = 1;
  EXPECT_EQ(Load(s), 1) << "another coefficient table";
  EXPECT_EQ(Load(s), 0);
}

// Four elements form 4 x 3 / 2 = 6 binaries. The cancel is raised while the third is announced, so
// two are complete and 6 - 2 = 4 remain for the second call.
TEST_F(AlphaCacheTest, CancelStopsTheCalculationAndKeepsTheBinariesDone) {
  const SampleRecord s =
      SampleAt({{"Fe", "ka", 25}, {"Ni", "ka", 25}, {"Cr", "ka", 25}, {"Co", "ka", 25}}, 20, 40);
  // The handler stands in for a user who presses Cancel: it runs when the calculation yields and
  // compares the latest progress text, whose numbers are padded with blanks and must match
  // exactly.
  ui.onYield = [&] {
    if (!ui.progress.empty() &&
        ui.progress.back() == "Calculating alpha-factor binary     3 of     6...")
      Status().StatusCancelFlag = kTrue;
  };
  sink.lines.clear();
  ExpectError([&] { AFactorLoadFactors(engine, s); }, "AFactorCalculateFactor", "Cancelled",
              MsgKind::Silent);
  EXPECT_TRUE(sink.Has("Number of alpha-factor binaries to be calculated =  6"));
  EXPECT_EQ(Binaries(), 2);
  // The window has to be taken down on the way out through the error as well, or it would stay up
  // after a cancel.
  EXPECT_EQ(ui.progressHidden, 1);
  EXPECT_EQ(ui.progress[1], "Calculating alpha-factor binary     1 of     6...");
  EXPECT_EQ(AlphaFactors().AlphaCacheKiloVolts, 0) << "no complete calculation";

  // The next call shows the window again and calculates the four left.
  ui.onYield = nullptr;
  // The test lowers the cancel flag itself before it loads again, so that the second calculation
  // can run to its end.
  Status().StatusCancelFlag = kFalse;
  EXPECT_EQ(Load(s), 4);
  EXPECT_TRUE(sink.Has("Number of alpha-factor binaries to be calculated =  4"));
  EXPECT_EQ(ui.progressHidden, 2);
  EXPECT_EQ(AlphaFactors().AlphaCacheKiloVolts, 20);
}

// Of the three channel pairs, Fe Ka with Fe La is one element and gives no binary, which leaves Fe
// Ka-Ni and Fe La-Ni. Between the two iron channels the alphas are 1, 0, 0: iron seen by iron
// needs no correction, so the other line's share counts like the line's own.
TEST_F(AlphaCacheTest, TwoLinesOfOneElementFormNoBinaryAndEachHasItsOwnAlphas) {
  const SampleRecord s = SampleAt({{"Fe", "ka", 50}, {"Fe", "la", 50}, {"Ni", "ka", 50}}, 20, 40);
  EXPECT_EQ(Load(s), 2);
  const AlphaFactorState& st = AlphaFactors();
  for (auto [e, m] : {std::pair{1, 2}, std::pair{2, 1}}) {
    EXPECT_EQ(st.ChannelAlpha1(e, m), 1) << e;
    EXPECT_EQ(st.ChannelAlpha2(e, m), 0) << e;
    EXPECT_EQ(st.ChannelAlpha3(e, m), 0) << e;
  }
  // Nickel fluoresces Fe Ka (an alpha below 1) and absorbs Fe La.
  EXPECT_LT(st.ChannelAlpha1(1, 3), 0.9f);
  EXPECT_GT(st.ChannelAlpha1(2, 3), 1.1f);
  EXPECT_EQ(Load(s), 0);
}

TEST_F(AlphaCacheTest, ASpecifiedMatrixElementFillsOnlyTheAnalysedDirection) {
  Load(SampleAt({{"Si", "ka", 50}, {"Fe", "", 50}}, 15, 40));
  AlphaFactorState& st = AlphaFactors();
  // Entry takes the emitter's line, the emitter's atomic number and the matrix's: 14 is silicon,
  // 26 iron. Iron has no x-ray in this sample, so the reverse entry must still equal a default
  // one.
  EXPECT_EQ(st.Entry("ka", 14, 26).Xray, "ka");
  EXPECT_GT(st.Entry("ka", 14, 26).Alpha1, 1.3f) << "iron absorbs Si Ka strongly";
  EXPECT_EQ(st.Entry("ka", 26, 14), AlphaCacheEntry{});
}

TEST_F(AlphaCacheTest, TheConstantIsTheFittedLinesValueAtOneHalf) {
  // The five alphas of Al Ka in Ni from the binary k-ratios, by hand: a
  // least-squares line through (1 - C, alpha) evaluated at 0.5 is the
  // mean of the alphas plus the slope times (0.5 - the mean abscissa).
  SampleRecord s = SampleAt({{"Al", "ka", 50}, {"Ni", "ka", 50}}, 15, 40);
  Load(s);
  // The constant is kept before the loop changes the percents of s, which from then on serve just
  // to get the engine's k-ratios.
  const float constant = AlphaFactors().ChannelAlpha1(1, 2);
  const double c[] = {0.99, 0.9, 0.5, 0.1, 0.01};
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (double x : c) {
    s.ElmPercent[1] = static_cast<float>(100 * x);
    s.ElmPercent[2] = static_cast<float>(100 * (1 - x));
    const double k = EngineKRatios(s)[1];
    // This is k = C / beta with beta = C + (1 - C) alpha, solved for alpha. With C = 0.5 and k =
    // 0.4, beta is 1.25 and alpha is (1.25 - 0.5) / 0.5 = 1.5.
    const double alpha = (x / k - x) / (1 - x);
    sx += 1 - x;
    sy += alpha;
    sxx += (1 - x) * (1 - x);
    sxy += (1 - x) * alpha;
  }
  const double slope = (5 * sxy - sx * sy) / (5 * sxx - sx * sx);
  // The five fractions lie evenly about one half: their sum is 2.5, so sx / 5 is 0.5 and the slope
  // term vanishes but for rounding. The expected value is then the plain mean of the five alphas.
  const double atHalf = sy / 5 + slope * (0.5 - sx / 5);
  EXPECT_NEAR(constant, atHalf, 1e-4 * atHalf);
}

// EMPFAC.DAT in a scratch folder; restores the program's file name.
class EmpiricalAlphaTest : public AlphaCacheTest {
 protected:
  void SetUp() override {
    AlphaCacheTest::SetUp();
    m_saved = Files().EmpFACFileName;
    // The file name belongs to state shared by the whole program, so the old one is saved before
    // it is replaced and put back in TearDown; otherwise later tests would look in the scratch
    // folder.
    Files().EmpFACFileName = folder.Path("EMPFAC.DAT");
    engine.Run.EmpiricalAlphaFlag = 2;
  }
  void TearDown() override {
    Files().EmpFACFileName = m_saved;
    AlphaCacheTest::TearDown();
  }
  // Each call replaces the whole file. The stream is a temporary that ends with the statement, so
  // the text is flushed and the file closed before a load opens it.
  void Write(const std::string& text) { std::ofstream(Files().EmpFACFileName) << text; }

  test::TempFolder folder;

 private:
  std::string m_saved;
};

TEST_F(EmpiricalAlphaTest, ARecordReplacesTheAlphasOnlyWhereItApplies) {
  // Fe Ka and Ni Ka analysed, Cr specified, at 20 kV and 40 degrees; the
  // constant method.
  const SampleRecord s = SampleAt({{"Fe", "ka", 40}, {"Ni", "ka", 40}, {"Cr", "", 20}}, 20, 40);
  // The first load leaves the empirical file out and its state is copied, not referenced, so that
  // the cases below can be compared with the purely calculated alphas.
  engine.Run.EmpiricalAlphaFlag = 1;
  Load(s);
  const AlphaFactorState calculated = AlphaFactors();

  // A record holds take-off, kilovolts, fit type, emitter, line, matrix, three alphas and a quoted
  // comment, separated by blanks or commas, with symbols in either case. The first row gives .5
  // and .25 as second and third alphas, yet zeros are expected, because the constant fit uses just
  // the first.
  const struct {
    const char* record;
    int e, m;  // the channels it replaces, 0 when none
    float a1, a2, a3;
  } cases[] = {
      {"40 20 1 fe, ka, ni, 1.25 .5 .25 \"applies\"", 1, 2, 1.25f, 0, 0},
      {"40, 20, 1, \"Ni\", \"KA\", \"Cr\", .75, 0, 0, \"a specified matrix\"", 2, 3, .75f, 0, 0},
      {"52.5 20 1 Fe, ka, Ni, 1.25 0 0 \"other take-off\"", 0, 0, 0, 0, 0},
      {"40 15 1 Fe, ka, Ni, 1.25 0 0 \"other kilovolts\"", 0, 0, 0, 0, 0},
      {"40 20 2 Fe, ka, Ni, 1.25 .5 0 \"other fit\"", 0, 0, 0, 0, 0},
      {"40 20 1 Fe, kb, Ni, 1.25 0 0 \"other line\"", 0, 0, 0, 0, 0},
      {"40 20 1 Cr, ka, Fe, 1.25 0 0 \"emitter only specified\"", 0, 0, 0, 0, 0},
      {"40 20 1 Fe, ka, Co, 1.25 0 0 \"matrix not in the sample\"", 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    Write(c.record);
    // Starting afresh removes the alphas that the previous case's record put in the cache, which
    // would otherwise pass for the calculated ones.
    Startup().UpdateAlphaFactorsFlag = kTrue;
    engine.Run.EmpiricalAlphaFlag = 2;
    Load(s);
    const AlphaFactorState& st = AlphaFactors();
    // Emitters run over the two analysed channels, the matrix over all three, since Cr is
    // specified. A case with e and m of 0 matches no pair, so every alpha must be the calculated
    // one.
    for (int e = 1; e <= 2; ++e)
      for (int m = 1; m <= 3; ++m) {
        const bool replaced = e == c.e && m == c.m;
        EXPECT_EQ(st.ChannelAlpha1(e, m), replaced ? c.a1 : calculated.ChannelAlpha1(e, m));
        EXPECT_EQ(st.ChannelAlpha2(e, m), replaced ? c.a2 : calculated.ChannelAlpha2(e, m));
        EXPECT_EQ(st.ChannelAlpha3(e, m), replaced ? c.a3 : calculated.ChannelAlpha3(e, m));
      }
  }
}

// The three records describe the same binary under the same conditions and differ in fit type and
// first alpha, so the first alpha tells which record was used. Coefficients beyond the chosen fit
// must come out as 0 although the record gives them.
TEST_F(EmpiricalAlphaTest, TheFitTypeDecidesWhichAlphasARecordGives) {
  const SampleRecord s = SampleAt(kFeNi, 20, 40);
  Write(
      "40 20 1 Fe, ka, Ni, 1.1 .2 .3 \"c\"\n40 20 2 Fe, ka, Ni, 1.2 .2 .3 \"l\"\n"
      "40 20 3 Fe, ka, Ni, 1.3 .2 .3 \"p\"\n");
  // Choosing the empirical alphas reads the file without a reset.
  engine.Run.EmpiricalAlphaFlag = 1;
  Load(s);
  EXPECT_NE(AlphaFactors().ChannelAlpha1(1, 2), 1.1f);
  Startup().UpdateAlphaFactorsFlag = kFalse;
  engine.Run.EmpiricalAlphaFlag = 2;
  Load(s);
  EXPECT_EQ(AlphaFactors().ChannelAlpha1(1, 2), 1.1f);

  const float expected[][3] = {{1.1f, 0, 0}, {1.2f, .2f, 0}, {1.3f, .2f, .3f}};
  for (int16_t method = 1; method <= 3; ++method) {
    engine.Run.CorrectionFlag = method;
    Load(s);
    const AlphaFactorState& st = AlphaFactors();
    EXPECT_EQ(st.ChannelAlpha1(1, 2), expected[method - 1][0]) << method;
    EXPECT_EQ(st.ChannelAlpha2(1, 2), expected[method - 1][1]) << method;
    EXPECT_EQ(st.ChannelAlpha3(1, 2), expected[method - 1][2]) << method;
  }
  // Records are stored from index 1 in file order. The slot after the third must still be a
  // default record, so nothing follows the last line read.
  EXPECT_EQ(AlphaFactors().EmpiricalAlphas[3].Comment, "p");
  EXPECT_EQ(AlphaFactors().EmpiricalAlphas[4], EmpiricalAlphaRecord{});
}

TEST_F(EmpiricalAlphaTest, AMissingOrBadFileIsRefusedWithItsPathAndLeavesNoRecord) {
  const std::string path = Files().EmpFACFileName;
  const SampleRecord s = SampleAt(kFeNi, 20, 40);
  ExpectError([&] { Load(s); }, "AFactorReadEmpirical",
              "Empirical alpha-factor file " + path + " was not found", MsgKind::Error);

  // The first line is valid and the second names an unknown matrix. The read is all or nothing:
  // after the refusal even record 1 must be empty again.
  Write("40 20 1 Fe, ka, Ni, 1.1 0 0 \"\"\n40 20 1 Fe, ka, Xx, 1.1 0 0 \"\"\n");
  Startup().UpdateAlphaFactorsFlag = kTrue;
  ExpectError([&] { Load(s); }, "AFactorReadEmpirical",
              "Bad element or x-ray symbol in " + path + " on line  2", MsgKind::Error);
  EXPECT_EQ(AlphaFactors().EmpiricalAlphas[1], EmpiricalAlphaRecord{});

  // One alpha is left out, so the quoted comment stands where the third number is expected.
  Write("40 20 1 Fe, ka, Ni, 1.1 0 \"\"\n");
  Startup().UpdateAlphaFactorsFlag = kTrue;
  ExpectError([&] { Load(s); }, "AFactorReadEmpirical", "Type mismatch in " + path + " on line  1",
              MsgKind::Error);
}

TEST_F(AlphaCacheTest, OperationsRefuseWhatTheyCannotCalculate) {
  SampleRecord unknown = SampleAt(kFeNi, 20, 40);
  unknown.Symbol[2] = "Xx";
  ExpectError([&] { AFactorLoadFactors(engine, unknown); }, "AFactorLoadFactors",
              "Element Xx is not a legal element symbol", MsgKind::Error);

  engine.Run.CorrectionFlag = 0;
  ExpectError([&] { AFactorLoadFactors(engine, SampleAt(kFeNi, 20, 40)); },
              "AFactorCalculateFitFactors", "Correction method  0 does not use alpha factors",
              MsgKind::Warning);
  engine.Run.CorrectionFlag = 1;

  // The sample passed here still carries the symbol Xx, but the refusal expected is the one for
  // the zero total.
  analysis.TotalWeight = 0;
  ExpectError([&] { AFactorBeta(analysis, unknown); }, "AFactorBeta",
              "Total percent equals zero, cannot calculate beta factors", MsgKind::Warning);
}

// The percents 47 and 50 add up to 97, just under the limit of 98. That gives a warning and the
// calculation goes on with iron normalised to 100 x 47 / 97, about 48.45, while a total of zero
// cannot be normalised and is refused.
TEST_F(AlphaCacheTest, AStandardTotalBelow98IsLoggedAndOneOfZeroIsRefused) {
  SampleRecord s = SampleAt(kFeNi, 20, 40);
  s.StdAssign[1] = s.StdAssign[2] = 7;
  SampleRecord low = SampleAt({{"Fe", "ka", 47}, {"Ni", "ka", 50}}, 20, 40, false, 7);
  sink.lines.clear();
  AFactorStd(engine, 1, analysis, s, low);
  EXPECT_TRUE(sink.Has("WARNING- standard  7 total is  97"));
  // The normalised percents go with the betas; the standard keeps its own.
  EXPECT_NEAR(analysis.StdAssignPercents[1], 100 * 47 / 97.0f, 1e-3f);
  EXPECT_EQ(analysis.StdPercents(1, 1), 47);
  EXPECT_NEAR(analysis.WtPercents[1], 47, 1e-4f);

  SampleRecord none = SampleAt({{"Fe", "ka", 0}, {"Ni", "ka", 0}}, 20, 40, false, 7);
  ExpectError([&] { AFactorStd(engine, 1, analysis, s, none); }, "AFactorStd",
              "Standard  7 has a zero or less total sum", MsgKind::Warning);
}

TEST_F(AlphaCacheTest, AStandardsBetasGoToTheChannelsOfTheSameElementAndLine) {
  // The standard holds iron on two lines; the sample's Fe La takes the
  // beta of the standard's Fe La, not that of its first iron channel.
  SampleRecord s = SampleAt({{"Fe", "ka", 50}, {"Fe", "la", 50}, {"Ni", "ka", 50}}, 20, 40);
  for (int c = 1; c <= 3; ++c) s.StdAssign[c] = 7;
  SampleRecord standard =
      SampleAt({{"Fe", "ka", 50}, {"Fe", "la", 50}, {"Ni", "ka", 50}}, 20, 40, false, 7);
  AFactorStd(engine, 1, analysis, s, standard);
  // StdAssignBetas is indexed by the sample's channel, StdBetas by standard and its own channel.
  // The value is copied now because the second AFactorStd call below writes to the same analysis.
  const float la = analysis.StdAssignBetas[2];
  EXPECT_EQ(analysis.StdBetas(1, 2), la);

  // Fe La alone in a standard of the same matrix: iron at the two thirds
  // its two channels hold, nickel at one third.
  SampleRecord laOnly =
      SampleAt({{"Fe", "la", 200 / 3.0f}, {"Ni", "ka", 100 / 3.0f}}, 20, 40, false, 8);
  SampleRecord s2 = SampleAt({{"Fe", "la", 50}, {"Ni", "ka", 50}}, 20, 40);
  s2.StdAssign[1] = 8;
  // This standard goes in as number 2, which keeps the results of number 1 for the last
  // comparison. The betas agree because in the first standard the Fe Ka share counts with an alpha
  // of 1, like Fe La's own.
  AFactorStd(engine, 2, analysis, s2, laOnly);
  EXPECT_NEAR(la, analysis.StdAssignBetas[1], 1e-5f);
  EXPECT_GT(la, analysis.StdBetas(1, 1) + 0.1f) << "not the beta of Fe Ka";
}

TEST_F(AlphaCacheTest, TheIterationRefusesBadStandardsAndDropsBadLines) {
  SampleRecord s = SampleAt(kFeNi, 20, 40);
  const Array1<float, MAXCHAN> k = EngineKRatios(s);
  // A good analysis comes first, so that the standard data are complete and each case below spoils
  // one value in its own copy.
  ASSERT_EQ(Analyse(s, k), kFalse);
  Flag bad = kFalse;
  const struct {
    void (*spoil)(AnalysisRecord&);
    const char* text;
  } refusals[] = {
      {[](AnalysisRecord& a) { a.StdAssignPercents[2] = 0; },
       "Insufficient standard percents on Ni channel"},
      {[](AnalysisRecord& a) { a.StdCounts[1] = -1; },
       "Insufficient standard counts on Fe channel"},
      {[](AnalysisRecord& a) { a.StdAssignBetas[2] = 0; },
       "Bad standard beta factor on Ni channel"},
  };
  for (const auto& r : refusals) {
    AnalysisRecord a = analysis;
    r.spoil(a);
    ExpectError([&] { AFactorSmp(engine, 1, 0, View1<const float>(k), bad, a, s); }, "AFactorSmp",
                r.text, MsgKind::Warning);
  }

  // The line number differs from the row passed to AFactorSmp, so the message shows which of the
  // two it reports. Unlike a bad standard, a bad unknown raises no error: it sets the flag and
  // logs a warning, and the caller can go on to other lines.
  s.LineNumber[1] = 12;
  AnalysisRecord a = analysis;
  a.UnkBetas[2] = 0;
  sink.lines.clear();
  AFactorSmp(engine, 1, 0, View1<const float>(k), bad, a, s);
  EXPECT_EQ(bad, kTrue);
  EXPECT_TRUE(sink.Has("WARNING in AFactorSmp- Bad unknown beta factor on Ni channel"));

  // The flag is lowered again so that the second bad line has to raise it by itself.
  bad = kFalse;
  a = analysis;
  Array1<float, MAXCHAN> none;
  AFactorSmp(engine, 1, 0, View1<const float>(none), bad, a, s);
  EXPECT_EQ(bad, kTrue);
  EXPECT_TRUE(sink.Has("WARNING in AFactorSmp- Insufficient total on line  12"));
}

TEST_F(AlphaCacheTest, ALineThatDoesNotConvergeIn30PassesKeepsItsLastComposition) {
  SampleRecord s = SampleAt(kFeNi, 20, 40);
  const Array1<float, MAXCHAN> k = EngineKRatios(s);
  ASSERT_EQ(Analyse(s, k), kFalse);
  // Alphas of 10 each way make every pass overshoot the last.
  AlphaFactors().ChannelAlpha1(1, 2) = AlphaFactors().ChannelAlpha1(2, 1) = 10;
  // The composition that Analyse reached is wiped, so the iteration starts from nothing. With
  // alphas of 10, a share of 0.1 has beta 0.1 + 0.9 x 10 = 9.1 and a share of 0.9 has 1.9, so the
  // smaller share is raised far more and the two keep swinging.
  InitLine(analysis);
  analysis.WtPercents[1] = analysis.WtPercents[2] = 0;
  sink.lines.clear();
  Flag bad = kFalse;
  AFactorSmp(engine, 1, 0, View1<const float>(k), bad, analysis, s);
  // Failure to converge is a warning and not a bad line: the flag stays down and the last percents
  // are kept, which must still be finite and positive.
  EXPECT_EQ(bad, kFalse);
  EXPECT_EQ(analysis.ZAFIter, 30);
  EXPECT_TRUE(sink.Has("WARNING in AFactorSmp- Convergence failed on line  1"));
  EXPECT_TRUE(std::isfinite(analysis.WtPercents[1]) && analysis.WtPercents[1] > 0);
}

TEST_F(AlphaCacheTest, DebugModeListsTheFitsTheStandardAndTheIteration) {
  sink.debug = true;
  SampleRecord s = SampleAt(kFeNi, 20, 40);
  Analyse(s, EngineKRatios(s));
  for (const char* line :
       {"                  CONSTANT", "Xray Matrix  Alpha1  Alpha2  Alpha3 %MaxDev",
        "Entering AFactorSmp...", "Standard Z-bar:  0"})
    EXPECT_TRUE(sink.Has(line)) << line;
  // The texts are matched up to where the digits depend on the models: the fit lists its points
  // from C = .99 to .01, and the K of the fifth is left open.
  EXPECT_EQ(sink.Count("P=1, Pt#1, C=.99, K=.99"), 1);
  EXPECT_EQ(sink.Count("P=5, Pt#5, C=.01, K="), 1);
  EXPECT_EQ(sink.Count("Fe ka  Ni     ."), 1) << "the constant of Fe in Ni";
  EXPECT_EQ(sink.Count("ELEM:       "), 2) << "one listing per pure standard";
  // A pure standard has beta 1 by definition, since it holds nothing but its own element.
  EXPECT_EQ(sink.Count("BETA:   1.0000"), 2);
  EXPECT_EQ(sink.Count("ALPITER "), 1);
}

}  // namespace
}  // namespace orvane
