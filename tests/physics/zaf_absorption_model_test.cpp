// Absorption and phi(rho-z) models against hand calculations from the
// published formulas, with their switch points and limits. The reference
// case is Cu Ka in pure Cu at 20 kV and 40 degrees: Ec 8.979 keV,
// U0 2.2274, mu/rho 52.4 cm2/g (Heinrich 1987), chi 81.520 cm2/g.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/zaf_absorption.h"
#include "physics/zaf_atomic_number.h"
#include "physics/zaf_models.h"
#include "physics/zaf_phirhoz.h"
#include "recording_ui.h"
#include "zaf_fixtures.h"

namespace orvane {
namespace {

// exp(x^2) erfc(x), exactly
double Erfcx(double x) { return std::exp(x * x) * std::erfc(x); }

class CopperKa : public ::testing::Test {
 protected:
  // 1 / f(chi) of Cu Ka in Cu after the pure-element pass.
  double PureAbsorption(const ZAFSelections& models) {
    e.Models = models;
    test::PureElement(e, test::Emitters()[0], 20.0f);
    ZAFModelPass(e, kPureMode);
    return e.ZAFState.PureAbsorptionFactors[1];
  }
  test::RecordingUI ui;
  ZAFEngine e;
};

TEST_F(CopperKa, AbsorptionFactorOfEveryAnalyticalModel) {
  // IMIP 1 (J 0.3139 keV), IBSC 2 (eta 0.3079) where a model needs them
  const struct {
    int16_t iabs;
    double inverseF;
  } cases[] = {
      {1, 1.0201975},  // Philibert: sigma 4377, h 0.0907
      {2, 1.0202114},  // Heinrich quadratic: gamma 1.23e-4
      {3, 1.0246348},  // Heinrich duplex
      {4, 1.0179905},  // Love-Scott 1983: mean depth 2.194e-4 g/cm2
      {5, 1.0209392},  // Sewell-Love-Scott I: mean depth 2.551e-4 g/cm2
      {6, 1.0209164},  // Sewell-Love-Scott II
  };
  for (const auto& c : cases) {
    ZAFSelections m;
    m.IMIP = 1;
    m.IBSC = 2;
    m.IABS = c.iabs;
    EXPECT_NEAR(PureAbsorption(m), c.inverseF, 2e-6) << "IABS " << c.iabs;
  }
}

TEST_F(CopperKa, PackwoodBrownAsArmstrongHasTheHandParameters) {
  // alpha 2370.97, beta 24125.86, gamma0 2.165692, phi0 (Love-Scott) 1.351561;
  // area and 1/f with the rational erfc of the model. (With the exact erfc,
  // and by integrating the curve numerically, 1/f is 1.0201824: the
  // approximation errs by 0.7 % at beta / 2 alpha = 5.)
  const double inverseF = PureAbsorption({1, 2, 2, 4, 4, 9, 1, 0});
  EXPECT_NEAR(inverseF, 1.0201916, 2e-6);
  EXPECT_NEAR(e.Work.PhiRhoZAreas[1], 7.761310e-4, 7.761310e-4 * 2e-6);
}

TEST_F(CopperKa, PouchouPichoirFullAndSimplified) {
  // R / S 0.8907 / 831.09 (Ruste-Zeller J 0.3092 keV, eta 0.3087), area
  // F 7.61559e-4 g/cm2, phi0 1.518687. Integrating the two parabolas
  // (Rx 9.9704e-4, Rm 8.371e-5, Rc 1.1956e-4) and the two exponentials
  // numerically gives f 0.9791993 and 0.9774851.
  EXPECT_NEAR(PureAbsorption({3, 3, 4, 5, 7, 12, 1, 0}), 1.0212426, 2e-6);
  EXPECT_NEAR(PureAbsorption({3, 3, 4, 5, 7, 13, 1, 0}), 1.0230335, 2e-6);
}

// Their area holds only with their own R and S: under another stopping
// power (whose S has other units) and another backscatter model the
// Pouchou-Pichoir models give the same 1 / f.
TEST_F(CopperKa, PouchouPichoirModelsTakeTheirOwnRAndSUnderAnyStoppingPower) {
  for (const int16_t ized : {int16_t{1}, int16_t{2}, int16_t{4}}) {
    SCOPED_TRACE(ized);
    EXPECT_NEAR(PureAbsorption({3, 3, 4, ized, 1, 12, 1, 0}), 1.0212426, 2e-6);
    EXPECT_NEAR(PureAbsorption({3, 3, 4, ized, 4, 13, 1, 0}), 1.0230335, 2e-6);
    EXPECT_NEAR(PureAbsorption({3, 3, 4, ized, 2, 15, 1, 0}), 1.0199753, 2e-6);
  }
}

TEST_F(CopperKa, PouchouPichoirAreaIsRBySOverTheCrossSection) {
  PureAbsorption({3, 3, 4, 5, 7, 12, 1, 0});
  const ZAFRecord& s = e.ZAFState;
  const double f = PapArea(s.BackscatterFactors(1, 1) / s.StoppingPowers(1, 1),
                           e.Work.PapShellFactors[1], 63.546, s.Overvoltages[1], 8.979, 0.86);
  EXPECT_NEAR(f, 7.61559e-4, 7.61559e-4 * 2e-6);
}

TEST_F(CopperKa, ProzaFitsItsCurveToThePouchouPichoirArea) {
  PureAbsorption({3, 3, 4, 5, 7, 15, 1, 0});
  // the beta fits hold the area within their accuracy of about 1 %
  EXPECT_NEAR(e.Work.PhiRhoZAreas[1], 7.61559e-4, 7.61559e-4 * 0.01);
}

// PROZA of Cu Ka in Cu by hand: alpha (mean depth) 2528.795, gamma0
// 2.610118, phi0 1.518688, F 7.61559e-4 g/cm2 give N 0.400442, the fit
// x = beta / (2 alpha) 1.111279, so beta 5620.39; the curve's area is then
// 7.621148e-4 (F within 0.07 %) and 1 / f 1.0199753. Reading the fit as
// beta / alpha instead would leave the area 9.4 % short of F.
TEST_F(CopperKa, ProzaBetaIsTwiceAlphaTimesTheFitAndTheCurveHoldsTheArea) {
  EXPECT_NEAR(PureAbsorption({3, 3, 4, 5, 7, 15, 1, 0}), 1.0199753, 2e-6);
  EXPECT_NEAR(e.Work.PhiRhoZAreas[1], 7.621148e-4, 7.621148e-4 * 1e-5);
}

TEST_F(CopperKa, ProzaUnderThePhiRhoZStoppingPowerTakesThePouchouPichoirRAndS) {
  // the stopping power's own terms are the areas being fitted, so the
  // Pouchou-Pichoir R 0.8907108 and S 831.0933 give the same curve
  EXPECT_NEAR(PureAbsorption({3, 3, 4, 6, 0, 15, 1, 0}), 1.0199753, 2e-6);
  EXPECT_NEAR(e.Work.PhiRhoZAreas[1], 7.621148e-4, 7.621148e-4 * 1e-5);
  EXPECT_FLOAT_EQ(e.ZAFState.BackscatterFactors(1, 1), e.Work.PhiRhoZAreas[1] * 1000.0f);
}

TEST_F(CopperKa, AbsorptionFactorTendsToOneWithoutAbsorption) {
  for (int16_t iabs = 1; iabs <= 15; ++iabs) {
    ZAFSelections m{3, 3, 4, 5, 7, iabs, 1, 0};
    e.Models = m;
    test::PureElement(e, test::Emitters()[0], 20.0f);
    // The full Pouchou-Pichoir integral is a difference of terms in 1 / chi^3
    // that cancel as chi -> 0; at chi 1.6 cm2/g it still holds 1e-5, at
    // 0.02 cm2/g no longer.
    e.ZAFState.MACs(1, 1) = iabs == kAbsorptionPapFull ? 1.0f : 0.01f;
    ZAFModelPass(e, kPureMode);
    const double tolerance = iabs == kAbsorptionPapFull ? 1e-3 : 2e-5;
    EXPECT_NEAR(e.ZAFState.PureAbsorptionFactors[1], 1.0, tolerance) << "IABS " << iabs;
    EXPECT_GE(e.ZAFState.PureAbsorptionFactors[1], 1.0f) << "IABS " << iabs;
  }
}

// Cu Ka in Cu-Al 50:50 (Al specified) at 20 kV, Cu Ka in Al 49.6 cm2/g:
// chi 79.342 cm2/g; atom-weighted Z 17.769 and A 37.880, mass-weighted Z
// 21, Pouchou-Pichoir eta of the sample 0.23005 (Z (sum C sqrt Z)^2).
double BinarySampleAbsorption(const ZAFSelections& models, double* area = nullptr) {
  test::RecordingUI ui;
  ZAFEngine e;
  e.Models = models;
  test::PureElementBesideAbsentOxygen(e, test::Emitters()[0], 20.0f);
  ZAFRecord& s = e.ZAFState;
  test::PutElement(s, 2, {"Al", 13, 26.982f, kLineSpecified, 0, 0, 0}, 20.0f);
  s.MACs(1, 2) = 49.6f;
  s.Concentrations[1] = s.Concentrations[2] = 0.5f;
  ZAFModelPass(e, kPureMode);
  ZAFModelPass(e, kSampleMode);
  if (area != nullptr) *area = e.Work.PhiRhoZAreas[1];
  return s.SampleAbsorptionFactors[1];
}

TEST(SampleAbsorption, ProzaTakesThePouchouPichoirRAndSOfTheSampleUnderEitherStoppingPower) {
  // By hand, IMIP 3, IBSC 3, IPHI 4: J of the sample 0.2233906 keV, Z / A
  // 0.4690825, eta 0.2300510; Pouchou-Pichoir R 0.9247286 and S 941.8809
  // give F 6.976457e-4; alpha 2429.552 (harmonic mean of the mean depths),
  // gamma0 2.668787 at the mass-weighted Z 21, phi0 1.391620, N 0.592109;
  // the area 6.977762e-4 and 1 / f 1.0205824.
  for (const ZAFSelections& models :
       {ZAFSelections{3, 3, 4, 5, 7, 15, 1, 0}, ZAFSelections{3, 3, 4, 6, 0, 15, 1, 0}}) {
    double area = 0;
    EXPECT_NEAR(BinarySampleAbsorption(models, &area), 1.0205824, 2e-6) << "IZED " << models.IZED;
    EXPECT_NEAR(area, 6.977762e-4, 6.977762e-4 * 1e-5) << "IZED " << models.IZED;
  }
}

TEST(SampleAbsorption, GaussianModelsWeightTheMeanZByAtomsOrByMass) {
  // Packwood-Brown 1982 at the atom-weighted Z and A, J(Z) Berger-Seltzer
  EXPECT_NEAR(BinarySampleAbsorption({1, 3, 1, 4, 4, 7, 1, 0}), 1.0195200, 2e-6);
  // Packwood (new) at the mass-weighted Z, J of each element in its sum
  EXPECT_NEAR(BinarySampleAbsorption({1, 3, 1, 4, 4, 14, 1, 0}), 1.0199490, 2e-6);
}

TEST(SampleAbsorption, AnalyticalModelsAverageTheirMatrixTerms) {
  // IMIP 1, IBSC 2: J of the sample 0.224064 keV (Bethe mean), Z / A
  // 0.469083, eta 0.235772 (mass-weighted)
  const struct {
    int16_t iabs;
    double inverseF;
  } cases[] = {
      {1, 1.0204052},  // Philibert: h mass-weighted
      {2, 1.0196688},  // Heinrich quadratic
      {3, 1.0240288},  // duplex: sqrt of the mass-weighted Z 21
      {4, 1.0182298},  // Love-Scott: the sample's J and Z / A
      {5, 1.0203681},  // Sewell-Love-Scott I: mean depths mass-weighted
      {6, 1.0203468},  // Sewell-Love-Scott II
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(BinarySampleAbsorption({1, 2, 2, 4, 4, c.iabs, 1, 0}), c.inverseF, 2e-6)
        << "IABS " << c.iabs;
  }
}

TEST(SampleAbsorption, PouchouPichoirSimplifiedTakesTheSamplesRAndS) {
  // J 0.22339 keV (Bethe mean of Ruste-Zeller), S 941.88, R 0.92473,
  // F 6.97646e-4 g/cm2, Z of the simplified model 20.21
  EXPECT_NEAR(BinarySampleAbsorption({3, 3, 4, 5, 7, 13, 1, 0}), 1.0218942, 2e-6);
}

TEST(SampleAbsorption, PouchouPichoirFullTakesBothMeanZ) {
  // range from the mass-weighted Z 21 and the log-weighted Z 19.416: Rx
  // 9.7333e-4, Rm 9.143e-5, Rc 1.3552e-4 g/cm2; the parabolas integrated
  // numerically
  EXPECT_NEAR(BinarySampleAbsorption({3, 3, 4, 5, 7, 12, 1, 0}), 1.0203500, 2e-6);
}

TEST(PouchouPichoirSimplified, IsContinuousWhereItsTwoExponentsMeet) {
  // For C Ka in C (Ec 0.284 keV) a = b, epsilon = 0, near E0 5.82386 keV:
  // the absorption factor passes it smoothly from either side.
  test::RecordingUI ui;
  ZAFEngine e;
  e.Models = {3, 3, 4, 5, 7, kAbsorptionPapSimplified, 1, 0};
  const test::ElementData carbon{"C", 6, 12.011f, kLineKa, 0.277f, 0.284f, 2147.0f};
  double values[3];
  const float energies[3] = {5.8228636f, 5.8238636f, 5.8248636f};
  for (int n = 0; n < 3; ++n) {
    test::PureElement(e, carbon, energies[n]);
    ZAFModelPass(e, kPureMode);
    values[n] = e.ZAFState.PureAbsorptionFactors[1];
  }
  EXPECT_GT(values[1], 1.0);
  EXPECT_NEAR(values[1], (values[0] + values[2]) / 2.0, values[1] * 1e-5);
}

TEST(ZAFErrorFunction, FollowsAbramowitzAndStegun7126) {
  // |error of erfc| <= 1.5e-7, so exp(x^2) erfc(x) is close for small x
  EXPECT_NEAR(ZAFErrorFunction(0.0f), 1.0, 1e-7);
  EXPECT_NEAR(ZAFErrorFunction(0.5f), Erfcx(0.5), 1e-6);
  EXPECT_NEAR(ZAFErrorFunction(1.0f), Erfcx(1.0), 1e-6);
  EXPECT_NEAR(ZAFErrorFunction(2.0f), Erfcx(2.0), 1e-5);
}

TEST(PackwoodBrownGamma0, TendsToHalfPiAtOneOvervoltage) {
  // both factors vanish as U0 -> 1; their quotient is computed in 64-bit
  // (in 32-bit the bracket ln U0 - 5 + 5 U0^-0.2, about 1e-9, is lost)
  EXPECT_NEAR(PackwoodBrownGamma0(1.0001), 1.5708633, 1e-6);
  EXPECT_NEAR(PackwoodBrownGamma0(1.001), 1.5714754, 1e-6);
  EXPECT_NEAR(PackwoodBrownGamma0(3.0), 2.4089278, 1e-6);
}

// The parameters of one phi(rho-z) model for a crafted pure emitter.
GaussianParameters Parameters(int16_t iabs, double u0, double ec, ZAFEngine& e) {
  for (const PhiRhoZModel& m : PhiRhoZModels()) {
    if (m.code != iabs) continue;
    PhiRhoZInputs in{1, kPureMode, u0 * ec, ec, u0, 29.0, 63.546, 0.3092, 0.3087, 52.4, 1.5557};
    GaussianParameters g;
    g.gamma0 = PackwoodBrownGamma0(u0);
    m.parameters(e, in, g);
    return g;
  }
  ADD_FAILURE() << iabs;
  return {};
}

TEST(PhiRhoZ, Bastin1986SwitchesItsGamma0AtOvervoltage3) {
  ZAFEngine e;
  EXPECT_NEAR(Parameters(10, 2.9999, 5.0, e).gamma0, 2.5542226, 1e-6);  // rational form
  EXPECT_NEAR(Parameters(10, 3.0, 5.0, e).gamma0, 2.6527244, 1e-6);     // at U0 + 1
}

TEST(PhiRhoZ, ProzaSwitchesItsGamma0AtOvervoltage6AndCorrectsSoftLines) {
  ZAFEngine e;
  e.Work.MeanDepths(1, 1) = 1000.0f;
  EXPECT_NEAR(Parameters(15, 6.0, 2.0, e).gamma0, 3.5250037, 1e-6);
  EXPECT_NEAR(Parameters(15, 6.0001, 2.0, e).gamma0, 3.6988857, 1e-6);
  // below Ec 0.7 keV: x Ec / (1.05975 Ec - 0.041878)
  EXPECT_NEAR(Parameters(15, 6.0, 0.5, e).gamma0, 3.5250037 * 1.0245965, 1e-5);
  EXPECT_NEAR(Parameters(15, 6.0, 0.7, e).gamma0, 3.5250037, 1e-6);
}

TEST(PhiRhoZ, ProzaBetaFitsInvertTheModelsErrorFunctionOverEveryRange) {
  // N of each row: the fit x gives back N = E(x) through the rational
  // approximation the area uses; the rows' left ends 0.9 and 0.8
  for (double n : {0.01, 0.02, 0.04, 0.08, 0.2, 0.4, 0.6, 0.75, 0.85, 0.95}) {
    const double x = ProzaHalfBetaOverAlpha(n);
    EXPECT_NEAR(ZAFErrorFunction(static_cast<float>(x)) / n, 1.0, 0.015) << n;
  }
  EXPECT_DOUBLE_EQ(ProzaHalfBetaOverAlpha(0.9), 0.9628832 - 0.964244 * 0.9);
  EXPECT_DOUBLE_EQ(ProzaHalfBetaOverAlpha(0.8), 13.4381 * std::exp(-5.180503 * 0.8));
}

TEST(PhiRhoZ, ProzaWithoutAGaussianOfItsAlphaRefitsAlphaAtNOneHalf) {
  ZAFEngine e;
  test::PureElement(e, test::Emitters()[0], 20.0f);
  e.Models.IZED = 5;
  // The Pouchou-Pichoir R 0.8907 and S 831.09 of J 0.3092 keV and eta 0.3087
  e.Work.IonizationPotentials[1] = 0.3092f;
  e.Work.BackscatterCoefficients[1] = 0.3087005f;
  e.Work.PapMExponents[1] = 0.86f;
  e.Work.PapShellFactors[1] = 0.267988f;
  const PhiRhoZModel& proza = PhiRhoZModels().back();
  PhiRhoZInputs in{1,      kPureMode, 20.0,   8.979, 20.0 / 8.979, 29,
                   63.546, 0.3092,    0.3087, 52.4,  1.5557};
  GaussianParameters g{1e7, 0.0, 3.0};  // alpha far too large: N below 0
  const double phi0 = 1.518687;
  proza.finish(e, in, phi0, g);
  const double f = 7.61559e-4;
  const double halfRootPi = std::sqrt(3.14159) / 2.0;
  EXPECT_NEAR(g.alpha, (phi0 + 3.0) * halfRootPi / (2.0 * f), g.alpha * 1e-5);
  EXPECT_NEAR(g.beta / (2.0 * g.alpha), 4.852357 * std::exp(-3.680818 * 0.5), 1e-9);
  // and the curve then holds the area F
  const double n = ZAFErrorFunction(static_cast<float>(g.beta / (2.0 * g.alpha)));
  const double area = halfRootPi * (3.0 - (3.0 - phi0) * n) / g.alpha;
  EXPECT_NEAR(area, f, f * 2e-3);
}

TEST(Phi0Equations, OfCopperKaAt20kV) {
  // U 2.22742, eta 0.3087005, Z 29, Ec 8.979 keV; by hand
  const double expected[] = {
      1.5151118,  // Reuter
      1.3528589,  // Love-Scott
      1.4486359,  // Riveros
      1.5186875,  // Pouchou-Pichoir
      1.4049051,  // Karduck-Rehbach
      0.8612746,  // August-Wernisch (the published fit, as it stands)
      1.3336107,  // Packwood
  };
  const PhiZeroInputs in{20.0 / 8.979, 0.30870046, 29.0, 8.979, 29.0, kLineKa};
  for (const Phi0Model& m : Phi0Models()) {
    EXPECT_NEAR(m.phi0(in), expected[m.code - 1], 2e-6) << "IPHI " << m.code;
  }
}

TEST(ZAFPap2, IntegratesTheParabolasLikeTheClosedForm) {
  // The full model's curve of Cu Ka in Cu at 20 kV: the midpoint rule in
  // 40 steps a branch against the closed form's f 0.9791993
  const float f = ZAFPap2(1.1955730e-4f, 8.371038e-5f, 9.9703995e-4f, -59017974.0f, 2411002.2f,
                          1.9322516f, 81.519986f);
  EXPECT_NEAR(f, 0.9791993, 2e-4);
}

TEST(ZAFGetContinuumAbsorption, UsesTheEmittedLinesEnergy) {
  ZAFEngine e;
  test::PureElementBesideAbsentOxygen(e, test::Emitters()[0], 20.0f);
  ZAFRecord& s = e.ZAFState;
  s.Concentrations[1] = s.Concentrations[2] = 0.5f;
  s.MACs(1, 2) = 147.6f;  // sample coefficient 100
  Array1<float, MAXCHAN1> values;
  ZAFGetContinuumAbsorption(values, s);
  // gamma 1.2e-6 (20^1.65 - 8.048^1.65), p = (1 + gamma mu cosec)^2,
  // 1.15 p - 0.15 / p, sample over pure
  EXPECT_NEAR(values[1], 1.0247040, 1e-6);
  EXPECT_EQ(values[2], 0.0f);  // no measured line
}

}  // namespace
}  // namespace orvane
