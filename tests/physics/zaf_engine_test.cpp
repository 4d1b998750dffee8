// The engine's set-ups, the iteration of a line and the standard and binary
// k-ratios: refusals with their exact messages, the calculated elements
// (by difference, by stoichiometry, relative to another), the totals the
// results keep, and the values a pure element must give.
#include "physics/zaf_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "expect_error.h"
#include "physics/zaf_kratio.h"
#include "startup/settings.h"

namespace orvane {
namespace {

using test::Channel;
using test::ExpectError;

// The two helpers are inverses. KRatiosOf goes from a composition to k-ratios through the standard
// calculation, and Iterate goes from k-ratios back to a composition in the shared analysis record.
// Feeding one into the other must return the starting percents, so the tests need no tabulated
// k-ratios.
class ZAFEngineTest : public test::EngineFixture {
 protected:
  // The analysed channels' k-ratios against the pure elements of the
  // composition, from the standard calculation.
  Array1<float, MAXCHAN1> KRatiosOf(const std::vector<Channel>& channels, float e0,
                                    bool oxide = false) {
    // Standard and unknown are built from the same channels. Number 7 links them: a channel of the
    // unknown gets a k-ratio only if its StdAssign names the standard being calculated.
    SampleRecord standard = Sample(channels, e0, oxide, 7);
    SampleRecord unknown = Sample(channels, e0, oxide);
    for (int i = 1; i <= unknown.LastElm; ++i) unknown.StdAssign[i] = 7;
    ZAFStd(engine, 1, analysis, unknown, standard);
    Array1<float, MAXCHAN1> k;
    // The values are copied out because Iterate uses the same analysis record and overwrites
    // StdKfacs with 1.
    for (int i = 1; i <= unknown.LastElm; ++i) k[i] = analysis.StdKfacs[i];
    return k;
  }

  // Sets the unknown up against pure-element standards (intensity ratio =
  // k-ratio), its specified channels at their percents, and iterates line 1.
  Flag Iterate(SampleRecord& unknown, const Array1<float, MAXCHAN1>& k) {
    // KRatiosOf leaves the engine set up for standard 7, and ZAFSmp refuses a sample other than
    // the one set up last, so the set-up has to be repeated here before the line is iterated.
    ZAFSetZAF(engine, unknown);
    for (int i = 1; i <= unknown.LastElm; ++i) {
      analysis.StdCounts[i] = 1.0f;
      analysis.StdKfacs[i] = 1.0f;
    }
    // Channels after LastElm are specified, not measured. They have no intensity to iterate from,
    // so their percents are put in the analysis record before ZAFSmp runs, again on each call. A
    // calculated element therefore starts from its nominal percent, not from the previous result.
    for (int i = unknown.LastElm + 1; i <= unknown.LastChan; ++i)
      analysis.WtPercents[i] = unknown.ElmPercent[i];
    Flag zerror = kFalse;
    ZAFSmp(engine, 1, k, zerror, analysis, unknown);
    return zerror;
  }
};

using ZAFSetZAFTest = ZAFEngineTest;
using ZAFSmpTest = ZAFEngineTest;
using ZAFStdTest = ZAFEngineTest;
using ZAFAFactorTest = ZAFEngineTest;

const std::vector<Channel> kFeNi = {{"Fe", "ka", 50.0f}, {"Ni", "ka", 50.0f}};

TEST_F(ZAFSetZAFTest, FindsTheOxygenChannelWhateverItsCaseOrNone) {
  // The lower-case symbol with a trailing blank must still match, and on a channel that has no
  // x-ray line.
  SampleRecord s = Sample({{"Si", "ka", 20}, {"o ", "", 50}, {"Fe", "", 30}}, 15);
  ZAFGetOxygenChannel(s);
  EXPECT_EQ(s.OxygenChannel, 2);
  SampleRecord t = Sample(kFeNi, 20);
  // A stale index is planted so that the 0 expected below proves the search clears the field when
  // the sample has no oxygen, instead of leaving it alone.
  t.OxygenChannel = 5;
  ZAFGetOxygenChannel(t);
  EXPECT_EQ(t.OxygenChannel, 0);
}

TEST_F(ZAFSetZAFTest, RefusesSamplesAndSelectionsItCannotSetUp) {
  struct Case {
    const char* what;
    // Each case damages one thing in an otherwise valid iron-nickel set-up, so the message can
    // come only from that. The lambdas capture nothing, which lets them convert to this plain
    // function pointer.
    void (*spoil)(SampleRecord&, ZAFEngine&);
    std::string text;
    MsgKind kind;
  };
  const Case cases[] = {
      {"analysed channel without a beam energy",
       [](SampleRecord& s, ZAFEngine&) { s.KiloVoltsArray[1] = 0; },
       "Kilovolt array is not loaded properly", MsgKind::Warning},
      {"oxide without cations",
       [](SampleRecord& s, ZAFEngine&) {
         // The sample is elemental by default, so oxide mode is switched on as well for the
         // missing cations of nickel to matter.
         s.OxideOrElemental = 1;
         s.NumCat[2] = 0;
       },
       "Element Ni has no cations specified", MsgKind::Error},
      {"no atomic weight", [](SampleRecord& s, ZAFEngine&) { s.AtomicWeights[1] = 0; },
       "Element Fe has no atomic weight", MsgKind::Warning},
      {"absorption code out of range", [](SampleRecord&, ZAFEngine& e) { e.Models.IABS = 16; },
       "Invalid IABS selection 16", MsgKind::Warning},
      {"coefficient table out of range", [](SampleRecord&, ZAFEngine& e) { e.Run.MACTypeFlag = 6; },
       "Invalid MACTypeFlag selection 6", MsgKind::Warning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture is set up anew for each case because some cases change the engine itself. An
    // IABS of 16 left over from the fourth case would otherwise still be selected in the fifth.
    SetUp();
    SampleRecord s = Sample(kFeNi, 20);
    c.spoil(s, engine);
    ExpectError([&] { ZAFSetZAF(engine, s); }, "ZAFSetZAF", c.text, c.kind);
  }
}

TEST_F(ZAFSetZAFTest, FillsTheSamplesDefaultsAndAppendsOxygenInOxideMode) {
  SampleRecord s = Sample({{"Si", "ka", 46.7f}, {"Al", "", 1.0f}}, 15, true);
  // Zero stands for "not given" here. The take-off angles fall back to the run's default of 40
  // degrees, and the beam energy of the specified aluminium channel to the sample's 15 kV. A zero
  // beam energy on an analysed channel is refused instead, as the table of refusals above shows.
  s.TakeOff = 0;
  s.TakeOffArray[1] = s.TakeOffArray[2] = 0;
  s.KiloVoltsArray[2] = 0;
  ZAFSetZAF(engine, s);
  EXPECT_EQ(s.TakeOff, 40.0f);  // the run's default
  EXPECT_EQ(s.TakeOffArray[2], 40.0f);
  EXPECT_EQ(s.KiloVoltsArray[2], 15.0f);
  const ZAFRecord& zaf = engine.ZAFState;
  EXPECT_NEAR(zaf.TakeOffCosecants[1], 1.0 / std::sin(40.0 * M_PI / 180.0), 1e-5);
  // ElementCount covers the two cations only, while MatrixElementCount also includes the oxygen
  // appended after them, at index 3. Code that loops over the matrix in oxide mode needs the
  // larger count.
  EXPECT_EQ(zaf.ElementCount, 2);
  ASSERT_EQ(zaf.MatrixElementCount, 3);
  EXPECT_EQ(zaf.XrayIndexes[3], kLineOxygen);
  EXPECT_EQ(zaf.AtomicNumbers[3], 8.0f);
  // SiO2: 2 x 15.999 / 28.085 oxygen per unit silicon; Al2O3: 1.5 x 15.999
  // / 26.982.
  EXPECT_NEAR(zaf.OxideFactors[1], 2 * 15.999 / 28.085, 1e-4);
  // The factors come to about 1.1393 for silicon and 0.8894 for aluminium, in mass of oxygen per
  // mass of cation.
  EXPECT_NEAR(zaf.OxideFactors[2], 1.5 * 15.999 / 26.982, 1e-4);
}

TEST_F(ZAFSmpTest, AChannelWithoutStandardIntensityKeepsZero) {
  SampleRecord s = Sample(kFeNi, 20);
  ZAFSetZAF(engine, s);
  analysis.StdCounts[1] = analysis.StdKfacs[1] = analysis.StdKfacs[2] = 1.0f;
  // Only the counts are zero; the k factor of channel 2 stays valid. Outside debug mode this drops
  // the channel quietly and leaves zerror unset, whereas in debug mode zero standard counts are
  // refused with an error.
  analysis.StdCounts[2] = 0;
  Array1<float, MAXCHAN1> counts;
  counts[1] = 0.5f;
  counts[2] = 0.5f;
  Flag zerror = kFalse;
  ZAFSmp(engine, 1, counts, zerror, analysis, s);
  EXPECT_EQ(zerror, kFalse);
  EXPECT_EQ(analysis.WtPercents[2], 0.0f);
  EXPECT_EQ(engine.ZAFState.KRatios[2], 0.0f);
  EXPECT_GT(analysis.WtPercents[1], 40.0f);
}

TEST_F(ZAFSmpTest, ANegativeKRatioEntersAsOneTenBillionth) {
  SampleRecord s = Sample(kFeNi, 20);
  Array1<float, MAXCHAN1> k = KRatiosOf(kFeNi, 20);
  // Unlike a channel without standard counts, which stays at exactly zero, a negative ratio is
  // replaced by a tiny positive one and the channel remains in the iteration.
  k[2] = -0.01f;
  EXPECT_EQ(Iterate(s, k), kFalse);
  EXPECT_EQ(engine.ZAFState.KRatios[2], 1e-10f);
  EXPECT_LT(analysis.WtPercents[2], 1e-6f);
}

TEST_F(ZAFSmpTest, ResultsKeepTheLinesOwnTotal) {
  // The models see the normalised composition, so k-ratios scaled by 0.95
  // give the same composition scaled by 0.95.
  SampleRecord s = Sample(kFeNi, 20);
  Array1<float, MAXCHAN1> k = KRatiosOf(kFeNi, 20);
  // Both ratios take the same factor, so their proportion and hence the normalised composition
  // stay as they were. Scaling only one would change the correction factors too, and the result
  // would no longer be a simple 0.95 x 50 = 47.5.
  k[1] *= 0.95f;
  k[2] *= 0.95f;
  Iterate(s, k);
  EXPECT_NEAR(analysis.TotalWeight, 95.0f, 0.01f);
  EXPECT_NEAR(analysis.WtPercents[1], 47.5f, 0.01f);
}

TEST_F(ZAFSmpTest, ADifferenceElementMakesUpTheTotalOnlyBelowOne) {
  const std::vector<Channel> channels = {{"Fe", "ka", 50.0f}, {"Ni", "", 50.0f}};
  Array1<float, MAXCHAN1> k = KRatiosOf(channels, 20);
  SampleRecord s = Sample(channels, 20);
  s.DifferenceElementFlag = kTrue;
  // The lower-case symbol must still find the sample's Ni channel.
  s.DifferenceElement = "ni";
  Iterate(s, k);
  EXPECT_NEAR(analysis.WtPercents[1], 50.0f, 0.01f);
  EXPECT_NEAR(analysis.WtPercents[2], 50.0f, 0.01f);
  EXPECT_NEAR(analysis.TotalWeight, 100.0f, 1e-3f);

  // Iron alone above 100 %: nothing is left for nickel and the total
  // stays above 100.
  k[1] = 1.02f;
  // Iterate first puts nickel back to its specified 50 percent, so the zero below shows that the
  // difference calculation replaced it.
  Iterate(s, k);
  EXPECT_EQ(analysis.WtPercents[2], 0.0f);
  EXPECT_GT(analysis.TotalWeight, 101.0f);
}

TEST_F(ZAFSmpTest, CarbonByStoichiometryToOxygenGivesCalcite) {
  // CaCO3 from the formula: Ca 40.04, C 12.00, O 47.96 weight percent; one
  // carbon for every three oxygens.
  const std::vector<Channel> channels = {{"Ca", "ka", 40.04f}, {"C", "", 12.00f}};
  Array1<float, MAXCHAN1> k = KRatiosOf(channels, 15, true);
  SampleRecord s = Sample(channels, 15, true);
  s.StoichiometryElementFlag = kTrue;
  s.StoichiometryElement = "C";
  // The ratio is carbon atoms per oxygen atom. With calcium as CaO and carbon as CO2, x carbons
  // per calcium bring 1 + 2x oxygens, so x = (1 + 2x) / 3 and x = 1, which is CaCO3. Carbon and
  // oxygen depend on each other, so the balance has to be reached by iteration.
  s.StoichiometryRatio = 1.0f / 3.0f;
  Iterate(s, k);
  EXPECT_NEAR(analysis.WtPercents[1], 40.04f, 0.02f);
  EXPECT_NEAR(analysis.WtPercents[2], 12.00f, 0.05f);
  EXPECT_NEAR(analysis.CalculatedOxygen, 47.96f, 0.1f);
}

TEST_F(ZAFSmpTest, TheHalogenCorrectionTakesTheFluorinesShareOfOxygen) {
  // Fluorite CaF2 (Ca 51.33, F 48.67) analysed in oxide mode: as CaO the
  // calcium carries 15.999 / 40.078 of its mass in oxygen, and the fluorine
  // stands for 48.67 x 15.999 / (2 x 18.998) = 20.49 % of oxygen, all of it.
  const std::vector<Channel> channels = {{"Ca", "ka", 51.33f}, {"F", "", 48.67f}};
  // These k-ratios are calculated in elemental mode because fluorite holds no oxygen, while the
  // unknown below is run in oxide mode and has oxygen added to its calcium.
  const Array1<float, MAXCHAN1> k = KRatiosOf(channels, 15);
  SampleRecord s = Sample(channels, 15, true);
  Iterate(s, k);
  // The expected value uses the calcium just found, not 51.33, because the oxygen added to the
  // matrix shifts the calcium result slightly.
  EXPECT_NEAR(analysis.CalculatedOxygen, analysis.WtPercents[1] * 15.999f / 40.078f, 0.01f);

  engine.Run.UseOxygenFromHalogensCorrection = kTrue;
  Iterate(s, k);
  // Calcium brings 51.33 x 15.999 / 40.078 = 20.491 percent of oxygen and fluorine stands for
  // 20.493, so the two cancel to within the tolerance. With the false oxygen gone, calcium returns
  // to its true percent.
  EXPECT_NEAR(analysis.CalculatedOxygen, 0.0f, 0.02f);
  EXPECT_NEAR(analysis.WtPercents[1], 51.33f, 0.02f);
}

TEST_F(ZAFSmpTest, ARelativeElementFollowsTheAtomsOfItsPartner) {
  // Equal atoms of iron and nickel: Fe 55.845 / (55.845 + 58.693).
  const float fe = 100.0f * 55.845f / (55.845f + 58.693f);
  // Iron comes to 48.76 percent and nickel to 51.24, which is 48.76 x 58.693 / 55.845 for one
  // nickel atom per iron atom.
  const std::vector<Channel> channels = {{"Fe", "ka", fe}, {"Ni", "", 100.0f - fe}};
  Array1<float, MAXCHAN1> k = KRatiosOf(channels, 20);
  SampleRecord s = Sample(channels, 20);
  s.RelativeElementFlag = kTrue;
  s.RelativeElement = "Ni";
  s.RelativeToElement = "Fe";
  s.RelativeRatio = 1.0f;
  Iterate(s, k);
  EXPECT_NEAR(analysis.WtPercents[1], fe, 0.02f);
  EXPECT_NEAR(analysis.WtPercents[2], 100.0f - fe, 0.02f);

  // The missing partner is noticed only when the line is calculated. The set-up inside Iterate
  // accepts the sample, and the error carries the name of ZAFSmp.
  s.RelativeToElement = "Co";
  ExpectError([&] { Iterate(s, k); }, "ZAFSmp",
              "Relative to element Co is not an element of the sample", MsgKind::Warning);
}

TEST_F(ZAFSmpTest, ALineWithoutIntensityWritesNothingAndSetsTheError) {
  SampleRecord s = Sample(kFeNi, 20);
  Array1<float, MAXCHAN1> k;
  // The two ratios sum to only 0.0008. Such a line logs a warning and sets the flag instead of
  // throwing, and the 12.5 planted below must survive untouched.
  k[1] = k[2] = 0.0004f;
  analysis.WtPercents[1] = 12.5f;
  EXPECT_EQ(Iterate(s, k), kTrue);
  EXPECT_EQ(analysis.WtPercents[1], 12.5f);
  EXPECT_NE(LogText().find("WARNING in ZAFSmp- Insufficient total on line  1"), std::string::npos);
}

TEST_F(ZAFSmpTest, ChecksTheStandardsAndListsOnlyInDebugMode) {
  SampleRecord s = Sample(kFeNi, 20);
  const Array1<float, MAXCHAN1> k = KRatiosOf(kFeNi, 20);
  Iterate(s, k);
  EXPECT_EQ(LogText().find("SAMPLE:"), std::string::npos);

  Log().DebugMode = kTrue;
  Iterate(s, k);
  const std::string log = LogText();
  EXPECT_NE(log.find("Entering ZAFSmp..."), std::string::npos);
  EXPECT_NE(log.find("ZAF correction factors for unknown line  1"), std::string::npos);
  EXPECT_NE(log.find("SAMPLE:  1, ITERATIONS:  "), std::string::npos);

  // ZAFSmp is called directly from here on, because Iterate would reset the standard counts and k
  // factors to 1 and undo the bad values.
  ZAFSetZAF(engine, s);
  Flag zerror = kFalse;
  analysis.StdCounts[1] = 0;
  ExpectError([&] { ZAFSmp(engine, 1, k, zerror, analysis, s); }, "ZAFSmp",
              "Insufficient standard counts on Fe ka channel", MsgKind::Warning);
  // The counts are made valid again so that the k factor of nickel is the only thing left to
  // refuse.
  analysis.StdCounts[1] = 1;
  analysis.StdKfacs[2] = -1;
  ExpectError([&] { ZAFSmp(engine, 1, k, zerror, analysis, s); }, "ZAFSmp",
              "Bad standard k factor on Ni ka channel", MsgKind::Warning);
}

TEST_F(ZAFStdTest, APureElementIsItsOwnReferenceUnderEveryPreset) {
  for (int16_t preset = 1; preset <= 10; ++preset) {
    SCOPED_TRACE(preset);
    ZAFApplyPreset(preset, engine.Models);
    InitStandards(analysis);
    SampleRecord standard = Sample({{"Cu", "ka", 100.0f}}, 20, false, 7);
    // The unknown's own percent is zero on purpose: the factors are calculated from the
    // composition of the standard, and the unknown contributes its channels and assignments.
    SampleRecord unknown = Sample({{"Cu", "ka", 0.0f}}, 20);
    unknown.StdAssign[1] = 7;
    // The 3 is the standard's position in the analysis arrays and is independent of its number, 7.
    // The checks below index the standard's rows by 3.
    ZAFStd(engine, 3, analysis, unknown, standard);
    EXPECT_NEAR(analysis.StdKfacs[1], 1.0f, 1e-6f);
    for (int f = 1; f <= kZAFFactorCount; ++f) {
      EXPECT_NEAR(analysis.StdAssignZAFFactors(f, 1), 1.0f, 1e-6f) << f;
      EXPECT_NEAR(analysis.StdZAFFactors(f, 3, 1), 1.0f, 1e-6f) << f;
    }
    EXPECT_EQ(analysis.StdPercents(3, 1), 100.0f);
    EXPECT_NEAR(analysis.StdZbars[3], 29.0f, 1e-5f);
    EXPECT_NEAR(analysis.StdAssignPercents[1], 100.0f, 1e-4f);
    // The continuum's absorption in the standard over that in the pure
    // element.
    EXPECT_NEAR(analysis.StdContinuumAbsorptions(3, 1), 1.0f, 1e-6f);
  }
}

TEST_F(ZAFStdTest, TheKRatiosAloneAreThoseOfTheWholeCalculation) {
  // An oxide standard of three analysed channels and a specified one, and
  // an unknown served by it on two of them, under every preset.
  const std::vector<Channel> channels = {
      {"Mg", "ka", 20.0f}, {"Si", "ka", 19.0f}, {"Fe", "ka", 14.0f}, {"Ca", "", 2.0f}};
  for (int16_t preset = 1; preset <= 10; ++preset) {
    SCOPED_TRACE("preset " + std::to_string(preset));
    ZAFApplyPreset(preset, engine.Models);
    SampleRecord unknown = Sample(channels, 15, true);
    // Channel 2 is left unassigned, so the shorter calculation must also skip it and leave the
    // zero from InitStandards.
    unknown.StdAssign[1] = unknown.StdAssign[3] = 7;
    SampleRecord whole = Sample(channels, 15, true, 7);
    AnalysisRecord all;
    InitStandards(all);
    ZAFStd(engine, 1, all, unknown, whole);
    // A copy is needed because ZAFStdKRatios runs on the same engine. It must leave the same
    // engine state behind as the full calculation.
    const ZAFRecord afterWhole = engine.ZAFState;

    SampleRecord alone = Sample(channels, 15, true, 7);
    AnalysisRecord kratios;
    InitStandards(kratios);
    ZAFStdKRatios(engine, kratios, unknown, alone);
    // The comparison is exact, without a tolerance, so both routes have to perform the same
    // arithmetic in the same order.
    for (int i = 1; i <= unknown.LastElm; ++i) EXPECT_EQ(kratios.StdKfacs[i], all.StdKfacs[i]);
    EXPECT_GT(kratios.StdKfacs[1], 0.0f);
    EXPECT_EQ(kratios.StdKfacs[2], 0.0f);  // not served
    EXPECT_TRUE(engine.ZAFState == afterWhole);
  }
}

TEST_F(ZAFStdTest, ServesOnlyTheChannelsAssignedToIt) {
  SampleRecord standard = Sample(kFeNi, 20, false, 7);
  SampleRecord unknown = Sample(kFeNi, 20);
  unknown.StdAssign[1] = 7;
  unknown.StdAssign[2] = 8;
  ZAFStd(engine, 1, analysis, unknown, standard);
  EXPECT_GT(analysis.StdKfacs[1], 0.0f);
  EXPECT_EQ(analysis.StdKfacs[2], 0.0f);
  // The standard's composition and factors are kept for every channel.
  EXPECT_EQ(analysis.StdPercents(1, 2), 50.0f);
  EXPECT_NE(analysis.StdZAFFactors(4, 1, 2), 1.0f);
}

TEST_F(ZAFStdTest, WarnsOfALowTotalAndRefusesANullOne) {
  SampleRecord unknown = Sample(kFeNi, 20);
  unknown.StdAssign[1] = unknown.StdAssign[2] = 7;
  // 48.5 + 48.5 = 97 percent is only logged as a warning and the k factors are still produced. The
  // zero total further down stops the calculation.
  SampleRecord low = Sample({{"Fe", "ka", 48.5f}, {"Ni", "ka", 48.5f}}, 20, false, 7);
  ZAFStd(engine, 1, analysis, unknown, low);
  EXPECT_NE(LogText().find("WARNING in ZAFSTD- Std #  7 total is  97"), std::string::npos);
  EXPECT_GT(analysis.StdKfacs[1], 0.0f);

  SampleRecord none = Sample({{"Fe", "ka", 0.0f}, {"Ni", "ka", 0.0f}}, 20, false, 7);
  ExpectError([&] { ZAFStd(engine, 1, analysis, unknown, none); }, "ZAFStd",
              "Sum of standard  7 is  0", MsgKind::Warning);
}

TEST_F(ZAFStdTest, RefusesAStandardWithoutTakeOffOrCations) {
  SampleRecord unknown = Sample(kFeNi, 20);
  // The default is cleared along with the standard's own angles, so that no fallback value can
  // stand in for them.
  Settings().DefaultTakeOff = 0;
  SampleRecord noTakeOff = Sample(kFeNi, 20, false, 7);
  noTakeOff.TakeOff = 0;
  noTakeOff.TakeOffArray[1] = 0;
  ExpectError([&] { ZAFStd(engine, 1, analysis, unknown, noTakeOff); }, "ZAFStd",
              "Takeoff array is not loaded properly", MsgKind::Warning);

  SampleRecord oxide = Sample({{"Mg", "ka", 34.55f}, {"Si", "ka", 19.96f}}, 15, true, 7);
  oxide.NumCat[1] = 0;
  ExpectError([&] { ZAFStd(engine, 1, analysis, unknown, oxide); }, "ZAFStd",
              "Element Mg has no cations specified", MsgKind::Error);
}

TEST_F(ZAFAFactorTest, CorrectsKaKbAndLaButLeavesOtherLinesAtTheirFractions) {
  SampleRecord binary = Sample({{"Cu", "ka", 0}, {"Au", "ma", 0}}, 20);
  ZAFSetZAF(engine, binary);
  // Five compositions of two elements fill the ten places. Composition n has its first element at
  // 2n - 1 and its second at 2n, so the 50/50 mixture (n = 3) lies at 5 and 6.
  Array1<float, 10> conc, krat;
  Array1<std::string, 10> elsyms, xrsyms;
  Array1<int16_t, 10> z;
  ZAFAFactor(engine, conc, krat, elsyms, xrsyms, z, binary);
  const float cu[] = {99, 90, 50, 10, 1};
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    EXPECT_NEAR(conc[2 * n - 1], cu[n - 1], 1e-4f);
    EXPECT_NEAR(conc[2 * n], 100 - cu[n - 1], 1e-4f);
    EXPECT_FLOAT_EQ(krat[2 * n], conc[2 * n] / 100.0f) << "Au ma stays its fraction";
    EXPECT_EQ(elsyms[2 * n - 1], "Cu");
    EXPECT_EQ(xrsyms[2 * n], "ma");
    EXPECT_EQ(z[2 * n], 79);
  }
  // Cu Ka is corrected: above its fraction in gold, which slows the beam
  // less and adds its L-line fluorescence; and as the standard calculation
  // of the 50/50 binary gives it.
  const float cu50 = krat[5];
  EXPECT_GT(cu50, 0.52f);
  // The target describes the same 50/50 mixture by atomic number and mass fraction, giving a
  // second route to krat[5].
  KRatioTarget target{29, 1, 20, 40, {{29, 0.5f}, {79, 0.5f}}};
  EXPECT_NEAR(ZAFTargetKRatio(engine, target), cu50, 1e-5f);

  SampleRecord three = Sample({{"Fe", "ka", 0}, {"Ni", "ka", 0}, {"Cr", "ka", 0}}, 20);
  ZAFSetZAF(engine, three);
  ExpectError([&] { ZAFAFactor(engine, conc, krat, elsyms, xrsyms, z, three); }, "ZAFAFactor",
              "Binary sample does not contain two elements", MsgKind::Warning);
}

TEST(ZAFApplyPreset, EveryPresetSelectsTheModelsOfThePresetTable) {
  // IBSC, IMIP, IPHI, IABS, IZED, IBKS of presets 1 to 10, as the
  // selection dialog's table gives them
  const struct {
    // Presets 1, 4 and 5 differ from each other only in IABS, as do 8, 9 and 10. Presets 6 and 7
    // alone combine IZED 6 with IBKS 0.
    int16_t izaf, ibsc, imip, iphi, iabs, ized, ibks;
  } table[] = {
      {1, 2, 1, 2, 9, 4, 4},   {2, 1, 2, 5, 1, 1, 1},  {3, 1, 1, 5, 1, 1, 2},
      {4, 2, 1, 2, 4, 4, 4},   {5, 2, 1, 2, 6, 4, 4},  {6, 1, 5, 7, 14, 6, 0},
      {7, 2, 3, 2, 10, 6, 0},  {8, 3, 3, 4, 15, 5, 7}, {9, 3, 3, 4, 12, 5, 7},
      {10, 3, 3, 4, 13, 5, 7},
  };
  for (const auto& row : table) {
    // start from values no preset uses, so that a field left unset shows
    ZAFSelections m{9, 4, 6, 3, 9, 11, 2, 1};
    ZAFApplyPreset(row.izaf, m);
    EXPECT_EQ(m.IBSC, row.ibsc) << "preset " << row.izaf;
    EXPECT_EQ(m.IMIP, row.imip) << "preset " << row.izaf;
    EXPECT_EQ(m.IPHI, row.iphi) << "preset " << row.izaf;
    EXPECT_EQ(m.IABS, row.iabs) << "preset " << row.izaf;
    EXPECT_EQ(m.IZED, row.ized) << "preset " << row.izaf;
    EXPECT_EQ(m.IBKS, row.ibks) << "preset " << row.izaf;
    EXPECT_EQ(m.IFLU, 2) << "preset " << row.izaf;  // neither is part of a preset
    EXPECT_EQ(m.IELC, 1) << "preset " << row.izaf;
  }
}

TEST(ZAFApplyPreset, SetsTheSixIndividualChoicesOfEachPreset) {
  ZAFSelections m;
  m.IFLU = 3;
  ZAFApplyPreset(6, m);
  EXPECT_EQ(m.IBSC, 1);
  EXPECT_EQ(m.IMIP, 5);
  EXPECT_EQ(m.IPHI, 7);
  EXPECT_EQ(m.IABS, 14);
  EXPECT_EQ(m.IZED, 6);
  EXPECT_EQ(m.IBKS, 0);
  EXPECT_EQ(m.IFLU, 3);  // not part of a preset
  const ZAFSelections before = m;
  // Preset 0 is accepted and leaves the selections as they are, while 11, one past the last
  // preset, is refused.
  ZAFApplyPreset(0, m);
  EXPECT_EQ(m.IABS, before.IABS);
  ExpectError([&] { ZAFApplyPreset(11, m); }, "ZAFApplyPreset", "Invalid IZAF selection 11",
              MsgKind::Warning);
}

}  // namespace
}  // namespace orvane
