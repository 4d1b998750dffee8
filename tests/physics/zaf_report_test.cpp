// The summary of a composition (totals, oxygen, mean atomic number and
// weight, halogen oxygen, charge balance) against hand calculations, and the
// layout of the correction listings.
#include "physics/zaf_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/model_names.h"
#include "engine_fixture.h"

namespace orvane {
namespace {

using test::Channel;

// Checks the composition summary and the printed listings against figures worked out by hand. The
// summary tests build a sample, put its weight percents into the shared analysis record and read
// the results back from that same record after ZAFCalZbar. The listing tests load a fixed
// calculation state into the engine and search the logged text for whole rows. The last test lays
// out channel rows with no fixture, so it resets the global log state itself.
class ZAFCalZbarTest : public test::EngineFixture {
 protected:
  // The sample's channels with the analysis record's weight percents.
  SampleRecord WithPercents(const std::vector<Channel>& channels, bool oxide) {
    SampleRecord s = Sample(channels, 15, oxide);
    // Finds the oxygen channel before the summary is asked for, since the sample is passed on as
    // const.
    ZAFGetOxygenChannel(s);
    // Channels count from 1 in the records but from 0 in the vector. The percents go to the shared
    // analysis record, not the sample, so each call replaces those of the call before.
    for (int i = 1; i <= s.LastChan; ++i) analysis.WtPercents[i] = channels[i - 1].percent;
    return s;
  }
};

TEST_F(ZAFCalZbarTest, AveragesAtomicNumberByMassAndAtomicWeightByAtoms) {
  // Fe50Ni50 with oxygen listed: Zbar (26 + 28) / 2; mean A = 100 / (50 /
  // 55.845 + 50 / 58.693) = 57.234. Elemental mode counts no oxygen.
  const SampleRecord s = WithPercents({{"Fe", "ka", 50}, {"Ni", "ka", 50}, {"O", "", 0}}, false);
  // The 12 % of calculated oxygen passed in must be ignored in elemental mode; counting it would
  // make the total 112.
  ZAFCalZbar(engine, 12.0f, analysis, s);
  EXPECT_FLOAT_EQ(analysis.TotalWeight, 100.0f);
  EXPECT_FLOAT_EQ(analysis.Zbar, 27.0f);
  EXPECT_NEAR(analysis.AtomicWeight, 57.2336f, 1e-3f);
  EXPECT_EQ(analysis.TotalOxygen, 0.0f);
  EXPECT_EQ(analysis.CalculatedOxygen, 0.0f);
  EXPECT_EQ(analysis.ExcessOxygen, 0.0f);
  EXPECT_EQ(analysis.AtomicNumbers[2], 28.0f);
}

TEST_F(ZAFCalZbarTest, AddsTheCationsOxygenInOxideMode) {
  // SiO2: Si 46.74, O 53.26; Zbar (14 x 46.74 + 8 x 53.26) / 100 = 10.8044,
  // mean A 60.084 / 3 = 20.027.
  const SampleRecord bare = WithPercents({{"Si", "ka", 46.74f}}, true);
  // This sample has no oxygen channel, so the 53.26 % enters the total and the averages without
  // being stored in a channel.
  ZAFCalZbar(engine, 53.26f, analysis, bare);
  EXPECT_NEAR(analysis.TotalWeight, 100.0f, 1e-4f);
  EXPECT_NEAR(analysis.Zbar, 10.8044f, 1e-4f);
  EXPECT_NEAR(analysis.AtomicWeight, 20.0273f, 1e-3f);
  EXPECT_FLOAT_EQ(analysis.TotalOxygen, 53.26f);
  EXPECT_FLOAT_EQ(analysis.CalculatedOxygen, 53.26f);

  // With an oxygen channel holding 1 % excess oxygen the calculated oxygen
  // joins it there.
  const SampleRecord withO = WithPercents({{"Si", "ka", 46.74f}, {"O", "", 1.0f}}, true);
  ZAFCalZbar(engine, 53.26f, analysis, withO);
  // The call changes its input: channel 2 goes from 1 to 1 + 53.26 = 54.26. Percents must
  // therefore be filled afresh before another call on such a sample.
  EXPECT_NEAR(analysis.WtPercents[2], 54.26f, 1e-4f);
  EXPECT_NEAR(analysis.TotalOxygen, 54.26f, 1e-4f);
  EXPECT_NEAR(analysis.ExcessOxygen, 1.0f, 1e-4f);
  EXPECT_NEAR(analysis.TotalWeight, 101.0f, 1e-4f);
  EXPECT_NEAR(analysis.Zbar, (14 * 46.74f + 8 * 54.26f) / 101.0f, 1e-4f);
}

TEST_F(ZAFCalZbarTest, GivesTheHalogensOxygenAndTheChargeBalance) {
  // CaF2: Ca 51.33, F 48.67. The fluorine replaces 48.67 x 15.999 / (2 x
  // 18.998) of oxygen; +2 and -1 charges on one and two atoms balance.
  SampleRecord s = WithPercents({{"Ca", "ka", 51.33f}, {"F", "", 48.67f}}, false);
  s.AtomicCharge[1] = 2;
  s.AtomicCharge[2] = -1;
  ZAFCalZbar(engine, 0.0f, analysis, s);
  // 48.67 x 15.999 / 37.996 is about 20.49 % of oxygen. With no oxygen in the sample, the
  // corrected value is its negative.
  EXPECT_NEAR(analysis.OxygenFromHalogens, 48.67f * 15.999f / (2 * 18.998f), 1e-3f);
  EXPECT_NEAR(analysis.HalogenCorrectedOxygen, -analysis.OxygenFromHalogens, 1e-5f);
  EXPECT_NEAR(analysis.ChargeBalance, 0.0f, 1e-3f);

  // With this option on, the halogen share is not subtracted here and the corrected oxygen equals
  // the total.
  engine.Run.UseOxygenFromHalogensCorrection = kTrue;
  ZAFCalZbar(engine, 0.0f, analysis, s);
  EXPECT_EQ(analysis.HalogenCorrectedOxygen, analysis.TotalOxygen);
}

TEST_F(ZAFCalZbarTest, LeavesZerosForNothingAndKeepsTheIronChargeWithoutIron) {
  SampleRecord s = WithPercents({{"Si", "ka", 0}, {"Mg", "ka", 0}}, false);
  // A marker value: without iron the field must be left as it was, and with iron the channel's own
  // charge of 2 replaces it.
  analysis.FeCharge = 3;
  ZAFCalZbar(engine, 0.0f, analysis, s);
  EXPECT_EQ(analysis.Zbar, 0.0f);
  EXPECT_EQ(analysis.AtomicWeight, 0.0f);
  EXPECT_EQ(analysis.FeCharge, 3.0f);

  SampleRecord fe = WithPercents({{"Fe", "ka", 70}, {"O", "", 30}}, false);
  fe.AtomicCharge[1] = 2;
  ZAFCalZbar(engine, 0.0f, analysis, fe);
  EXPECT_EQ(analysis.FeCharge, 2.0f);
}

class ZAFListingTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first, so that the fixed state loaded next is the one the listings
    // see.
    EngineFixture::SetUp();
    engine.ZAFState = State();
  }
  // Si Ka, a specified oxygen and the appended oxygen.
  static ZAFRecord State() {
    ZAFRecord z;
    z.Number = 3;
    z.Iterations = 4;
    // Concentrations are mass fractions, so with a total of 1 the silicon prints as 46.740 %.
    z.Total = 1;
    z.ElementCount = 2;
    z.MatrixElementCount = 3;
    const float zs[] = {14, 8, 8}, as[] = {28.085f, 15.999f, 15.999f};
    const int16_t codes[] = {kLineKa, kLineSpecified, kLineOxygen};
    const float cs[] = {.4674f, .01f, .5226f};
    for (int i = 1; i <= 3; ++i) {
      z.AtomicNumbers[i] = zs[i - 1];
      z.AtomicWeights[i] = as[i - 1];
      z.XrayIndexes[i] = codes[i - 1];
      z.Concentrations[i] = cs[i - 1];
      z.KiloVolts[i] = 15;
    }
    z.KRatios[1] = .3f;
    // The oxide percent is 46.74 x (1 + 1.1393) = 99.991.
    z.OxideFactors[1] = 1.1393f;
    // The absorption correction is sample over pure, 1.5 / 1.25 = 1.2. The fluorescence one is 1 /
    // (1 + 0.25) = 0.8, and the product with 1.1 is 1.056.
    z.PureAbsorptionFactors[1] = 1.25f;
    z.SampleAbsorptionFactors[1] = 1.5f;
    z.FluorescenceRatios[1] = .25f;
    z.AtomicNumberCorrections[1] = 1.1f;
    z.StoppingPowerCorrections[1] = 1.05f;
    z.BackscatterCorrections[1] = 1.047619f;
    z.BackscatterFactors(1, 1) = .9f;
    z.StoppingPowers(1, 1) = .5f;
    z.MACs(1, 1) = 329;
    z.MACs(1, 2) = z.MACs(1, 3) = 1500;
    return z;
  }
};

TEST_F(ZAFListingTest, ListsTheCompositionAndTheSixFactors) {
  ZAFPrintSmp(engine);
  const std::string log = LogText();
  const std::string blank8(8, ' ');
  // Atomic percents: 0.4674 / 28.085, 0.01 / 15.999, 0.5226 / 15.999 of
  // their sum: 33.330, 1.252, 65.418.
  for (const std::string& row : {
           std::string("SAMPLE:  3, ITERATIONS:  4"),
           std::string(" ELEMENT K-VALUE ELEMWT% OXIDWT% ATOMIC% KILOVOL"),
           std::string("   Si ka  .30000  46.740  99.991  33.330    15.0"),
           "    O   " + blank8 + "   1.000   -----   1.252",
           "    O   " + blank8 + "  52.260" + blank8 + "  65.418",
           std::string("   TOTAL:        100.000 100.000 100.000"),
           std::string(" ELEMENT  ABSCOR  FLUCOR  ZEDCOR  ZAFCOR STP-POW BKS-COR "),
           std::string("   Si ka  1.2000   .8000  1.1000  1.0560  1.0500  1.0476"),
       }) {
    // Matching the line end too catches stray trailing blanks or extra columns. The specified
    // oxygen shows dashes for its oxide percent and the appended oxygen shows blanks.
    EXPECT_NE(log.find(row + "\n"), std::string::npos) << row << "\n" << log;
  }
}

TEST_F(ZAFListingTest, ListsThePureElementFactorsOnlyInDebugMode) {
  ZAFPrintStd(engine);
  // Outside debug mode the routine must write nothing, not even a heading.
  EXPECT_EQ(LogText(), "");
  Log().DebugMode = kTrue;
  ZAFPrintStd(engine);
  const std::string log = LogText();
  EXPECT_NE(log.find(" ELEMENT  ABSFAC  ZEDFAC  FINFAC STP-POW BKS-COR \n"), std::string::npos);
  // R / S = 0.9 / 0.5 = 1.8; times 1 / f(chi) 1.25 = 2.25.
  EXPECT_NE(log.find("   Si ka  1.2500  1.8000  2.2500   .5000   .9000\n"), std::string::npos)
      << log;
}

TEST_F(ZAFListingTest, ListsTheCoefficientsInUseAndTheRunsEmpiricalOnes) {
  // A reference, so the entry is written into the engine's own run settings.
  EmpList& macs = engine.Run.EmpMACs;
  macs.EmpEmitter[1] = 14;
  macs.EmpXray[1] = 1;
  macs.EmpAbsorber[1] = 8;
  macs.EmpValue[1] = 1234.5f;
  macs.EmpString[1] = "Bastin";
  ZAFPrintMAC2(engine);
  const std::string log = LogText();
  EXPECT_NE(log.find("Current Mass Absorption Coefficients From:\n" + MACTableNames[4] + "\n"),
            std::string::npos);
  EXPECT_NE(log.find("  Z-LINE   X-RAY Z-ABSOR     MAC\n"), std::string::npos);
  EXPECT_NE(log.find("      Si      ka      Si  3.2900e+02\n"), std::string::npos) << log;
  // The state holds 1500 for oxygen, but this row carries the empirical 1234.5 together with its
  // source text.
  EXPECT_NE(log.find("      Si      ka       O  1.2345e+03    Bastin\n"), std::string::npos) << log;
}

TEST(ChannelRows, WritesBlocksOfEightChannelsOrOneInTheExtendedFormat) {
  test::RecordingUI ui;
  Log() = LogState{};
  ChannelRows rows;
  auto& a = rows.Add("ROW A: ");
  // Each cell is eight characters wide; the remainder by 10 keeps the digit single, so channel 10
  // prints as 0.
  for (int i = 1; i <= 10; ++i) a.push_back(std::string(7, ' ') + std::to_string(i % 10));
  rows.Log();
  // Text reaches the recording window only after the flush, so it must come before the comparison.
  IOLogFlush();
  EXPECT_EQ(ui.log,
            "ROW A:        1       2       3       4       5       6       7       8\n\n"
            "ROW A:        9       0\n");
  ui.log.clear();
  Log().ExtendedFormat = kTrue;
  rows.Log();
  IOLogFlush();
  // The first line break is also the last character, so all ten channels stand on one line.
  // Logging the same rows twice shows that writing does not use them up.
  EXPECT_EQ(ui.log.find('\n'), ui.log.size() - 1);
  // Puts the global log state back, so that the extended format does not carry over into later
  // tests.
  Log() = LogState{};
}

}  // namespace
}  // namespace orvane
