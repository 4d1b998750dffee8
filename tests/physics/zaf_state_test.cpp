/*
 * Fills small ZAF records by hand, with elements counted from 1, and compares the results with
 * values worked out on paper. Each test builds its own record or engine, so none depends on
 * another's order, and the fields a test leaves unset keep their initial values.
 */
#include "physics/zaf_state.h"

#include <gtest/gtest.h>

#include "common/error.h"

namespace orvane {
namespace {

TEST(ZAFSampleMac, IsTheConcentrationWeightedSumOverTheWholeMatrix) {
  // The two counts differ on purpose: a sum that stopped at ElementCount would give 90 instead of
  // 390.
  ZAFRecord zaf;
  zaf.ElementCount = 2;
  zaf.MatrixElementCount = 3;  // appended oxygen takes part
  zaf.Concentrations[1] = 0.5f;
  zaf.Concentrations[2] = 0.2f;
  zaf.Concentrations[3] = 0.3f;
  zaf.MACs(1, 1) = 100.0f;
  zaf.MACs(1, 2) = 200.0f;
  zaf.MACs(1, 3) = 1000.0f;
  // 0.5 x 100 + 0.2 x 200 + 0.3 x 1000
  EXPECT_FLOAT_EQ(ZAFSampleMac(zaf, 1), 390.0f);
}

TEST(ZAFFactors, ComeInTheFixedOrderWithTheTotalAsTheirProduct) {
  ZAFRecord zaf;
  zaf.SampleAbsorptionFactors[1] = 1.2f;
  zaf.PureAbsorptionFactors[1] = 1.1f;
  zaf.FluorescenceRatios[1] = 0.05f;
  zaf.AtomicNumberCorrections[1] = 0.98f;
  zaf.StoppingPowerCorrections[1] = 0.95f;
  // This is 0.98 / 0.95, so stopping power times backscatter gives the atomic number correction
  // again. The total takes in only the 0.98; multiplying by all three would count that correction
  // twice.
  zaf.BackscatterCorrections[1] = 1.0315789f;
  const ZAFFactorSet f = ZAFFactors(zaf, 1);
  EXPECT_FLOAT_EQ(At(f, ZAFFactor::Absorption), 1.2f / 1.1f);
  // The stored ratio is the fluoresced part added to 1, so 0.05 gives a factor of 1 / 1.05.
  EXPECT_FLOAT_EQ(At(f, ZAFFactor::Fluorescence), 1.0f / 1.05f);
  EXPECT_FLOAT_EQ(At(f, ZAFFactor::AtomicNumber), 0.98f);
  // 1.090909 x 0.98 / 1.05
  EXPECT_NEAR(At(f, ZAFFactor::Total), 1.0181818, 1e-6);
  EXPECT_FLOAT_EQ(At(f, ZAFFactor::StoppingPower), 0.95f);
  EXPECT_FLOAT_EQ(At(f, ZAFFactor::Backscatter), 1.0315789f);
}

TEST(ZAFFactors, OfAnElementWithoutPureAbsorptionAreADivisionByZero) {
  ZAFRecord zaf;
  try {
    // PureAbsorptionFactors[1] is left unset, and as the divisor of the absorption factor it has
    // to raise the error rather than yield an infinity.
    ZAFFactors(zaf, 1);
    FAIL();
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Text(), "Division by zero");
  }
}

TEST(ZAFInitZAF, EmptiesTheStateAndTheModelWorkButKeepsTheSelections) {
  ZAFEngine engine;
  // Each field starts away from its expected value, so a reset that skipped one would show.
  engine.ZAFState.ElementCount = 3;
  engine.ZAFState.MACs(2, 3) = 5.0f;
  engine.Work.FluTyp(1, 2) = 3;
  engine.Models.IABS = 12;
  ZAFInitZAF(engine);
  EXPECT_EQ(engine.ZAFState.ElementCount, 0);
  EXPECT_EQ(engine.ZAFState.MACs(2, 3), 0.0f);
  EXPECT_EQ(engine.Work.FluTyp(1, 2), 0);
  EXPECT_EQ(engine.Models.IABS, 12);
}

}  // namespace
}  // namespace orvane
